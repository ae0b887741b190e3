#pragma once
// Mirrors and quarter turns of a picture, pixel for pixel (no interpolation). Each writes the
// transformed copy of source into out, which may be the same object. The result is 32-bit:
// the source's format when it is RGB32 or ARGB32, else RGB32. An empty source gives an empty
// result.

#include <QImage>

namespace album::overlays {

void MirrorHorizontal(QImage& out, const QImage& source);  // out(x, y) = source(W-1-x, y)
void MirrorVertical(QImage& out, const QImage& source);    // out(x, y) = source(x, H-1-y)
void Rotate90(QImage& out, const QImage& source);          // clockwise; out is H x W
void Rotate180(QImage& out, const QImage& source);
void Rotate270(QImage& out, const QImage& source);         // counter-clockwise

// The turn by a number of degrees clockwise: 90, 180 or 270; any other value copies.
void RotateBy(QImage& out, const QImage& source, int degrees);

}  // namespace album::overlays
