#pragma once
// Only a finished output has its final name. A program writes an output under a scratch name
// beside it, "<name>.unfinished<.ext>" (the extension kept, so the muxer the extension chooses
// is the same), and renames it to its final name when it is finished; a stop or a failure
// removes the scratch file. A finished output whose rename the system refuses is never removed:
// it stays whole under its scratch name, and the user is told that name and the system's words.
// A scratch file that is gone by then (it or its folder was removed while it was written) keeps
// nothing: the user is told the output could not be kept, never a name that is not on disk.
// A kill, a crash or a power cut therefore leaves at most a file that says it is unfinished,
// never one under a final name.

#include <QString>

#include <functional>

namespace common {

// Whether some task of the program already writes to a path (beside what is on disk).
using PathTaken = std::function<bool(const QString& path)>;

// The scratch name for finalPath, in its folder: "<base>.unfinished<ext>", then
// "<base>.unfinished-2<ext>", ... the first that is neither on disk nor taken. It fits the
// file system's 255 bytes (the base is shortened).
QString UnfinishedOutputName(const QString& finalPath, const PathTaken& taken = {});

enum class Publish {
    Done,       // the file is under its final name now
    NameTaken,  // a file appeared under the final name that may not be replaced: choose another
    Failed,     // the system refused (its words in error); the finished scratch file is kept
    Lost,       // the scratch file is not on disk any more (the system's words in error): nothing is kept
};

// Renames a finished scratch file to its final name. replace: an old file under the final name
// is replaced (only where the program would have deleted it before writing); otherwise no file
// is ever replaced.
Publish PublishOutput(const QString& scratch, const QString& finalPath, bool replace, QString* error = nullptr);

// Removes a scratch file: only a regular file, never through a link.
bool RemoveUnfinishedFile(const QString& scratch);

}  // namespace common
