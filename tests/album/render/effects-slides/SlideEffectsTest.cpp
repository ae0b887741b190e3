#include "album/render/effects/Effect.h"
#include "album/render/effects/SlideEffects.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace album::effects;
using namespace effects_test;

namespace {

using Expected = std::function<uint32_t(int x, int y)>;

QImage draw(int id, int w, int h, int progress)
{
    QImage display = codedPicture(w, h, Tag::Old);
    drawTransition(id, display, codedPicture(w, h, Tag::New), progress, 7);
    return display;
}

struct Displacement {
    int id;
    int progress;  // on a 200 x 100 frame: X = 2 * progress, Y = progress
    Expected expected;
};

// Reports the first few pixels of the entry's frame that differ from the expectation.
void expectFrame(const Displacement& c, int w, int h)
{
    const QImage frame = draw(c.id, w, h, c.progress);
    int wrong = 0;
    for (int y = 0; y < h && wrong < 3; ++y)
        for (int x = 0; x < w && wrong < 3; ++x)
            if (pixel(frame, x, y) != c.expected(x, y)) {
                ++wrong;
                ADD_FAILURE() << "entry " << c.id << " at (" << x << "," << y << ")";
            }
}

uint32_t oldAt(int x, int y) { return coded(Tag::Old, x, y); }
uint32_t newAt(int x, int y) { return coded(Tag::New, x, y); }

TEST(SlideEffectsTest, SlidesAndPushesMoveBlocksByExactlyTheirOffset)
{
    const int W = 200, H = 100;
    const std::vector<Displacement> cases = {
        // slide in from the right, X = 100: the new picture's left edge at x = 100
        {3, 50, [](int x, int y) { return x >= 100 ? newAt(x - 100, y) : oldAt(x, y); }},
        {4, 30, [](int x, int y) { return x < 60 ? newAt(x + 140, y) : oldAt(x, y); }},
        {20, 25, [](int x, int y) { return y >= 75 ? newAt(x, y - 75) : oldAt(x, y); }},
        {21, 25, [](int x, int y) { return y < 25 ? newAt(x, y + 75) : oldAt(x, y); }},
        {6, 30, [](int x, int y) { return x >= 140 ? newAt(x, y) : oldAt(x, y); }},
        {41, 50, [](int x, int y) { return x < 100 && y < 50 ? newAt(x + 100, y + 50) : oldAt(x, y); }},
        {39, 50, [](int x, int y) { return x >= 100 && y >= 50 ? newAt(x - 100, y - 50) : oldAt(x, y); }},
        {129, 30, [](int x, int y) { return x < 60 ? newAt(x + 140, y) : oldAt(x - 60, y); }},
        {130, 30, [](int x, int y) { return x < 140 ? oldAt(x + 60, y) : newAt(x - 140, y); }},
        {133, 25, [](int x, int y) { return y < 25 ? newAt(x, y + 75) : oldAt(x, y - 25); }},
        {134, 25, [](int x, int y) { return y < 75 ? oldAt(x, y + 25) : newAt(x, y - 75); }},
        {173, 30, [](int x, int y) { return x < 60 ? newAt(x, y) : oldAt(x - 60, y); }},
        {174, 30, [](int x, int y) { return x < 140 ? oldAt(x + 60, y) : newAt(x, y); }},
        {175, 25, [](int x, int y) { return y < 25 ? newAt(x, y) : oldAt(x, y - 25); }},
        {176, 25, [](int x, int y) { return y < 75 ? oldAt(x, y + 25) : newAt(x, y); }},
        // everything but the centre rectangle (50, 25) to (150, 75)
        {54, 50, [](int x, int y) { return x >= 50 && x < 150 && y >= 25 && y < 75 ? oldAt(x, y) : newAt(x, y); }},
        // corners of half(X) x half(Y) = 25 x 12
        {55, 25, [](int x, int y) { return (x < 25 || x >= 175) && (y < 12 || y >= 88) ? newAt(x, y) : oldAt(x, y); }},
    };
    for (const Displacement& c : cases) expectFrame(c, W, H);
}

TEST(SlideEffectsTest, StretchesScaleTheNewPictureIntoTheirBlock)
{
    // Pixel i of a stretched block samples floor((2i + 1) * source / (2 * block)).
    const int W = 200, H = 100;
    const std::vector<Displacement> cases = {
        // expand from the right, X = 100: the whole picture squeezed into x = 100 .. 199
        {1, 50, [](int x, int y) { return x >= 100 ? newAt(2 * (x - 100) + 1, y) : oldAt(x, y); }},
        {2, 50, [](int x, int y) { return x < 100 ? newAt(2 * x + 1, y) : oldAt(x, y); }},
        // pull in from the right: columns 0 .. X - 1 spread over 2W - X = 300 columns
        {7, 50, [](int x, int y) { return newAt((2 * x + 1) / 6, y); }},
        // pull in from the left: columns W - X .. W - 1 over (X - W, 300)
        {8, 50, [](int x, int y) { return newAt(100 + (2 * (x + 100) + 1) / 6, y); }},
        // build up: the strip of W div 10 columns at X stretched over the rest
        {16, 50, [](int x, int y) { return x < 100 ? newAt(x, y) : newAt(100 + (2 * (x - 100) + 1) / 10, y); }},
        // expand from the bottom, Y = 25
        {18, 25, [](int x, int y) { return y >= 75 ? newAt(x, 4 * (y - 75) + 2) : oldAt(x, y); }},
        // halves closing from top and bottom, half(Y) = 25 rows each
        {30, 50, [](int x, int y) {
             return y < 25 ? newAt(x, 2 * y + 1) : y >= 75 ? newAt(x, 50 + 2 * (y - 75) + 1) : oldAt(x, y);
         }},
        // expand from the centre: the block (50, 25, 100, 50)
        {52, 50, [](int x, int y) {
             return x >= 50 && x < 150 && y >= 25 && y < 75 ? newAt(2 * (x - 50) + 1, 2 * (y - 25) + 1) : oldAt(x, y);
         }},
    };
    for (const Displacement& c : cases) expectFrame(c, W, H);
}

TEST(SlideEffectsTest, SqueezedPushKeepsTheWholeOldPictureInOrder)
{
    // Push right, squeezing: the old picture squeezed into x = 60 .. 199, every row in place.
    const QImage frame = draw(131, 200, 100, 30);
    for (int y = 0; y < 100; y += 33) {
        int last = -1;
        for (int x = 60; x < 200; ++x) {
            const auto o = originOf(pixel(frame, x, y), 200, 100);
            ASSERT_TRUE(o && o->tag == Tag::Old && o->y == y);
            EXPECT_GT(o->x, last);
            last = o->x;
        }
        EXPECT_EQ(originOf(pixel(frame, 60, y), 200, 100)->x, 0);
        EXPECT_EQ(last, 199);
        EXPECT_EQ(pixel(frame, 59, y), newAt(199, y));
    }
}

TEST(SlideEffectsTest, OddWidthLeavesTheMiddleColumnOfTheCornerRevealOld)
{
    const QImage frame = draw(55, 201, 101, 99);  // X = 199: corners 99 wide from each side
    for (int y = 0; y < 101; ++y) EXPECT_EQ(pixel(frame, 100, y), oldAt(100, y));
    EXPECT_EQ(pixel(frame, 98, 0), newAt(98, 0));
}

// Roll pictures: grey 128 with the fourth byte holding the column (or row), which the shading
// keeps; the old picture is grey 200.
QImage rollPicture(int w, int h, bool byColumn)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(img.scanLine(y))[x] =
                (uint32_t(byColumn ? x : y) << 24) | 0x808080u;
    return img;
}

