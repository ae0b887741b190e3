/*
 * Fetches and checks the advertisement banner. FetchBanner asks the service at the query address
 * and decodes the reply from the GB code page before parsing it. It takes the picture address only
 * through BannerPictureAddress. It then reuses a picture already in the folder when it decodes, or
 * downloads, saves and decodes a new one. Any failure returns the result as filled so far, so a
 * reply without a usable picture still gives its caption and noBanner.
 */
#include "converter/queue/update/AdvertBanner.h"

#include "converter/queue/update/UpdateReply.h"
#include "platform/net/Addresses.h"
#include "platform/net/HttpClient.h"
#include "platform/os/CodePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace converter {

namespace {

// The picture decodes; its format ("gif", "png", ...) or empty.
QByteArray decodedFormat(const QString& file)
{
    QImageReader reader(file);
    const QByteArray format = reader.format();
    // The format is read before decoding; a file that does not decode gives empty, which callers
    // treat as no usable picture.
    return reader.read().isNull() ? QByteArray() : format;
}

}  // namespace

AdvertReply ParseAdvertReply(const QString& text)
{
    AdvertReply r;
    if (!text.startsWith(QLatin1String("|OK|")))
        return r;
    r.ok = true;
    const QString rest = text.mid(4);
    const QStringList fields = rest.split(QLatin1Char('|'));
    // A field without its closing "|" is empty.
    r.caption = fields.size() > 1 ? fields[0] : QString();
    r.imageUrl = fields.size() > 2 ? fields[1] : QString();
    // noBanner holds only for an exact match with the no-banner caption constant.
    r.noBanner = r.caption == QString::fromUtf8(kNoBannerCaption);
    return r;
}

QUrl AdvertQueryAddress(const QUrl& endpoint, const QString& osText)
{
    return platform::net::withQuery(endpoint, {{"soid", QStringLiteral("50")},
                                               {"aid", QStringLiteral("1")},
                                               {"ver", QString::number(kBuildNumber)},
                                               {"os", osText}});
}

std::optional<QUrl> BannerPictureAddress(const AdvertReply& reply)
{
    const QUrl address(reply.imageUrl.trimmed());
    // Gives none for a failed reply, a reply that asks for no banner, an address the rule refuses,
    // or a last part that is not a plain file name; the address is trimmed first.
    if (!reply.ok || reply.noBanner || !platform::net::isPermittedAddress(address)
        || !platform::net::isPlainFileName(address.fileName()))
        return std::nullopt;
    return address;
}

BannerResult FetchBanner(const QUrl& query, const QByteArray& referer, const QString& folder,
                         const std::atomic<bool>& cancel)
{
    BannerResult result;
    // This request never goes through a proxy.
    platform::net::HttpClient client(platform::os::ProxySettings{});
    client.setCancelFlag(&cancel);
    platform::net::HttpRequest request{query};
    request.userAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
    request.referer = referer;
    // The reply is limited to 64 KiB.
    request.maxBytes = 64 * 1024;
    const auto reply = client.get(request);
    if (!reply.ok)
        return result;
    const AdvertReply advert = ParseAdvertReply(platform::os::CodePageToWide(reply.body, platform::os::kCodePageGB));
    if (!advert.ok)
        return result;
    result.replied = true;
    result.caption = advert.caption;
    result.noBanner = advert.noBanner;
    const auto imageUrl = BannerPictureAddress(advert);
    if (!imageUrl)
        return result;
    const QString file = folder + imageUrl->fileName();
    // A file already in the folder under that name is used again only when it decodes; otherwise
    // the picture is fetched anew.
    QByteArray format = QFileInfo(file).isFile() ? decodedFormat(file) : QByteArray();
    if (format.isEmpty()) {
        if (!QDir().mkpath(folder))
            return result;
        platform::net::HttpClient pictureClient;  // the program's proxy
        pictureClient.setCancelFlag(&cancel);
        platform::net::HttpRequest pictureRequest{*imageUrl};
        pictureRequest.maxBytes = kMaxBannerBytes;
        const auto picture = pictureClient.get(pictureRequest);
        if (!picture.ok)
            return result;
        QSaveFile out(file);
        // QSaveFile replaces the target only when commit succeeds after a full write, so a failed
        // write leaves no partial picture.
        if (!out.open(QIODevice::WriteOnly) || out.write(picture.body) != picture.body.size() || !out.commit())
            return result;
        format = decodedFormat(file);
        if (format.isEmpty()) {
            // A fetched file that does not decode is removed, and pictureFile stays empty.
            QFile::remove(file);
            return result;
        }
    }
    result.pictureFile = file;
    // The banner counts as animated only when the decoded format is "gif".
    result.animated = format == "gif";
    return result;
}

}  // namespace converter
