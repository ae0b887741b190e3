#pragma once
// Whether the engine can build a task's picture filters for its source, asked while the task
// is set up and before it runs: edits that leave no picture (a crop as wide or as high as the
// source) are refused in the user's words, naming the task and what to change, with the
// filter text as the detail, instead of failing when the task starts.
// Window-free; safe on the set-up workers.

#include "converter/queue/model/TaskTree.h"

#include <QString>
#include <string>

namespace converter {

// Why the filters of the output options (an option string) cannot be built on the task's
// source picture (IFP_VideoWidth x IFP_VideoHeight); empty when they can, when the options
// write no picture or when the picture's size is unknown.
QString PictureFilterRefusal(const TMyRec& rec, const std::string& outputOptions);

}  // namespace converter
