#pragma once
// The file the editing dialog's preview plays (GetPreviewFileName): the task's source, or a
// preview script when the source needs one to show what the conversion will show (an outside
// decoder, black bars or a side crop, burnt-in picture subtitles). The script is the task's
// input script with the preview's own differences: more memory, subtitles only from the
// dialog's subtitle box, no crop (the frame hook shows it), no trim. Text subtitles are drawn
// on the shown picture, as the conversion draws them on its finished frames
// (PreviewSubtitleDocument).
//
// Nothing here writes the task: the marks the script decides (the display ratio, the black
// bars, the side crop) come back in the result for the dialog's working copy, so "Cancel"
// leaves the task as it was.

#include "converter/queue/model/OutFileSet.h"
#include "converter/queue/scripts/ScriptFiles.h"
#include "converter/queue/scripts/TaskScript.h"

#include <QString>
#include <QStringList>

namespace converter::editing {

// The dialog's boxes as they are at the moment.
struct PreviewBoxes {
    bool externalDecoder = false;   // chbUseExternaDecoder
    int autoPadOrCrop = 0;          // cboAutoPadBlackBarOrCropLeftRight
    bool subtitleGroup = false;     // chkEnableSubtitle
    QString subtitleFile;           // edtSubtitleFile
    bool crop = false;              // chkCrop
};

// Whether the preview goes through a script. hideOwnSubtitles: the main window's setting that
// hides a Matroska source's own subtitles.
bool NeedsPreviewScript(const TOutFileSet& task, const PreviewBoxes& boxes, bool hideOwnSubtitles);

struct PreviewScriptMarks {
    QString changeToDisplayAspectRatio;
    bool hasAutoPadBlackBar = false;
    bool hasAutoCropLeftRight = false;
    // The automatic black bars above and below, each: the player adds them after the colour.
    int barRows = 0;
};

// The script's lines and the marks it decides; false with error set when a path or text cannot
// be written into a script safely.
bool BuildPreviewScript(const TOutFileSet& task, const PreviewBoxes& boxes, const TaskScriptSettings& settings,
                        QStringList& lines, PreviewScriptMarks& marks, QString& error);

struct PreviewFile {
    QString fileName;        // what the player opens
    QString inputOptions;    // "-f avs" for a script
    bool script = false;     // toAVSFile
    PreviewScriptMarks marks;
    QString error;           // no script could be written: the preview shows this
    bool ok() const { return !fileName.isEmpty(); }
};

// The text subtitles the preview draws on its picture: the box's subtitle (its styled copy) or
// the Matroska source's own; empty for none.
QString PreviewSubtitleDocument(const TOutFileSet& task, const PreviewBoxes& boxes, bool hideOwnSubtitles,
                                const TaskScriptSettings& settings);

// The sound the preview plays for the task: its chosen stream (-1: the file's default), and
// whether its sound is disabled. A script carries the chosen track itself.
struct PreviewSound {
    int stream = -1;
    bool muted = false;
};
PreviewSound PreviewSoundOf(const TOutFileSet& task, bool script);

// GetPreviewFileName: writes the script ("~tempN.avs", the next free number) when one is
// needed, else gives the source file.
PreviewFile GetPreviewFileName(const TOutFileSet& task, const PreviewBoxes& boxes, bool hideOwnSubtitles,
                               ScriptFiles& files, const TaskScriptSettings& settings);

}  // namespace converter::editing
