#pragma once
// Hands one task to a slot encoder: writes its input script when it needs one, builds the
// option records, adds the task, its inputs and its output, and leaves the overlay and
// channel settings on the encoder's per-task object for the hooks. Runs on a set-up worker.

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/options/OptionStrings.h"
#include "converter/queue/scripts/TaskScript.h"
#include "converter/queue/setup/RejectedList.h"
#include "converter/queue/setup/UnopenedInput.h"
#include "platform/media/conversion/Encoder.h"

#include <atomic>

namespace converter {

struct TaskSetupContext {
    OutputOptionContext options;
    ScriptFiles* scriptFiles = nullptr;   // none: tasks are never read through a script
    TaskScriptSettings scriptSettings;
    bool hideOwnSubtitles = false;        // Matroska subtitle streams are not burnt in
    RejectedList* rejected = nullptr;
    const std::atomic<bool>* userStoppedAll = nullptr;
    // The engine writes the output under a scratch name beside it (the task's
    // UnfinishedFileName), which the task's end renames or removes (EndTask); names the
    // run's other tasks took (options.queueInputs) are not chosen.
    bool unfinishedName = true;
    // Why the last set-up could not add its task (the rejected-list detail, unindented).
    QString failure;
    // The last set-up refused its task before the engine saw it: why, in the user's words.
    QString refusal;
    // The last set-up could not open the task's input (its "File open error" line): the file is
    // gone, unreadable or of no format the decoder knows.
    bool inputNotOpened = false;
    UnopenedInput whyUnopened = UnopenedInput::Unrecognised;  // when inputNotOpened

    bool stopped() const { return userStoppedAll && userStoppedAll->load(); }
};

// Merged and trimmed items are read through the script that joins their pieces (files and
// DVD titles alike).
bool IsJoinedByScript(const TMyRec& rec);

// Hands any task to the encoder by the route its kind takes.
bool AddTaskToEncoder(media::TFFEncoder& encoder, TMyRec& rec, TaskSetupContext& context);

// Whether the task is read through its own input script (files, DVD titles).
bool NeedsTaskScript(const TMyRec& rec, bool hideOwnSubtitles);

// A single-input task: a media file or DVD title, or a merged or trimmed item through its
// script (written from the record's PartSets).
// Returns true when the task and its output were added to the encoder. A profile that cannot
// convert the source (sound only from a silent source) is refused before the encoder sees it.
bool AddVideoFileToTaskList(media::TFFEncoder& encoder, TMyRec& rec, TaskSetupContext& context);


// Copies the output options' per-task fields onto the encoder's task object.
void CopyTaskFields(media::TEncoderTask& task, media::TOutputOptions& options);

}  // namespace converter
