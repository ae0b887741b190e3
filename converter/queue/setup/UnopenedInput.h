#pragma once
// Why a task's input could not be opened when its run set it up, as the summary at the end
// heads it: a source that is gone or may not be read is not a format the decoder failed to know.

#include "converter/queue/model/TaskTree.h"

namespace converter {

enum class UnopenedInput {
    Unrecognised,      // every source is there and can be read: the decoder did not know it
    GoneOrUnreadable,  // a source is not on disk any more, or cannot be opened for reading
};

// What an input text reads on disk: a DVD title's disc or folder, else the file itself; empty
// when that cannot be told.
QString InputPathOnDisk(const QString& input);

// Looks at the task's sources on disk (a file, each piece of a join, a DVD title's disc);
// never waits on a FIFO. Any thread.
UnopenedInput WhyInputUnopened(const TMyRec& rec);

}  // namespace converter
