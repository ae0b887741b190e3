// Transitions that compute pixels: fade, rotations, pixelate, dissolve, random lines and the
// colour-channel transition. Integer arithmetic only, blend factors in 0..256, one pass.
//
// Where a pattern depends on the order in which pixels are visited, the order is that of a
// bottom-up bitmap: the last row first, each row from left to right.
#include "album/render/effects/Blit.h"
#include "album/render/effects/Effect.h"
#include "album/render/effects/PixelEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace album::effects {
namespace {

// The pattern generator of one call: seeded from the transition's seed, so every call of one
// transition draws the same sequence and the pattern only grows with the progress.
class PatternRandom {
public:
    explicit PatternRandom(uint32_t seed) : m_state(seed) {}
    // 0 .. n - 1
    int below(int n)
    {
        m_state = m_state * 134775813u + 1u;
        return int((uint64_t(m_state) * uint32_t(n)) >> 32);
    }

private:
    uint32_t m_state;
};

uint32_t* row(QImage& img, int y)
{
    return reinterpret_cast<uint32_t*>(img.scanLine(y));
}

const uint32_t* row(const QImage& img, int y)
{
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y));
}

bool drawable(const QImage& display, const QImage& image, int w, int h)
{
    return !display.isNull() && !image.isNull() && display.depth() == 32 && image.depth() == 32 &&
           w > 0 && h > 0 && display.width() >= w && display.height() >= h &&
           image.width() >= w && image.height() >= h;
}

// ---- fade and rotations -----------------------------------------------------------------------

void fadeIn(QImage& D, const QImage& I, int W, int H, int, int, int progress, uint32_t)
{
    blendRect(D, I, mulDiv(256, progress, 100), 0, 0, W, H);
}

void rotateFromTopLeft(QImage& D, const QImage& I, int W, int H, int, int, int progress, uint32_t)
{
    RotateImage(D, I, -1, -1, (100 - progress) * std::numbers::pi / 200);
}
void rotateFromBottomLeft(QImage& D, const QImage& I, int W, int H, int, int, int progress, uint32_t)
{
    RotateImage(D, I, -1, H, (progress - 100) * std::numbers::pi / 200);
}
void rotateFromTopRight(QImage& D, const QImage& I, int W, int H, int, int, int progress, uint32_t)
{
    RotateImage(D, I, W, -1, (progress - 100) * std::numbers::pi / 200);
}
void rotateFromBottomRight(QImage& D, const QImage& I, int W, int H, int, int, int progress,
                           uint32_t)
{
    RotateImage(D, I, W, H, (100 - progress) * std::numbers::pi / 200);
}

// ---- pixelate ---------------------------------------------------------------------------------

// The old picture's centre is magnified into large blocks, blended towards the new picture in the
// middle of the transition, and the new picture is then magnified less and less.
void pixelate(QImage& D, const QImage& I, int W, int H, int X, int Y, int progress, uint32_t)
{
    const bool fromOld = progress <= 50;
    const int xs = fromOld ? X : W - X;
    const int ys = fromOld ? Y : H - Y;
    const int f = fromOld ? 180 - mulDiv(progress, 82, 50) : mulDiv(progress - 100, 82, 50) + 180;
    const int ox = mulDiv(xs, f, 100), oy = mulDiv(ys, f, 100);
    int sw = W - 2 * ox, sh = H - 2 * oy;
    if (sw <= 2) sw = 2;
    if (sh <= 2) sh = 2;
    // On frames of a few pixels the block of two would leave the picture: keep it inside.
    sw = std::min(sw, W);
    sh = std::min(sh, H);
    const int sx = std::clamp(ox, 0, W - sw), sy = std::clamp(oy, 0, H - sh);

    bool self = fromOld;
    if (progress >= 41 && progress <= 59) {
        blendRect(D, I, mulDiv(256, 5 * progress - 200, 100), sx, sy, sw, sh);
        self = true;
    }
    if (self)
        selfStretchRect(D, -2 * ox, -2 * oy, W + 4 * ox, H + 4 * oy, sx, sy, sw, sh);
    else
        stretchRect(D, -2 * ox, -2 * oy, W + 4 * ox, H + 4 * oy, I, sx, sy, sw, sh);
}

// ---- seeded patterns --------------------------------------------------------------------------

void dissolve(QImage& D, const QImage& I, int W, int H, int, int, int progress, uint32_t seed)
{
    if (!drawable(D, I, W, H)) return;
    PatternRandom random(seed);
    for (int y = H - 1; y >= 0; --y) {
        uint32_t* d = row(D, y);
        const uint32_t* s = row(I, y);
        for (int x = 0; x < W; ++x) d[x] = random.below(100) < progress ? s[x] : d[x];
    }
}

