#include "album/render/lyrics/LyricOverlay.h"

#include "album/render/lyrics/LrcFile.h"
#include "album/render/lyrics/LyricDrawing.h"

namespace album::lyrics {

int64_t lyricClock(int64_t pts, int64_t musicFileStart, int64_t headerDuration, int64_t audioStartOffset)
{
    return saturatingSub(saturatingSub(pts, musicFileStart), saturatingAdd(headerDuration, audioStartOffset));
}

LyricOverlay::LyricOverlay(const LyricStyleStore& styles)
    : styles_(styles), timeline_(std::make_shared<const LyricTimeline>())
{
}

void LyricOverlay::publish(LyricTimeline timeline)
{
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
    }
    if (trailerShowing || current->isEmpty())
        return -1;
    const int entry = cursor_.advance(*current, saturatingAdd(base, clock));
    if (entry < 0)
        return -1;
    const std::shared_ptr<const LyricStyle> style = styles_.lrc();
    DrawLyricText(frame, lyricParams(*style, current->texts[entry], frame.width(), frame.height()));
    return entry;
}

}  // namespace album::lyrics
