/*
 * Maps the program's priority numbers to nice offsets and applies them to the calling thread by
 * its kernel thread id. It also tests, on a short-lived thread of its own, whether the nice value
 * may be lowered.
 */
#include "platform/os/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::os {

namespace {

id_t threadId()
{
    return static_cast<id_t>(syscall(SYS_gettid));
}

}  // namespace

int NiceOffsetOfPriority(int priority)
{
    static const int offset[] = {19, 10, 5, 0, -5, -10, -15};
    // Out-of-range priorities take the nearest end: 9 gives index 6 and offset -15, while -2 gives
    // index 0 and offset 19.
    return offset[std::clamp(priority, 0, 6)];
}

bool ApplyThreadPriority(int priority)
{
    const int offset = NiceOffsetOfPriority(priority);
    if (offset == 0)
        return true;
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, 0);
    // getpriority can return -1 as a real nice value, so only -1 with errno set counts as a
    // failure.
    if (base == -1 && errno != 0)
        return false;
    // The result is kept in the -20..19 nice range: base 0 with priority 1 gives 10, and base 15
    // with priority 0 gives 19.
    return setpriority(PRIO_PROCESS, threadId(), std::clamp(base + offset, -20, 19)) == 0;
}

bool CanRaiseThreadPriority()
{
    // Tried on a thread of its own, so no thread of the program changes its priority.
    bool allowed = false;
    std::thread probe([&allowed] {
        errno = 0;
        const int own = getpriority(PRIO_PROCESS, threadId());
        if (own == -1 && errno != 0)
            return;
        allowed = own > -20 && setpriority(PRIO_PROCESS, threadId(), own - 1) == 0;
    });
    probe.join();
    return allowed;
}

}  // namespace platform::os
