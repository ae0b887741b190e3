#pragma once
// The output hook of a making run: draws, onto every frame the encoder is about to encode and
// in this order, the album frame picture and the lyric line due at the frame's music clock.
//
// - The clock follows the music actually heard: pts less where the music file now playing
//   started (MusicClockOrigin, moved by the audio supply) less where the music begins.
// - The lyric line is drawn by LyricOverlay::drawFrame; nothing once the trailer is shown.
// - The album frame picture is scaled to the frame size once, when it is published, and laid
//   over each frame; a frame of another size gets it scaled on the spot.
// Threads: publish() on the main thread before the encoder starts; draw() on the encoder's
// thread, one call at a time. The run's values reach draw() as one whole snapshot (a shared
// pointer swapped under a short lock), never half of a 64-bit value or half a picture.

#include "album/render/lyrics/LyricOverlay.h"

#include <QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace album::making {

struct HookSnapshot {
    int64_t headerDuration = 0;    // microseconds
    int64_t audioStartOffset = 0;  // -headerDuration when the music starts with the header
    std::optional<QImage> frameImage;  // the album frame picture, with transparency
};

class OutputHook {
public:
    // lyrics and clock outlive the hook; trailerShowing tells whether the trailer is out.
    OutputHook(lyrics::LyricOverlay& lyrics, const lyrics::MusicClockOrigin& clock,
               std::function<bool()> trailerShowing);

    // Main thread: the values of the next run. frameSize: the output frame size.
    void publish(HookSnapshot snapshot, QSize frameSize);

    // Encoder's thread: draws onto the frame of presentation time pts (microseconds).
    void draw(QImage& frame, int64_t pts);
    // True when nothing will ever be drawn: no album frame and no lyric line. The encoder
    // then need not hand the frames over at all.
    bool idle() const;

private:
    struct Published {
        HookSnapshot values;
        QImage scaledFrame;  // frameImage at the frame size, premultiplied for laying over
    };
    std::shared_ptr<const Published> current() const;

    lyrics::LyricOverlay& lyrics_;
    const lyrics::MusicClockOrigin& clock_;
    std::function<bool()> trailerShowing_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Published> published_;  // guarded by mutex_
};

}  // namespace album::making
