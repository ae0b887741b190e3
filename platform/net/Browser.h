#pragma once
// Web pages go to the desktop's browser only when the address rule (Addresses.h) permits them:
// nothing else is ever handed over from text.

#include <QUrl>

namespace platform::net {

// Opens a permitted address in the browser; false for any other address or when the desktop
// cannot open it.
bool OpenWebAddress(const QUrl& address);

}  // namespace platform::net
