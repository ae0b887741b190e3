#pragma once
// Encoder thread priorities as nice values of the calling thread. The priority numbers are
// the program's own (0 idle .. 3 normal .. 6 time-critical); below normal the thread is made
// nicer, above normal less nice, which Linux allows only with the right (CAP_SYS_NICE or a
// nice limit): without it the thread stays at normal.

namespace platform::os {

// The nice value a priority asks for, relative to the process's own.
int NiceOffsetOfPriority(int priority);
// Sets the calling thread's nice value for a priority; false when the system refused it.
bool ApplyThreadPriority(int priority);
// Whether this process may make a thread less nice than itself (a higher priority).
bool CanRaiseThreadPriority();

}  // namespace platform::os
