#pragma once
// The input scripts of items that stand for more than one piece of media:
// - the merge script: one clip section per input, each brought to the merged item's frame
//   size, frame rate and sound (stereo at one sample rate), joined end to end;
// - the trim-merge script: the clips cut from one source, spliced in order.
// Every section gives stereo sound over its whole length (a silent input gets silence, mono
// is copied to both sides, larger layouts are mixed down), so any inputs join in step.
// Window-free; the set-up worker writes them for a run, the main thread for playing.

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/scripts/TaskScript.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace converter {

// The frame size, rate and sound of a merged item, from its inputs.
struct MergedFacts {
    int width = 0, height = 0;
    double frameRate = 0;
    int audioSampleRate = 0;
    int videoBitRate = 0;
    double audioBitRate = 0;
    QString displayAspectRatio;  // of the last input
};

// Folds the inputs' facts: bit rates, sample rate and frame rate take the smallest value
// an input has (a silent input's rate of 0 does not count); width and height are taken
// together from an input narrower or lower than what was kept.
MergedFacts FoldMergedFacts(const std::vector<const TOutFileSet*>& inputs);

// The frame size a merge script brings every input to: the profile's frame size when it
// has one, else the item's; both made even (the encoders need even sizes).
void MergeFrameSize(const TOutFileSet& item, int& width, int& height);

// The merge script's lines for the merged item's settings and its inputs' (in order).
// The item's DARChanged is set when an input of ratio 40:17 was padded to 16:9. False with
// error set when a path cannot be written safely.
bool BuildMergeScript(TOutFileSet& item, const std::vector<const TOutFileSet*>& inputs,
                      const TaskScriptSettings& settings, QStringList& lines, QString& error);

// The trim-merge script's lines: the source, then its clips (start and end in each clip's
// trcPreviewSelStart / trcPreviewSelEnd) spliced in order.
bool BuildTrimMergeScript(TOutFileSet& item, const QString& source, const std::vector<const TOutFileSet*>& clips,
                          const TaskScriptSettings& settings, QStringList& lines, QString& error);

// Writes the merge script of a merged item and makes it the item's FileName (the source the
// encoder reads). The inputs are the item's children's settings.
ScriptResult GetMergeAVSFile(TMyRec& item, const std::vector<const TOutFileSet*>& inputs, ScriptFiles& files,
                             const TaskScriptSettings& settings);

// Writes the trim-merge script of a trimmed item (source: its InputFileName) and makes it
// the item's FileName.
ScriptResult GetTrimMergeAVSFile(TMyRec& item, const std::vector<const TOutFileSet*>& clips, ScriptFiles& files,
                                 const TaskScriptSettings& settings);

}  // namespace converter
