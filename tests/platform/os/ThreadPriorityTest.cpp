// Encoder priorities as nice values of the encoding thread.

#include "platform/os/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace platform::os;

TEST(ThreadPriority, LowerIsNicerNormalIsTheProcessOwnHigherNeedsTheRight)
{
    EXPECT_GT(NiceOffsetOfPriority(2), 0);
    EXPECT_EQ(NiceOffsetOfPriority(3), 0);
    EXPECT_LT(NiceOffsetOfPriority(4), 0);

    const int base = getpriority(PRIO_PROCESS, 0);
    int lowered = 0;
    std::thread worker([&lowered] {
        ApplyThreadPriority(2);
        lowered = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    });
    worker.join();
    EXPECT_EQ(lowered, std::min(19, base + NiceOffsetOfPriority(2)));
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), base);  // only that thread changed

    // A higher priority works exactly where the system allows it.
    bool raised = false;
    std::thread higher([&raised] { raised = ApplyThreadPriority(4); });
    higher.join();
    EXPECT_EQ(raised, CanRaiseThreadPriority());
}
