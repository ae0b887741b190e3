#include "platform/os/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform::os {

bool OpenFolder(const QString& folder)
{
    const QFileInfo info(folder.trimmed());
    if (folder.trimmed().isEmpty() || !info.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenFileWithDesktop(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenWebAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    return QDesktopServices::openUrl(address);
}

}  // namespace platform::os
