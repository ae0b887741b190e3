// Transitions drawn with whole-block copies and stretches: slides, stretches, rolls and pushes.
#include "album/render/effects/Blit.h"
#include "album/render/effects/Effect.h"
#include "album/render/effects/SlideEffects.h"
#include "album/render/effects/Mask.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace album::effects {
namespace {

// Saturates a channel sum to the byte range: 200 + 64 gives 255, and 30 - 64 gives 0.
uint8_t clampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Adds v to blue, green and red of n pixels, keeping the fourth byte.
void shadePixels(uint32_t* p, int n, int v)
{
    // The three low bytes of each pixel are shifted one by one, so a channel that clips never
    // carries into its neighbour.
    for (int i = 0; i < n; ++i) {
        const uint32_t c = p[i];
        p[i] = (c & 0xff000000u) | (uint32_t(clampByte(int((c >> 16) & 0xff) + v)) << 16) |
               (uint32_t(clampByte(int((c >> 8) & 0xff) + v)) << 8) |
               uint32_t(clampByte(int(c & 0xff) + v));
    }
}

// ---- the entries; D display (old picture), I image (new picture) ----------------------------

#define EFFECT(name) void name(QImage& D, const QImage& I, int W, int H, int X, int Y, double, uint32_t)

EFFECT(expandFromRight) { stretchRect(D, W - X, 0, X, H, I, 0, 0, W, H); }
EFFECT(expandFromLeft) { stretchRect(D, 0, 0, X, H, I, 0, 0, W, H); }
// The picture goes in at full size with its left edge at W - X. At X 0 it starts just past the
// right edge, and at X W it sits in place.
EFFECT(slideInFromRight) { copyRect(D, W - X, 0, W, H, I, 0, 0); }
// Mirror of the slide from the right: the left edge starts at X - W and stays negative until the
// slide ends.
EFFECT(slideInFromLeft) { copyRect(D, X - W, 0, W, H, I, 0, 0); }
EFFECT(revealFromLeft) { copyRect(D, 0, 0, X, H, I, 0, 0); }
// Source and target share the offset W - X, so the new picture is uncovered in place rather than
// moving.
EFFECT(revealFromRight) { copyRect(D, W - X, 0, X, H, I, W - X, 0); }
EFFECT(pullInFromRight) { stretchRect(D, 0, 0, 2 * W - X, H, I, 0, 0, X, H); }
EFFECT(pullInFromLeft) { stretchRect(D, X - W, 0, 2 * W - X, H, I, W - X, 0, X, H); }
// Starting at X - W with width 3W - 2X puts the right edge at 2W - X. This keeps the stretched
// middle X columns centred on the frame for every X.
EFFECT(pullInToMiddleVert) { stretchRect(D, X - W, 0, 3 * W - 2 * X, H, I, half(W - X), 0, X, H); }
EFFECT(openFromMiddleVert) { stretchRect(D, half(W - X), 0, X, H, I, 0, 0, W, H); }
EFFECT(uncoverFromMiddleVert) { copyRect(D, half(W - X), 0, X, H, I, half(W - X), 0); }
EFFECT(uncoverSidesToMiddle)
{
    copyRect(D, 0, 0, half(X), H, I, 0, 0);
    copyRect(D, W - half(X), 0, half(X), H, I, W - half(X), 0);
}
EFFECT(expandSidesToMiddle)
{
    stretchRect(D, 0, 0, half(X), H, I, 0, 0, half(W), H);
    stretchRect(D, W - half(X), 0, half(X), H, I, half(W), 0, half(W), H);
}

// Width of the roll band: a tenth of the frame while there is room for twice that.
int rollBand(int size, int done)
{
    // With size 800 the tenth is 80. Done 50 gives a band of 50; done 500 leaves 300 columns, so
    // the band is 80; done 760 leaves 40, so the band is half(40).
    const int tenth = size / 10;
    if (done < tenth) return done;
    if (size - done >= 2 * tenth) return tenth;
    return half(size - done);
}

EFFECT(unrollFromLeft)
{
    const int r = rollBand(W, X);
    stretchRect(D, X + r - 1, 0, -r, H, I, X + r, 0, r, H);
    copyRect(D, 0, 0, X, H, I, 0, 0);
    // Shading comes last so that the darkened band is not painted over; depth 64 shifts its edges
    // by up to 64 per channel.
    ShadeHorzBand(D, 64, X, r);
}
EFFECT(unrollFromRight)
{
    const int r = rollBand(W, X);
    // The strip beyond the band starts one column early; when the band reaches half the rest
    // that would be column -1, so it stays inside the picture.
    stretchRect(D, W - X - 1, 0, -r, H, I, std::max(0, W - X - 2 * r - 1), 0, r, H);
    copyRect(D, W - X, 0, X, H, I, W - X, 0);
    // The band covers the r columns just left of the revealed part, from W - X - r to W - X - 1.
    ShadeHorzBand(D, 64, W - X - r, r);
}

int buildStrip(int size, int done)
{
    // A tenth of the frame until fewer columns remain: size 800 with done 750 gives 50, and done
    // 800 gives 0.
    return size / 10 <= size - done ? size / 10 : size - done;
}

EFFECT(buildUpRight)
{
    const int s = buildStrip(W, X);
    copyRect(D, 0, 0, X, H, I, 0, 0);
    stretchRect(D, X, 0, W - X, H, I, X, 0, s, H);
}
EFFECT(buildUpLeft)
{
    const int s = buildStrip(W, X);
    copyRect(D, W - X, 0, X, H, I, W - X, 0);
    stretchRect(D, 0, 0, W - X, H, I, W - X - s, 0, s, H);
}
// From here on the horizontal entries repeat with rows: Y and H take the place of X and W.
EFFECT(expandFromBottom) { stretchRect(D, 0, H - Y, W, Y, I, 0, 0, W, H); }
EFFECT(expandFromTop) { stretchRect(D, 0, 0, W, Y, I, 0, 0, W, H); }
EFFECT(slideInFromBottom) { copyRect(D, 0, H - Y, W, H, I, 0, 0); }
EFFECT(slideInFromTop) { copyRect(D, 0, Y - H, W, H, I, 0, 0); }
EFFECT(revealFromTop) { copyRect(D, 0, 0, W, Y, I, 0, 0); }
EFFECT(revealFromBottom) { copyRect(D, 0, H - Y, W, Y, I, 0, H - Y); }
EFFECT(pullInFromBottom) { stretchRect(D, 0, 0, W, 2 * H - Y, I, 0, 0, W, Y); }
EFFECT(pullInFromTop) { stretchRect(D, 0, Y - H, W, 2 * H - Y, I, 0, H - Y, W, Y); }
// As with the vertical pull to the middle, height 3H - 2Y from Y - H keeps the stretched middle Y
// rows centred.
EFFECT(pullInToMiddleHorz) { stretchRect(D, 0, Y - H, W, 3 * H - 2 * Y, I, 0, half(H - Y), W, Y); }
EFFECT(openFromMiddleHorz) { stretchRect(D, 0, half(H - Y), W, Y, I, 0, 0, W, H); }
EFFECT(uncoverFromMiddleHorz) { copyRect(D, 0, half(H - Y), W, Y, I, 0, half(H - Y)); }
EFFECT(slideTopBottomToMiddle)
{
    copyRect(D, 0, 0, W, half(Y), I, 0, 0);
    copyRect(D, 0, H - half(Y), W, half(Y), I, 0, H - half(Y));
}
EFFECT(closeTopBottomToMiddle)
{
    stretchRect(D, 0, 0, W, half(Y), I, 0, 0, W, half(H));
    stretchRect(D, 0, H - half(Y), W, half(Y), I, 0, half(H), W, half(H));
}
EFFECT(unrollFromTop)
{
    const int r = rollBand(H, Y);
    // Twin of the roll from the left: a band of r rows below the revealed Y rows, anchored on its
    // last row with a negative height, then shaded from row Y.
    stretchRect(D, 0, Y + r - 1, W, -r, I, 0, Y + r, W, r);
    copyRect(D, 0, 0, W, Y, I, 0, 0);
    ShadeVertBand(D, 64, Y, r);
}
EFFECT(unrollFromBottom)
{
    const int r = rollBand(H, Y);
    // As the roll from the right: the strip would start at row -1 at one step.
    stretchRect(D, 0, H - Y - 1, W, -r, I, 0, std::max(0, H - Y - 2 * r - 1), W, r);
    copyRect(D, 0, H - Y, W, Y, I, 0, H - Y);
    ShadeVertBand(D, 64, H - Y - r, r);
}
EFFECT(buildUpDown)
{
    const int t = buildStrip(H, Y);
    copyRect(D, 0, 0, W, Y, I, 0, 0);
    stretchRect(D, 0, Y, W, H - Y, I, 0, Y, W, t);
}
EFFECT(buildUpUp)
{
    const int t = buildStrip(H, Y);
    copyRect(D, 0, H - Y, W, Y, I, 0, H - Y);
    stretchRect(D, 0, 0, W, H - Y, I, 0, H - Y - t, W, t);
}
// Corner entries work on both axes at once: X and Y grow together, and the rectangle is anchored
// on the named corner.
EFFECT(expandFromBottomRight) { stretchRect(D, W - X, H - Y, X, Y, I, 0, 0, W, H); }
EFFECT(expandFromTopRight) { stretchRect(D, W - X, 0, X, Y, I, 0, 0, W, H); }
EFFECT(expandFromTopLeft) { stretchRect(D, 0, 0, X, Y, I, 0, 0, W, H); }
EFFECT(expandFromBottomLeft) { stretchRect(D, 0, H - Y, X, Y, I, 0, 0, W, H); }
EFFECT(flyInFromBottomRight) { copyRect(D, W - X, H - Y, W, H, I, 0, 0); }
EFFECT(flyInFromTopRight) { copyRect(D, W - X, Y - H, W, H, I, 0, 0); }
EFFECT(flyInFromTopLeft) { copyRect(D, X - W, Y - H, W, H, I, 0, 0); }
EFFECT(flyInFromBottomLeft) { copyRect(D, X - W, H - Y, W, H, I, 0, 0); }
EFFECT(revealFromTopLeft) { copyRect(D, 0, 0, X, Y, I, 0, 0); }
EFFECT(revealFromBottomLeft) { copyRect(D, 0, H - Y, X, Y, I, 0, H - Y); }
EFFECT(revealFromBottomRight) { copyRect(D, W - X, H - Y, X, Y, I, W - X, H - Y); }
EFFECT(revealFromTopRight) { copyRect(D, W - X, 0, X, Y, I, W - X, 0); }
EFFECT(shrinkIntoTopLeft) { stretchRect(D, 0, 0, 2 * W - X, 2 * H - Y, I, 0, 0, X, Y); }
EFFECT(shrinkIntoBottomLeft) { stretchRect(D, 0, Y - H, 2 * W - X, 2 * H - Y, I, 0, H - Y, X, Y); }
EFFECT(shrinkIntoBottomRight)
{
    stretchRect(D, X - W, Y - H, 2 * W - X, 2 * H - Y, I, W - X, H - Y, X, Y);
}
EFFECT(shrinkIntoTopRight) { stretchRect(D, X - W, 0, 2 * W - X, 2 * H - Y, I, W - X, 0, X, Y); }
EFFECT(shrinkIntoMiddle)
{
    // Origin (X - W, Y - H) with size 3W - 2X by 3H - 2Y centres the stretched middle block on
    // both axes.
    stretchRect(D, X - W, Y - H, 3 * W - 2 * X, 3 * H - 2 * Y, I, half(W - X), half(H - Y), X, Y);
}
EFFECT(expandFromCentre) { stretchRect(D, half(W - X), half(H - Y), X, Y, I, 0, 0, W, H); }
EFFECT(uncoverCentreToEdges)
{
    copyRect(D, half(W - X), half(H - Y), X, Y, I, half(W - X), half(H - Y));
}
EFFECT(uncoverEdgesToCentre)
{
    // Everything but the centre rectangle [l, r) x [t, b).
    const int l = half(X), t = half(Y), r = W - half(X), b = H - half(Y);
    if (r <= l || b <= t) {
        copyRect(D, 0, 0, W, H, I, 0, 0);
        return;
    }
    // Four rectangles that do not overlap: full-width strips above t and from b down, then the
    // left and right pieces between them.
    copyRect(D, 0, 0, W, t, I, 0, 0);
    copyRect(D, 0, b, W, H - b, I, 0, b);
    copyRect(D, 0, t, l, b - t, I, 0, t);
    copyRect(D, r, t, W - r, b - t, I, r, t);
}
EFFECT(revealCornersToCentre)
{
    copyRect(D, 0, 0, half(X), half(Y), I, 0, 0);
    copyRect(D, 0, H - half(Y), half(X), half(Y), I, 0, H - half(Y));
    copyRect(D, W - half(X), H - half(Y), half(X), half(Y), I, W - half(X), H - half(Y));
    copyRect(D, W - half(X), 0, half(X), half(Y), I, W - half(X), 0);
}
EFFECT(expandCornersToCentre)
{
    stretchRect(D, 0, 0, half(X), half(Y), I, 0, 0, half(W), half(H));
    stretchRect(D, 0, H - half(Y), half(X), half(Y), I, 0, half(H), half(W), half(H));
    stretchRect(D, W - half(X), H - half(Y), half(X), half(Y), I, half(W), half(H), half(W),
                half(H));
    stretchRect(D, W - half(X), 0, half(X), half(Y), I, half(W), 0, half(W), half(H));
}
EFFECT(flyInCornersToCentre)
{
    copyRect(D, half(X) - half(W), 0, half(W), half(H), I, 0, 0);
    copyRect(D, half(W), half(Y) - half(H), half(W), half(H), I, half(W), 0);
    copyRect(D, W - half(X), half(H), half(W), half(H), I, half(W), half(H));
    copyRect(D, 0, H - half(Y), half(W), half(H), I, 0, half(H));
}
EFFECT(pushRight)
{
    selfCopyRect(D, X, 0, W - X, H, 0, 0);
    copyRect(D, 0, 0, X, H, I, W - X, 0);
}
EFFECT(pushLeft)
{
    selfCopyRect(D, 0, 0, W - X, H, X, 0);
    copyRect(D, W - X, 0, X, H, I, 0, 0);
}
EFFECT(pushRightSqueeze)
{
    // Instead of moving, the whole old picture is squeezed into the right W - X columns before the
    // new picture fills the left X.
    selfStretchRect(D, X, 0, W - X, H, 0, 0, W, H);
    copyRect(D, 0, 0, X, H, I, W - X, 0);
}
EFFECT(pushLeftSqueeze)
{
    selfStretchRect(D, 0, 0, W - X, H, 0, 0, W, H);
    copyRect(D, W - X, 0, X, H, I, 0, 0);
}
EFFECT(pushDown)
{
    selfCopyRect(D, 0, Y, W, H - Y, 0, 0);
    copyRect(D, 0, 0, W, Y, I, 0, H - Y);
}
EFFECT(pushUp)
{
    selfCopyRect(D, 0, 0, W, H - Y, 0, Y);
    copyRect(D, 0, H - Y, W, Y, I, 0, 0);
}
EFFECT(pushDownSqueeze)
{
    selfStretchRect(D, 0, Y, W, H - Y, 0, 0, W, H);
    copyRect(D, 0, 0, W, Y, I, 0, H - Y);
}
EFFECT(pushUpSqueeze)
{
    selfStretchRect(D, 0, 0, W, H - Y, 0, 0, W, H);
    copyRect(D, 0, H - Y, W, Y, I, 0, 0);
}
EFFECT(slideOutRight)
{
    selfCopyRect(D, X, 0, W - X, H, 0, 0);
    // Unlike the push, the new picture does not move: its columns 0 to X - 1 land where they
    // belong while the old picture slides off.
    copyRect(D, 0, 0, X, H, I, 0, 0);
}
EFFECT(slideOutLeft)
{
    selfCopyRect(D, 0, 0, W - X, H, X, 0);
    copyRect(D, W - X, 0, X, H, I, W - X, 0);
}
EFFECT(slideOutDown)
{
    selfCopyRect(D, 0, Y, W, H - Y, 0, 0);
    copyRect(D, 0, 0, W, Y, I, 0, 0);
}
EFFECT(slideOutUp)
{
    selfCopyRect(D, 0, 0, W, H - Y, 0, Y);
    copyRect(D, 0, H - Y, W, Y, I, 0, H - Y);
}

#undef EFFECT

}  // namespace

