#pragma once
// Whether a folder lies on a mounted optical disc (CD, DVD, Blu-ray), read from the mount
// table: the mount with the longest mount point that holds the path decides. A disc is a
// mount of an "iso9660" file system or a read-only "udf" one, or any mount of an optical drive ("/dev/sr<n>",
// "/dev/cdrom", "/dev/dvd...").

#include <QString>

namespace platform::os {

bool IsOnOpticalMedium(const QString& path);
// The same against a mount table in the form of /proc/self/mounts (for tests).
bool IsOnOpticalMedium(const QString& path, const QString& mountTable);

}  // namespace platform::os
