#pragma once
// The update service's reply and what the check makes of it, without a window.
//
// Reply: characters 3 to 10 the announced build number; "&tc=" the part count; "&u=" the
// download address up to "&s="; "&s=" the size up to the next "&" (else the trimmed rest);
// "&sha256=" 64 hex digits, the installer's checksum (optional).
// decideUpdateCheck turns a reply (or why the request failed) into what the window does.

#include "platform/net/HttpClient.h"
#include "platform/net/NetWorker.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace converter {

inline constexpr int kBuildNumber = 20130506;
inline constexpr int kDefaultPartCount = 5;
inline constexpr int kMaxPartCount = 10;
inline constexpr qint64 kMaxUpdateSize = qint64(4) * 1024 * 1024 * 1024;
// However the reply trickles, the check ends by then and its command is enabled again.
inline constexpr int kUpdateCheckDeadlineMs = 60000;

// The query address below the update endpoint: id, aid, refer, ver and os, in that order.
QUrl UpdateQueryAddress(const QUrl& endpoint, const QString& osText);

// The check's request: the query, 30 s of silence at most and the overall deadline.
platform::net::HttpRequest UpdateCheckRequest(const QUrl& endpoint, const QString& osText);

// "&tc=" count: 5 when missing, not a number, or outside 1 to 10.
int ParseUpdateThreadCount(const QString& reply);

struct UpdateAnnouncement {
    int build = 0;
    int partCount = kDefaultPartCount;  // never more than the size in bytes
    QUrl url;
    qint64 size = 0;
    QByteArray sha256;  // 32 bytes; empty when the reply names none
};

// Why a check or a download ended without an update.
enum class UpdateFailure {
    None,
    Network,         // no answer, or no complete one in time
    HttpStatus,      // the server answered with an error status
    BadReply,        // no build number, no address or no size: the network worked
    BadSize,         // the size is not a number from 1 byte to 4 GiB
    AddressRefused,  // the download address breaks the address rule
};

// A newer build's download: none when the address is not permitted, the size is not a
// positive number up to 4 GiB, or the reply has no build number.
std::optional<UpdateAnnouncement> ParseUpdateAnnouncement(const QString& reply);

struct UpdateCheckVerdict {
    enum class Kind { Latest, NewVersion, Error } kind = Kind::Error;
    bool showLatest = false;       // "latest version" (manual checks only)
    bool showError = false;        // the failure's message (manual checks only)
    bool removeUpdateFiles = false;// the reply said we are current
    UpdateFailure failure = UpdateFailure::None;  // Error only
    QString detail;                // Error: the status, the size, the address or the network's words
    UpdateAnnouncement announcement;  // NewVersion only: ask, then download
};

UpdateCheckVerdict decideUpdateCheck(const platform::net::FetchedText& reply, bool silent);

// The message that says what failed, in the interface language.
QString UpdateFailureText(UpdateFailure failure, const QString& detail);

}  // namespace converter
