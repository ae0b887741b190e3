#pragma once
// The audio list of a media file and the choice made in it, without a window. The list holds
// one line per audio stream («language or title», «codec», «n»"ch [x"«stream index in hex»"]"),
// then "Keep the original" when there are at least two, then "Disable audio". A choice
// becomes the task's audio track (IFP_AudioTrackIndex: -1 the first stream, -2 none, else the
// stream index), its channel count and the mapping text of its output options.

#include "converter/queue/model/TaskTree.h"

#include <QString>
#include <QStringList>

namespace converter {

struct AudioListTexts {
    QString noAudio = QStringLiteral("No Audio");
    QString keepOriginal = QStringLiteral("Keep the original");
    QString disableAudio = QStringLiteral("Disable audio");
};

struct AudioListFill {
    QStringList lines;
    int selected = 0;
};

// FillFileAudioList: the lines for the task's AudioList and the line to select (index when
// above 0 and in the list, else the first).
AudioListFill FillFileAudioList(const QStringList& audioList, int index, const AudioListTexts& texts = {});

// The channel count and stream index an audio line names ("…, 10ch [x1a]" gives 10 and 26);
// false when the line names neither.
bool ParseAudioLine(const QString& line, int& channels, int& streamIndex);

// Why a choice is refused (the window shows the text of this key and puts the list back on
// its first line).
enum class AudioRefusal { None, KeepMulAudio1, NotSupMulAudio, CanNotDisAudio };

// What a line of an audio list stands for, in a file's list or a DVD title's.
enum class AudioLineKind { Track, KeepOriginal, Disable };

// Whether a profile takes a line of this kind: every track needs a file that holds several,
// no sound needs an output with pictures. The one rule for the choice and for a profile
// chosen after it, on file and DVD rows alike.
AudioRefusal AudioLineRefusal(const TOutputProfileOptions& profile, AudioLineKind line);

// The words of a refusal ([Dialog] texts); empty for None.
QString AudioRefusalText(AudioRefusal refusal);

// The kind of position p in a file's list of count lines.
AudioLineKind FileAudioLineKind(int p, int count);

struct AudioChoice {
    AudioRefusal refusal = AudioRefusal::None;
    QString options;           // MyExtOptions
    int trackIndex = -1;       // IFP_AudioTrackIndex
    int channels = -1;         // IFP_InputChannels; -1 leaves it
    bool mute = false;         // the preview player
    int previewStream = -1;    // the stream the preview switches to; -1 none
};

// SetAudioTrackOptions: what choosing list position p means for the task.
AudioChoice SetAudioTrackOptions(const TOutFileSet& task, int p, const QStringList& lines);

// cboAudioChange for one selected media-file task: applies the choice, or, when it is
// refused, the first line's choice (a refused choice is never stored). Returns the choice
// applied, with the refusal that made it the first line's.
AudioChoice ApplyAudioChoice(TMyRec& task, int p, const QStringList& lines);

// The position in a task's own list that means what position p means in the list shown (the
// focused task's): the same audio stream place, "Keep the original" or "Disable audio". -1
// when the task's list has no such line (it is left as it is). Another file's stream index is
// never taken over.
int AudioPositionFor(const QStringList& shown, int p, const QStringList& taskAudioList,
                     const AudioListTexts& texts = {});

// Whether "Keep the original" (every track) is the line chosen: a subtitle file cannot be
// attached then, since burned-in subtitles keep one track.
bool KeepOriginalChosen(const QStringList& lines, int chosen);

// A subtitle file attached to a task: burned in, the track mapping goes (the script picks
// the track). Detached: no subtitle file.
void AttachSubtitle(TOutFileSet& task, const QString& fileName);
void DetachSubtitle(TOutFileSet& task);

// A media file's chosen line checked against a profile given to it afterwards, as at the
// choice: a line the profile refuses puts the task back on its first line (the choice then
// stored anew). Gives the refusal, None when the line stands.
AudioRefusal RecheckFileAudioChoice(TMyRec& task);

// A task whose source is chosen anew starts on its first audio stream.
void ResetAudioChoice(TMyRec& task);

}  // namespace converter
