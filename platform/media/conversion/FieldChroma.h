#pragma once
// A camera's interlaced 4:2:2 picture to the encoder's 4:2:0 at the same size, both fields in
// one pass on the calling thread: the luma lines are copied, and each field's chroma is halved
// within its own lines, to where MPEG-2 puts a 4:2:0 field's chroma (a quarter of a field line
// below the pair's first line in the top field, three quarters in the bottom one). The filter
// is the scaler's bicubic one, so the result is the scaler's a field at a time within a level,
// at a fraction of its cost: the scaler would run twice a picture and scale the luma 1:1.
// Threads: any; nothing is shared.

extern "C" {
#include <libavutil/frame.h>
}

namespace media {

// Whether halveFieldChroma takes a frame of format from (width x height) to format to.
bool canHalveFieldChroma(int from, int to, int width, int height);

// Converts src into dst (allocated, same size, formats as canHalveFieldChroma accepts). False
// when they do not fit; dst is then left alone.
bool halveFieldChroma(const AVFrame* src, AVFrame* dst);

}  // namespace media
