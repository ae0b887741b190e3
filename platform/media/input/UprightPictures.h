#pragma once
// Turns decoded pictures upright as their stream's display turn says, through the built-in
// transpose and flip filters. The filters are set up again whenever the pictures' size or
// format changes; stamps and other properties pass through. One thread at a time.

#include "platform/media/filters/FilterChain.h"
#include "platform/media/pictures/DisplayTurn.h"

#include <string>

namespace media {

class UprightPictures {
public:
    explicit UprightPictures(DisplayTurn turn) : turn_(turn) {}

    // Sets the filters up for pictures of format in; false with error() when they cannot be.
    bool prepare(const VideoFormat& in);
    // The format prepared pictures come out in.
    VideoFormat output() const { return chain_.outputFormat(); }
    // The picture as seen; nullptr with error() on failure.
    FramePtr turn(const AVFrame* picture);
    const std::string& error() const { return error_; }

private:
    DisplayTurn turn_;
    FilterChain chain_;
    VideoFormat prepared_;
    bool ready_ = false;
    std::string error_;
};

// The facts of a stream as seen: sides and sample aspect change places for a quarter turn,
// and the pixel format is the one the turning filters hand out.
VideoFormat seenFormat(DisplayTurn turn, const VideoFormat& stored);

// How the pictures of a file's video stream are meant to be seen: its display matrix, else, for
// a single picture read from a file (a phone's photo), the orientation the file carries.
DisplayTurn displayTurnOf(const AVFormatContext* format, const AVStream* stream);

}  // namespace media
