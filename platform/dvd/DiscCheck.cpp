#include "platform/dvd/DiscCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <mutex>

namespace dvd {

namespace {

// The program set, empty for the program folder's; made on first use, so that a setting made
// while the program starts stays.
struct Checker {
    std::mutex lock;
    std::string program;   // guarded by lock
};
Checker& checker()
{
    static Checker c;
    return c;
}

}  // namespace

void setDiscChecker(const std::string& program)
{
    std::lock_guard lock(checker().lock);
    checker().program = program;
}

std::string discChecker()
{
    {
        std::lock_guard lock(checker().lock);
        if (!checker().program.empty())
            return checker().program;
    }
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/DvdCheck")).toStdString();
}

TableCheck checkDiscTables(const std::string& path, const std::atomic<bool>* cancel, int milliseconds)
{
    const TableCheck cancelled{TableCheck::NotChecked, "the disc check was cancelled"};
    if (cancel && *cancel)
        return cancelled;
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    // The path goes as its bytes on the child's input: an argument would pass through Qt's
    // UTF-8 encoding.
    child.start(QString::fromStdString(discChecker()), {});
    if (!child.waitForStarted())
        return {TableCheck::NotChecked, "the disc checker " + discChecker() + " cannot be started"};
    child.write(path.data(), qint64(path.size()));
    child.waitForBytesWritten();
    child.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    constexpr int kStep = 50;
    while (!child.waitForFinished(kStep) && child.state() != QProcess::NotRunning) {
        const bool stop = cancel && *cancel;
        if (stop || clock.elapsed() > milliseconds) {
            child.kill();
            child.waitForFinished();
            return stop ? cancelled : TableCheck{TableCheck::Damaged, "reading its tables takes too long"};
        }
    }
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        return {};
    // The reason is the child's last line.
    const QByteArray why = child.exitStatus() == QProcess::NormalExit
                               ? child.readAllStandardOutput().trimmed().split('\n').last().trimmed()
                               : QByteArray();
    return {TableCheck::Damaged, why.isEmpty() ? std::string("the disc library fails on its tables") : why.toStdString()};
}

}  // namespace dvd
