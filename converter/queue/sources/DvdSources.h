#pragma once
// DVD titles as tasks: the disc's titles read and probed through the DVD library (on the
// adding batch's worker, the disc opened once), a root node for the disc with a checked task
// per title and an unchecked task per chapter below it, each with its "opendvd:" input text;
// the audio and subtitle lists of a title and the user's choice applied to the selected
// titles (main thread).

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/sources/AudioTrackChoice.h"
#include "converter/queue/sources/SourceProbe.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace converter {

// What probing a title's input text found (Probed false: the decoder refused it or it has
// no picture).
struct DvdTitleFacts {
    bool probed = false;
    int width = 0, height = 0;
    int videoBitRate = 0;
    double audioBitRate = 0;
    double frameRate = 0;
    int64_t durationUs = -1;   // -1: the decoder gave none
};

// The disc as the library reads it: one entry per title, empty for a title that cannot be
// read; and what probing each title's input found (empty where it could not be probed).
// titles is empty (and error says why) when the path holds no DVD.
struct DvdDiscTitles {
    std::vector<std::optional<TDVDTitle>> titles;
    std::vector<std::optional<DvdTitleFacts>> facts;
    QString error;
    bool cancelled = false;
};
// Reads the titles and probes each one over one open disc; progress(done, count) after each
// title; cancel is looked at between titles (any thread).
DvdDiscTitles ReadDvdTitles(const QString& path, const std::atomic<bool>* cancel = nullptr,
                            const std::function<void(int done, int count)>& progress = {});

// The input text of a task: title number Param.Title + 1, chapters FromChapter + 1 to
// ToChapter + 1, the stream choices.
QString DvdInputText(const QString& path, const TDVDParam& param);
// "DVD  ( path )" with the path's trailing separator dropped.
QString DvdRootCaption(const QString& path);
QString DvdTitleCaption(int titleNumber);
QString DvdChapterCaption(int titleNumber, int chapterNumber);

// The choice a new title task starts with: the whole title, its first sound (in stereo) and
// subtitle, deinterlaced.
TDVDParam DefaultDvdParam(const TDVDTitle& title, int titleIndex);

// AddDVDTitlesToList: the root, its titles and chapters, with the facts the disc's probe
// found (a title without them takes the last probed one's). Gives the root, or null with
// errorText set ([Dialog] "ValidDVD") when the disc has no titles; nothing is added then.
struct DvdAddResult {
    TaskNode* root = nullptr;
    QString errorText;
};
DvdAddResult AddDVDTitlesToList(TaskTree& tree, const QString& path, const DvdDiscTitles& disc,
                                const ProbeContext& context);

// FillDVDTrackLists: the lines of both lists, the selected lines and the deinterlace box.
struct DvdTrackLists {
    QStringList audio;
    int audioIndex = 0;
    QStringList subtitles;
    int subtitleIndex = 0;
    bool deinterlace = false;
};
DvdTrackLists FillDVDTrackLists(const TDVDItem& item);

// The stream id of a list line (0 for the line after the entries or beyond).
uint32_t DvdAudioIdAt(const TDVDTitle& title, int line);
uint32_t DvdSubtitleIdAt(const TDVDTitle& title, int line);

// cboAudioChange / cboSubtitleChange / chkDeinterlaceClick for DVD items: every selected
// title or chapter task outside a merged item takes the value; its input text is written
// anew from its choice (never patched by text replacement, which could touch the path or a
// longer number). Gives the nodes changed.
// A choice the task's profile refuses (no sound into a sound-only file) puts that task back on
// its title's first sound; refusal (when given) tells why.
std::vector<TaskNode*> ApplyDvdAudioChoice(TaskTree& tree, const std::vector<TaskNode*>& selected, uint32_t audioId,
                                           AudioRefusal* refusal = nullptr);
// The kind of the line an audio id stands for in a title's list: an id that names none of the
// title's sounds is "Disable audio" (or "No Audio" on a title without sound, a track line).
AudioLineKind DvdAudioLineKind(const TDVDTitle& title, uint32_t audioId);

// A DVD task's chosen sound checked against its profile, as at the choice: a line the profile
// refuses puts it back on its title's first sound. Gives the refusal, None when it stands.
AudioRefusal RecheckDvdAudioChoice(TaskTree& tree, TaskNode& node);

std::vector<TaskNode*> ApplyDvdSubtitleChoice(TaskTree& tree, const std::vector<TaskNode*>& selected,
                                              uint32_t subtitleId);
std::vector<TaskNode*> ApplyDvdDeinterlace(TaskTree& tree, const std::vector<TaskNode*>& selected, bool on);

// The optical drives of the machine ("/dev/sr0", ...), for the DVD menu entries.
QStringList GetCDROMDrives();

}  // namespace converter