void ShadeHorzBand(QImage& bitmap, uint8_t depth, int left, int width)
{
    // Nothing is drawn for a band narrower than two, a zero depth, a null image or one that is not
    // 32 bits per pixel, since each pixel is handled as one 32-bit word.
    if (width < 2 || depth == 0 || bitmap.isNull() || bitmap.depth() != 32) return;
    const int half = width / 2;
    std::vector<int> ramp(static_cast<size_t>(width));
    int v = -int(depth);
    // A band that is deep for its width moves by depth / half per column. Width 40 and depth 64
    // give half 20 and step 3, so the ramp runs -64, -61, and on to -7 and -4, then falls by 3 per
    // column.
    if (depth > half) {
        int step = depth / half;
        for (int i = 1; i <= width; ++i) {
            ramp[size_t(i - 1)] = v;
            v += step;
            if (i == half) step = -step;
        }
    } else {
        // Otherwise the shade moves by 1 every half / depth columns. Width 40 and depth 10 give
        // every 2, so it climbs from -10 to -1 at columns 19 and 20, then falls.
        const int every = half / depth;
        int next = every;
        for (int i = 1; i <= width; ++i) {
            ramp[size_t(i - 1)] = v;
            if (i == next) {
                next += every;
                v += i < half ? 1 : -1;
            }
        }
    }
    // Only the columns of the band that lie in the picture.
    const int from = std::max(left, 0), to = std::min(left + width, bitmap.width());
    if (to <= from) return;
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap.scanLine(y));
        for (int x = from; x < to; ++x) shadePixels(row + x, 1, ramp[size_t(x - left)]);
    }
}

