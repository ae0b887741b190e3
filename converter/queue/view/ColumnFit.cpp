/*
 * Splits the list's width among the task columns, letting the two name columns share what the
 * fixed columns leave.
 */
#include "converter/queue/view/ColumnFit.h"

#include <algorithm>

namespace converter {

TaskColumnWidths FitTaskColumns(const TaskColumnWidths& needed, int available)
{
    TaskColumnWidths w = needed;
    w[TaskColumn::Progress] = std::max(needed[TaskColumn::Progress], kMinProgressColumnWidth);
    int fixed = 0;
    for (int c = 0; c < TaskColumn::Count; ++c)
        if (c != TaskColumn::Input && c != TaskColumn::Output)
            fixed += w[c];
    const int rest = available - fixed;
    const int in = needed[TaskColumn::Input];
    const int out = needed[TaskColumn::Output];
    if (rest >= in + out) {
        w[TaskColumn::Output] = out;
    } else {
        // Example: with rest 60, an input need of 100 and an output need of 80, output gets
        // max(-40, 30) = 30. Input is then raised to 70, so the two together exceed rest.
        w[TaskColumn::Output] = std::max(0, std::min(out, std::max(rest - in, rest / 2)));
    }
    w[TaskColumn::Input] = std::max(kMinInputColumnWidth, rest - w[TaskColumn::Output]);
    return w;
}

}  // namespace converter
