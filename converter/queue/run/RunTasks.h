#pragma once
// What a conversion run does to the task list, without a window: the choice of the next
// task, the resets at the start and the end of a run, and the counts and look-ups the run's
// commands and windows use.

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/options/InputPaths.h"

#include <QString>
#include <memory>
#include <vector>

namespace converter {

// A node of a kind that is converted (DVD title, merged item, media file, trimmed clips) and
// that is not an input inside a merged item.
bool IsTaskNode(const TMyRec& rec);

// The first checked task in tree order not taken in this run, not stopped by the user and
// taken at most twice before; it is marked taken ("initializing..."). Null when none is left.
TaskNode* ChooseNextTask(TaskTree& tree);

// Start of a run: every task may be taken again; none is in a slot yet.
void ReSetBakupTaskInex(TaskTree& tree);

// End of a run: tasks that were in a slot are checked again (a finished one gets its final
// elapsed text), tasks taken but never added show "Ready" again, stop and retry marks go.
void ReSetTaskNode(TaskTree& tree);

// The set-up worker's own copy of a task's record, made on the main thread when the task is
// taken: the worker builds into it while the main thread keeps painting from the task.
std::unique_ptr<TMyRec> CopyForSetUp(const TMyRec& task);
// The same for a task node: a merged or trimmed item's copy also holds its children's
// settings (PartSets), which its script is written from.
std::unique_ptr<TMyRec> CopyForSetUp(const TaskNode& task);
// Main thread, after the set-up: what the worker built becomes the task's (its output
// settings, its place in the encoder, its file type).
void ApplySetUp(TMyRec& task, TMyRec& built);

// Nodes that are media files or DVD titles outside merged items (the Merge button needs 2).
int GetLineCount(const TaskTree& tree);

// Checked DVD-title tasks (the single-slot question).
int GetDVDTaskCount(const TaskTree& tree);

// Moves each checked task's output into outputFolder and tells whether the first such file
// already exists; tasks after that one keep their old output name. An output that is an input
// of the queue does not count: it is never overwritten, its task gets a free name instead.
bool OutputFilesExist(TaskTree& tree, const QString& outputFolder);

// Every file a task of the queue reads: sources, joined inputs, subtitle and overlay files.
InputPaths QueueInputPaths(const TaskTree& tree);

// The progress window's text and percent of the checked task writing outputFile.
double GetTaskProgress(const TaskTree& tree, const QString& outputFile, QString& text);
// The TaskID of the checked task writing outputFile; -1 when none.
int GetTaskId(const TaskTree& tree, const QString& outputFile);

// The name a stopped-items line shows for a task: the input's file name for a media file,
// the caption for any other kind.
QString StoppedItemName(const TMyRec& rec);

}  // namespace converter
