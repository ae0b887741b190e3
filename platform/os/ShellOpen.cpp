/*
 * Hands existing local folders and regular files to QDesktopServices; each path is checked before
 * anything is opened.
 */
#include "platform/os/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform::os {

bool OpenFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return false;
    // The path is made absolute first, so a relative name still becomes a complete file URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenFileWithDesktop(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace platform::os
