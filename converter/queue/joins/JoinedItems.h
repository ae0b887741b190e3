#pragma once
// Items of the task list that stand for more than one piece of media, built without a window:
// - a merged item (kind 3) joins several queued items into one output; its children are
//   copies of the inputs (no check box), the inputs stay in the list unchecked;
// - a trimmed item (kind 6) holds the clips cut from one source (one "start-end" line each in
//   its InputFileNameList), as separate checked tasks or, merged, as one checked task whose
//   children only carry the clip ranges.
// The window shows the messages, moves the selection and repaints; every node pointer these
// functions take is read before anything is removed, never after.

#include "converter/queue/model/TaskTree.h"

#include <QString>
#include <vector>

namespace converter {

// The UI texts the items' captions and output names are made of.
struct JoinTexts {
    QString mergeTitle = QStringLiteral("Merge");
    QString trim = QStringLiteral("Trim");
    QString clip = QStringLiteral("Clip");
    QString mergeClips = QStringLiteral("Merge clips");
};

// The profile chosen when the merged item is built.
struct JoinProfile {
    QString line;
    int categoryIndex = -1;
    int profileIndex = -1;
};

// "Merge all files": items of kind 1, 2 or 4 that are no merged input, top-level or a DVD
// title under its disc, in tree order.
std::vector<TaskNode*> MergeAllCandidates(const TaskTree& tree);

struct MergeOutcome {
    TaskNode* item = nullptr;  // the new merged item (null: fewer than two candidates)
    bool hasDvds = false;      // the window shows MergeHasDVDInfo
};

// Builds merged item number mergeNumber from the candidates in order: a child copy of each,
// the facts folded from the inputs, the candidates unchecked. The output goes into
// outputFolder with a name no file and no task has.
MergeOutcome BuildMergedItem(TaskTree& tree, const std::vector<TaskNode*>& candidates, int mergeNumber,
                             const JoinProfile& profile, const QString& outputFolder, const JoinTexts& texts = {});

// One clip line "hh:mm:ss.zzz-hh:mm:ss.zzz" in microseconds; false when it does not read or
// holds no time.
bool ParseClipLine(const QString& line, int64_t& start, int64_t& end);

// SetTrimItemInList: turns the item (a media file, or a DVD title or chapter) into a trimmed
// item from the clip lines in its InputFileNameList; merge puts a media file's clips into one
// output. Returns the trimmed item (for a DVD title a new top-level node), null when there
// are no clip lines that read.
TaskNode* SetTrimItemInList(TaskTree& tree, TaskNode* item, bool merge, const QString& outputFolder,
                            const JoinTexts& texts = {});

}  // namespace converter
