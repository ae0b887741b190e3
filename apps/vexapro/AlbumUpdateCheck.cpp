/*
 * Builds VexaPro's update query and request, and turns a reply into what to show.
 * decideAlbumUpdateCheck first parses the announced build; without one only an error is possible.
 * It then takes the announced page and compares the build with kAlbumBuildNumber.
 */
#include "apps/vexapro/AlbumUpdateCheck.h"

#include "platform/net/Addresses.h"
#include "platform/net/UpdateReplies.h"

namespace vexapro {

platform::net::HttpRequest AlbumUpdateRequest(const QUrl& endpoint, const QString& osText)
{
    platform::net::HttpRequest request{AlbumUpdateQuery(endpoint, osText)};
    request.timeoutMs = 30000;
    request.deadlineMs = kAlbumUpdateDeadlineMs;
    return request;
}

QUrl AlbumUpdateQuery(const QUrl& endpoint, const QString& osText)
{
    return platform::net::withQuery(endpoint, {{"id", QStringLiteral("201")},
                                               {"aid", QStringLiteral("0")},
                                               {"ver", QString::number(kAlbumBuildNumber)},
                                               {"os", osText},
                                               {"refer", QStringLiteral("client")}});
}

AlbumUpdateVerdict decideAlbumUpdateCheck(const std::optional<QString>& reply, bool silent, bool armed)
{
    AlbumUpdateVerdict v;
    const auto build = reply ? platform::net::ParseBuildNumber(*reply) : std::nullopt;
    if (!build) {
        v.showError = !silent;
        return v;
    }
    // For a reply "...&u=PAGE&rest", mid(at + 3) starts at PAGE and the section ends at the next
    // '&'. The page is kept even when the build is not newer.
    if (const int at = reply->indexOf(QLatin1String("&u=")); at >= 0) {
        const QUrl page(reply->mid(at + 3).section(QLatin1Char('&'), 0, 0).trimmed());
        if (platform::net::isPermittedAddress(page))
            v.homePage = page;
    }
    // For example, build 20130411 shows the new version when the check is armed or was asked for.
    // Build 20130410 shows "latest" only when the user asked (not silent).
    if (*build > kAlbumBuildNumber)
        v.showNewVersion = armed || !silent;
    else
        v.showLatest = !silent;
    return v;
}

}  // namespace vexapro
