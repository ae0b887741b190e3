#pragma once
// Output files are never overwritten silently: a name that exists on disk or that another
// task already writes to gets "_1", "_2", ... before its extension. Every name made here fits
// the file system: a base too long is shortened before its extension and any "_N".

#include <QString>
#include <functional>

namespace converter {

// Tells whether some task of the list already writes to this full path.
using OutputNameInUse = std::function<bool(const QString& fullPath)>;

// The path itself (fitted) when it is free, otherwise folder + base + "_" + n + extension
// (fitted) with the smallest n from 1 up that is free.
QString MakeUniqueOutputName(const QString& fullPath, const OutputNameInUse& inUse);

}  // namespace converter
