#pragma once
// How long a decoded picture shows and where the rule that puts pictures on another frame rate
// sees it. A picture lasts one frame of its stream's rate, and half a frame more for each field
// its decoder says is repeated: film on NTSC discs is stored at 23.976 in a 29.97 stream whose
// pictures take three fields and two by turns. Such pictures start on the fields' grid, unevenly,
// though the film moves evenly: the middles of their showings are what is even. So a picture is
// placed at its time plus half of what its repeated fields add, the middle of its showing as
// far as a regular picture's middle; a picture without repeats stands at its own time. The
// conversion and the player both take a picture's place and length from here.

#include <cstdint>

struct AVFrame;

namespace media {

struct PictureSpan {
    int64_t lengthUs = 0;  // how long it shows
    int64_t placeUs = 0;   // where it stands for the frame-rate rule
};

// ptsUs: the picture's time; repeatedFields: the decoder's repeat count (half frames added);
// frameUs: one frame of the stream's rate.
PictureSpan pictureSpan(int64_t ptsUs, int repeatedFields, int64_t frameUs);
// The same for a decoded frame whose pts is in microseconds.
PictureSpan pictureSpan(const AVFrame* picture, int64_t frameUs);

}  // namespace media
