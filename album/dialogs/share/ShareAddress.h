#pragma once
// The share pages of the three social services the share dialog offers. What they are
// prefilled with (the program's title, description, product page, the maker's site, the share
// picture) and the services' hosts are keys of [Web] in the web settings file, with defaults.
//
// The address is the service's page, "?", the keys joined as key "=" value with "&". Letters
// A to Z of every part are lower-cased before each value is percent-encoded as UTF-8: Chinese
// text and the encoded bytes themselves are never changed by the lower-casing.

#include <QString>
#include <QUrl>

namespace common {
class IniFile;
}

namespace album {

enum class ShareService { SinaWeibo, TencentWeibo, Qzone };

struct ShareSettings {
    QString title;
    QString description;
    QUrl productPage;
    QUrl makerSite;
    QUrl picture;
    QUrl sinaHost;
    QUrl tencentHost;
    QUrl qzoneHost;
};

// [Web] "ShareTitle" (default: defaultTitle), "ShareDescription", "Home" (the product page, as the
// home-page command), "Host" (the maker's site), "SharePicture", "ShareSinaHost",
// "ShareTencentHost", "ShareQzoneHost".
ShareSettings readShareSettings(const common::IniFile& web, const QString& defaultTitle);

// Letters A to Z lower-cased; every other character unchanged.
QString lowerLatinLetters(const QString& text);

// The service's share page with its query. Not valid when the page would not be https (plain
// http only to a loopback host): such an address is never opened.
QUrl shareAddress(ShareService service, const ShareSettings& s);

}  // namespace album
