#pragma once
// Whether two paths name one file, so that an output never replaces one of its own inputs.

#include <QString>

namespace common {

// The same file on disk (links followed), or the same clean path when either is missing;
// an empty path is never the same as another.
bool sameFile(const QString& a, const QString& b);

}  // namespace common
