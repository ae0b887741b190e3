#include "platform/os/ProxySettings.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace platform::os;

namespace {

ProxySettings fromEnvironment(std::initializer_list<std::pair<const char*, const char*>> vars)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : vars)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return ReadProxySettings(env);
}

QNetworkProxy proxyFor(const ProxySettings& s, const char* url)
{
    return s.proxyFor(QUrl(QString::fromLatin1(url)));
}

}  // namespace

TEST(ProxySettings, ServersFromVariables)
{
    struct Case {
        const char* variable;
        const char* value;
        const char* url;
        QNetworkProxy::ProxyType type;
        const char* host;
        quint16 port;
    };
    const auto none = QNetworkProxy::NoProxy;
    for (const Case& c : {
             Case{"http_proxy", "proxy.example:3128", "http://a.test/", QNetworkProxy::HttpProxy,
                  "proxy.example", 3128},
             Case{"http_proxy", "proxy.example:3128", "https://a.test/", none, "", 0},
             Case{"HTTPS_PROXY", "http://p2:8080/", "https://a.test/", QNetworkProxy::HttpProxy, "p2",
                  8080},
             Case{"http_proxy", "http://proxy", "http://a.test/", QNetworkProxy::HttpProxy, "proxy", 80},
             Case{"http_proxy", "socks5h://s:1081", "http://a.test/", QNetworkProxy::Socks5Proxy, "s",
                  1081},
             // No host, nothing to use: the request goes direct.
             Case{"http_proxy", ":8080", "http://a.test/", none, "", 0},
             Case{"http_proxy", "http://:8080", "http://a.test/", none, "", 0},
             Case{"http_proxy", "   ", "http://a.test/", none, "", 0},
             Case{"https_proxy", "https://p:443", "https://a.test/", none, "", 0},
             Case{"http_proxy", "proxy:3128", "ftp://a.test/", none, "", 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.variable << "=" << c.value << " " << c.url);
        const QNetworkProxy proxy = proxyFor(fromEnvironment({{c.variable, c.value}}), c.url);
        EXPECT_EQ(proxy.type(), c.type);
        if (c.type != none) {
            EXPECT_EQ(proxy.hostName(), QString::fromLatin1(c.host));
            EXPECT_EQ(proxy.port(), c.port);
        }
    }
}

TEST(ProxySettings, CredentialsAndLowerCaseFirst)
{
    const ProxySettings s = fromEnvironment(
        {{"http_proxy", "http://user:secret@low:1"}, {"HTTP_PROXY", "http://up:2"}});
    const QNetworkProxy proxy = proxyFor(s, "http://a.test/");
    EXPECT_EQ(proxy.hostName(), QStringLiteral("low"));
    EXPECT_EQ(proxy.user(), QStringLiteral("user"));
    EXPECT_EQ(proxy.password(), QStringLiteral("secret"));
}

TEST(ProxySettings, NoProxyHostsGoDirect)
{
    const ProxySettings s = fromEnvironment(
        {{"http_proxy", "proxy:3128"},
         {"no_proxy", "localhost, .internal.example,example.org:8080,,"}});
    for (const char* direct : {"http://localhost/", "http://a.internal.example/",
                               "http://internal.example/", "http://example.org/",
                               "http://www.Example.org/x"}) {
        SCOPED_TRACE(direct);
        EXPECT_EQ(proxyFor(s, direct).type(), QNetworkProxy::NoProxy);
    }
    for (const char* proxied : {"http://notexample.org/", "http://example.org.evil.test/",
                                "http://localhost.test/"}) {
        SCOPED_TRACE(proxied);
        EXPECT_EQ(proxyFor(s, proxied).type(), QNetworkProxy::HttpProxy);
    }
    const ProxySettings all = fromEnvironment({{"http_proxy", "proxy:3128"}, {"NO_PROXY", "*"}});
    EXPECT_EQ(proxyFor(all, "http://a.test/").type(), QNetworkProxy::NoProxy);
}