struct Roll {
    int id;
    int size;      // frame width for horizontal rolls, height for vertical ones
    int progress;
    int bandFrom;  // first column (row) of the band
    int bandSize;
    int sourceAt;  // source column (row) shown at bandFrom
    int sourceStep;
};

TEST(SlideEffectsTest, RollBandShowsTheNextStripMirroredAndShaded)
{
    const std::vector<Roll> rolls = {
        {14, 100, 5, 5, 5, 14, -1},    // X = 5 < W div 10: band as wide as X
        {14, 100, 50, 50, 10, 69, -1}, // band W div 10
        {14, 100, 90, 90, 5, 99, -1},  // half(W - X) near the end
        {15, 100, 50, 40, 10, 38, -1}, // strip from column W - X - 2R - 1 = 29, mirrored
        {15, 100, 90, 5, 5, 4, -1},    // the strip would start at column -1: starts at 0
        {31, 100, 50, 50, 10, 69, -1},
        {32, 100, 50, 40, 10, 38, -1},
        {32, 100, 90, 5, 5, 4, -1},
    };
    for (const Roll& r : rolls) {
        const bool horizontal = r.id == 14 || r.id == 15;
        const int w = horizontal ? r.size : 6, h = horizontal ? 6 : r.size;
        const QImage image = rollPicture(w, h, horizontal);
        QImage display(w, h, QImage::Format_ARGB32);
        display.fill(0xffc8c8c8u);
        drawTransition(r.id, display, image, r.progress, 1);
        const int done = r.progress;  // X or Y of a 100-pixel side
        for (int i = 0; i < r.size; ++i) {
            const uint32_t v = horizontal ? pixel(display, i, 3) : pixel(display, 3, i);
            const bool unrolled = (r.id == 14 || r.id == 31) ? i < done : i >= r.size - done;
            const bool inBand = i >= r.bandFrom && i < r.bandFrom + r.bandSize;
            if (unrolled) {
                EXPECT_EQ(v, (uint32_t(i) << 24) | 0x808080u) << r.id << " at " << i;
            } else if (inBand) {
                EXPECT_EQ(int(v >> 24), r.sourceAt + r.sourceStep * (i - r.bandFrom))
                    << r.id << " p" << r.progress << " at " << i;
                EXPECT_LE(v & 0xff, 0x80u);
            } else {
                EXPECT_EQ(v, 0xffc8c8c8u) << r.id << " p" << r.progress << " at " << i;
            }
        }
    }
}

