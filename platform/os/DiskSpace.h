#pragma once
// Free space of the file system that holds a folder.

#include <QString>
#include <cstdint>

namespace platform::os {

// Free bytes available to the user on the file system of path, in MiB (rounded). A path that
// does not exist yet is measured at its nearest existing parent. 0 when path begins with "@"
// (a placeholder output folder) or no file system can be found.
int64_t GetDiskFreeSize(const QString& path);

}  // namespace platform::os
