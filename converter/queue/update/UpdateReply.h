#pragma once
// The update service's reply and what the check makes of it, without a window.
//
// Reply: characters 3 to 10 the announced build number; "&tc=" the part count; "&u=" the
// download address up to "&s="; "&s=" the size up to the next "&" (else the trimmed rest);
// "&sha256=" 64 hex digits, the installer's checksum (optional).
// decideUpdateCheck turns a reply (none when the request failed) into what the window does.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace converter {

inline constexpr int kBuildNumber = 20130506;
inline constexpr int kDefaultPartCount = 5;
inline constexpr int kMaxPartCount = 10;
inline constexpr qint64 kMaxUpdateSize = qint64(4) * 1024 * 1024 * 1024;

// The query address below the update endpoint: id, aid, refer, ver and os, in that order.
QUrl UpdateQueryAddress(const QUrl& endpoint, const QString& osText);

// The 8-digit build number at characters 3 to 10; none when they are not 8 digits.
std::optional<int> ParseBuildNumber(const QString& reply);

// "&tc=" count: 5 when missing, not a number, or outside 1 to 10.
int ParseUpdateThreadCount(const QString& reply);

struct UpdateAnnouncement {
    int build = 0;
    int partCount = kDefaultPartCount;
    QUrl url;
    qint64 size = 0;
    QByteArray sha256;  // 32 bytes; empty when the reply names none
};

// A newer build's download: none when the address is not permitted, the size is not a
// positive number up to 4 GiB, or the reply has no build number.
std::optional<UpdateAnnouncement> ParseUpdateAnnouncement(const QString& reply);

struct UpdateCheckVerdict {
    enum class Kind { Latest, NewVersion, Error } kind = Kind::Error;
    bool showLatest = false;       // "latest version" (manual checks only)
    bool showError = false;        // the network error (manual checks only)
    bool removeUpdateFiles = false;// the reply said we are current
    UpdateAnnouncement announcement;  // NewVersion only: ask, then download
};

UpdateCheckVerdict decideUpdateCheck(const std::optional<QString>& reply, bool silent);

}  // namespace converter
