/*
 * Guards the music clock origin and the published timeline with short locks. On the hook thread it
 * draws each frame's due line from a cached layer, taking one timeline snapshot per frame and
 * redrawing the layer only when the entry, the style pointer or the frame size changes.
 */
#include "album/render/lyrics/LyricOverlay.h"

#include "album/render/lyrics/LrcFile.h"
#include "album/render/lyrics/LyricDrawing.h"

#include <QPainter>

namespace album::lyrics {

int64_t lyricClock(int64_t pts, int64_t musicFileStart, int64_t headerDuration, int64_t audioStartOffset)
{
    // Example: pts 10 s, file start 4 s, header 1 s and audio offset 0.5 s give a clock of 4.5 s;
    // each step saturates.
    return saturatingSub(saturatingSub(pts, musicFileStart), saturatingAdd(headerDuration, audioStartOffset));
}

void MusicClockOrigin::set(int64_t musicFileStart, int64_t musicFilePreDuration)
{
    std::lock_guard lock(mutex_);
    origin_ = {musicFileStart, musicFilePreDuration};
}

MusicClockOrigin::Origin MusicClockOrigin::get() const
{
    std::lock_guard lock(mutex_);
    return origin_;
}

LyricOverlay::LyricOverlay(const LyricStyleStore& styles)
    : styles_(styles), timeline_(std::make_shared<const LyricTimeline>())
{
}

void LyricOverlay::publish(LyricTimeline timeline)
{
    // The snapshot is built before locking, so the hook thread waits only for the pointer swap.
    auto next = std::make_shared<const LyricTimeline>(std::move(timeline));
    std::lock_guard lock(mutex_);
    timeline_ = std::move(next);
}

std::shared_ptr<const LyricTimeline> LyricOverlay::timeline() const
{
    std::lock_guard lock(mutex_);
    return timeline_;
}

int LyricOverlay::drawFrame(QImage& frame, int64_t clock, int64_t base, bool trailerShowing)
{
    const std::shared_ptr<const LyricTimeline> current = timeline();
    if (current != drawn_) {
        drawn_ = current;
        cursor_.reset();
        layer_ = {};
    }
    if (trailerShowing || current->isEmpty())
        return -1;
    const int entry = cursor_.advance(*current, saturatingAdd(base, clock));
    if (entry < 0)
        return -1;
    const std::shared_ptr<const LyricStyle> style = styles_.lrc();
    if (layer_.entry != entry || layer_.style != style || layer_.frameSize != frame.size()) {
        QImage full(frame.size(), QImage::Format_ARGB32_Premultiplied);
        full.fill(Qt::transparent);
        QRect area;
        const bool drawn =
            DrawLyricText(full, lyricParams(*style, current->texts[entry], frame.width(), frame.height()), &area);
        area &= full.rect();
        // Clipping the area to the frame keeps the copy inside the image. A failed draw still
        // records the entry with a null image, so the same entry is not outlined again on every
        // frame.
        layer_ = {entry, style, frame.size(), drawn ? full.copy(area) : QImage(), area.topLeft()};
    }
    if (!layer_.image.isNull()) {
        QPainter painter(&frame);
        painter.drawImage(layer_.at, layer_.image);
    }
    return entry;
}

}  // namespace album::lyrics
