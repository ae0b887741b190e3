/*
 * Picks, creates and empties the converter's temp folder. choose gives a path ending in "/", and
 * prepare must then create that folder and keep it private to this user before any file is written
 * there. The delete calls remove only the script and subtitle patterns directly in it, together
 * with the ".style" companions.
 */
#include "converter/queue/TempFolder.h"

#include "common/TextChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace converter {

namespace {

QString folderWithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void deleteMatching(const QString& folder, const QStringList& patterns, bool withStyleFile)
{
    const QDir dir(folder);
    const auto files = dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : files) {
        QFile::remove(fi.absoluteFilePath());
        // For "clip.srt" this also removes "clip.srt.style"; for "clip.avs" it removes only the
        // script itself.
        if (withStyleFile && fi.suffix().compare(QLatin1String("avs"), Qt::CaseInsensitive) != 0)
            QFile::remove(fi.absoluteFilePath() + QStringLiteral(".style"));
    }
}

}  // namespace

QString TempFolder::choose(const QString& dataFolder, const QString& systemTempFolder, const QString& userTag)
{
    const QString own = folderWithSlash(dataFolder) + QStringLiteral("Temp/");
    if (!common::HasNonAsciiChar(own))
        return own;
    const QString shared = folderWithSlash(systemTempFolder) + QStringLiteral("Quorvid-") + userTag + QLatin1Char('/');
    // Without the isEmpty test, an empty system temp folder would become "/" and the tagged folder
    // would land at the file system root.
    if (!systemTempFolder.isEmpty() && !common::HasNonAsciiChar(shared))
        return shared;
    return own;
}

bool TempFolder::prepare(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // A folder of that name made by someone else is not ours to fill.
    if (QFileInfo(folder).ownerId() != static_cast<uint>(::getuid()))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TempFolder::deleteTempFiles(const QString& folder)
{
    deleteMatching(folder, {QStringLiteral("*.avs"), QStringLiteral("*.srt"), QStringLiteral("*.ssa")}, true);
}

void TempFolder::deleteSubtitleCopies(const QString& folder)
{
    deleteMatching(folder, {QStringLiteral("*.srt"), QStringLiteral("*.ssa")}, true);
}

}  // namespace converter
