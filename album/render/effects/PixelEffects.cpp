// Transitions that compute pixels: fade, rotations, pixelate, dissolve, random lines and the
// colour-channel transition. Integer arithmetic only, blend factors in 0..256, one pass.
//
// Where a pattern depends on the order in which pixels are visited, the order is that of a
// bottom-up bitmap: the last row first, each row from left to right.
#include "album/render/effects/Blit.h"
#include "album/render/effects/Effect.h"
#include "album/render/effects/PixelEffects.h"
#include "album/render/effects/Mask.h"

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
    // One step of the generator, x -> a * x + c (mod 2^32), and its powers.
    struct Step {
        uint32_t a, c;
        uint32_t operator()(uint32_t x) const { return a * x + c; }
        Step then(Step g) const { return {g.a * a, g.a * c + g.c}; }
        Step power(uint64_t k) const
        {
            Step result{1, 0}, f = *this;
            for (; k; k >>= 1, f = f.then(f))
                if (k & 1) result = result.then(f);
            return result;
        }
    };
    static constexpr Step kStep{134775813u, 1u};

    explicit PatternRandom(uint32_t seed) : m_state(seed) {}
    // 0 .. n - 1
    int below(int n)
    {
        return int((uint64_t(draw()) * uint32_t(n)) >> 32);
    }
    // The next raw 32-bit draw.
    uint32_t draw()
    {
        m_state = kStep(m_state);
        return m_state;
    }
    // The generator's state after draw number `index` (0-based) of the sequence from seed:
    // below(n) of that draw is (state * n) >> 32.
    static uint32_t stateAt(uint32_t seed, uint64_t index) { return kStep.power(index + 1)(seed); }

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

void fadeIn(QImage& D, const QImage& I, int W, int H, int, int, double progress, uint32_t)
{
    blendRect(D, I, mulDivProgress(256, progress, 100), 0, 0, W, H);
}

void rotateFromTopLeft(QImage& D, const QImage& I, int W, int H, int, int, double progress, uint32_t)
{
    RotateImage(D, I, -1, -1, (100 - progress) * std::numbers::pi / 200);
}
void rotateFromBottomLeft(QImage& D, const QImage& I, int W, int H, int, int, double progress, uint32_t)
{
    RotateImage(D, I, -1, H, (progress - 100) * std::numbers::pi / 200);
}
void rotateFromTopRight(QImage& D, const QImage& I, int W, int H, int, int, double progress, uint32_t)
{
    RotateImage(D, I, W, -1, (progress - 100) * std::numbers::pi / 200);
}
void rotateFromBottomRight(QImage& D, const QImage& I, int W, int H, int, int, double progress,
                           uint32_t)
{
    RotateImage(D, I, W, H, (100 - progress) * std::numbers::pi / 200);
}

// ---- pixelate ---------------------------------------------------------------------------------

// The old picture's centre is magnified into large blocks, blended towards the new picture in the
// middle of the transition, and the new picture is then magnified less and less.
// The magnification in percent: a whole number at a whole percent, moving straight to the next
// whole percent's in between.
double pixelateFactor(double progress)
{
    auto whole = [](int p) { return p <= 50 ? 180 - mulDiv(p, 82, 50) : mulDiv(p - 100, 82, 50) + 180; };
    const int below = int(std::floor(progress));
    return whole(below) + (progress - below) * (whole(below + 1) - whole(below));
}

void pixelate(QImage& D, const QImage& I, int W, int H, int X, int Y, double progress, uint32_t)
{
    const bool fromOld = progress <= 50;
    const int xs = fromOld ? X : W - X;
    const int ys = fromOld ? Y : H - Y;
    const double f = pixelateFactor(progress);
    const int ox = mulDivProgress(xs, f, 100), oy = mulDivProgress(ys, f, 100);
    int sw = W - 2 * ox, sh = H - 2 * oy;
    if (sw <= 2) sw = 2;
    if (sh <= 2) sh = 2;
    // On frames of a few pixels the block of two would leave the picture: keep it inside.
    sw = std::min(sw, W);
    sh = std::min(sh, H);
    const int sx = std::clamp(ox, 0, W - sw), sy = std::clamp(oy, 0, H - sh);

    bool self = fromOld;
    // The blend runs from 40 to 60 percent (41..59 at whole percents).
    if (progress > 40 && progress < 60) {
        blendRect(D, I, mulDivProgress(256, 5 * progress - 200, 100), sx, sy, sw, sh);
        self = true;
    }
    if (self)
        selfStretchRect(D, -2 * ox, -2 * oy, W + 4 * ox, H + 4 * oy, sx, sy, sw, sh);
    else
        stretchRect(D, -2 * ox, -2 * oy, W + 4 * ox, H + 4 * oy, I, sx, sy, sw, sh);
}

// ---- seeded patterns --------------------------------------------------------------------------

