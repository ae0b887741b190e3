#include "platform/os/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace platform::os {

namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kAcknowledge[] = "ok\n";

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

}  // namespace

SingleInstance::SingleInstance(QString key, QString folder, QObject* parent)
    : QObject(parent), key_(std::move(key)), folder_(folder.isEmpty() ? runtimeFolder() : std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();  // removes the socket file before the lock is released
}

QString SingleInstance::serverName() const
{
    return QDir(folder_).filePath(key_);
}

SingleInstance::Role SingleInstance::start(int timeoutMs)
{
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(key_ + QStringLiteral(".lock")));
    // Only a dead owner makes the lock stale: a long-running instance keeps it.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        if (!listen())
            qWarning("Single instance: cannot listen on %s", qPrintable(serverName()));
        return Role::Primary;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        qWarning("Single instance: cannot use the lock file in %s", qPrintable(folder_));
        return Role::Primary;
    }
    return sendActivate(timeoutMs) ? Role::Secondary : Role::Unreachable;
}

bool SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file still there was left by a crashed instance.
    QLocalServer::removeServer(serverName());
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return server_->listen(serverName());
}

bool SingleInstance::sendActivate(int timeoutMs)
{
    // The running instance may hold the lock a moment before it listens: keep trying.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(qMax<qint64>(1, qMin<qint64>(500, deadline.remainingTime())))) {
            socket.write(kActivate);
            if (!socket.waitForBytesWritten(qMax<qint64>(1, deadline.remainingTime())))
                continue;
            while (socket.bytesAvailable() < qint64(sizeof(kAcknowledge) - 1)
                   && socket.waitForReadyRead(qMax<qint64>(1, deadline.remainingTime()))) {
            }
            if (socket.readLine() == kAcknowledge)
                return true;
            continue;
        }
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(64);
                if (line == kActivate) {
                    socket->write(kAcknowledge);
                    socket->flush();
                    emit activateRequested();
                }
            }
            // Requests are one short line; anything longer is not ours.
            if (socket->bytesAvailable() > 64)
                socket->abort();
        });
    }
}

}  // namespace platform::os
