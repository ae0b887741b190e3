#include "converter/queue/run/AlbumLaunch.h"

#include <QFileInfo>
#include <QProcess>

namespace converter {

AlbumMakerLauncher::AlbumMakerLauncher(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program))
{
}

bool AlbumMakerLauncher::available() const
{
    const QFileInfo f(program_);
    return f.isFile() && f.isExecutable();
}

bool AlbumMakerLauncher::launch()
{
    if (!available())
        return false;
    auto* process = new QProcess(this);
    process->setProgram(program_);
    // The album maker reads no argument's content; any argument suppresses its splash.
    process->setArguments({program_, QStringLiteral("Brix")});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    // Only the start is awaited (fork and exec); its end comes through the event loop.
    if (!process->waitForStarted(5000)) {
        process->disconnect(this);
        process->deleteLater();
        return false;
    }
    ++running_;
    connect(process, &QProcess::finished, this, [this, process] {
        --running_;
        process->deleteLater();
        emit showRequested();
    });
    emit hideRequested();
    return true;
}

}  // namespace converter