void dissolve(QImage& D, const QImage& I, int W, int H, int, int, double progress, uint32_t seed)
{
    if (!drawable(D, I, W, H)) return;
    // One draw per pixel in memory order. Eight draws are followed side by side, each lane eight
    // steps ahead of the last, which gives the same sequence without waiting on each step.
    using Lanes = uint32_t __attribute__((vector_size(32)));
    constexpr int kLanes = 8;
    const PatternRandom::Step leap = PatternRandom::kStep.power(kLanes);
    const uint64_t bound = percentBound(progress);
    for (int y = H - 1; y >= 0; --y) {
        uint32_t* d = row(D, y);
        const uint32_t* s = row(I, y);
        const uint64_t first = uint64_t(H - 1 - y) * uint64_t(W);
        Lanes state;
        state[0] = PatternRandom::stateAt(seed, first);
        for (int j = 1; j < kLanes; ++j) state[j] = PatternRandom::kStep(state[j - 1]);
        int x = 0;
        for (; x + kLanes <= W; x += kLanes) {
            Lanes dv, sv;
            std::memcpy(&dv, d + x, sizeof dv);
            std::memcpy(&sv, s + x, sizeof sv);
            const Lanes take = bound > UINT32_MAX ? ~Lanes{} : (Lanes)(state < uint32_t(bound));
            dv = (sv & take) | (dv & ~take);
            std::memcpy(d + x, &dv, sizeof dv);
            state = state * leap.a + leap.c;
        }
        for (int j = 0; x < W; ++x, ++j)
            if (state[j] < bound) d[x] = s[x];
    }
}

void randomRows(QImage& D, const QImage& I, int W, int H, int, int, double progress, uint32_t seed)
{
    if (!drawable(D, I, W, H)) return;
    PatternRandom random(seed);
    const uint64_t bound = percentBound(progress);
    for (int y = H - 1; y >= 0; --y)
        if (random.draw() < bound) std::memcpy(row(D, y), row(I, y), size_t(W) * 4);
}

void randomColumns(QImage& D, const QImage& I, int W, int H, int, int, double progress, uint32_t seed)
{
    if (!drawable(D, I, W, H)) return;
    PatternRandom random(seed);
    // Decide every column first, then copy row by row: one pass through memory.
    std::vector<uint32_t> take(static_cast<size_t>(W));
    const uint64_t bound = percentBound(progress);
    for (int x = 0; x < W; ++x) take[size_t(x)] = random.draw() < bound ? ~0u : 0u;
    for (int y = 0; y < H; ++y) {
        uint32_t* d = row(D, y);
        const uint32_t* s = row(I, y);
        for (int x = 0; x < W; ++x) d[x] = (s[x] & take[size_t(x)]) | (d[x] & ~take[size_t(x)]);
    }
}

// One colour channel after the other, in an order fixed per transition: the earlier channels are
// copied from the new picture, the current one is blended.
void channelTransition(QImage& D, const QImage& I, int W, int H, int, int, double progress,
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
        a = mulDivProgress(256, progress, 33);
    } else if (progress <= 66) {
        blended = c2;
        copied = 0xffu << (8 * c1);
        a = mulDivProgress(256, progress - 33, 33);
    } else {
        blended = c3;
        copied = (0xffu << (8 * c1)) | (0xffu << (8 * c2));
        a = mulDivProgress(256, progress - 66, 33);
    }
    for (int y = 0; y < H; ++y)
        mixPixels(row(D, y), row(I, y), W, a, 0xffu << (8 * blended), copied);
}

}  // namespace

namespace {

// The run of columns x in [from, to) where lo <= u0 + x * step < hi, for a step of either sign.
struct Run {
    int64_t from, to;
};

Run linearRun(int64_t u0, int64_t step, int64_t lo, int64_t hi, int64_t width)
{
    if (step == 0) return (u0 >= lo && u0 < hi) ? Run{0, width} : Run{0, 0};
    if (step > 0) return {floorDiv(lo - u0 + step - 1, step), floorDiv(hi - u0 + step - 1, step)};
    return {floorDiv(u0 - hi, -step) + 1, floorDiv(u0 - lo, -step) + 1};
}

}  // namespace

void RotateImage(QImage& D, const QImage& I, int cx, int cy, double angle)
{
    if (D.isNull() || I.isNull() || D.depth() != 32 || I.depth() != 32) return;
    const int wi = I.width(), hi = I.height();
    const int w = std::min(D.width(), wi), h = std::min(D.height(), hi);
    const int64_t s = int64_t(std::trunc(std::sin(-angle) * 65536.0));
    const int64_t c = int64_t(std::trunc(std::cos(-angle) * 65536.0));
    const uchar* bits = I.constBits();
    const qsizetype stride = I.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        uint32_t* out = row(D, y);
        const int64_t dy = int64_t(hi) - y - cy;
        // For column x: dx = x + 1 - cx, and both sums move by a constant step along the row.
        const int64_t ux = (1 - int64_t(cx)) * c - dy * s;
        const int64_t uy = (1 - int64_t(cx)) * s + dy * c;
        // The columns whose source lies inside the picture form one run: 0 <= sx < wi is
        // -cx * 65536 <= ux + x * c < (wi - cx) * 65536, and the same for sy.
        const Run rx = linearRun(ux, c, -int64_t(cx) * 65536, (int64_t(wi) - cx) * 65536, w);
        const Run ry = linearRun(uy, s, -int64_t(cy) * 65536, (int64_t(hi) - cy) * 65536, w);
        const int from = int(std::clamp<int64_t>(std::max(rx.from, ry.from), 0, w));
        const int to = int(std::clamp<int64_t>(std::min(rx.to, ry.to), from, w));
        int64_t vx = ux + from * c, vy = uy + from * s;
        for (int x = from; x < to; ++x, vx += c, vy += s) {
            const int64_t sx = cx + (vx >> 16);
            const int64_t sy = cy + (vy >> 16);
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
