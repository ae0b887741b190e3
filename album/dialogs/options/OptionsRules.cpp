/*
 * Decides whether an output folder is taken and which option values OK writes. checkOutputFolder
 * runs its tests in a fixed order, so the first failing test names the refusal.
 */
#include "album/dialogs/options/OptionsRules.h"

#include "platform/os/DiskSpace.h"
#include "platform/os/OpticalMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace album {

// The order is missing, then optical, then writable: a folder that is not there reports Missing
// even on a read-only medium.
OutputFolderState checkOutputFolder(const QString& folder, const QString& mountTable)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return OutputFolderState::Missing;
    if (platform::os::IsOnOpticalMedium(folder, mountTable))
        return OutputFolderState::OnOpticalMedium;
    if (!platform::os::CanCreateFileIn(folder))
        return OutputFolderState::NotWritable;
    return OutputFolderState::Valid;
}

OutputFolderState checkOutputFolder(const QString& folder)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    // An unreadable mount table is passed on as an empty string.
    const QString table = mounts.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(mounts.readAll()) : QString();
    return checkOutputFolder(folder, table);
}

QString outputFolderRefusalKey(OutputFolderState state)
{
    switch (state) {
    case OutputFolderState::Missing:
        return QStringLiteral("ReSelect");
    case OutputFolderState::NotWritable:
        return QStringLiteral("NotWritable");
    case OutputFolderState::OnOpticalMedium:
        return QStringLiteral("SelCDROM");
    case OutputFolderState::Valid:
        break;
    }
    return {};
}

OptionsToStore optionsToStore(const OptionsChoices& c, bool autoSaveLoadListStored)
{
    OptionsToStore s;
    // Index 3 and above, and -1 when nothing is selected, leave AfterDone empty, so its key keeps
    // its value.
    if (c.AfterDoneIndex >= 0 && c.AfterDoneIndex < 3)
        s.AfterDone = c.AfterDoneIndex;
    s.PicFirst = c.PicFirstIndex;
    s.MusicFirst = c.MusicFirstIndex;
    s.AutoUpdate = c.AutoUpdateChecked;
    // Stored when the key existed before or the box is ticked; an unticked box with no earlier key
    // leaves it out.
    if (autoSaveLoadListStored || c.AutoSaveLoadList)
        s.AutoSaveLoadList = c.AutoSaveLoadList;
    s.Tensile = c.Tensile;
    s.AutoAddLRC = c.AutoAddLRC;
    return s;
}

}  // namespace album
