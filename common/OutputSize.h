#pragma once
// Estimated size of the outputs of a run, for the free-space check before it starts.

#include <QList>
#include <cstdint>

namespace common {

struct OutputSizeInput {
    int64_t bitRate = 0;         // total bit rate of the task's profile, bit/s
    int64_t lengthMicroseconds = 0;  // input length
};

// Each task's size in kilobytes (bit rate × seconds / 8000, rounded), summed, then divided
// by 1024 and rounded: the estimate in MiB.
int64_t TotalOutputSizeMiB(const QList<OutputSizeInput>& tasks);

}  // namespace common
