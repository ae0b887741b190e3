#pragma once
// The lyric line of the output: what the output hook of a making run calls once per frame.
//
// Threads: publish() runs on the main thread before the encoder starts (and may run again
// between runs); drawFrame() runs on the output hook's thread, one call at a time. The
// timeline is handed over as one whole snapshot under a short lock and the style is read
// whole from the LyricStyleStore, so a frame is drawn with one timeline and one style, never
// a mixture. The frame cursor belongs to the hook's thread alone; a newly published timeline
// starts it from the first entry again.

#include "album/render/lyrics/LyricStyleText.h"
#include "album/render/lyrics/LyricTimeline.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <mutex>

namespace album::lyrics {

// The time since the music file now playing started, for a frame at pts:
// pts - musicFileStart - (headerDuration + audioStartOffset).
int64_t lyricClock(int64_t pts, int64_t musicFileStart, int64_t headerDuration, int64_t audioStartOffset);

// Where the music now playing started on the output (MusicFileStart) and the summed length of
// the files before it (MusicFilePreDuration). The audio supply sets both together whenever it
// starts a file; the output hook reads both together, so a frame never pairs the start of one
// file with the base of another. Any thread.
class MusicClockOrigin {
public:
    struct Origin {
        int64_t musicFileStart = 0;
        int64_t musicFilePreDuration = 0;
    };
    void set(int64_t musicFileStart, int64_t musicFilePreDuration);
    Origin get() const;
    // Both 0: the state after a timeline build.
    void reset() { set(0, 0); }

private:
    mutable std::mutex mutex_;
    Origin origin_;  // guarded by mutex_
};

class LyricOverlay {
public:
    explicit LyricOverlay(const LyricStyleStore& styles);

    // Main thread: the timeline of the next run.
    void publish(LyricTimeline timeline);
    std::shared_ptr<const LyricTimeline> timeline() const;

    // Hook thread: draws the line due at the frame's lyric clock c (lyricClock) with the file
    // base b (the summed length of the music files before the one playing) onto the frame.
    // Nothing while the trailer is shown. Gives the index of the entry drawn, or -1.
    int drawFrame(QImage& frame, int64_t clock, int64_t base, bool trailerShowing);

private:
    const LyricStyleStore& styles_;
    mutable std::mutex mutex_;
    std::shared_ptr<const LyricTimeline> timeline_;  // guarded by mutex_
    // Hook thread only.
    std::shared_ptr<const LyricTimeline> drawn_;
    LyricFrameCursor cursor_;
    // The line now shown, drawn once onto a transparent layer and laid over each frame that
    // shows it: outlining a line costs far more than laying it over a frame.
    struct Layer {
        int entry = -1;
        std::shared_ptr<const LyricStyle> style;
        QSize frameSize;
        QImage image;
        QPoint at;
    } layer_;
};

}  // namespace album::lyrics
