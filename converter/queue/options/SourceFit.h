#pragma once
// Whether a task's profile can convert its source at all. A profile that writes sound only
// needs a source with sound; one that writes pictures only needs a source with pictures.
// Otherwise the output would hold no stream. "Keep the original" on a source with several
// sound tracks needs a file that holds them all. The answer is a text the user can act on that
// names the source; it is empty when the profile fits. The profile choice, Start and the
// task set-up all ask this one rule.

#include "converter/queue/model/TaskTree.h"

#include <QString>

namespace converter {

bool SourceHasSound(const TOutFileSet& task);
// The output options leave the picture out (a sound profile, a sound container or "-vn").
bool ProfileWritesSoundOnly(const TOutFileSet& task);
// The user's extra options leave the sound out ("-an").
bool ProfileWritesPictureOnly(const TOutFileSet& task);

// The source as the refusals name it: the file name, else the item's caption.
QString TaskSourceName(const TMyRec& rec);

// Why the task's profile cannot convert its source; empty when it can.
QString ProfileMismatch(const TMyRec& rec);
QString ProfileMismatch(const TOutFileSet& task, const QString& sourceName);

}  // namespace converter
