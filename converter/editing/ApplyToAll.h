#pragma once
// "Apply to All" of the editing dialog: one task's edits copied to every other task of the
// queue. Trim, subtitle and profile settings stay each task's own; merged items and the
// inputs inside them are left alone. Each task takes the edits fitted to its own picture
// (EditFit.h).

namespace converter {
class TaskTree;
class TOutFileSet;
}

namespace converter::editing {

// Copies the edits of source to every task node (kind other than a DVD disc, not a merged
// item); the picture overlay's picture only when the source shows one. Returns how many
// tasks took them.
int EditApplyToAll(TaskTree& tree, const TOutFileSet& source);

}  // namespace converter::editing
