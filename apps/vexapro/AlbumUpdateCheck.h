#pragma once
// VexaPro's update check without a window: the query and what a reply means. The reply's
// characters 3 to 10 are the announced build; "&u=" up to the next "&" is the page that
// announces it, which becomes the home-page command's address.

#include <QString>
#include <QUrl>

#include <optional>

namespace vexapro {

inline constexpr int kAlbumBuildNumber = 20130410;

// id, aid, ver, os and refer below the update endpoint.
QUrl AlbumUpdateQuery(const QUrl& endpoint, const QString& osText);

struct AlbumUpdateVerdict {
    bool showNewVersion = false;  // tell, then open the home page
    bool showLatest = false;
    bool showError = false;
    std::optional<QUrl> homePage;  // the reply's "&u=" address, when it is a web page
};

// silent: the automatic check; armed: the user asked for automatic checks.
AlbumUpdateVerdict decideAlbumUpdateCheck(const std::optional<QString>& reply, bool silent, bool armed);

}  // namespace vexapro
