/*
 * Turns each encoder time stamp into a frame number on the exact rate and decides which part of
 * the album holds that frame: the header, a picture's transition, its display time, the trailer or
 * the end. The constructor cleans up the setup and fixes the header end, trailer start and stream
 * end as frame numbers. Slot boundaries are worked out when asked for, from the same time line, so
 * each slot ends exactly where the next begins. next tests the end, the header and the trailer
 * before the pictures. It keeps started_, plainShown_ and trailerShowing_ from one call to the
 * next, so requests must come in time order.
 */
#include "album/render/frames/FrameSequence.h"

#include <algorithm>
#include <cmath>

namespace album {

// The 128-bit products keep t x num from overflowing, and adding half the divisor rounds halves
// up. For 4 s at 30000/1001, (1.2e11 + 5.005e8) / 1.001e9 gives frame 120. A negative time counts
// as 0, and a rate part below 1 counts as 1.
int64_t firstFrameAt(int64_t microseconds, int rateNum, int rateDen)
{
    const __int128 scale = __int128(1000000) * std::max(1, rateDen);
    const __int128 a = __int128(std::max<int64_t>(0, microseconds)) * std::max(1, rateNum);
    return int64_t((a + scale / 2) / scale);
}

FrameSequence::FrameSequence(const FrameSequenceSetup& setup) : s_(setup)
{
    // Zero or negative rate parts fall back to 25/1, and non-finite or negative durations fall
    // back to 0.
    s_.rateNum = s_.rateNum > 0 ? s_.rateNum : 25;
    s_.rateDen = s_.rateDen > 0 ? s_.rateDen : 1;
    s_.pictureTime = std::isfinite(s_.pictureTime) ? std::max(0.0, s_.pictureTime) : 0;
    s_.transitionTime = std::isfinite(s_.transitionTime) ? std::max(0.0, s_.transitionTime) : 0;
    const int64_t n = int64_t(std::max(0, s_.pictureCount)) * std::max(0, s_.vrTimes);
    count_ = int(std::min<int64_t>(n, INT32_MAX));
    end_ = firstFrameAt(s_.timeLength, s_.rateNum, s_.rateDen);
    // The header never ends past the stream. The trailer never begins before the header ends, even
    // when it is longer than the video, since a negative start reads as frame 0.
    headerEnd_ = s_.headerEnabled ? std::min(end_, firstFrameAt(s_.headerDuration, s_.rateNum, s_.rateDen)) : 0;
    trailerBegins_ = s_.trailerEnabled
                         ? std::max(headerEnd_, firstFrameAt(s_.timeLength - s_.trailerDuration, s_.rateNum, s_.rateDen))
                         : end_;
}

int FrameSequence::rowOf(int sequenceIndex, int pictureCount)
{
    // An empty table maps every index to row 0.
    return pictureCount > 0 ? sequenceIndex % pictureCount : 0;
}

int64_t FrameSequence::frameAt(double microseconds) const
{
    // Times above 9e18 are capped so that llround stays within int64.
    return firstFrameAt(int64_t(std::llround(std::min(microseconds, 9e18))), s_.rateNum, s_.rateDen);
}

// The pictures follow the header: picture k's transition begins k slots after it.
int64_t FrameSequence::slotBegins(int64_t k) const
{
    const double header = s_.headerEnabled ? double(s_.headerDuration) : 0.0;
    // Example: a 2 s header and slots of 4 s picture plus 1 s transition; for k 2 this is 12 s,
    // which is frame 300 at 25/1.
    return frameAt(header + double(k) * (s_.pictureTime + s_.transitionTime));
}

int64_t FrameSequence::displayBegins(int64_t k) const
{
    const double header = s_.headerEnabled ? double(s_.headerDuration) : 0.0;
    // In the same example the display begins 1 s later, at frame 325.
    return frameAt(header + double(k) * (s_.pictureTime + s_.transitionTime) + s_.transitionTime);
}

SlotFrames FrameSequence::slot(int k) const
{
    SlotFrames f;
    f.begins = slotBegins(k);
    const int64_t display = displayBegins(k);
    // Both counts are differences of boundaries on one time line, so a transition shorter than
    // half a frame gets 0 frames and its time goes to neither neighbour.
    f.effect = int(std::min<int64_t>(display - f.begins, INT32_MAX));
    f.picture = int(std::min<int64_t>(slotBegins(int64_t(k) + 1) - display, INT32_MAX));
    return f;
}

int FrameSequence::slotOfFrame(int64_t frame) const
{
    const double slotLength = s_.pictureTime + s_.transitionTime;
    int64_t k = count_ - 1;
    if (slotLength > 0) {
        // A first guess from the frame's time, then the exact frames decide.
        const double t = double(frame) * 1e6 * s_.rateDen / s_.rateNum - (s_.headerEnabled ? s_.headerDuration : 0);
        // Example: 2 s header, 5 s slots, 25/1, frame 330. That is 11.2 s after the header, so the
        // guess is 2, and the loops confirm that slotBegins(2) = 300 <= 330 < 425. With slots of
        // zero length every slot begins on the same frame, so the search stays at the last one.
        k = std::clamp<int64_t>(int64_t(std::floor(t / slotLength)), 0, count_ - 1);
    }
    while (k > 0 && slotBegins(k) > frame)
        --k;
    while (k + 1 < count_ && slotBegins(k + 1) <= frame)
        ++k;
    return int(k);
}

PlainPicture FrameSequence::plainStart() const
{
    if (s_.headerEnabled)
        return PlainPicture::Header;
    // Only the start can show the header; the end falls back to the background or black.
    return s_.backgroundEnabled ? PlainPicture::Background : PlainPicture::Black;
}

PlainPicture FrameSequence::plainEnd() const
{
    return s_.backgroundEnabled ? PlainPicture::Background : PlainPicture::Black;
}

FrameStep FrameSequence::next(int64_t ts)
{
    FrameStep step;
    const int64_t n = firstFrameAt(ts, s_.rateNum, s_.rateDen);
    // The order of the tests sets their priority: the end beats everything, then the header, then
    // the trailer beats any picture.
    if (n >= end_) {
        step.result = -1;
        return step;
    }
    if (n < headerEnd_) {
        step.output = FrameBitmap::Header;
        return step;
    }
    if (n >= trailerBegins_) {
        // The trailer has its time whatever shows before it.
        step.output = FrameBitmap::Trailer;
        trailerShowing_ = true;
        step.trailerShowing = true;
        return step;
    }
    step.output = FrameBitmap::Destination;
    if (count_ <= 0) {
        // No picture: the background or black for the album's time, never a row of an empty table.
        if (!plainShown_)
            step.endPicture = plainEnd();
        // The end picture is asked for on the first such frame only; after that the destination
        // already holds it.
        plainShown_ = true;
        return step;
    }

    const int k = slotOfFrame(n);
    // Only the first frame of a new slot loads a picture. The first slot starts from the plain
    // start picture, and later slots start from what the destination last showed.
    if (k != started_) {
        // The picture's time begins: its transition starts from what showed before it.
        if (started_ < 0)
            step.startSource = plainStart();
        else
            step.sourceFromDestination = true;
        step.preparePicture = k;
        started_ = k;
    }
    const int64_t display = displayBegins(k);
    if (n < display) {
        const int64_t first = slotBegins(k);
        // Here n is never below slotBegins(k), because the header ends on slot 0's first frame, so
        // frames is at least 1 and the division is defined.
        const int64_t frames = display - first;
        const int64_t done = n - first + 1;
        step.output = FrameBitmap::Target;
        step.transitionPicture = k;
        step.transitionMotion = true;
        step.effectProgress = int(done);
        // This frame's exact share, to the nearest percent: 100 on the last frame.
        step.composePercent = int((done * 200 + frames) / (2 * frames));
        step.composeExact = 100.0 * double(done) / double(frames);
        return step;
    }
    // The display time; past the last picture's (a length that rounds beyond it) its last
    // frame holds.
    const int64_t frames = std::max<int64_t>(1, slotBegins(int64_t(k) + 1) - display);
    step.displayMotion = true;
    step.displayPicture = k;
    // done counts from 1, so the first display frame already draws the motion one frame on.
    step.pictureProgress = int(std::min(n - display + 1, frames));
    return step;
}

int effectIndexFromCell(const QString& cell)
{
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    // An empty or non-numeric cell, after trimming, gives transition 1.
    return ok ? v : 1;
}

}  // namespace album
