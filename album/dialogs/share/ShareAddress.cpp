/*
 * Reads the share settings from the [Web] section and builds each service's share address from
 * them. Each service has its own host, path and ordered list of query keys. The host and path are
 * joined, lower-cased and encoded. Every value is then lower-cased, percent-encoded and appended.
 * The finished address is parsed strictly and checked by isPermittedAddress before it is returned.
 */
#include "album/dialogs/share/ShareAddress.h"

#include "common/IniFile.h"
#include "platform/net/Addresses.h"

#include <utility>
#include <vector>

namespace album {

namespace {

const QString kWeb = QStringLiteral("Web");

QByteArray encodedValue(const QString& value)
{
    return QUrl::toPercentEncoding(lowerLatinLetters(value));
}

}  // namespace

ShareSettings readShareSettings(const common::IniFile& web, const QString& defaultTitle)
{
    using platform::net::baseAddress;
    using platform::net::endpoint;
    ShareSettings s;
    s.title = web.readString(kWeb, QStringLiteral("ShareTitle"), defaultTitle);
    s.description = web.readString(kWeb, QStringLiteral("ShareDescription"),
                                   QStringLiteral("只需图片和音乐，轻松制作具有MTV效果的视频电子相册。"));
    s.productPage = endpoint(web, QStringLiteral("Home"), QStringLiteral("mtv.html"));
    s.makerSite = endpoint(web, QStringLiteral("Site"), QStringLiteral("./"));
    s.picture = endpoint(web, QStringLiteral("SharePicture"), QStringLiteral("images/vexapro-share.png"));
    s.sinaHost = baseAddress(web, QStringLiteral("ShareSinaHost"), QStringLiteral("https://service.weibo.com/"));
    s.tencentHost = baseAddress(web, QStringLiteral("ShareTencentHost"), QStringLiteral("https://share.v.t.qq.com/"));
    s.qzoneHost = baseAddress(web, QStringLiteral("ShareQzoneHost"), QStringLiteral("https://sns.qzone.qq.com/"));
    return s;
}

QString lowerLatinLetters(const QString& text)
{
    QString out = text;
    // Works on QChar units, so only the 26 ASCII capitals change ('A' plus 32 is 'a'); accented
    // and full-width letters stay as they are.
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

QUrl shareAddress(ShareService service, const ShareSettings& s)
{
    const QString product = s.productPage.toString();
    const QString site = s.makerSite.toString();
    const QString picture = s.picture.toString();
    const QString titled = s.title + QStringLiteral(" - ") + s.description;
    QUrl host;
    QString path;
    std::vector<std::pair<const char*, QString>> query;
    switch (service) {
    case ShareService::Qzone:
        host = s.qzoneHost;
        path = QStringLiteral("cgi-bin/qzshare/cgi_qzshare_onekey");
        query = {{"title", s.title}, {"url", product}, {"summary", s.description}, {"site", site}, {"pics", picture}};
        break;
    case ShareService::SinaWeibo:
        host = s.sinaHost;
        path = QStringLiteral("share/share.php");
        // Sina gets the joined "title - description" text and an empty appkey, which is written as
        // "appkey=".
        query = {{"title", titled}, {"url", product}, {"appkey", QString()}, {"pic", picture}};
        break;
    case ShareService::TencentWeibo:
        host = s.tencentHost;
        path = QStringLiteral("share/share.php");
        // Tencent's appkey is filled with the maker's site address.
        query = {{"url", product}, {"title", titled}, {"appkey", site}, {"pic", picture}};
        break;
    }
    // resolved follows URL reference rules: when the host's path ends in "/" the path is appended,
    // and otherwise the host's last path segment is replaced.
    QByteArray address = QUrl(lowerLatinLetters(host.resolved(QUrl(path)).toString())).toEncoded();
    address += '?';
    for (size_t i = 0; i < query.size(); ++i) {
        if (i > 0)
            address += '&';
        address += query[i].first;
        address += '=';
        address += encodedValue(query[i].second);
    }
    // StrictMode makes a malformed address invalid instead of repairing it.
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    return platform::net::isPermittedAddress(url) ? url : QUrl();
}

}  // namespace album
