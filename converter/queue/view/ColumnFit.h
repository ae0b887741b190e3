#pragma once
// The widths of the task list's columns for the room the list has. Every column but the two
// name columns gets what its title and cells need (the progress bar at least its design
// width); the input name column takes all spare room. When the names do not fit, the output
// name gets its need up to half of what is left (more when the input name needs less), and
// the input name never goes below 70.

#include "converter/queue/view/TaskListLogic.h"

#include <array>

namespace converter {

using TaskColumnWidths = std::array<int, TaskColumn::Count>;

inline constexpr int kMinInputColumnWidth = 70;
inline constexpr int kMinProgressColumnWidth = 100;

// needed: the width each column's title and widest cell take; available: the list's width.
TaskColumnWidths FitTaskColumns(const TaskColumnWidths& needed, int available);

}  // namespace converter
