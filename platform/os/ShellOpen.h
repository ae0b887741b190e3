#pragma once
// Opening folders and files with the desktop's own programs. Only existing local folders and
// files are handed over: nothing else is ever run from text. Web pages open through
// platform/net/Browser.h, under the address rule.

#include <QString>
#include <QUrl>

namespace platform::os {

// Shows the folder in the file manager; false when it is not an existing folder or the
// desktop cannot open it.
bool OpenFolder(const QString& folder);

// Hands an existing regular file to the desktop's handler for its type; never runs it.
bool OpenFileWithDesktop(const QString& file);

}  // namespace platform::os
