#pragma once
// Lays a premultiplied RGBA picture (w x h, rows packed) at (x, y) over a limited-range 4:2:0
// frame: out = colour + under * (1 - alpha), clipped to the frame. Subtitle pictures of DVDs and
// of VobSub files are burnt in this way.

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace media {

void blendPremultipliedRgba(AVFrame* f, const uint8_t* rgba, int x, int y, int w, int h);

}  // namespace media
