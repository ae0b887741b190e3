/*
 * Opens an address in the desktop browser only after isPermittedAddress accepts it.
 */
#include "platform/net/Browser.h"

#include "platform/net/Addresses.h"

#include <QDesktopServices>

namespace platform::net {

bool OpenWebAddress(const QUrl& address)
{
    return isPermittedAddress(address) && QDesktopServices::openUrl(address);
}

}  // namespace platform::net
