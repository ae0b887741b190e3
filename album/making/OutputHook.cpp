/*
 * Lays the published album frame picture, then the lyric line due at the frame's music clock, over
 * each frame the encoder hands in. publish() builds a fresh Published on the caller's thread and
 * swaps it in under mutex_. draw() and idle() take a copy of that pointer through current(), so a
 * snapshot being drawn stays whole even while a newer one is published.
 */
#include "album/making/OutputHook.h"

#include <QPainter>

namespace album::making {

// published_ starts as an empty Published, so current() never returns null and draw() before any
// publish() lays only the lyric line.
OutputHook::OutputHook(lyrics::LyricOverlay& lyrics, const lyrics::MusicClockOrigin& clock,
                       std::function<bool()> trailerShowing)
    : lyrics_(lyrics), clock_(clock), trailerShowing_(std::move(trailerShowing)),
      published_(std::make_shared<Published>())
{
}

void OutputHook::publish(HookSnapshot snapshot, QSize frameSize)
{
    // The picture is converted and scaled before the lock is taken, so the lock covers only the
    // pointer swap.
    auto p = std::make_shared<Published>();
    // A missing or null picture, or an empty frame size, leaves scaledFrame null, which draw() and
    // idle() read as no album frame.
    if (snapshot.frameImage && !snapshot.frameImage->isNull() && !frameSize.isEmpty())
        p->scaledFrame = snapshot.frameImage->convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .scaled(frameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p->values = std::move(snapshot);
    std::lock_guard lock(mutex_);
    published_ = std::move(p);
}

std::shared_ptr<const OutputHook::Published> OutputHook::current() const
{
    std::lock_guard lock(mutex_);
    return published_;
}

bool OutputHook::idle() const
{
    const std::shared_ptr<const lyrics::LyricTimeline> timeline = lyrics_.timeline();
    return current()->scaledFrame.isNull() && (!timeline || timeline->isEmpty());
}

void OutputHook::draw(QImage& frame, int64_t pts)
{
    const std::shared_ptr<const Published> p = current();
    if (!p->scaledFrame.isNull()) {
        QPainter painter(&frame);
        if (p->scaledFrame.size() == frame.size()) {
            painter.drawImage(0, 0, p->scaledFrame);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(frame.rect(), p->scaledFrame);
        }
    }
    const lyrics::MusicClockOrigin::Origin origin = clock_.get();
    const int64_t clock =
        lyrics::lyricClock(pts, origin.musicFileStart, p->values.headerDuration, p->values.audioStartOffset);
    // An empty trailerShowing_ function counts as the trailer not showing.
    lyrics_.drawFrame(frame, clock, origin.musicFilePreDuration, trailerShowing_ && trailerShowing_());
}

}  // namespace album::making
