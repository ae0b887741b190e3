#pragma once
// The rotation that the rotate-in transitions draw with.

#include <QImage>

namespace album::effects {

// Draws image rotated by angle (radians, counter-clockwise on screen when positive) about the
// pivot (cx, cy) into display, in 16.16 fixed point with rows counted from the bottom:
// destination pixel (x, y from the top) samples dx = x + 1 - cx, dy = H - y - cy rotated by
// -angle. Pixels whose source falls outside image keep what display shows.
void RotateImage(QImage& display, const QImage& image, int cx, int cy, double angle);

}  // namespace album::effects
