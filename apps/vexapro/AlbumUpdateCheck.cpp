#include "apps/vexapro/AlbumUpdateCheck.h"

#include "platform/net/Addresses.h"

namespace vexapro {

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
    const QString digits = reply ? reply->mid(2, 8) : QString();
    bool ok = digits.size() == 8;
    for (QChar c : digits)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok) {
        v.showError = !silent;
        return v;
    }
    if (const int at = reply->indexOf(QLatin1String("&u=")); at >= 0) {
        const QUrl page(reply->mid(at + 3).section(QLatin1Char('&'), 0, 0).trimmed());
        const QString scheme = page.scheme().toLower();
        if (page.isValid() && !page.host().isEmpty() && (scheme == u"http" || scheme == u"https"))
            v.homePage = page;
    }
    if (digits.toInt() > kAlbumBuildNumber)
        v.showNewVersion = armed || !silent;
    else
        v.showLatest = !silent;
    return v;
}

}  // namespace vexapro
