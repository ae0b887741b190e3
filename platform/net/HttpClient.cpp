#include "platform/net/HttpClient.h"

#include "platform/net/Addresses.h"

#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace platform::net {

namespace {

constexpr qint64 kChunk = 512 * 1024;
// What a download keeps in flight: enough to keep a fast link busy while the disk catches up,
// little enough that the bytes are still in the processor's cache when they are written (a
// larger buffer costs more processor time per byte) and that a slow disk never makes memory
// grow.
constexpr qint64 kReadBuffer = 256 * 1024;

// "bytes 5999-9999/20000" -> 5999; -1 when unreadable.
qint64 contentRangeStart(const QByteArray& header)
{
    const QByteArray h = header.trimmed();
    if (!h.startsWith("bytes "))
        return -1;
    const int dash = h.indexOf('-');
    bool ok = false;
    const qint64 first = h.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok && dash > 6 ? first : -1;
}

}  // namespace

HttpClient::HttpClient() : HttpClient(platform::os::ReadProxySettings()) {}

HttpClient::HttpClient(platform::os::ProxySettings proxy)
    : proxy_(std::move(proxy)), manager_(std::make_unique<QNetworkAccessManager>())
{
}

HttpClient::~HttpClient() = default;

HttpResult HttpClient::get(const HttpRequest& request)
{
    return run(request, nullptr, {});
}

HttpResult HttpClient::getToFile(const HttpRequest& request, QIODevice& out, const std::function<void(qint64)>& progress)
{
    return run(request, &out, progress);
}

HttpResult HttpClient::run(const HttpRequest& request, QIODevice* out, const std::function<void(qint64)>& progress)
{
    HttpResult result;
    if (!isPermittedAddress(request.url)) {
        result.refused = true;
        result.error = QStringLiteral("Address not permitted: %1").arg(request.url.toDisplayString());
        return result;
    }
    const bool ranged = request.rangeFirst >= 0 || request.rangeLast >= 0;
    if (ranged && (request.rangeFirst < 0 || request.rangeLast < request.rangeFirst)) {
        // Without a Range header the whole body would come: never ask for that instead.
        result.refused = true;
        result.error = QStringLiteral("Empty byte range %1-%2").arg(request.rangeFirst).arg(request.rangeLast);
        return result;
    }
    // What the body may hold at most.
    const qint64 limit = ranged ? request.rangeLast - request.rangeFirst + 1 : qMax<qint64>(0, request.maxBytes);

    QNetworkRequest r(request.url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setTransferTimeout(request.timeoutMs);
    if (!request.userAgent.isEmpty())
        r.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    if (!request.referer.isEmpty())
        r.setRawHeader("Referer", request.referer);
    if (ranged)
        r.setRawHeader("Range", "bytes=" + QByteArray::number(request.rangeFirst) + '-'
                                    + QByteArray::number(request.rangeLast));
    manager_->setProxy(request.useProxy ? proxy_.proxyFor(request.url) : QNetworkProxy(QNetworkProxy::NoProxy));

    std::unique_ptr<QNetworkReply> reply(manager_->get(r));
    if (out)
        reply->setReadBufferSize(kReadBuffer);
    QEventLoop loop;
    QString refusal;  // our own reason to end the request
    bool checked = false;

    const auto refuse = [&](const QString& why) {
        if (refusal.isEmpty())
            refusal = why;
        reply->abort();
    };
    const auto drain = [&] {
        if (!refusal.isEmpty())
            return;
        if (!checked && reply->bytesAvailable() > 0) {
            checked = true;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (ranged && (status != 206 || contentRangeStart(reply->rawHeader("Content-Range")) != request.rangeFirst))
                return refuse(QStringLiteral("The server did not send the asked range (HTTP %1)").arg(status));
        }
        while (reply->bytesAvailable() > 0) {
            // Read as an array of its own: measured cheaper per byte than copying into one kept
            // buffer.
            const QByteArray chunk = reply->read(kChunk);
            const qint64 n = chunk.size();
            if (n <= 0)
                break;
            if (result.bytes + n > limit)
                return refuse(QStringLiteral("The server sent more than was asked"));
            if (out) {
                if (out->write(chunk.constData(), n) != n)
                    return refuse(QStringLiteral("Cannot write: %1").arg(out->errorString()));
            } else {
                result.body.append(chunk);
            }
            result.bytes += n;
        }
        if (progress)
            progress(result.bytes);
    };
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& target) {
        if (isPermittedAddress(target))
            emit reply->redirectAllowed();
        else
            refuse(QStringLiteral("Redirect to an address not permitted: %1").arg(target.toDisplayString()));
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    if (cancel_) {
        QObject::connect(&poll, &QTimer::timeout, reply.get(), [&] {
            if (cancel_->load())
                refuse(QStringLiteral("Cancelled"));
        });
        poll.start(50);
    }
    QTimer deadline;
    if (request.deadlineMs > 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply.get(),
                         [&] { refuse(QStringLiteral("No complete answer within %1 s").arg(request.deadlineMs / 1000.0)); });
        deadline.start(request.deadlineMs);
    }
    if (!reply->isFinished())
        loop.exec();
    poll.stop();
    deadline.stop();
    drain();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!refusal.isEmpty())
        result.error = refusal;
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (ranged ? result.status != 206 : result.status != 200)
        result.error = QStringLiteral("HTTP %1").arg(result.status);
    else if (ranged && result.bytes != limit)
        result.error = QStringLiteral("The connection ended early");
    result.ok = result.error.isEmpty();
    return result;
}

}  // namespace platform::net
