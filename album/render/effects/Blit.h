#pragma once
// Block copies, stretches and blends that the transition effects draw with.
//
// Pixel rules, used by every routine below and nowhere else restated:
//  - Blocks are (x, y, width, height) in pixels, origin at the top-left corner. A block of zero
//    or negative size draws nothing; the only exception is a stretch's destination size, where
//    a negative value mirrors (below).
//  - Every block is clipped to both pictures: a destination pixel outside the target picture,
//    or whose source pixel lies outside the source picture, is left as it is. Nothing outside
//    either picture is ever read or written.
//  - Stretching samples the nearest source pixel at the centre of each destination pixel: pixel
//    i (0-based along the block) takes source pixel floor((2i + 1) * sw / (2 * |dw|)). Plain
//    rule, no filtering, the same on every machine.
//  - A negative dw (or dh) mirrors the block about that axis. It then covers the columns
//    dx + dw + 1 .. dx (rows dy + dh + 1 .. dy): dx is its right-most column and shows the
//    source's left-most column, as mirrored blits on the original platform do.
//  - Self-copies and self-stretches read the picture as it was before the call, however source
//    and destination overlap (as if the source were a snapshot taken first).
//  - Copies and stretches move whole pixels (all four bytes). Blends change blue, green and red
//    only and keep the fourth byte of the destination.
//  - Pictures are 32 bits per pixel (QImage::Format_RGB32 or Format_ARGB32).

#include <QImage>
#include <cstdint>

namespace album::effects {

// copy (dx, dy, w, h) <- (sx, sy): a w x h block of src to dst.
void copyRect(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy);

// stretch (dx, dy, dw, dh) <- (sx, sy, sw, sh): the sw x sh block of src scaled into dst.
void stretchRect(QImage& dst, int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy,
                 int sw, int sh);

// The same with the picture itself as source: the old picture moves.
void selfCopyRect(QImage& img, int dx, int dy, int w, int h, int sx, int sy);
void selfStretchRect(QImage& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);

// Blend step on blue, green and red of every pixel of the block: d := d + floor((s - d) * a / 256),
// with s the pixel of src at the same place and a the factor, 0..256 (clamped).
void blendRect(QImage& dst, const QImage& src, int factor, int left, int top, int width,
               int height);

// The pixel step under blendRect, for effects that work on single channels: over n pixels, the
// channels in blendMask (of blue 0xff, green 0xff00, red 0xff0000) take the blend step towards s
// with factor a (0..256), the bytes in copyMask are copied from s, the others keep d.
void mixPixels(uint32_t* d, const uint32_t* s, int n, int a, uint32_t blendMask, uint32_t copyMask);

}  // namespace album::effects
