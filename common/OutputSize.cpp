/*
 * Rounds each task to kilobytes before summing: 1,000,000 bit/s over 90 s gives 11250 kB, and
 * 11250/1024 rounds to 11 MiB.
 */
#include "common/OutputSize.h"

#include <cmath>

namespace common {

int64_t TotalOutputSizeMiB(const QList<OutputSizeInput>& tasks)
{
    int64_t kilobytes = 0;
    for (const OutputSizeInput& t : tasks)
        kilobytes += std::llround(double(t.bitRate) * (double(t.lengthMicroseconds) / 1000000.0) / 8000.0);
    return std::llround(double(kilobytes) / 1024.0);
}

}  // namespace common
