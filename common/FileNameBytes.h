#pragma once
// File names as the disk holds them: bytes, not always UTF-8. A name read from the disk becomes a
// QString without loss: valid UTF-8 decodes as usual, and each byte that is no part of valid UTF-8
// becomes the lone surrogate U+DC00 + byte, which no decoded name can hold. fileNameBytes gives
// the bytes back; a path is opened through them (libavformat and POSIX calls take bytes).
// Qt's own file classes encode names as UTF-8 and cannot reach such a name: openablePath gives
// them an alias of the same file under /proc/self/fd.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QList>
#include <QStringList>
#include <QStringView>

class QUrl;

namespace common {

QString fileNameFromBytes(QByteArrayView bytes);
QByteArray fileNameBytes(QStringView name);

// Whether the name holds bytes that are not UTF-8.
bool hasForeignBytes(QStringView name);

// Whether the name is a file (links followed), looked up by its bytes.
bool isFileAt(const QString& name);

// The name as a person reads it: every part between slashes that holds foreign bytes is read as
// Latin-1 ("caf\xe9" becomes "café"); other parts are kept. Names outputs and messages.
QString readableFileName(QStringView name);

// The local file a file:// URL names, its percent-encoded bytes kept as bytes; empty for any
// other URL.
QString localFileFromUrl(const QUrl& url);
// The local files among dropped URLs, in their order.
QStringList localFilesFromUrls(const QList<QUrl>& urls);

// A path Qt's file classes (QFile, QFileInfo, QImageReader) open as the file the name means: the
// name itself, or for a name with foreign bytes an alias under /proc/self/fd that stays valid
// while the program runs (one per name). Empty when such a name cannot be reached: Qt would
// encode it into another name.
QString openablePath(const QString& name);

}  // namespace common
