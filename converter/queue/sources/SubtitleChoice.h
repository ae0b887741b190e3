#pragma once
// Whether a subtitle file the user chose is taken, without a window: a file with something to
// draw (a text subtitle with at least one cue, DVD subtitle pictures that open) is; an empty
// file, or one that is no subtitle file, is refused at once with the program's words for a file
// it cannot load and the file's name, so the task keeps its previous subtitle state and
// nothing fails or is dropped later. The main window's subtitle menu and the editing dialog's
// subtitle box both apply it. Main thread; reads the file.

#include <QString>

namespace converter {

struct SubtitleChoice {
    bool accepted = false;
    QString message;  // the refusal, empty when taken
};

// framesPerSecond: the task's video rate (MicroDVD counts frames).
SubtitleChoice ChooseSubtitleFile(const QString& fileName, double framesPerSecond);

}  // namespace converter
