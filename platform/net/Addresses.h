#pragma once
// Which addresses the programs may talk to, and where their web endpoints live.
//
// - isPermittedAddress: the one rule for every address both programs fetch, open in the
//   browser or offer as a command: https to any host; plain http only to loopback hosts (the
//   tests' servers); never with user info. Requests (redirects included), pages, downloads and
//   banners all ask it, and an entry whose address it refuses is disabled.
// - isPlainFileName: a name taken from the network that may become a local file name: no
//   folder separators, no "..", not empty, not a dot name, shorter than 100 characters.
// - endpoint: every web address is a key of section [Web] of the web settings file, resolved
//   against the one "Host" key there; both have https defaults. The file is read, never
//   written: a user or an administrator points both programs elsewhere with it.

#include <QString>
#include <QUrl>

#include <initializer_list>
#include <utility>

namespace common {
class IniFile;
}

namespace platform::net {

inline constexpr const char* kDefaultWebHost = "https://www.norvelsoft.com/";

bool isLoopbackHost(const QString& host);
bool isPermittedAddress(const QUrl& url);
bool isPlainFileName(const QString& name);

// The endpoint with a query of these keys and values, in this order, each value encoded.
QUrl withQuery(const QUrl& endpoint, std::initializer_list<std::pair<const char*, QString>> items);

// "norvel/Web.ini" in the user's configuration folder.
QString webSettingsFile();

// [Web] key as a base address ending with "/"; defaultBase when the key names no address with
// a host. The address is not checked here: its users ask isPermittedAddress.
QUrl baseAddress(const common::IniFile& settings, const QString& key, const QString& defaultBase);

// The address of one endpoint: [Web] key (an absolute address or a path below the host),
// defaultPath when the key is missing, resolved against [Web] "Host".
QUrl endpoint(const QString& settingsFile, const QString& key, const QString& defaultPath);
QUrl endpoint(const common::IniFile& settings, const QString& key, const QString& defaultPath);

}  // namespace platform::net
