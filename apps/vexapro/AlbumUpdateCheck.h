#pragma once
// VexaPro's update check without a window: the query and what a reply means. The reply's
// characters 3 to 10 are the announced build; "&u=" up to the next "&" is the page that
// announces it, which becomes the home-page command's address.

#include "platform/net/HttpClient.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vexapro {

inline constexpr int kAlbumBuildNumber = 20130410;

// However the reply trickles, the check ends by then and its command is enabled again.
inline constexpr int kAlbumUpdateDeadlineMs = 60000;

// id, aid, ver, os and refer below the update endpoint.
QUrl AlbumUpdateQuery(const QUrl& endpoint, const QString& osText);

// The check's request: the query, 30 s of silence at most and the overall deadline.
platform::net::HttpRequest AlbumUpdateRequest(const QUrl& endpoint, const QString& osText);

struct AlbumUpdateVerdict {
    bool showNewVersion = false;  // tell, then open the home page
    bool showLatest = false;
    bool showError = false;
    std::optional<QUrl> homePage;  // the reply's "&u=" address, when the address rule permits it
};

// silent: the automatic check; armed: the user asked for automatic checks.
AlbumUpdateVerdict decideAlbumUpdateCheck(const std::optional<QString>& reply, bool silent, bool armed);

}  // namespace vexapro
