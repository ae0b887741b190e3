/*
 * Reads proxy settings from the http_proxy, https_proxy and no_proxy environment variables and
 * picks the proxy for a URL. Each variable is read in lower case first, then in upper case. The
 * server values become ProxyServer entries, and no_proxy becomes a list of trimmed host entries.
 * proxyFor checks that list before it hands out the server for the URL's scheme.
 */
#include "platform/os/ProxySettings.h"

namespace platform::os {

namespace {

QString variable(const QProcessEnvironment& env, const QString& lower)
{
    const QString value = env.value(lower).trimmed();
    // A blank lower-case variable falls through to the upper-case one; both are trimmed.
    return value.isEmpty() ? env.value(lower.toUpper()).trimmed() : value;
}

ProxyServer parseServer(const QString& value)
{
    ProxyServer server;
    if (value.isEmpty())
        return server;
    // A value without a scheme, such as "proxy:3128", is read as an HTTP URL.
    const QUrl url = QUrl(value.contains(QStringLiteral("://")) ? value
                                                                : QStringLiteral("http://") + value,
                          QUrl::StrictMode);
    // A value that does not parse strictly, or has no host, leaves the server disabled.
    if (!url.isValid() || url.host().isEmpty())
        return server;
    const QString scheme = url.scheme().toLower();
    quint16 defaultPort = 0;
    if (scheme == u"http") {
        server.type = QNetworkProxy::HttpProxy;
        defaultPort = 80;
    } else if (scheme == u"socks5" || scheme == u"socks5h") {
        server.type = QNetworkProxy::Socks5Proxy;
        defaultPort = 1080;
    } else {
        return server;  // a proxy spoken to over TLS or an unknown kind: not one we can use
    }
    server.host = url.host();
    server.port = static_cast<quint16>(url.port(defaultPort));
    server.user = url.userName();
    server.password = url.password();
    server.enabled = true;
    return server;
}

bool hostListed(const QStringList& noProxy, const QString& host)
{
    const QString h = host.toLower();
    for (QString entry : noProxy) {
        entry = entry.trimmed().toLower();
        if (entry == u"*")
            return true;
        // A port behind the entry does not narrow it; ".example.com" and "example.com" both
        // cover the domain and its subdomains.
        if (const qsizetype colon = entry.lastIndexOf(u':');
            colon > 0 && !entry.contains(u']') && entry.count(u':') == 1)
            entry.truncate(colon);
        // Leading dots and stars are stripped, so ".example.com" and "*.example.com" both become
        // "example.com".
        while (entry.startsWith(u'.') || entry.startsWith(u'*'))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        if (h == entry || h.endsWith(u'.' + entry))
            return true;
    }
    return false;
}

}  // namespace

QNetworkProxy ProxySettings::proxyFor(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    // Only http and https URLs use a proxy; any other scheme goes direct.
    const ProxyServer* server = scheme == u"https" ? &https : scheme == u"http" ? &http : nullptr;
    if (!server || !server->enabled || hostListed(noProxy, url.host()))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(server->type, server->host, server->port, server->user, server->password);
}

ProxySettings ReadProxySettings(const QProcessEnvironment& environment)
{
    ProxySettings settings;
    settings.http = parseServer(variable(environment, QStringLiteral("http_proxy")));
    settings.https = parseServer(variable(environment, QStringLiteral("https_proxy")));
    const QString noProxy = variable(environment, QStringLiteral("no_proxy"));
    // Empty and blank entries between commas are dropped.
    for (const QString& entry : noProxy.split(u',', Qt::SkipEmptyParts)) {
        if (!entry.trimmed().isEmpty())
            settings.noProxy << entry.trimmed();
    }
    return settings;
}

ProxySettings ReadProxySettings()
{
    return ReadProxySettings(QProcessEnvironment::systemEnvironment());
}

}  // namespace platform::os
