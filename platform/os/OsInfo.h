#pragma once
// What the programs tell about the system they run on.

#include <QString>

namespace platform::os {

// Description of the running system: the distribution's name, a CR LF line break, then the
// kernel in brackets, such as "Debian GNU/Linux 12 (bookworm)\r\n (Kernel 6.1.0-13-amd64)".
QString GetOsVersionText();

// Short version text for queries: the kernel type and its major.minor, such as "Linux 6.1".
// Never compare it with a Windows version: use IsWindows7() for Windows 7 behaviour.
QString GetOsVersion();

// Windows 7 behaviour (taskbar progress, preferred decoders) does not exist here.
constexpr bool IsWindows7() { return false; }

// Number of processors the program may use; at least 1.
int GetCPUCount();

}  // namespace platform::os
