#pragma once
// Draws a picture stretched into a rectangle of fractional place and size, filtered
// bilinearly: what a painter with smooth transformation and the source composition mode does
// with drawImage(target, picture), at a fraction of its processor time, for the pan and zoom
// motion that draws a whole frame this way for every frame of the album.
//
// - The pixels the painter covers are written, nothing else: from the target's edges rounded
//   to whole pixels (halves up). A pixel samples the picture at the matching point between
//   pixel centres, picture edges repeated outward.
// - Placements keep their fractions: a target moved by a tenth of a pixel moves the drawing by
//   a tenth of a pixel (weights in 1/128 across, 1/256 down).
// - Both images Format_RGB32; any other pairing goes through QPainter, with the same result
//   up to its rounding.
// Threads: any; nothing is shared.

#include <QImage>
#include <QRectF>

namespace album {

void drawScaledPicture(QImage& into, const QRectF& target, const QImage& picture);

}  // namespace album
