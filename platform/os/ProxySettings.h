#pragma once
// The proxy the HTTP requests use, taken from the environment (http_proxy, https_proxy,
// no_proxy, or their upper-case forms).

#include <QNetworkProxy>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform::os {

struct ProxyServer {
    bool enabled = false;  // false when the variable is missing or names no host
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
};

struct ProxySettings {
    ProxyServer http;
    ProxyServer https;
    QStringList noProxy;  // host names or domain suffixes that are reached directly; "*" = all

    // The proxy for a request to url: NoProxy when none is set for its scheme or the host
    // is listed in no_proxy.
    QNetworkProxy proxyFor(const QUrl& url) const;
};

// Reads the settings from the given environment.
ProxySettings ReadProxySettings(const QProcessEnvironment& environment);

// Reads the settings from the program's environment.
ProxySettings ReadProxySettings();

}  // namespace platform::os
