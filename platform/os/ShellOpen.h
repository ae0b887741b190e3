#pragma once
// Opening folders, files and web pages with the desktop's own programs. Only existing local
// folders and files and http(s) addresses are handed over: nothing else is ever run from text.

#include <QString>
#include <QUrl>

namespace platform::os {

// Shows the folder in the file manager; false when it is not an existing folder or the
// desktop cannot open it.
bool OpenFolder(const QString& folder);

// Hands an existing regular file to the desktop's handler for its type; never runs it.
bool OpenFileWithDesktop(const QString& file);

// Opens an http or https address in the browser; false for any other kind of address or
// when the desktop cannot open it.
bool OpenWebAddress(const QUrl& address);

}  // namespace platform::os
