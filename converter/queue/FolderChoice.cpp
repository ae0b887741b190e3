/*
 * Classifies a folder chosen for output or snapshots, and turns the result into a refusal message
 * from the UI texts; FolderRefusalText takes CheckChosenFolder's state and gives empty text for a
 * valid folder.
 */
#include "converter/queue/FolderChoice.h"

#include "converter/queue/UiTextTable.h"
#include "platform/os/DiskSpace.h"
#include "platform/os/OpticalMedia.h"

#include <QFileInfo>

namespace converter {

FolderState CheckChosenFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return FolderState::Missing;
    // This is tested before writability, so a folder on a disc gets its own message.
    if (platform::os::IsOnOpticalMedium(folder))
        return FolderState::OnOpticalMedium;
    if (!info.isWritable() || !platform::os::CanCreateFileIn(folder))
        return FolderState::NotWritable;
    return FolderState::Valid;
}

QString FolderRefusalText(FolderState state, bool snapshot)
{
    switch (state) {
    case FolderState::Valid:
        return {};
    case FolderState::OnOpticalMedium:
        return uiText(QStringLiteral("Messages"), QStringLiteral("OutputOnCdRom"));
    // Missing and NotWritable share one message chosen by snapshot alone; for example, NotWritable
    // with snapshot true gives [Dialog] InvalidSnapshotDir.
    case FolderState::Missing:
    case FolderState::NotWritable:
        break;
    }
    return uiText(QStringLiteral("Dialog"), snapshot ? QStringLiteral("InvalidSnapshotDir") : QStringLiteral("InvalidDir"));
}

}  // namespace converter
