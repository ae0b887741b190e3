#pragma once
// The maker's install page, opened in the browser on the first run of a user only. What the
// registry subkey "50" used to mark is a marker file in the per-user data folder. Its address
// is the "InstallPage" key of the web settings (platform/net/Addresses.h), like every other.

#include <QString>
#include <QUrl>
#include <functional>

namespace converter {

// True once: when the settings file does not exist yet and the marker file is missing; the
// marker is then created. A marker that cannot be created still counts as a first run.
bool takeFirstRun(bool settingsFileExists, const QString& markerPath);

// "install/index.php?id=50&aid=1" below the web settings' host unless they name another.
QUrl installPageUrl(const QString& webSettingsFile);

// Opens an address the address rule permits (platform/net/Addresses.h) with opener; any
// other is refused.
bool openWebPage(const QUrl& url, const std::function<bool(const QUrl&)>& opener);

}  // namespace converter
