#include "album/render/frames/FrameSequence.h"

#include <algorithm>

namespace album {

FrameSequence::FrameSequence(const FrameSequenceSetup& setup) : s_(setup)
{
    s_.pictureRepeats = std::max(1, s_.pictureRepeats);
    s_.effectRepeats = std::max(1, s_.effectRepeats);
    const int64_t n = int64_t(std::max(0, s_.pictureCount)) * std::max(0, s_.vrTimes);
    count_ = int(std::min<int64_t>(n, INT32_MAX));
}

int FrameSequence::rowOf(int sequenceIndex, int pictureCount)
{
    return pictureCount > 0 ? sequenceIndex % pictureCount : 0;
}

bool FrameSequence::trailerTime(int64_t ts) const
{
    return s_.trailerEnabled && ts >= s_.timeLength - s_.trailerDuration;
}

PlainPicture FrameSequence::plainStart() const
{
    if (s_.headerEnabled)
        return PlainPicture::Header;
    return s_.backgroundEnabled ? PlainPicture::Background : PlainPicture::Black;
}

PlainPicture FrameSequence::plainEnd() const
{
    if (s_.trailerEnabled)
        return PlainPicture::Trailer;
    return s_.backgroundEnabled ? PlainPicture::Background : PlainPicture::Black;
}

FrameStep FrameSequence::next(int64_t ts)
{
    FrameStep step;
    const int N = count_;
    const bool atTrailer = trailerTime(ts);

    // The header has its time and no frame more: the pictures begin where it ends.
    if (s_.headerEnabled && ts < s_.headerDuration) {
        step.output = FrameBitmap::Header;
        return step;
    }
    // A picture is loaded from the trailer once the trailer's time has begun.
    const bool loadTrailer = s_.trailerEnabled && ts > s_.timeLength - s_.trailerDuration;

    if (pictureIndex_ < 0 && effectProgress_ == 0) {
        step.startSource = plainStart();
        if (N > 0) {
            step.preparePicture = 0;
            step.prepareFromTrailer = loadTrailer;
        } else {
            // No picture to go to: straight into the end picture, never a row of an empty table.
            step.endPicture = plainEnd();
        }
        doTransition_ = true;
        lastImage_ = N <= 0;
    }
    if (pictureIndex_ >= 0 && pictureIndex_ < N && doTransition_ && effectProgress_ == 0) {
        step.sourceFromDestination = true;
        if (pictureIndex_ < N - 1) {
            step.preparePicture = pictureIndex_ + 1;
            step.prepareFromTrailer = loadTrailer;
        } else {
            step.endPicture = plainEnd();
            lastImage_ = true;
        }
    }
    if (pictureIndex_ >= N) {
        doTransition_ = false;
        if (lastFrameDrawn_ > 1) {
            const bool held = s_.trailerEnabled && s_.timeLength - s_.trailerDuration < ts && ts <= s_.timeLength;
            if (!held) {
                step.result = -1;
                return step;
            }
        }
        if (lastFrameDrawn_ == 1)
            step.blackDestination = true;
        ++lastFrameDrawn_;
    }

    if (doTransition_) {
        step.output = FrameBitmap::Target;
        const int done = effectProgress_ + 1;
        step.transitionPicture = pictureIndex_ + 1;
        step.transitionMotion = !lastImage_;
        step.effectProgress = done;
        // This frame's exact share, to the nearest percent: 100 on the last frame.
        step.composePercent = int((int64_t(done) * 200 + s_.effectRepeats) / (2 * int64_t(s_.effectRepeats)));
        step.composeExact = 100.0 * done / s_.effectRepeats;
        if (++effectProgress_ >= s_.effectRepeats) {
            ++pictureIndex_;
            effectProgress_ = 0;
            doTransition_ = false;
        }
    } else if (atTrailer) {
        step.output = FrameBitmap::Trailer;
        trailerShowing_ = true;
    } else {
        step.output = FrameBitmap::Destination;
        const int shown = ++pictureProgress_;
        if (pictureProgress_ >= s_.pictureRepeats) {
            pictureProgress_ = 0;
            doTransition_ = true;
        }
        if (!lastImage_) {
            step.displayMotion = true;
            step.displayPicture = pictureIndex_;
            step.pictureProgress = shown;
        }
    }
    step.trailerShowing = trailerShowing_;
    return step;
}

int effectIndexFromCell(const QString& cell)
{
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    return ok ? v : 1;
}

}  // namespace album
