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
constexpr char kGone[] = "gone\n";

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
    release();
}

void SingleInstance::release()
{
    if (server_) {
        server_->close();  // removes the socket file before the lock is released
        // May be called while a request is answered: its socket goes with the server, later.
        server_->deleteLater();
        server_ = nullptr;
    }
    if (lock_)
        lock_->unlock();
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
    QDeadlineTimer deadline(timeoutMs);
    switch (sendActivate(timeoutMs)) {
    case Answer::Shown:
        return Role::Secondary;
    case Answer::None:
        return Role::Unreachable;
    case Answer::Gone:
        break;
    }
    // The running instance has no window to show: it is ending. Run once it has gone.
    if (lock_->tryLock(int(qMax<qint64>(1000, deadline.remainingTime())))) {
        if (!listen())
            qWarning("Single instance: cannot listen on %s", qPrintable(serverName()));
        return Role::Primary;
    }
    return Role::Unreachable;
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

SingleInstance::Answer SingleInstance::sendActivate(int timeoutMs)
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
            while (!socket.canReadLine() && socket.waitForReadyRead(qMax<qint64>(1, deadline.remainingTime()))) {
            }
            const QByteArray answer = socket.readLine();
            if (answer == kAcknowledge)
                return Answer::Shown;
            if (answer == kGone)
                return Answer::Gone;
            continue;
        }
        QThread::msleep(50);
    }
    return Answer::None;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(64);
                if (line == kActivate) {
                    const bool shown = !handler_ || handler_();
                    socket->write(shown ? kAcknowledge : kGone);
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
