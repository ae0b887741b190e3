#include "LoopbackHttpServer.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include <chrono>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// send may write fewer bytes than asked, hence the loop; MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE. Returns false on an error or a zero-byte write, leaving the rest unsent.
bool sendAll(int socket, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

// argc and argv are static because QApplication keeps references to them for its whole life; the
// application made here is never deleted.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

LoopbackHttpServer::LoopbackHttpServer()
{
    ensureApplication();
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the process
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port is left zero so the system picks a free one, which getsockname then reads back into
    // port_.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Shutting the listener down wakes the blocked accept, which then fails and sees stopping_
    // set.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    // The threads are swapped out under the lock and joined without it, because answer takes
    // mutex_ itself.
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& t : connections)
        t.join();
}

QString LoopbackHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

void LoopbackHttpServer::serve(const QString& path, const QByteArray& body)
{
    std::lock_guard lock(mutex_);
    // Registering a path again replaces its earlier resource, including any dropAfter or trickle
    // setting.
    resources_[path] = Resource{body, {}, body.size(), -1};
}

void LoopbackHttpServer::serveFile(const QString& path, const QString& fileName)
{
    std::lock_guard lock(mutex_);
    resources_[path] = Resource{{}, fileName, QFileInfo(fileName).size(), -1};
}

void LoopbackHttpServer::dropAfter(const QString& path, qint64 bytes)
{
    std::lock_guard lock(mutex_);
    // operator[] creates an empty entry for a path not yet served; answer treats such an entry as
    // missing.
    resources_[path].dropAfter = bytes;
}

void LoopbackHttpServer::trickle(const QString& path, int intervalMs)
{
    std::lock_guard lock(mutex_);
    resources_[path].trickleMs = intervalMs;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int LoopbackHttpServer::requestCount(const QString& path) const
{
    int n = 0;
    // Only the path part of each target is compared, so "/a?x=1" counts for "/a".
    for (const auto& r : requests())
        n += QUrl(r.target).path() == path;
    return n;
}

void LoopbackHttpServer::acceptLoop()
{
    while (!stopping_) {
        const int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0) {
            if (stopping_)
                return;
            continue;
        }
        std::lock_guard lock(mutex_);
        // Connection threads are kept in connections_ and joined only in the destructor.
        connections_.emplace_back([this, socket] {
            answer(socket);
            ::close(socket);
        });
    }
}

void LoopbackHttpServer::answer(int socket)
{
    QByteArray head;
    char buffer[4096];
    // Reads until the blank line ending the head, or until 64 KiB have arrived.
    while (!head.contains("\r\n\r\n") && head.size() < 65536) {
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, n);
    }
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // The target is the request line's second word, e.g. "/a?x=1" from "GET /a?x=1 HTTP/1.1".
    Request request{QString::fromUtf8(first.value(1)), {}};
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("range:"))
            request.range = line.mid(6).trimmed();

    Resource resource;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        const auto it = resources_.find(QUrl(request.target).path());
        // A non-null empty body from serve still counts and answers 200 with length 0.
        if (it != resources_.end() && (it->second.size > 0 || !it->second.body.isNull())) {
            found = true;
            resource = it->second;
            // The copy keeps dropAfter while the stored entry loses it, so only the first request
            // is cut short and a retry gets everything.
            it->second.dropAfter = -1;
        }
    }
    if (!found) {
        const QByteArray missing = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(socket, missing.constData(), missing.size());
        return;
    }
    qint64 from = 0;
    qint64 to = resource.size - 1;
    QByteArray status = "200 OK";
    QByteArray extra;
    // With size 1000: "bytes=100-" gives 100 to 999 and "Content-Range: bytes 100-999/1000";
    // "bytes=100-5000" is clamped to 999; "bytes=1000-" gets 416.
    if (request.range.startsWith("bytes=")) {
        const QList<QByteArray> bounds = request.range.mid(6).split('-');
        from = bounds.value(0).toLongLong();
        if (!bounds.value(1).isEmpty())
            to = qMin(to, bounds.value(1).toLongLong());
        if (from > to || from >= resource.size) {
            const QByteArray refused = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            sendAll(socket, refused.constData(), refused.size());
            return;
        }
        status = "206 Partial Content";
        extra = "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                + QByteArray::number(resource.size) + "\r\n";
    }
    const qint64 length = to - from + 1;
    const QByteArray headers = "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(length)
                               + "\r\nContent-Type: application/octet-stream\r\n" + extra + "Connection: close\r\n\r\n";
    if (!sendAll(socket, headers.constData(), headers.size()))
        return;
    // dropAfter counts bytes from the start of the range, not from the start of the resource.
    const qint64 toSend = resource.dropAfter >= 0 ? qMin(length, resource.dropAfter) : length;
    // Trickling sends one byte per interval and applies to in-memory bodies only; files ignore it.
    if (resource.trickleMs > 0 && resource.file.isEmpty()) {
        for (qint64 i = 0; i < toSend && !stopping_; ++i) {
            if (!sendAll(socket, resource.body.constData() + from + i, 1))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(resource.trickleMs));
        }
    } else if (resource.file.isEmpty()) {
        sendAll(socket, resource.body.constData() + from, toSend);
    } else {
        const int fd = ::open(resource.file.toLocal8Bit().constData(), O_RDONLY);
        off_t offset = from;
        qint64 left = toSend;
        while (fd >= 0 && left > 0 && !stopping_) {
            // sendfile advances offset itself; each call sends at most 16 MiB.
            const ssize_t n = ::sendfile(socket, fd, &offset, size_t(qMin<qint64>(left, 1 << 24)));
            if (n <= 0)
                break;
            left -= n;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // A zero linger time makes the close after answer returns send a reset.
    if (resource.dropAfter >= 0) {
        // A reset, not an orderly end: the client sees the connection lost.
        linger hard{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
}
