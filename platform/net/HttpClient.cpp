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

bool asksRange(const HttpRequest& request)
{
    return request.rangeFirst >= 0 || request.rangeLast >= 0;
}

// Reads one reply as it arrives and ends it early for reasons of ours. It (or its event loop)
// is the receiver of every connection made for the reply, and it must end before the reply.
//
// Why: Qt frees a connection's slot object where the connection is ended. A receiver's end
// frees them at once, on its own thread. A sender's end only moves its connections to a list
// of ended ones, freed by the next thread that clears the list; for a reply that is often Qt's
// network thread, dropping its own connections to the reply, behind locks no sanitizer sees.
class ReplyReader : public QObject {
public:
    ReplyReader(QNetworkReply& reply, const HttpRequest& request, QIODevice* out,
                const std::function<void(qint64)>& progress, const std::atomic<bool>* cancel)
        : reply_(reply),
          request_(request),
          ranged_(asksRange(request)),
          limit_(ranged_ ? request.rangeLast - request.rangeFirst + 1 : qMax<qint64>(0, request.maxBytes)),
          out_(out),
          progress_(progress),
          cancel_(cancel)
    {
        connect(&reply_, &QNetworkReply::redirected, this, &ReplyReader::redirected);
        connect(&reply_, &QNetworkReply::readyRead, this, &ReplyReader::drain);
        connect(&reply_, &QNetworkReply::finished, &loop_, &QEventLoop::quit);
        if (cancel_) {
            connect(&poll_, &QTimer::timeout, this, &ReplyReader::pollCancel);
            poll_.start(50);
        }
        if (request_.deadlineMs > 0) {
            deadline_.setSingleShot(true);
            connect(&deadline_, &QTimer::timeout, this, &ReplyReader::deadlinePassed);
            deadline_.start(request_.deadlineMs);
        }
    }

    // Runs until the reply has ended; then what it gave.
    HttpResult read()
    {
        if (!reply_.isFinished())
            loop_.exec();
        poll_.stop();
        deadline_.stop();
        drain();

        result_.status = reply_.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!refusal_.isEmpty())
            result_.error = refusal_;
        else if (reply_.error() != QNetworkReply::NoError)
            result_.error = reply_.errorString();
        else if (ranged_ ? result_.status != 206 : result_.status != 200)
            result_.error = QStringLiteral("HTTP %1").arg(result_.status);
        else if (ranged_ && result_.bytes != limit_)
            result_.error = QStringLiteral("The connection ended early");
        result_.ok = result_.error.isEmpty();
        return std::move(result_);
    }

private:
    void refuse(const QString& why)
    {
        if (refusal_.isEmpty())
            refusal_ = why;
        reply_.abort();
    }

    void redirected(const QUrl& target)
    {
        if (isPermittedAddress(target))
            emit reply_.redirectAllowed();
        else
            refuse(QStringLiteral("Redirect to an address not permitted: %1").arg(target.toDisplayString()));
    }

    void pollCancel()
    {
        if (cancel_->load())
            refuse(QStringLiteral("Cancelled"));
    }

    void deadlinePassed()
    {
        refuse(QStringLiteral("No complete answer within %1 s").arg(request_.deadlineMs / 1000.0));
    }

    void drain()
    {
        if (!refusal_.isEmpty())
            return;
        if (!checked_ && reply_.bytesAvailable() > 0) {
            checked_ = true;
            const int status = reply_.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (ranged_ && (status != 206 || contentRangeStart(reply_.rawHeader("Content-Range")) != request_.rangeFirst))
                return refuse(QStringLiteral("The server did not send the asked range (HTTP %1)").arg(status));
        }
        while (reply_.bytesAvailable() > 0) {
            // Read as an array of its own: measured cheaper per byte than copying into one kept
            // buffer.
            const QByteArray chunk = reply_.read(kChunk);
            const qint64 n = chunk.size();
            if (n <= 0)
                break;
            if (result_.bytes + n > limit_)
                return refuse(QStringLiteral("The server sent more than was asked"));
            if (out_) {
                if (out_->write(chunk.constData(), n) != n)
                    return refuse(QStringLiteral("Cannot write: %1").arg(out_->errorString()));
            } else {
                result_.body.append(chunk);
            }
            result_.bytes += n;
        }
        if (progress_)
            progress_(result_.bytes);
    }

    QNetworkReply& reply_;
    const HttpRequest& request_;
    const bool ranged_;
    const qint64 limit_;  // what the body may hold at most
    QIODevice* const out_;
    const std::function<void(qint64)>& progress_;
    const std::atomic<bool>* const cancel_;
    HttpResult result_;
    QString refusal_;  // our own reason to end the request
    bool checked_ = false;
    QEventLoop loop_;
    QTimer poll_;
    QTimer deadline_;
};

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
    const bool ranged = asksRange(request);
    if (ranged && (request.rangeFirst < 0 || request.rangeLast < request.rangeFirst)) {
        // Without a Range header the whole body would come: never ask for that instead.
        result.refused = true;
        result.error = QStringLiteral("Empty byte range %1-%2").arg(request.rangeFirst).arg(request.rangeLast);
        return result;
    }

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

    const std::unique_ptr<QNetworkReply> reply(manager_->get(r));
    if (out)
        reply->setReadBufferSize(kReadBuffer);
    // Declared after the reply, so it ends first.
    ReplyReader reader(*reply, request, out, progress, cancel_);
    return reader.read();
}

}  // namespace platform::net
