#pragma once
// The advertisement banner: the service's reply (code page 936) "|OK|caption|picture address|",
// the picture kept in a folder of its own (nothing else of the program lives there, so the
// name the reply chooses meets no log, script or setting), and the addresses the banner and
// its query use.
//
// FetchBanner runs on a worker thread and touches nothing but its own result and the banner
// folder. The picture's address must pass the address rule; the picture is at most 2 MB, is
// stored only under a plain file name, and counts only when it decodes as a picture; a
// picture already in the folder is used again.

#include <QString>
#include <QUrl>

#include <atomic>
#include <optional>

namespace converter {

inline constexpr const char* kNoBannerCaption = "不显示";
inline constexpr qint64 kMaxBannerBytes = 2 * 1024 * 1024;
// Below the per-user data folder.
inline constexpr const char* kBannerFolderName = "Banner/";

struct AdvertReply {
    bool ok = false;  // began with "|OK|"
    QString caption;
    QString imageUrl;
    bool noBanner = false;
};
AdvertReply ParseAdvertReply(const QString& text);

// The query (product.php) and the banner's page (index.php): soid, aid, ver, os.
QUrl AdvertQueryAddress(const QUrl& endpoint, const QString& osText);

struct BannerResult {
    bool replied = false;  // a "|OK|" reply came: caption and noBanner hold
    QString caption;
    bool noBanner = false;
    QString pictureFile;   // empty: keep the built-in picture
    bool animated = false; // a GIF
};

// The picture's address of a reply, when the address rule permits it and its last part is a
// plain file name; none otherwise (nothing is fetched then).
std::optional<QUrl> BannerPictureAddress(const AdvertReply& reply);

// Fetches the reply from query and, unless it asks for no banner, the picture into folder
// (ends with "/"; made when missing).
BannerResult FetchBanner(const QUrl& query, const QByteArray& referer, const QString& folder,
                         const std::atomic<bool>& cancel);

}  // namespace converter
