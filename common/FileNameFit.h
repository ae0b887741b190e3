#pragma once
// A file name the file system takes: Linux file systems hold names of at most 255 bytes. A
// longer name is shortened where it is made, so the list shows the name a run will use and
// the run never fails on it. Names are measured as the bytes they become on disk.

#include <QString>

namespace common {

inline constexpr int kMaxFileNameBytes = 255;

// The bytes of a name on disk.
int FileNameBytes(const QString& name);

// base + tail, base shortened at a character boundary (never inside a character or between a
// letter and its marks) until the whole fits maxBytes; tail (an extension, "_2.mp4") is kept
// whole. A base that fits is left as it is.
QString FitFileName(const QString& base, const QString& tail, int maxBytes = kMaxFileNameBytes);

}  // namespace common
