#pragma once
// Where the album's parts lie on the video's time line: one rule for the start dialog's
// comparison of pictures and music, and for the making run's length, sound and pictures.
//
// The header, the pictures and the trailer follow one another: a header takes no picture's
// time, whether the songs start with it or after it. Picture k's slot (its transition, then its
// display time) begins k slots after the header's end; the trailer begins where the album part
// ends, cutting a slot short when the pictures repeat past it; the video ends with the trailer.
// The frames and the sound are placed on this line at their own grain: a part begins on the
// frame nearest its time at the exact frame rate (FrameSequence) and on its own sample
// (AudioSupply), so nothing drifts and nothing runs past the video's length. The songs begin at the header's end, or at
// the video's first frame when they start under the header; what plays under the header is
// music the pictures do not get, so the length policy weighs the pictures against the rest.
// Times are microseconds.

#include "album/listfiles/ListFile.h"

#include <cstdint>

namespace album {

struct AlbumTimeLine {
    int64_t header = 0;       // the header's time; 0 when it is off
    int64_t trailer = 0;      // the trailer's time; 0 when it is off
    int64_t musicBegins = 0;  // the header's end, or 0 when the songs start under the header

    // The whole video around a picture part of albumLength.
    int64_t videoLength(int64_t albumLength) const { return header + albumLength + trailer; }
    // The music heard with the pictures, what the length policy weighs against them: the
    // songs' total less what plays under the header (at least 0); an unknown total (0) stays.
    int64_t musicWithPictures(int64_t audioDuration) const;
};

AlbumTimeLine albumTimeLine(const AlbumExtras& extras);

}  // namespace album
