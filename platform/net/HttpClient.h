#pragma once
// A blocking HTTP GET for worker threads, over a QNetworkAccessManager of the calling thread
// (it runs a local event loop until the request ends). One client per thread.
//
// - Only permitted addresses are fetched (Addresses.h), redirects included; certificates are
//   verified the normal way and any TLS error fails the request.
// - timeoutMs ends a request that receives nothing for that long; deadlineMs ends it when it
//   has not finished in that time, however it trickles.
// - Nothing is written beyond what the caller expects: the asked range, else maxBytes. get()
//   keeps the body in memory, getToFile() streams it into a device. A range request succeeds
//   only with a 206 answer for exactly that range start; a range that holds no byte is refused
//   without a request.
// - A set cancel flag (polled every 50 ms) aborts the request; the result is then an error.

#include "platform/os/ProxySettings.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QIODevice;
class QNetworkAccessManager;

namespace platform::net {

struct HttpRequest {
    QUrl url;
    int timeoutMs = 30000;  // silence; 0: none
    int deadlineMs = 0;     // the whole request; 0: none
    QByteArray userAgent;
    QByteArray referer;
    bool useProxy = true;
    qint64 rangeFirst = -1;  // with rangeLast: one byte range (inclusive); both -1: the whole body
    qint64 rangeLast = -1;
    qint64 maxBytes = 4 * 1024 * 1024;  // the whole body at most
};

struct HttpResult {
    bool ok = false;
    int status = 0;
    bool refused = false;  // not asked at all: the address or the range is not one to ask
    QString error;     // the network layer's own words: a detail, never the message
    QByteArray body;   // get() only
    qint64 bytes = 0;  // body bytes received
};

class HttpClient {
public:
    HttpClient();  // the proxy of the program's environment
    explicit HttpClient(platform::os::ProxySettings proxy);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

    HttpResult get(const HttpRequest& request);
    // progress gets the body bytes received so far, on this thread.
    HttpResult getToFile(const HttpRequest& request, QIODevice& out,
                         const std::function<void(qint64)>& progress = {});

private:
    HttpResult run(const HttpRequest& request, QIODevice* out, const std::function<void(qint64)>& progress);

    platform::os::ProxySettings proxy_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace platform::net
