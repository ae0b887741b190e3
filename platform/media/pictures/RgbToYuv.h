#pragma once
// The common colour conversion of drawn pictures for the encoder: 32-bit RGB (B, G, R, X bytes)
// to planar 4:2:0 YUV of the same size, BT.601 limited range as the scaler gives by default.
// Done by libyuv's vector code on the calling thread: about twenty times less processor time
// than the scaler's general path, whose bicubic chroma filter a drawn picture does not need
// (chroma is the average of each 2x2 block).
// Threads: any; nothing is shared.

extern "C" {
#include <libavutil/frame.h>
}

namespace media {

// Whether convertRgbToYuv420 takes a frame of format from to format to at the same size.
bool canConvertRgbToYuv420(int from, int to);

// Converts src into dst (allocated, same size, formats as canConvertRgbToYuv420 accepts).
// False when the sizes or formats do not fit; dst is then left alone.
bool convertRgbToYuv420(const AVFrame* src, AVFrame* dst);

}  // namespace media
