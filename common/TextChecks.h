#pragma once
// Small character tests on texts.

#include <QString>

namespace common {

// True when any UTF-16 code unit is above 127.
bool HasNonAsciiChar(const QString& text);

// False when the file name (without folder) holds one of / \ | < > ? : * "; true otherwise,
// also for an empty name.
bool NoErrorChar(const QString& fileName);

}  // namespace common
