#pragma once
// The memory this machine has available for new work, as the kernel estimates it
// ("MemAvailable" of /proc/meminfo): free memory plus what caches would give back.

#include <QByteArray>
#include <optional>

namespace platform::os {

// Available memory in MiB; 256 when it cannot be read.
int GetMemorySize();
// The "MemAvailable" figure of a /proc/meminfo text, in MiB; nothing when it is missing.
std::optional<int> MemAvailableMiB(const QByteArray& meminfo);

}  // namespace platform::os
