#include "album/render/effects/Effect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace album::effects {

int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t(number) * int64_t(numerator);
    const int64_t divisor = std::llabs(int64_t(denominator));
    const int64_t magnitude = (std::llabs(product) + divisor / 2) / divisor;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t result = negative ? -magnitude : magnitude;
    // Like the Windows routine, a result that does not fit answers -1.
    if (result > INT_MAX || result < INT_MIN) return -1;
    return int(result);
}

int mulDivProgress(int number, double progress, int denominator) {
    if (denominator == 0) return -1;
    const double v = std::round(double(number) * progress / double(denominator));
    if (!(v <= INT_MAX && v >= INT_MIN)) return -1;
    return int(v);
}

uint64_t percentBound(double percent) {
    if (!(percent > 0)) return 0;
    if (percent >= 100) return uint64_t(1) << 32;
    // ceil(percent x 2^32 / 100): at a whole percent the exact quotient is an integer or at
    // least 1/25 away from one, far above the rounding of the division.
    return uint64_t(std::ceil(percent * 4294967296.0 / 100.0));
}

ScaledSize scaledSize(int w, int h, int progress) {
    if (w <= 0 || h <= 0) return {0, 0};
    if (h <= w) {
        const int x = mulDiv(w, progress, 100);
        return {x, mulDiv(x, h, w)};
    }
    const int y = mulDiv(h, progress, 100);
    return {mulDiv(y, w, h), y};
}

const std::array<TEffect, kEffectCount + 1>& Effects() {
    static const EffectTable table = [] {
        EffectTable t{};
        registerSlideEffects(t);
        registerRegionEffects(t);
        registerPixelEffects(t);
        return t;
    }();
    return table;
}

ScaledSize scaledSizeExact(int w, int h, double percent) {
    if (w <= 0 || h <= 0) return {0, 0};
    if (h <= w) {
        const int x = int(std::llround(w * percent / 100.0));
        return {x, mulDiv(x, h, w)};
    }
    const int y = int(std::llround(h * percent / 100.0));
    return {mulDiv(y, w, h), y};
}

void drawTransition(int id, QImage& display, const QImage& image, int progress, uint32_t seed) {
    drawTransitionExact(id, display, image, progress, seed);
}

void drawTransitionExact(int id, QImage& display, const QImage& image, double percent, uint32_t seed) {
    if (id < 1 || id > kEffectCount) return;
    const TEffectProc proc = Effects()[size_t(id)].Proc;
    if (!proc) return;
    // The procedures address both pictures as w x h arrays of 4-byte pixels; anything else
    // would send them outside a picture, so it is not drawn.
    if (image.isNull() || display.size() != image.size() || display.depth() != 32 ||
        image.depth() != 32)
        return;
    if (!(percent > 0)) return;  // the frame is the old picture
    const int w = image.width(), h = image.height();
    if (percent >= 100) {      // the frame is the new picture
        for (int y = 0; y < h; ++y)
            std::memcpy(display.scanLine(y), image.constScanLine(y), size_t(w) * 4);
        return;
    }
    const ScaledSize s = scaledSizeExact(w, h, percent);
    proc(display, image, w, h, s.x, s.y, percent, seed);
}

}  // namespace album::effects
