#pragma once
// The lyrics dialog's decisions without a window: what the file box allows, the dialog's own
// parse of a lyric file (the making run's reader and timeline rules, so the preview shows each
// line when the video does), the shift buttons and their cap, the colour presets and Reset,
// the clock text, and when the preview line is drawn again.

#include "album/render/lyrics/LyricStyleText.h"
#include "album/render/lyrics/LyricTimeline.h"
#include "platform/os/TextLoading.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace album::lyrics {

inline constexpr int kLyricsModeLrc = 0;
inline constexpr int kLyricsModeKaraoke = 1;
inline constexpr int kLyricsModeOther = 255;

// What the file box's text means for the dialog.
struct FileBoxState {
    int lyricsMode = kLyricsModeOther;  // 0 an existing ".lrc" file, else 255
    bool okEnabled = false;             // only an existing ".lrc" file (or Remove) allows OK
    bool removeEnabled = false;         // the box is not empty
};
FileBoxState fileBoxState(const QString& text);

// The dialog's parse of one lyric file on the song's own time axis.
struct PreviewLyrics {
    bool ok = false;          // a timeline with at least one entry
    LyricTimeline timeline;   // times of the file with its [offset:], no shift
    int64_t firstTime = 0;    // time of the first line on that axis: the largest shift allowed
    QString problem;          // why the file could not be read, empty otherwise
};
// Only an ".lrc" file is read; lines at or after the song's end are dropped and a closing entry
// clears the last line, as in the making run.
PreviewLyrics parsePreviewLyrics(const QString& fileName, int64_t audioDuration,
                                 const platform::os::TextSystem& system = platform::os::systemTextSystem());

// The shift after a delay button: step added, never beyond firstTime (the first line reaches
// time 0 at most).
int64_t shiftedDelay(int64_t delay, int64_t step, int64_t firstTime);
inline constexpr int64_t kShiftSmall = 100000;
inline constexpr int64_t kShiftLarge = 1000000;

// The line the preview shows at playback position p with the dialog's shift: the file's line
// of time p + delay, which the output shows at music time p once the item keeps -delay.
std::optional<QString> previewLine(const LyricTimeline& timeline, int64_t position, int64_t delay);

// Whether a position event draws the preview line again: every 0.16 s of playback, and at once
// after a jump backwards.
bool lyricRepaintDue(int64_t position, int64_t lastPainted);

// "hh:mm:ss" from an hour on, else "mm:ss".
QString formatClock(int64_t microseconds);

struct ColourPair {
    uint32_t start = 0;
    uint32_t end = 0;
};
// The ten colour presets (Windows colour values, low byte red); nothing outside 0..9.
std::optional<ColourPair> colourPreset(int index);

// The LRC style after Reset: the built-in look, the opacity kept.
LyricStyle lrcResetStyle(const LyricStyle& current);

// The preview box's background (a light blue).
inline constexpr uint32_t kPreviewBackground = 0xF0CAA6;

}  // namespace album::lyrics
