#include "converter/queue/update/UpdateReply.h"

#include "platform/net/Addresses.h"

#include <QRegularExpression>

namespace converter {

namespace {

// The text after the first "key" up to the next "&" (or the end); none without the key.
std::optional<QString> valueAfter(const QString& reply, const QString& key, const QString& end = QStringLiteral("&"))
{
    const int at = reply.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const int from = at + key.size();
    const int stop = reply.indexOf(end, from);
    return stop < 0 ? reply.mid(from) : reply.mid(from, stop - from);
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

std::optional<int> ParseBuildNumber(const QString& reply)
{
    const QString digits = reply.mid(2, 8);
    if (digits.size() != 8)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return digits.toInt();
}

int ParseUpdateThreadCount(const QString& reply)
{
    const auto text = valueAfter(reply, QStringLiteral("&tc="));
    if (!text)
        return kDefaultPartCount;
    bool ok = false;
    const int n = text->trimmed().toInt(&ok);
    return ok && n >= 1 && n <= kMaxPartCount ? n : kDefaultPartCount;
}

std::optional<UpdateAnnouncement> ParseUpdateAnnouncement(const QString& reply)
{
    const auto build = ParseBuildNumber(reply);
    const auto url = valueAfter(reply, QStringLiteral("&u="), QStringLiteral("&s="));
    const auto sizeText = valueAfter(reply, QStringLiteral("&s="));
    if (!build || !url || !sizeText || !reply.contains(QStringLiteral("&s=")))
        return std::nullopt;
    UpdateAnnouncement a;
    a.build = *build;
    a.partCount = ParseUpdateThreadCount(reply);
    // The checksum key is ours: it never belongs to the address.
    a.url = QUrl(url->section(QStringLiteral("&sha256="), 0, 0).trimmed());
    bool ok = false;
    a.size = sizeText->trimmed().toLongLong(&ok);
    if (!ok || a.size <= 0 || a.size > kMaxUpdateSize || !platform::net::isPermittedAddress(a.url))
        return std::nullopt;
    static const QRegularExpression hex64(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (const auto sum = valueAfter(reply, QStringLiteral("&sha256=")); sum && hex64.match(sum->trimmed()).hasMatch())
        a.sha256 = QByteArray::fromHex(sum->trimmed().toLatin1());
    return a;
}

UpdateCheckVerdict decideUpdateCheck(const std::optional<QString>& reply, bool silent)
{
    UpdateCheckVerdict v;
    const auto build = reply ? ParseBuildNumber(*reply) : std::nullopt;
    if (build && *build <= kBuildNumber) {
        v.kind = UpdateCheckVerdict::Kind::Latest;
        v.showLatest = !silent;
        v.removeUpdateFiles = true;
        return v;
    }
    const auto announcement = build ? ParseUpdateAnnouncement(*reply) : std::nullopt;
    if (!announcement) {
        v.showError = !silent;
        return v;
    }
    v.kind = UpdateCheckVerdict::Kind::NewVersion;
    v.announcement = *announcement;
    return v;
}

}  // namespace converter
