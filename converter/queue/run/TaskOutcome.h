#pragma once
// How one task of a run ended, decided without a window. A task is done only when the engine
// finished it and its output exists with content; its row then shows the output's real size.
// The engine writes under a scratch name beside the output (common/UnfinishedOutput.h): a done
// task's file is renamed to the output's name then, replacing an old file only where the run
// was allowed to write over it; should a file have appeared under that name meanwhile, the
// output takes the next free "_N" name instead. A task that failed in any phase (set-up,
// conversion, an output that vanished) shows "Failed" with its reason in the row's hint; so does
// a finished output the system refused its name, which is kept whole under its scratch name, the
// reason naming it and the system's words (an output gone by then is named missing). A task that does not finish, failed or stopped (one
// task, all of them, or the program closed), leaves nothing: what the engine wrote of it is
// removed; a stopped task keeps its last percent. Reasons are in the user's terms and name the source.

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/options/InputPaths.h"

#include <QString>
#include <cstdint>

namespace converter {

struct TaskEnd {
    bool finished = false;     // the engine reported the task finished
    bool userStopped = false;  // the user stopped this task or the whole run
    QString error;             // the engine's error text
    QString outputFile;        // the task's output
    bool engineTookIt = false; // the engine began the task: what is under its name is its work
    QString unfinishedFile;    // the scratch file the engine wrote; empty: it wrote outputFile itself
    bool replacesOldOutput = false;  // the finished file may replace an old one under outputFile
};

enum class TaskOutcome { Done, Stopped, Failed };

struct TaskConclusion {
    TaskOutcome outcome = TaskOutcome::Failed;
    QString reason;             // Failed: why, naming the source
    bool removeOutput = false;  // Failed or Stopped: the unfinished output goes
    int64_t outputBytes = 0;    // Done: the output's real size
    QString outputFile;         // Done: the name the output took
};

TaskConclusion ConcludeTask(const TaskEnd& end, const QString& sourceName);

// Every way a task ends goes through here: ConcludeTask, the finished output given its name,
// and the unfinished output removed where it says so. taken: names other tasks of the run
// write to, never chosen for a renamed output.
TaskConclusion EndTask(const TaskEnd& end, const QString& sourceName, const InputPaths& queueInputs,
                       const InputPaths& taken = {});

// An engine error in the user's terms: a full disk says so; other texts keep the engine's
// words with scratch files of ours replaced by the source's name.
QString DescribeEngineError(const QString& sourceName, const QString& error, const QString& outputFile);

// The size text of the list ("%.2fMB").
QString OutputSizeText(int64_t bytes);

// The row of a task that failed: "Failed", the reason as its hint.
void MarkTaskFailed(TMyRec& rec, const QString& reason);

// The conclusion on the task's record: a done task gets 100 %, its real size and the name its
// output took, a failed one is marked failed; a stopped one keeps its percent.
void ApplyConclusion(TMyRec& rec, const TaskConclusion& c);

// Removes an unfinished output: only a regular file, never an input of the queue.
bool RemoveUnfinishedOutput(const QString& outputFile, const InputPaths& queueInputs);

}  // namespace converter
