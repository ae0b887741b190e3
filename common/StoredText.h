#pragma once
// Names and values as our settings and list files keep them: one line of printable text that
// reads back to exactly what was written.
//
// A name (a file or folder, see FileNameBytes.h) that is valid UTF-8 without control characters
// is stored as it is. Any other is stored as a "file:" URI with every byte outside a small safe
// set percent-escaped ("file:///home/u/caf%E9.jpg"), the way desktop lists keep such names: an
// older reader takes that for a file that is not there, never for another file.
//
// A value (any text) holding a control character other than a tab, or a byte of a name, is
// stored as a "data:," URI with its bytes percent-escaped, so no value can add a line or a
// section to its file. Plain values are stored as they are.

#include <QString>

namespace common {

QString storedFileName(const QString& name);
// The name a stored text means: a "file:" URI decoded to its bytes, any other text as it is.
QString fileNameFromStored(const QString& stored);

QString storedValue(const QString& value);
// The value a stored text means: a "data:," URI decoded, any other text as it is.
QString valueFromStored(const QString& stored);

}  // namespace common
