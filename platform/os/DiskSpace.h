#pragma once
// Free space of the file system that holds a folder, and whether a file can be made in it.

#include <QString>
#include <cstdint>

namespace platform::os {

// Free bytes available to the user on the file system of path, in MiB (rounded). A path that
// does not exist yet is measured at its nearest existing parent. 0 when path begins with "@"
// (a placeholder output folder) or no file system can be found.
int64_t GetDiskFreeSize(const QString& path);

// A file can be created in folder, tried by creating one and removing it again: write
// permission alone does not say so (/sys, a read-only mount, a full quota).
bool CanCreateFileIn(const QString& folder);

}  // namespace platform::os
