#pragma once
// Shading of the roll transitions: the band that shows the underside of the roll.

#include <QImage>
#include <cstdint>

namespace album::effects {

// Darkens columns left .. left + width - 1 of every row with a ramp that starts at -depth at the
// band's left edge, rises to about 0 in its middle and falls again.
void ShadeHorzBand(QImage& bitmap, uint8_t depth, int left, int width);

// Darkens rows top .. top + height - 1 over the whole width, the ramp climbing from the band's
// bottom row.
void ShadeVertBand(QImage& bitmap, uint8_t depth, int top, int height);

}  // namespace album::effects
