#pragma once
// Before a run, the profile values of each checked task that are above what its input has
// (video bit rate, frame rate, audio bit rate, frame size) are lowered, asking the user first
// unless the automatic setting is on; and the memory share of the run's input scripts is
// sized. The values are changed in the task's typed profile record and the line is rebuilt
// from it (RebuildProfileLine), so the option builder and the script writer read the same.
//
// Runs on the main thread before any task is set up; the question is a plain call the window
// answers, never asked inside an engine's or a worker's signal.

#include "converter/queue/model/TaskTree.h"

#include <QString>
#include <functional>

namespace converter {

struct ProfileOptimization {
    bool needed = false;  // some value of the profile is above the input's
    QString line;         // the profile line with those values lowered
    // The profile's frame when it was lowered to the input's (0 x 0: the frame was kept).
    int loweredFrameWidth = 0, loweredFrameHeight = 0;
};

// OptimizeTaskProfile without the question: what would change in the task's profile. Only
// profiles with a video encoder are looked at, disc and fixed formats never; an input value
// that is not known (0) lowers nothing. inputExists: the task's input file is there (the
// frame rate is only lowered then).
ProfileOptimization OptimizeProfile(const TOutFileSet& task, bool inputExists);

enum class OptimizeAnswer { Yes, No, YesToAll };

struct OptimizerContext {
    bool autoOpt = false;   // change without asking ("AutoOpt")
    int availableMemoryMiB = 256;
    // Asks whether to lower the values for the input of this caption.
    std::function<OptimizeAnswer(const QString& caption)> ask;
    // Yes to All: the setting is stored at once.
    std::function<void()> storeAutoOpt;
    // The task will be converted through an input script.
    std::function<bool(const TMyRec&)> throughScript;
    std::function<bool(const QString& path)> fileExists;
    // The run will convert the task (TaskWillRun); the others are neither asked about, changed
    // nor counted. Unset: every checked task.
    std::function<bool(const TMyRec&)> willRun;
};

struct OptimizeListResult {
    int avsMemoryMax = 64;  // megabytes for each script of the run
    bool autoOpt = false;   // the setting after the questions
    int changed = 0;        // tasks whose profile was lowered
};

// AutoOptimizeList: every checked task in tree order.
OptimizeListResult AutoOptimizeList(TaskTree& tree, const OptimizerContext& context);

// The memory limit of each script: half the available memory shared by the script tasks
// (at least one), down to a multiple of 4, within 16..64.
int AvsMemoryMax(int availableMiB, int scriptTasks);

// The question's text for an input caption.
QString AutoOptQuestion(const QString& caption);

}  // namespace converter
