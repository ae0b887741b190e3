#include "platform/net/Addresses.h"
#include "platform/net/Browser.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

#include <thread>

using platform::net::HttpClient;
using platform::net::HttpRequest;

namespace {

HttpClient directClient()
{
    ensureApplication();
    return HttpClient(platform::os::ProxySettings{});
}

}  // namespace

TEST(Addresses, OnlyHttpsOrLoopbackHttpArePermitted)
{
    struct Case {
        const char* url;
        bool permitted;
    } cases[] = {
        {"https://www.norvelsoft.com/update/index.php", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://[::1]/x", true},
        {"http://localhost/x", true},
        {"http://www.norvelsoft.com/x", false},
        {"http://10.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"https://user:pw@host/x", false},
        {"http://user@127.0.0.1/x", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"example.com", false},
        {"http://", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::net::isPermittedAddress(QUrl(QLatin1String(c.url))), c.permitted) << c.url;
        // What the rule refuses never reaches the browser.
        if (!c.permitted)
            EXPECT_FALSE(platform::net::OpenWebAddress(QUrl(QLatin1String(c.url)))) << c.url;
    }
}

TEST(Addresses, PlainFileNames)
{
    for (const char* bad : {"", "..", ".", "../x.gif", "a/b", "a\\b", "x..gif"})
        EXPECT_FALSE(platform::net::isPlainFileName(QLatin1String(bad))) << bad;
    EXPECT_FALSE(platform::net::isPlainFileName(QString(100, QLatin1Char('a'))));
    EXPECT_TRUE(platform::net::isPlainFileName(QStringLiteral("setup-1.2.deb")));
}

TEST(Addresses, EndpointsResolveAgainstTheHostSetting)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Options.kts"));
    EXPECT_EQ(platform::net::endpoint(settings, QStringLiteral("Update"), QStringLiteral("update/index.php")),
              QUrl(QStringLiteral("https://www.norvelsoft.com/update/index.php")));
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Web]\nHost=http://127.0.0.1:9/base\nHelp=https://help.example.org/h\n");
    f.close();
    EXPECT_EQ(platform::net::endpoint(settings, QStringLiteral("Update"), QStringLiteral("update/index.php")),
              QUrl(QStringLiteral("http://127.0.0.1:9/base/update/index.php")));
    EXPECT_EQ(platform::net::endpoint(settings, QStringLiteral("Help"), QStringLiteral("help/")),
              QUrl(QStringLiteral("https://help.example.org/h")));
}

TEST(HttpClient, FetchesBodiesAndRangesFromLoopback)
{
    LoopbackHttpServer server;
    server.serve(QStringLiteral("/reply"), "0020130507&u=x");
    QByteArray data;
    for (int i = 0; i < 10000; ++i)
        data.append(char(i * 7));
    server.serve(QStringLiteral("/data"), data);
    HttpClient client = directClient();

    const auto text = client.get({QUrl(server.url(QStringLiteral("/reply?id=50")))});
    ASSERT_TRUE(text.ok) << text.error.toStdString();
    EXPECT_EQ(text.body, "0020130507&u=x");

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    HttpRequest ranged{QUrl(server.url(QStringLiteral("/data")))};
    ranged.rangeFirst = 5999;
    ranged.rangeLast = 7999;
    const auto part = client.getToFile(ranged, out);
    ASSERT_TRUE(part.ok) << part.error.toStdString();
    EXPECT_EQ(out.data(), data.mid(5999, 2001));
    EXPECT_EQ(server.requests().back().range, "bytes=5999-7999");

    HttpRequest bounded{QUrl(server.url(QStringLiteral("/data")))};
    bounded.maxBytes = 100;
    EXPECT_FALSE(client.get(bounded).ok);
    EXPECT_FALSE(client.get({QUrl(server.url(QStringLiteral("/missing")))}).ok);
}

// Nothing is written beyond what the caller expects: a range that holds no byte is never sent
// as a request for the whole body, and a whole body stops at maxBytes, in memory or on disk.
TEST(HttpClient, EveryWriteIsBoundedByWhatTheCallerExpects)
{
    LoopbackHttpServer server;
    server.serve(QStringLiteral("/data"), QByteArray(10000, 'd'));
    HttpClient client = directClient();
    const QUrl url(server.url(QStringLiteral("/data")));
    for (const auto& [first, last] : {std::pair<qint64, qint64>{3, 2}, {-1, 5}, {5, -1}}) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        HttpRequest empty{url};
        empty.rangeFirst = first;
        empty.rangeLast = last;
        const auto r = client.getToFile(empty, out);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(out.size(), 0);
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/data")), 0);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    HttpRequest whole{url};
    whole.maxBytes = 100;
    EXPECT_FALSE(client.getToFile(whole, out).ok);
    EXPECT_LE(out.size(), 100);
    whole.maxBytes = 10000;
    EXPECT_TRUE(client.getToFile(whole, out).ok);
}

TEST(HttpClient, ADeadlineEndsAReplyThatTrickles)
{
    LoopbackHttpServer server;
    server.serve(QStringLiteral("/slow"), QByteArray(1000, 's'));
    server.trickle(QStringLiteral("/slow"), 20);
    HttpClient client = directClient();
    HttpRequest request{QUrl(server.url(QStringLiteral("/slow")))};
    request.deadlineMs = 300;
    const auto r = client.get(request);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.body.size(), 1000);
}

// Qt ends each reply on a network thread of its own while the thread that asked lets the reply
// go. Many short requests from more threads than most machines have cores give the
// ThreadSanitizer twin the chance to see anything of ours freed on Qt's side.
TEST(HttpClient, ManyShortRequestsFromEightThreadsAtOnce)
{
    ensureApplication();
    LoopbackHttpServer server;
    const QByteArray body(1000, 'b');
    server.serve(QStringLiteral("/text"), body);
    const QUrl url(server.url(QStringLiteral("/text")));
    const auto ask = [&] {
        HttpClient client(platform::os::ProxySettings{});
        for (int i = 0; i < 200; ++i) {
            const auto r = client.get({url});
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.body, body);
        }
    };
    std::vector<std::thread> others;
    for (int t = 0; t < 7; ++t)
        others.emplace_back(ask);
    ask();
    for (auto& t : others)
        t.join();
    EXPECT_EQ(server.requestCount(QStringLiteral("/text")), 8 * 200);
}

TEST(HttpClient, RefusesPlainHttpElsewhereWithoutAsking)
{
    HttpClient client = directClient();
    const auto r = client.get({QUrl(QStringLiteral("http://192.0.2.1/update"))});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.status, 0);
}

TEST(HttpClient, RefusesASelfSignedCertificate)
{
    ensureApplication();
    QFile certFile((testpaths::sourceDir() + QStringLiteral("/tests/platform/net/data/selfsigned.crt")));
    QFile keyFile((testpaths::sourceDir() + QStringLiteral("/tests/platform/net/data/selfsigned.key")));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    int handshakes = 0;
    QObject::connect(&server, &QSslServer::startedEncryptionHandshake, [&](QSslSocket*) { ++handshakes; });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));

    HttpClient client = directClient();
    const auto r = client.get({QUrl(QStringLiteral("https://127.0.0.1:%1/update").arg(server.serverPort()))});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);  // no HTTP answer was ever read
    EXPECT_GE(handshakes, 1);
}