void ShadeVertBand(QImage& bitmap, uint8_t depth, int top, int height)
{
    if (height < 2 || depth == 0 || bitmap.isNull() || bitmap.depth() != 32) return;
    const int half = height / 2;
    // The same two cases as the horizontal ramp: a deep band moves by depth / half every row, a
    // shallow one by 1 every half / depth rows.
    const int every = depth > half ? 1 : half / depth;
    const int step = depth > half ? depth / half : 1;
    int v = -int(depth);
    int next = every;
    // The ramp starts at the band's bottom row and climbs.
    for (int i = 1; i <= height; ++i) {
        const int y = top + height - i;
        // Rows outside the picture are skipped but still advance the ramp, so the visible rows
        // keep their place in it.
        if (y >= 0 && y < bitmap.height())
            shadePixels(reinterpret_cast<uint32_t*>(bitmap.scanLine(y)), bitmap.width(), v);
        if (i == next) {
            v += i < half ? step : -step;
            next += every;
        }
    }
}

void registerSlideEffects(EffectTable& table)
{
    // The id is used as the index, so the table must hold index 176. Ids 1 to 57, 129 to 136 and
    // 173 to 176 are filled; other entries keep their contents.
    auto set = [&](int id, const char* name, TEffectProc proc) {
        table[size_t(id)] = TEffect{QString::fromUtf8(name), proc};
    };
    set(1, "从右展开", expandFromRight);
    set(2, "从左展开", expandFromLeft);
    set(3, "从右滑入", slideInFromRight);
    set(4, "从左滑入", slideInFromLeft);
    set(5, "从左展现", revealFromLeft);
    set(6, "从右展现", revealFromRight);
    set(7, "从右拉进", pullInFromRight);
    set(8, "从左拉进", pullInFromLeft);
    set(9, "向中间拉进（垂直）", pullInToMiddleVert);
    set(10, "从中间张开（垂直）", openFromMiddleVert);
    set(11, "从中间揭示（垂直）", uncoverFromMiddleVert);
    set(12, "两侧向中间揭示", uncoverSidesToMiddle);
    set(13, "两侧向中间展开", expandSidesToMiddle);
    set(14, "从左卷展", unrollFromLeft);
    set(15, "从右卷展", unrollFromRight);
    set(16, "由右增建", buildUpRight);
    set(17, "由左增建", buildUpLeft);
    set(18, "从下展开", expandFromBottom);
    set(19, "从上展开", expandFromTop);
    set(20, "从下滑入", slideInFromBottom);
    set(21, "从上滑入 ", slideInFromTop);
    set(22, "从上展现 ", revealFromTop);
    set(23, "从下展现", revealFromBottom);
    set(24, "从下拉进", pullInFromBottom);
    set(25, "从上拉进", pullInFromTop);
    set(26, "从中间拉进（水平）", pullInToMiddleHorz);
    set(27, "从中间张开（水平）", openFromMiddleHorz);
    set(28, "从中间揭示（水平）", uncoverFromMiddleHorz);
    set(29, "上下向中间滑入", slideTopBottomToMiddle);
    set(30, "上下向中间张合", closeTopBottomToMiddle);
    set(31, "从上卷展", unrollFromTop);
    set(32, "从下卷展", unrollFromBottom);
    set(33, "从下拉进", buildUpDown);
    set(34, "从上拉进", buildUpUp);
    set(35, "右下方展开", expandFromBottomRight);
    set(36, "右上方展开", expandFromTopRight);
    set(37, "左上方展开", expandFromTopLeft);
    set(38, "左下方展开", expandFromBottomLeft);
    set(39, "右下方飞入", flyInFromBottomRight);
    set(40, "右上方飞入 ", flyInFromTopRight);
    set(41, "左上方飞入", flyInFromTopLeft);
    set(42, "左下方飞入", flyInFromBottomLeft);
    set(43, "左上方展现", revealFromTopLeft);
    set(44, "左下方展现", revealFromBottomLeft);
    set(45, "右下方展现", revealFromBottomRight);
    set(46, "右上方展现 ", revealFromTopRight);
    set(47, "收缩到左上方显现", shrinkIntoTopLeft);
    set(48, "收缩到左下方显现", shrinkIntoBottomLeft);
    set(49, "收缩到右下方显现", shrinkIntoBottomRight);
    set(50, "收缩到右上方显现", shrinkIntoTopRight);
    set(51, "收缩到中间显现", shrinkIntoMiddle);
    set(52, "从中心展开", expandFromCentre);
    set(53, "从中心向边缘揭示", uncoverCentreToEdges);
    set(54, "从边缘向中心揭示", uncoverEdgesToCentre);
    set(55, "四角向中心展现", revealCornersToCentre);
    set(56, "四角向中心展开", expandCornersToCentre);
    set(57, "四角向中心飞入", flyInCornersToCentre);
    set(129, "向右推进", pushRight);
    set(130, "向左推进 ", pushLeft);
    set(131, "向右推进挤压 ", pushRightSqueeze);
    set(132, "向左推进挤压", pushLeftSqueeze);
    set(133, "向下推进", pushDown);
    set(134, "向上推进 ", pushUp);
    set(135, "向下推进挤压", pushDownSqueeze);
    set(136, "向上推进挤压", pushUpSqueeze);
    set(173, "向右滑出 ", slideOutRight);
    set(174, "向左滑出", slideOutLeft);
    set(175, "向下滑出", slideOutDown);
    set(176, "向上滑出", slideOutUp);
}

}  // namespace album::effects
