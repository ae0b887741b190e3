#pragma once
// Laying one picture over another.
// - blendPremultipliedRgba: a premultiplied RGBA picture (w x h, rows packed) at (x, y) over a
//   limited-range 4:2:0 frame: out = colour + under * (1 - alpha), clipped to the frame.
//   Subtitle pictures of DVDs and of VobSub files are burnt in this way.
// - blendPicture: a picture over a 32-bit frame, the one routine for the converter's picture
//   overlay (output and preview) and the album's added pictures and rims. Each pixel counts with
//   its own transparency times the opacity: with a = opacity x pixel alpha div 255, every
//   channel of an opaque frame becomes (a x picture + (255 - a) x frame) div 255, so a fully
//   opaque picture gives the plain opacity blend, and a PNG's transparent part leaves the frame
//   as it was. Pixels of the key colour are left out. Only the part inside the frame is touched.
// Any thread; each call touches only the frame it is given.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/frame.h>
}

namespace media {

void blendPremultipliedRgba(AVFrame* f, const uint8_t* rgba, int x, int y, int w, int h);

// How a picture is stretched to a size of its own: nearest pixels keep a key colour exact.
enum class PictureScaling { Nearest, Smooth };

// Lays picture into dest (frame pixels; stretched to it when the sizes differ) at opacity 0..255
// (clamped), leaving out pixels whose red, green and blue equal key's. An RGB32 frame keeps its
// fourth byte; a frame with transparency (ARGB32, premultiplied or not) is composed over. Other
// formats become RGB32 (ARGB32 premultiplied when they have transparency) first.
void blendPicture(QImage& frame, const QImage& picture, const QRect& dest, int opacity,
                  std::optional<QRgb> key = std::nullopt, PictureScaling scaling = PictureScaling::Nearest);

}  // namespace media
