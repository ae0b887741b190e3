// The available memory the profile optimiser shares among a run's scripts.

#include "platform/os/MemorySize.h"

#include <gtest/gtest.h>

using platform::os::MemAvailableMiB;

TEST(MemorySize, ReadsMemAvailableNotMemFree)
{
    const QByteArray meminfo = "MemTotal:       16314068 kB\n"
                               "MemFree:          512000 kB\n"
                               "MemAvailable:    2097152 kB\n"
                               "Buffers:          123456 kB\n";
    EXPECT_EQ(MemAvailableMiB(meminfo), 2048);
    EXPECT_EQ(MemAvailableMiB("MemTotal: 1 kB\n"), std::nullopt);
    EXPECT_EQ(MemAvailableMiB("MemAvailable: lots kB\n"), std::nullopt);
    EXPECT_GT(platform::os::GetMemorySize(), 0);  // this machine
}
