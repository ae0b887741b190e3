/*
 * Detects a user's first run from the settings file and a marker file, builds the install page
 * address from the web settings, and passes only permitted addresses to the given opener.
 */
#include "converter/queue/FirstRunPage.h"

#include "platform/net/Addresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace converter {

bool takeFirstRun(bool settingsFileExists, const QString& markerPath)
{
    if (settingsFileExists || QFileInfo::exists(markerPath))
        return false;
    QDir().mkpath(QFileInfo(markerPath).absolutePath());
    QFile marker(markerPath);
    if (marker.open(QIODevice::WriteOnly))
        marker.write("50\n");
    return true;
}

QUrl installPageUrl(const QString& webSettingsFile)
{
    return platform::net::endpoint(webSettingsFile, QStringLiteral("InstallPage"),
                                   QStringLiteral("install/index.php?id=50&aid=1"));
}

bool openWebPage(const QUrl& url, const std::function<bool(const QUrl&)>& opener)
{
    // A refused address or an empty opener returns false without calling opener.
    return platform::net::isPermittedAddress(url) && opener && opener(url);
}

}  // namespace converter
