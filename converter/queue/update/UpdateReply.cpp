/*
 * Reads the update service's reply, fields marked by keys that start with "&", into a build number
 * and a download announcement. It also turns the result of a check into a verdict for the window.
 * readAnnouncement holds the field checks that ParseUpdateAnnouncement and decideUpdateCheck
 * share, and reports the first failure with its detail. UpdateFailureText maps each failure to
 * interface text, with an English fallback.
 */
#include "converter/queue/update/UpdateReply.h"

#include "common/TextFormat.h"
#include "converter/queue/UiTextTable.h"
#include "platform/net/Addresses.h"
#include "platform/net/UpdateReplies.h"

#include <QRegularExpression>

namespace converter {

namespace {

// The text after the first "key" up to the next "&" (or the end); none without the key.
std::optional<QString> valueAfter(const QString& reply, const QString& key, const QString& end = QStringLiteral("&"))
{
    // Only the first occurrence of the key counts. Example: "&s=1234&tc=5" with the key "&s="
    // gives "1234".
    const int at = reply.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const int from = at + key.size();
    const int stop = reply.indexOf(end, from);
    return stop < 0 ? reply.mid(from) : reply.mid(from, stop - from);
}

struct Reading {
    std::optional<UpdateAnnouncement> announcement;
    UpdateFailure failure = UpdateFailure::None;
    QString detail;
};

Reading readAnnouncement(const QString& reply, int build)
{
    Reading r;
    const auto url = valueAfter(reply, QStringLiteral("&u="), QStringLiteral("&s="));
    const auto sizeText = valueAfter(reply, QStringLiteral("&s="));
    if (!url || !sizeText || !reply.contains(QStringLiteral("&s="))) {
        r.failure = UpdateFailure::BadReply;
        return r;
    }
    UpdateAnnouncement a;
    a.build = build;
    // The checksum key is ours: it never belongs to the address.
    a.url = QUrl(url->section(QStringLiteral("&sha256="), 0, 0).trimmed());
    bool ok = false;
    a.size = sizeText->trimmed().toLongLong(&ok);
    // Example: "12ab" fails to parse, and a size of 0 or above 4 GiB is out of range. Both end as
    // BadSize, with the trimmed text as the detail.
    if (!ok || a.size <= 0 || a.size > kMaxUpdateSize) {
        r.failure = UpdateFailure::BadSize;
        r.detail = sizeText->trimmed();
        return r;
    }
    if (!platform::net::isPermittedAddress(a.url)) {
        r.failure = UpdateFailure::AddressRefused;
        r.detail = a.url.toDisplayString();
        return r;
    }
    // Every part holds at least one byte.
    a.partCount = int(qMin<qint64>(ParseUpdateThreadCount(reply), a.size));
    static const QRegularExpression hex64(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // A checksum that is not exactly 64 hex digits is dropped and sha256 stays empty. A join
    // against an empty checksum ends as NotVerified.
    if (const auto sum = valueAfter(reply, QStringLiteral("&sha256=")); sum && hex64.match(sum->trimmed()).hasMatch())
        a.sha256 = QByteArray::fromHex(sum->trimmed().toLatin1());
    r.announcement = a;
    return r;
}

}  // namespace

QUrl UpdateQueryAddress(const QUrl& endpoint, const QString& osText)
{
    return platform::net::withQuery(endpoint, {{"id", QStringLiteral("50")},
                                               {"aid", QStringLiteral("1")},
                                               {"refer", QStringLiteral("client")},
                                               {"ver", QString::number(kBuildNumber)},
                                               {"os", osText}});
}

platform::net::HttpRequest UpdateCheckRequest(const QUrl& endpoint, const QString& osText)
{
    platform::net::HttpRequest request{UpdateQueryAddress(endpoint, osText)};
    request.timeoutMs = 30000;
    request.deadlineMs = kUpdateCheckDeadlineMs;
    return request;
}

int ParseUpdateThreadCount(const QString& reply)
{
    const auto text = valueAfter(reply, QStringLiteral("&tc="));
    if (!text)
        return kDefaultPartCount;
    bool ok = false;
    const int n = text->trimmed().toInt(&ok);
    // Example: "&tc=12" is above kMaxPartCount and gives 5, as does "&tc=x".
    return ok && n >= 1 && n <= kMaxPartCount ? n : kDefaultPartCount;
}

std::optional<UpdateAnnouncement> ParseUpdateAnnouncement(const QString& reply)
{
    const auto build = platform::net::ParseBuildNumber(reply);
    // No build comparison is made here: any reply with a build number and valid fields yields an
    // announcement.
    return build ? readAnnouncement(reply, *build).announcement : std::nullopt;
}

UpdateCheckVerdict decideUpdateCheck(const platform::net::FetchedText& reply, bool silent)
{
    UpdateCheckVerdict v;
    const auto fail = [&](UpdateFailure failure, const QString& detail) {
        v.kind = UpdateCheckVerdict::Kind::Error;
        v.failure = failure;
        v.detail = detail;
        v.showError = !silent;
        return v;
    };
    if (!reply.text) {
        // With no text, a status of 400 or above names the HTTP error. Anything else, status 0
        // included, is reported as a network failure with the client's error text.
        if (reply.status >= 400)
            return fail(UpdateFailure::HttpStatus, QString::number(reply.status));
        return fail(UpdateFailure::Network, reply.error);
    }
    const auto build = platform::net::ParseBuildNumber(*reply.text);
    if (!build)
        return fail(UpdateFailure::BadReply, QString());
    // A build that is not newer than kBuildNumber means the program is current. removeUpdateFiles
    // is set even for silent checks.
    if (*build <= kBuildNumber) {
        v.kind = UpdateCheckVerdict::Kind::Latest;
        v.showLatest = !silent;
        v.removeUpdateFiles = true;
        return v;
    }
    const Reading r = readAnnouncement(*reply.text, *build);
    if (!r.announcement)
        return fail(r.failure, r.detail);
    v.kind = UpdateCheckVerdict::Kind::NewVersion;
    v.announcement = *r.announcement;
    return v;
}

QString UpdateFailureText(UpdateFailure failure, const QString& detail)
{
    const auto text = [&](const char* section, const char* key, const common::FormatArgs& args) {
        return common::safeFormat(uiText(QLatin1String(section), QLatin1String(key)),
                                  UiTextTable::englishDefault(QLatin1String(section), QLatin1String(key)), args);
    };
    switch (failure) {
    case UpdateFailure::HttpStatus:
        return text("UpdateCheck", "HttpError", {detail});
    case UpdateFailure::BadReply:
        return text("UpdateCheck", "BadReply", {});
    case UpdateFailure::BadSize:
        return text("UpdateCheck", "BadSize", {detail});
    case UpdateFailure::AddressRefused:
        return text("UpdateCheck", "AddressRefused", {detail});
    // None and Network both fall through to the network message below.
    case UpdateFailure::None:
    case UpdateFailure::Network:
        break;
    }
    QString message = text("Dialog", "NetworkErr", {QStringLiteral("\n\n")});
    // When there is a detail, it is appended in parentheses after a blank line.
    if (!detail.isEmpty())
        message += QStringLiteral("\n\n(") + detail + QLatin1Char(')');
    return message;
}

}  // namespace converter
