/*
 * Builds the system description and the short version text from QSysInfo, and counts the usable
 * processors.
 */
#include "platform/os/OsInfo.h"

#include <QStringList>
#include <QSysInfo>
#include <QThread>

namespace platform::os {

QString GetOsVersionText()
{
    const QString product = QSysInfo::prettyProductName();
    if (product.isEmpty())
        return {};
    // The CR LF and the blank before the bracket are part of the text the callers show.
    return product + QStringLiteral("\r\n (Kernel ") + QSysInfo::kernelVersion() + u')';
}

QString GetOsVersion()
{
    QString type = QSysInfo::kernelType();
    if (type.isEmpty())
        return {};
    // kernelType is lower case on Linux ("linux"), so the first letter is raised to give "Linux".
    type[0] = type[0].toUpper();
    const QStringList parts = QSysInfo::kernelVersion().split(u'.');
    if (parts.size() < 2)
        return type;
    // Only the leading digits of the minor part ("1" of "1-rc2").
    QString minor;
    for (QChar c : parts.at(1)) {
        if (!c.isDigit())
            break;
        minor += c;
    }
    // Example: kernel "6.1.0-13-amd64" gives "Linux 6.1"; "6.rc" gives "Linux 6.0".
    return type + u' ' + parts.at(0) + u'.' + (minor.isEmpty() ? QStringLiteral("0") : minor);
}

int GetCPUCount()
{
    const int count = QThread::idealThreadCount();
    return count > 0 ? count : 1;
}

}  // namespace platform::os
