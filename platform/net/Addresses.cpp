/*
 * Implements the address rule and the endpoint lookup: permission by scheme, host and user info, a
 * check on names that may become local files, and endpoint addresses read from section [Web] of an
 * IniFile and resolved against its Host key, falling back to the defaults.
 */
#include "platform/net/Addresses.h"

#include "common/IniFile.h"

#include <QHostAddress>
#include <QStandardPaths>
#include <QUrlQuery>

namespace platform::net {

QUrl withQuery(const QUrl& endpoint, std::initializer_list<std::pair<const char*, QString>> items)
{
    QUrl url = endpoint;
    QUrlQuery q;
    for (const auto& [key, value] : items)
        q.addQueryItem(QLatin1String(key), value);
    url.setQuery(q);
    return url;
}

QString webSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/norvel/Web.ini");
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A name other than localhost parses as a null address and is refused, so only literal
    // loopback addresses pass by number.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isPermittedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(url.host()));
}

bool isPlainFileName(const QString& name)
{
    // Any "..", not only a whole segment, is refused: "a..b" fails too.
    return !name.isEmpty() && name.size() < 100 && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String("..")) && name != u"."
           && !name.contains(QChar(0));
}

QUrl baseAddress(const common::IniFile& settings, const QString& key, const QString& defaultBase)
{
    QUrl base(settings.readString(QStringLiteral("Web"), key, defaultBase).trimmed());
    // A value that does not parse or has no host, such as a bare path, falls back to the default.
    if (!base.isValid() || base.host().isEmpty())
        base = QUrl(defaultBase);
    if (!base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    return base;
}

QUrl endpoint(const common::IniFile& settings, const QString& key, const QString& defaultPath)
{
    const QUrl host = baseAddress(settings, QStringLiteral("Host"), QLatin1String(kDefaultWebHost));
    const QString value = settings.readString(QStringLiteral("Web"), key, defaultPath).trimmed();
    // An absolute value replaces the host entirely, a relative one lands below it, and an empty
    // value uses defaultPath.
    return host.resolved(QUrl(value.isEmpty() ? defaultPath : value));
}

QUrl endpoint(const QString& settingsFile, const QString& key, const QString& defaultPath)
{
    const common::IniFile settings(settingsFile);
    return endpoint(settings, key, defaultPath);
}

}  // namespace platform::net
