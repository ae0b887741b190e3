#pragma once
// The input script of a single task: opens the source, mixes surround sound down to stereo,
// crops, pads or trims the picture for the output frame and cuts the trimmed range. The
// encoder reads it like a media file; subtitles, text or picture, are drawn on the finished
// frame instead (FinishedFrameSubtitles).

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/scripts/ScriptFiles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace converter {

// Copies a text subtitle into the temp folder with its style file; mode 0 ".srt", 1 ".ssa".
// Returns the copy's path, empty when the copy failed.
using SubtitleStyleWriter = std::function<QString(const TOutFileSet& task, int mode)>;

struct TaskScriptSettings {
    QString programFolder;  // holds "Plugins/"; ends with "/"
    QString tempFolder;     // ends with "/"; a written script uses its files' folder
    int avsMemoryMax = 64;  // megabytes
    SubtitleStyleWriter setStyleFile;  // none: subtitle copies are not made
    bool hideOwnSubtitles = false;     // a Matroska source's own subtitles are not burnt in
    // Sources (a DVD title: the task, or a piece of a join) whose own subtitle its reader hands
    // to the output's painter: the key of each one's hand-over (FinishedSubtitles.h).
    std::map<const TOutFileSet*, int> subtitleHandOvers;
};

// The text a script opens for a source: the source's text naming its subtitle hand-over when
// the settings give one for it, else the text itself.
QString OpenedSource(const TOutFileSet& task, const QString& source, const TaskScriptSettings& settings);

// Whether a Matroska source's own subtitle streams are burnt in: unless the user hides them, a
// subtitle file of the user's takes their place, or stream options of the user's pick streams.
bool BurnsOwnSubtitles(const TOutFileSet& task, bool hideOwnSubtitles, bool subtitleFileSet);
// The subtitles drawn on the finished picture, after the turn, flips and colour, as the
// preview draws them: the styled copy of an .srt or .ssa (the file itself without a style
// writer), an .ass, WebVTT or MicroDVD file as it is, DVD picture subtitles (.sub/.idx) as they are, a Matroska
// source's own subtitles, or a DVD title's chosen subtitle stream (its input text, when no
// file is set). Empty for none.
QString FinishedFrameSubtitles(const TOutFileSet& task, const TaskScriptSettings& settings);
// Whether the task is a DVD title with one of its own subtitle streams chosen.
bool OwnDvdSubtitle(const TOutFileSet& task);
// Whether a subtitle file holds DVD subtitle pictures (.idx, or a .sub that is not MicroDVD).
bool IsPictureSubtitle(const QString& file);
// A text subtitle the reader takes as it is, without a style copy: ASS, WebVTT, MicroDVD.
bool IsTextSubtitleReadAsIs(const QString& file);

// The lines after the script's first that open the task's source into the clip named clip: the
// plugins, the down-mix of 3 to 6 channels, the source read through its index (first through
// DirectShow when no audio track is chosen) and the YV12 guard. Both folders end with "/" and
// were checked safe for a script; loadSubtitleFilter loads the filter that burns subtitles in.
// source: the text opened (empty: the task's file name).
void AddSourceLines(const TOutFileSet& task, const QString& programFolder, const QString& tempFolder,
                    bool loadSubtitleFilter, QStringList& lines, const QString& source = {});

// The lines of the task script. Fills the task fields the script decides (ratio, automatic
// pad or crop marks, the trim hand-over) only when the lines could be made; returns false
// with error set when a path or text cannot be written safely or a crop text is not a number.
bool BuildTaskScript(TOutFileSet& task, const TaskScriptSettings& settings, QStringList& lines,
                     QString& error);

// The line that burns the task's subtitle file into the clip named clip (nothing for a file
// of another kind or none); false with error set when a path cannot be written safely.
bool AddSubtitleLine(const TOutFileSet& task, const QString& clip, const TaskScriptSettings& settings,
                     QStringList& lines, QString& error);

struct ScriptResult {
    QString path;   // the script written
    QString error;  // why none was written
    bool ok() const { return !path.isEmpty(); }
};

// Writes the task script for the task and returns its path; the task's toAVSFile is set.
ScriptResult AddSubTitle_AVSfile(TMyRec& data, ScriptFiles& files, const TaskScriptSettings& settings);

// A source without a picture never goes through a script: everything a script does but the
// down-mix is done to the picture, and the encoder mixes sound down by itself.
bool SourceHasPicture(const TOutFileSet& task);

// Whether the task will be converted through a script (the memory share counts these).
bool IsAVSFile(const TMyRec& data, bool hideOwnSubtitles);

}  // namespace converter
