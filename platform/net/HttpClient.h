#pragma once
// A blocking HTTP GET for worker threads, over a QNetworkAccessManager of the calling thread
// (it runs a local event loop until the request ends). One client per thread.
//
// - Only permitted addresses are fetched (Addresses.h), redirects included; certificates are
//   verified the normal way and any TLS error fails the request.
// - timeoutMs ends a request that receives nothing for that long.
// - get() keeps the body in memory, at most maxBytes; getToFile() streams it into a device,
//   never more than the asked range holds. A range request succeeds only with a 206 answer
//   for exactly that range start.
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
    int timeoutMs = 30000;  // 0: none
    QByteArray userAgent;
    QByteArray referer;
    bool useProxy = true;
    qint64 rangeFirst = -1;  // with rangeLast: one byte range (inclusive); -1: the whole body
    qint64 rangeLast = -1;
    qint64 maxBytes = 4 * 1024 * 1024;  // get() only
};

struct HttpResult {
    bool ok = false;
    int status = 0;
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
