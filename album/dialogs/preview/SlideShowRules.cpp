/*
 * These are the preview's rules, free of any widget. They build the setup from the job table and
 * turn the album's microseconds and the spin edits' seconds into milliseconds. They also step
 * through the pictures in a wrapping order, choose the timer's next interval, and fit an oversized
 * picture to the show's area.
 */
#include "album/dialogs/preview/SlideShowRules.h"

#include "album/job/JobTable.h"
#include "album/render/pictures/PictureLoading.h"

#include <cmath>

namespace album::preview {

SlideShowSetup slideShowFromJob(const JobTable& table, double pictureDelayTime, double transitionDelayTime)
{
    SlideShowSetup s;
    for (const JobPicture& p : table.pictures) {
        s.pictures << p.file;
        s.transitions << p.transition;
    }
    for (const JobSong& song : table.songs)
        s.music << song.file;
    s.PictureDelayTime = pictureDelayTime;
    s.TransitionDelayTime = transitionDelayTime;
    return s;
}

int pictureDelayMs(double pictureDelayTime)
{
    // Microseconds become whole milliseconds, truncated: 3000000 gives 3000.
    return int(std::trunc(pictureDelayTime / 1000));
}

int transitionStepMs(double transitionDelayTime)
{
    // A transition of T microseconds is spread over 100 steps of 1 %, so 1000000 (1 s) gives 10 ms
    // per step.
    return int(std::trunc(transitionDelayTime / 100000));
}

// The spin edits show one decimal; rounding first keeps 0.3 s from becoming 299 ms.
int pictureDelayMsForSeconds(double seconds)
{
    return int(std::trunc(std::round(seconds * 10) * 100));
}

int transitionStepMsForSeconds(double seconds)
{
    return int(std::trunc(std::round(seconds * 10)));
}

SlideSequence::SlideSequence(int pictureCount, QList<int> transitions)
    : count_(std::max(0, pictureCount)), transitions_(std::move(transitions))
{
}

int SlideSequence::advance()
{
    ++index_;
    // index_ keeps growing and the modulo wraps it, so with 3 pictures the calls give 0, 1, 2, 0,
    // and so on.
    return count_ > 0 ? index_ % count_ : -1;
}

int SlideSequence::transition() const
{
    if (count_ <= 0 || index_ < 0)
        return 1;
    const int at = index_ % count_;
    // A picture without an entry in the list falls back to transition 1.
    return at < transitions_.size() ? transitions_[at] : 1;
}

TimerDecision restartTimer(bool controlBusy, int pictureCount, bool& firstDone, int pictureDelay)
{
    TimerDecision d;
    d.enabled = !controlBusy && pictureCount > 0;
    if (!d.enabled)
        return d;
    // The first enabled run fires after 1 ms, so the first picture comes at once. firstDone is set
    // only on enabled calls, so a busy control does not use up the quick start.
    d.intervalMs = firstDone ? pictureDelay : 1;
    firstDone = true;
    return d;
}

QImage pictureForShow(const QImage& picture, QSize area)
{
    if (picture.isNull() || area.isEmpty())
        return picture;
    if (picture.width() <= area.width() && picture.height() <= area.height())
        return picture;
    QImage fitted(area, QImage::Format_RGB32);
    fitted.fill(Qt::black);
    FitPictureToFrame(fitted, picture, FrameFit{});
    return fitted;
}

}  // namespace album::preview