TEST(SlideEffectsTest, ShadingRampsRunAcrossTheBandAndUpItsRows)
{
    QImage img(10, 8, QImage::Format_RGB32);
    img.fill(0xff646464u);  // grey 100
    ShadeHorzBand(img, 64, 3, 4);  // ramp -64, -32, 0, -32
    const int expectedCols[] = {100, 100, 100, 36, 68, 100, 68, 100, 100, 100};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(int(pixel(img, x, 5) & 0xff), expectedCols[x]) << x;

    img.fill(0xff646464u);
    ShadeHorzBand(img, 2, 1, 8);  // slow ramp: one step every Half div Depth columns
    const int slow[] = {100, 98, 98, 99, 99, 98, 98, 97, 97, 100};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(int(pixel(img, x, 0) & 0xff), slow[x]) << x;

    img.fill(0xff646464u);
    ShadeVertBand(img, 64, 2, 4);  // from the band's bottom row up: -64, -32, -64, -96
    const int expectedRows[] = {100, 100, 4, 36, 68, 36, 100, 100};
    for (int y = 0; y < 8; ++y) EXPECT_EQ(int(pixel(img, 7, y) & 0xff), expectedRows[y]) << y;
    EXPECT_EQ(pixel(img, 0, 2) >> 24, 0xffu);

    img.fill(0xff646464u);
    ShadeHorzBand(img, 64, 5, 1);
    ShadeVertBand(img, 0, 0, 8);
    ShadeHorzBand(img, 64, 8, 10);  // runs past the right edge: clipped
    EXPECT_EQ(pixel(img, 5, 0), 0xff646464u);
    EXPECT_EQ(pixel(img, 8, 0) & 0xff, 36u);
}

TEST(SlideEffectsTest, NamesAreTheDisplayedTexts)
{
    EXPECT_EQ(Effects()[1].Name, QString::fromUtf8("从右展开"));
    EXPECT_EQ(Effects()[21].Name, QString::fromUtf8("从上滑入 "));
    EXPECT_EQ(Effects()[24].Name, Effects()[33].Name);
    EXPECT_EQ(Effects()[25].Name, Effects()[34].Name);
    EXPECT_NE(Effects()[24].Proc, Effects()[33].Proc);
    EXPECT_EQ(Effects()[131].Name, QString::fromUtf8("向右推进挤压 "));
    EXPECT_EQ(Effects()[171].Name, QString::fromUtf8("随机垂直条 "));
    EXPECT_EQ(Effects()[176].Name, QString::fromUtf8("向上滑出"));
}

}  // namespace
