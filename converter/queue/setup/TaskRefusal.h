#pragma once
// Whether a task is refused before it runs, and what Start says about the checked tasks. A
// task is refused when its profile cannot convert its source (SourceFit.h) or cannot convert
// here at all because the linked FFmpeg lacks a component the profile names (the start-up
// check's reason, ProfileComponents.h). Start and the task set-up ask this one rule; the
// profile choice names only the mismatches, the unavailable profile says so in its hint.
// Window-free; safe on the set-up workers.

#include "converter/queue/model/TaskTree.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace converter {

// Why the task cannot be converted; empty when it can.
QString TaskRefusal(const TMyRec& rec);

// The task reads a file, folder or disc that is no longer there: the run cannot open it.
bool TaskInputGone(const TMyRec& rec);

// The coming run converts the task: its inputs are there and it is not refused. What Start
// asks or reckons about the run is about these tasks only.
bool TaskWillRun(const TMyRec& rec);

// The message that names refused tasks ("RunResult" "CannotApply"); empty for none.
QString RefusalMessage(const QStringList& reasons);

struct StartRefusals {
    QStringList reasons;  // one per refused task, in the order given
    QString message;      // what Start shows first; empty: nothing to say
};
// What Start says about the checked tasks it is about to run; the refused ones then fail in
// the run's set-up with the same reason.
StartRefusals DecideStartRefusals(const std::vector<const TMyRec*>& checkedTasks);

}  // namespace converter
