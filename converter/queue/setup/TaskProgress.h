#pragma once
// The encoder's progress and terminate events applied to the task list: percent, elapsed and
// remaining time and output size of the running task, the finished mark, and the hand-back of
// a slot whose tasks are all done.

#include "converter/queue/model/TaskTree.h"
#include "platform/media/conversion/Encoder.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace converter {

// The first node in tree order whose TaskID (or, byBackup, BakupTaskInex) is id.
TaskNode* GetTaskNode(const TaskTree& tree, int id, bool byBackup = false);

// "elapsed / remaining" in the list's time form; "00:00 / 00:00" while nothing was written.
QString FormatElapsedTime(int64_t elapsedSeconds, int64_t currentDuration, int64_t totalDuration);

// Milliseconds of a steady clock (a tick count).
using TickClock = std::function<int64_t()>;
int64_t SteadyTicks();

// One progress record on the task's record: percent, elapsed time (a pause or stall of 3 s
// or more counts as one second), elapsed text and size text. Records without a total are
// ignored. Returns whether the record changed.
bool ApplyProgress(TMyRec& rec, const media::TProgressInfo& info, int64_t nowMs);

// A finished task whose source turned out shorter than it said, by more than a second (a
// download cut off where nothing but reading it through shows it): its row says how long the
// source was, as far as its output got. Only a file converted whole; returns whether it did.
bool ApplySourceTurnedOut(TMyRec& rec, int64_t writtenUs, int64_t expectedUs);

// OnProgress: finds the sender's task by its Tag and updates and repaints it.
void FFVCLProgress(TaskTree& tree, const media::TFFEncoder* sender, const media::TProgressInfo& info,
                   const TickClock& clock = SteadyTicks);

struct TerminateActions {
    std::function<void(int timerId)> enableRecycleTimer;  // the slot's tasks are all done
};

// OnTerminate: a finished task gets 100 %, its final elapsed text and the length its source
// turned out to have (ApplySourceTurnedOut); an unfinished one
// keeps its percent. An engine exception opens no box of its own: the task's failure, with
// the engine's text as its detail, is listed in the run's one summary at the end.
void FFVCLTerminate(TaskTree& tree, const media::TFFEncoder* sender, const media::TTerminateInfo& info,
                    const TerminateActions& actions);

}  // namespace converter