void randomRows(QImage& D, const QImage& I, int W, int H, int, int, int progress, uint32_t seed)
{
    if (!drawable(D, I, W, H)) return;
    PatternRandom random(seed);
    for (int y = H - 1; y >= 0; --y)
        if (random.below(100) < progress) std::memcpy(row(D, y), row(I, y), size_t(W) * 4);
}

void randomColumns(QImage& D, const QImage& I, int W, int H, int, int, int progress, uint32_t seed)
{
    if (!drawable(D, I, W, H)) return;
    PatternRandom random(seed);
    // Decide every column first, then copy row by row: one pass through memory.
    std::vector<uint32_t> take(static_cast<size_t>(W));
    for (int x = 0; x < W; ++x) take[size_t(x)] = random.below(100) < progress ? ~0u : 0u;
    for (int y = 0; y < H; ++y) {
        uint32_t* d = row(D, y);
        const uint32_t* s = row(I, y);
        for (int x = 0; x < W; ++x) d[x] = (s[x] & take[size_t(x)]) | (d[x] & ~take[size_t(x)]);
    }
}

// One colour channel after the other, in an order fixed per transition: the earlier channels are
// copied from the new picture, the current one is blended.
void channelTransition(QImage& D, const QImage& I, int W, int H, int, int, int progress,
                       uint32_t seed)
{
    if (!drawable(D, I, W, H)) return;
    PatternRandom random(seed);
    const int c1 = random.below(3);
    int c2 = random.below(3);
    while (c2 == c1) c2 = random.below(3);
    const int c3 = ~(c1 | c2) & 3;

    int blended, a;
    uint32_t copied = 0;
    if (progress <= 33) {
        blended = c1;
        a = mulDiv(256, progress, 33);
    } else if (progress <= 66) {
        blended = c2;
        copied = 0xffu << (8 * c1);
        a = mulDiv(256, progress - 33, 33);
    } else {
        blended = c3;
        copied = (0xffu << (8 * c1)) | (0xffu << (8 * c2));
        a = mulDiv(256, progress - 66, 33);
    }
    a = std::clamp(a, 0, 256);
    const int shift = 8 * blended;
    const uint32_t kept = ~(copied | (0xffu << shift));
    for (int y = 0; y < H; ++y) {
        uint32_t* d = row(D, y);
        const uint32_t* s = row(I, y);
        for (int x = 0; x < W; ++x) {
            const uint32_t dp = d[x], sp = s[x];
            const int dv = int((dp >> shift) & 0xff), sv = int((sp >> shift) & 0xff);
            const uint32_t v = uint32_t(dv + (((sv - dv) * a) >> 8));
            d[x] = (dp & kept) | (sp & copied) | (v << shift);
        }
    }
}

}  // namespace

void RotateImage(QImage& D, const QImage& I, int cx, int cy, double angle)
{
    const int wi = I.width(), hi = I.height();
    const int w = std::min(D.width(), wi), h = std::min(D.height(), hi);
    const int64_t s = int64_t(std::trunc(std::sin(-angle) * 65536.0));
    const int64_t c = int64_t(std::trunc(std::cos(-angle) * 65536.0));
    const uchar* bits = I.constBits();
    const qsizetype stride = I.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        uint32_t* out = row(D, y);
        const int64_t dy = int64_t(hi) - y - cy;
        // For column x: dx = x + 1 - cx; both sums move by a constant step along the row.
        int64_t ux = (1 - int64_t(cx)) * c - dy * s;
        int64_t uy = (1 - int64_t(cx)) * s + dy * c;
        for (int x = 0; x < w; ++x, ux += c, uy += s) {
            const int64_t sx = cx + (ux >> 16);
            const int64_t sy = cy + (uy >> 16);
            if (sx >= 0 && sx < wi && sy >= 0 && sy < hi)
                out[x] = reinterpret_cast<const uint32_t*>(bits + stride * (hi - 1 - sy))[sx];
        }
    }
}

void registerPixelEffects(EffectTable& table)
{
    auto set = [&](int id, const char* name, TEffectProc proc) {
        table[size_t(id)] = TEffect{QString::fromUtf8(name), proc};
    };
    set(119, "淡入", fadeIn);
    set(120, "从左上旋转出", rotateFromTopLeft);
    set(121, "从左下旋转出", rotateFromBottomLeft);
    set(122, "从右上旋转出", rotateFromTopRight);
    set(123, "从右下旋转出", rotateFromBottomRight);
    set(168, "像素化", pixelate);
    set(169, "溶解", dissolve);
    set(170, "随机水平条", randomRows);
    set(171, "随机垂直条 ", randomColumns);
    set(172, "反色过渡", channelTransition);
}

}  // namespace album::effects
