#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests and benchmarks: it serves bytes
// or files by path (query ignored), honours one "Range: bytes=a-b" per request (206), records
// every request, can cut the next answer on a path after some body bytes (a lost
// connection) and can send a path's body byte by byte, slowly. One thread per connection; files go out through sendfile, as fast as the
// loopback takes them. Each connection answers one request and closes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// The HTTP client's event loops need an application object: made once per test process.
void ensureApplication();

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();

    int port() const { return port_; }
    QString base() const;              // "http://127.0.0.1:port/"
    QString url(const QString& path) const;  // path starts with "/"

    void serve(const QString& path, const QByteArray& body);
    void serveFile(const QString& path, const QString& fileName);
    // The next answer on path sends its headers and at most bytes body bytes, then drops.
    void dropAfter(const QString& path, qint64 bytes);
    // Answers on path send their body one byte every intervalMs (a server that trickles).
    void trickle(const QString& path, int intervalMs);

    struct Request {
        QString target;  // path and query
        QByteArray range;
    };
    std::vector<Request> requests() const;
    int requestCount(const QString& path) const;

private:
    struct Resource {
        QByteArray body;
        QString file;
        qint64 size = 0;
        qint64 dropAfter = -1;
        int trickleMs = 0;
    };
    void acceptLoop();
    void answer(int socket);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<QString, Resource> resources_;
    std::vector<Request> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
