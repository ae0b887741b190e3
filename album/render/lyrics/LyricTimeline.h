#pragma once
// The lyric timeline of a making run: the LRC lines of every ticked song merged onto the time
// axis of the music, song after song, and the two lookups on it.
//
// - buildLyricTimeline: each song's lines are moved by the length of the songs before it,
//   by the file's [offset:] (a positive one shows them earlier; a line it would move before
//   the song's start shows at the start) and by the item's own shift; lines at or after the
//   end of their song are dropped, and a closing entry with no text clears the last line at
//   most 20 s after it and one second before the song ends at the latest; the timeline stays
//   in time order, so a line of the song's last second starts after that clear and shows to
//   the song's end. A lyric file that cannot be
//   read is skipped and named in `problems`; the songs after it still start at the right time.
// - LyricAt: the line of a time, for a preview that seeks freely.
// - LyricFrameCursor: the line of each output frame, for a clock that moves forward and
//   starts again when the music does.
// A built timeline is a value: the run publishes one as a whole (LyricOverlay) and a dialog
// builds one of its own.

#include "platform/os/TextLoading.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace album::lyrics {

struct LyricTimeline {
    QList<int64_t> times;  // microseconds on the music's time axis
    QStringList texts;     // same length; an empty text clears the line
    int count() const { return int(times.size()); }
    bool isEmpty() const { return times.isEmpty(); }

    // The entry that stands at time t: the last one whose time lies before t, searched from
    // entry `from` on; -1 up to the first entry's time. At the very instant of an entry's time
    // the entry before it still stands, so a change of line never leaves a frame without a line
    // and an empty entry clears the line only after its instant. Both lookups go through it.
    int entryBefore(int64_t t, int from = 0) const;

    // The text shown at time t: the text of the entry that stands then; nothing before the
    // first line's time and after an empty entry.
    std::optional<QString> LyricAt(int64_t t) const;
};

// What the build reads of a ticked music item.
struct LyricMusicItem {
    int64_t musicDuration = 0;   // MusicDuration, microseconds
    QString lrcFileName;         // LrcFileName, empty for none
    int64_t lrcDelayTime = 0;    // LrcDelayTime, added to every lyric time of the item
};

struct LyricTimelineBuild {
    LyricTimeline timeline;
    QList<int64_t> preMusicDurations;  // PreMusicDuration of each item, in the items' order
    int64_t allAudioDuration = 0;      // AllAudioDuration: the summed length of the items
    QStringList problems;              // one text per lyric file that was skipped
};

// The timeline of the ticked music items, in list order.
LyricTimelineBuild buildLyricTimeline(const QList<LyricMusicItem>& ticked,
                                      const platform::os::TextSystem& system = platform::os::systemTextSystem());

// The entries one lyric file adds, its times on the file's own axis moved by base
// (running length + item shift), the file's [offset:] applied. Nothing for a file with no
// timed line.
void appendLyricFile(LyricTimeline& timeline, const QStringList& fileLines, int64_t musicDuration, int64_t base);

// The lines of a lyric file in any common encoding. Throws platform::os::TextLoadError, also for
// a file that is not text.
QStringList readLyricFile(const QString& fileName, const platform::os::TextSystem& system);

// The per-frame lookup of the output. Owned by the one thread that draws the frames.
class LyricFrameCursor {
public:
    // The entry to draw at music position p (the time since the first song started, in the
    // current pass through the music), or -1. Every entry that is due is passed at once; a
    // position behind the previous one means the music started again and the search starts
    // from the first entry. The entry drawn is the one that stands at p (entryBefore), and
    // only with a text.
    int advance(const LyricTimeline& timeline, int64_t position);
    void reset();
    int cursor() const { return cursor_; }

private:
    int cursor_ = 0;
    std::optional<int64_t> last_;
};

}  // namespace album::lyrics
