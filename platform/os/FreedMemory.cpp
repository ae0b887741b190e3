#include "platform/os/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::os {

void KeepFreeHeapEndsSmall()
{
#if defined(__GLIBC__)
    // Both fixed: a fixed trim threshold alone would leave every buffer above 128 KiB to its
    // own mapping, a system call and fresh pages for each frame.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    // Every heap's free pages, not only the end of the main one.
    malloc_trim(0);
#endif
}

}  // namespace platform::os
