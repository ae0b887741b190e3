#pragma once
// Opening folders and web pages with the desktop's own programs. Only existing local folders
// and http(s) addresses are handed over: nothing else is ever run from text.

#include <QString>
#include <QUrl>

namespace platform::os {

// Shows the folder in the file manager; false when it is not an existing folder or the
// desktop cannot open it.
bool OpenFolder(const QString& folder);

// Opens an http or https address in the browser; false for any other kind of address or
// when the desktop cannot open it.
bool OpenWebAddress(const QUrl& address);

}  // namespace platform::os
