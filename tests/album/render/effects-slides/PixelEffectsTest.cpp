/*
 * Checks the pixel-computing and rotating transitions (fade 119, pixelate 168, channel 172,
 * rotations 120 to 123 and RotateImage, random patterns 169 to 171) through drawTransition. Plain
 * one-colour pictures make blend levels easy to read. Coded pictures from Pictures.h show which
 * picture and which pixel each output pixel came from. Each test builds a fresh old picture as the
 * display, draws one frame onto it and inspects the result.
 */
#include "album/render/effects/Effect.h"
#include "album/render/effects/PixelEffects.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <vector>

using namespace album::effects;
using namespace effects_test;

namespace {

// Every pixel of the frame, for pictures of one colour.
void expectAll(const QImage& frame, uint32_t value, const char* what)
{
    // Stops at the first wrong pixel, so a broken frame adds one failure instead of thousands.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (pixel(frame, x, y) != value) {
                ADD_FAILURE() << what << ": (" << x << "," << y << ") is " << std::hex
                              << pixel(frame, x, y) << ", expected " << value;
                return;
            }
}

// The old colour fills the display that is drawn on; the new picture is a temporary of the same
// size, 64 x 36 with seed 5 unless given.
QImage drawPlain(int id, uint32_t oldValue, uint32_t newValue, int progress, int w = 64,
                 int h = 36, uint32_t seed = 5)
{
    QImage display = filled(w, h, oldValue);
    drawTransition(id, display, filled(w, h, newValue), progress, seed);
    return display;
}

TEST(PixelEffectsTest, FadeInBlendsByTheProgress)
{
    // The expected levels match truncating 255 * progress / 100: 127.5 shows as 0x7f at 50 and
    // 2.55 as 2 at 1; white to black at 99 also leaves 2.
    expectAll(drawPlain(119, 0xff000000, 0xffffffff, 50), 0xff7f7f7f, "half way");
    expectAll(drawPlain(119, 0xff000000, 0xffffffff, 1), 0xff020202, "first step");
    expectAll(drawPlain(119, 0xffffffff, 0xff000000, 99), 0xff020202, "last step");
}

TEST(PixelEffectsTest, PixelateBlendsOnlyInTheMiddleOfTheTransition)
{
    const uint32_t black = 0xff000000, white = 0xffffffff;
    expectAll(drawPlain(168, black, white, 40), black, "progress 40");
    // Blend levels read as floor(255 * a / 256): a = 13 gives 12 (0x0c) and a = 243 gives 242
    // (0xf2).
    expectAll(drawPlain(168, black, white, 41), 0xff0c0c0c, "progress 41, 5 %");   // a = 13
    expectAll(drawPlain(168, black, white, 59), 0xfff2f2f2, "progress 59, 95 %");  // a = 243
    expectAll(drawPlain(168, black, white, 60), white, "progress 60");
}

TEST(PixelEffectsTest, PixelateMagnifiesTheCentreOfTheOldPicture)
{
    // At 40 no new pixel has been blended in, so every pixel must be old and must lie in the small
    // centre window.
    QImage display = codedPicture(200, 100, Tag::Old);
    drawTransition(168, display, codedPicture(200, 100, Tag::New), 40, 1);
    std::set<uint32_t> distinct;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const auto o = originOf(pixel(display, x, y), 200, 100);
            ASSERT_TRUE(o && o->tag == Tag::Old);
            // X = 80, F = 114: the 18 x 8 block at (91, 46) magnified into (-182, -92, 564, 284);
            // the frame shows the middle of it, source columns 96..103 and rows 48..51
            EXPECT_TRUE(o->x >= 96 && o->x <= 103 && o->y >= 48 && o->y <= 51) << x << "," << y;
            distinct.insert(pixel(display, x, y));
        }
    // The window holds 8 x 4 source pixels, each with its own coded value, so exactly 32 distinct
    // values means every one of them is shown.
    EXPECT_EQ(distinct.size(), 8u * 4u);
}

TEST(PixelEffectsTest, PixelateOnTinyFramesKeepsItsBlockInsideThePicture)
{
    // Past the middle the frame is all new picture, however small: the two-pixel block that the
    // magnification reads is moved inside the picture instead of reading beyond it.
    for (const QSize size : {QSize(1, 1), QSize(2, 1), QSize(1, 3), QSize(3, 2), QSize(7, 5)})
        for (int progress = 60; progress <= 99; ++progress) {
            const int w = size.width(), h = size.height();
            QImage display = codedPicture(w, h, Tag::Old);
            drawTransition(168, display, codedPicture(w, h, Tag::New), progress, 1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // originOf rejects values whose decoded column or row lies outside w x h, so
                    // only pixels of the new picture itself pass.
                    const auto o = originOf(pixel(display, x, y), w, h);
                    ASSERT_TRUE(o && o->tag == Tag::New)
                        << w << "x" << h << " progress " << progress << " at " << x << "," << y;
                }
        }
}

TEST(PixelEffectsTest, ChannelTransitionTakesOneChannelAfterTheOther)
{
    // Old black, new white: count channels at 255 (taken), 0 (still old) and in between.
    auto channels = [](uint32_t v) {
        // Channels are listed low byte first: blue, green, red.
        return std::vector<int>{int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff)};
    };
    std::set<std::vector<int>> orders;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
        const auto v33 = channels(pixel(drawPlain(172, 0xff000000, 0xffffffff, 33, 4, 3, seed), 1, 1));
        const auto v34 = channels(pixel(drawPlain(172, 0xff000000, 0xffffffff, 34, 4, 3, seed), 1, 1));
        const auto v66 = channels(pixel(drawPlain(172, 0xff000000, 0xffffffff, 66, 4, 3, seed), 1, 1));
        const auto v80 = channels(pixel(drawPlain(172, 0xff000000, 0xffffffff, 80, 4, 3, seed), 1, 1));
        // c1 is the channel already full at 33, c2 the one full by 66 and c3 the rest; the
        // assertion below requires one of each.
        int c1 = -1, c2 = -1, c3 = -1;
        for (int c = 0; c < 3; ++c) {
            if (v33[c] == 255) c1 = c;
            else if (v66[c] == 255) c2 = c;
            else c3 = c;
        }
        ASSERT_TRUE(c1 >= 0 && c2 >= 0 && c3 >= 0) << seed;
        EXPECT_EQ(v33[c2], 0);
        EXPECT_EQ(v33[c3], 0);
        // 34: first channel copied, the second blended by MulDiv(256, 1, 33) = 8: floor(255 * 8 / 256)
        EXPECT_EQ(v34[c1], 255);
        EXPECT_EQ(v34[c2], 7);
        EXPECT_EQ(v34[c3], 0);
        // 80: two copied, the third blended by MulDiv(256, 14, 33) = 109
        EXPECT_EQ(v80[c1], 255);
        EXPECT_EQ(v80[c2], 255);
        EXPECT_EQ(v80[c3], 108);
        orders.insert({c1, c2, c3});
        // The same transition keeps its order.
        EXPECT_EQ(channels(pixel(drawPlain(172, 0xff000000, 0xffffffff, 33, 4, 3, seed), 0, 0)), v33);
    }
    // Twelve seeds must give at least three different orders, so the seed picks the order.
    EXPECT_GE(orders.size(), 3u);
}

TEST(PixelEffectsTest, UnrotatedPictureLandsOnePixelLeftAndDown)
{
    const int w = 9, h = 7;
    QImage display = codedPicture(w, h, Tag::Old);
    RotateImage(display, codedPicture(w, h, Tag::New), -1, -1, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With the pivot at (-1, -1) and no turn, pixel (x, y) shows new (x + 1, y - 1); the
            // top row and the right column have no source and keep the old picture.
            const bool kept = y == 0 || x == w - 1;
            EXPECT_EQ(pixel(display, x, y), kept ? coded(Tag::Old, x, y) : coded(Tag::New, x + 1, y - 1))
                << x << "," << y;
        }
}

TEST(PixelEffectsTest, QuarterTurnsAboutACorner)
{
    const int w = 8, h = 8;
    // Pivot at the bottom-left, a quarter turn clockwise: the picture swings below the frame.
    QImage display = codedPicture(w, h, Tag::Old);
    RotateImage(display, codedPicture(w, h, Tag::New), 0, 0, -std::numbers::pi / 2);
    EXPECT_EQ(display, codedPicture(w, h, Tag::Old));

    // Pivot at the top-left, a quarter turn counter-clockwise: only the top row stays inside,
    // showing the picture's left column laid on its side.
    QImage turned = codedPicture(w, h, Tag::Old);
    RotateImage(turned, codedPicture(w, h, Tag::New), 0, h, std::numbers::pi / 2);
    for (int x = 0; x < w; ++x) EXPECT_EQ(pixel(turned, x, 0), coded(Tag::New, 0, x)) << x;
    for (int y = 1; y < h; ++y) EXPECT_EQ(pixel(turned, 3, y), coded(Tag::Old, 3, y));
}

TEST(PixelEffectsTest, RotationsStartAlmostOldAndEndAlmostNew)
{
    // Thresholds on 160 x 90: under 720 new pixels at 1, over 12960 at 99.
    for (int id : {120, 121, 122, 123}) {
        for (int progress : {1, 99}) {
            QImage display = codedPicture(160, 90, Tag::Old);
            drawTransition(id, display, codedPicture(160, 90, Tag::New), progress, 1);
            int fresh = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 160; ++x) {
                    const auto o = originOf(pixel(display, x, y), 160, 90);
                    // Every pixel must come from one of the two pictures, never an unset value.
                    ASSERT_TRUE(o.has_value());
                    if (o->tag == Tag::New) ++fresh;
                }
            if (progress == 1)
                EXPECT_LT(fresh, 160 * 90 / 20) << id;
            else
                EXPECT_GT(fresh, 160 * 90 * 9 / 10) << id;
        }
    }
}

TEST(PixelEffectsTest, RandomPatternsOnlyGrowAndTakeWholeRowsOrColumns)
{
    const int w = 64, h = 36;
    for (int id : {169, 170, 171}) {
        // Starts all old, so the first progress has nothing that could shrink.
        QImage previous = codedPicture(w, h, Tag::Old);
        for (int progress : {1, 2, 20, 41, 50, 59, 80, 99}) {
            QImage display = codedPicture(w, h, Tag::Old);
            drawTransition(id, display, codedPicture(w, h, Tag::New), progress, 0x1234);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const auto o = originOf(pixel(display, x, y), w, h);
                    // These patterns never move pixels: every output pixel shows its own column
                    // and row, from whichever picture.
                    ASSERT_TRUE(o && o->x == x && o->y == y) << id;
                    if (pixel(previous, x, y) == coded(Tag::New, x, y)) {
                        EXPECT_EQ(o->tag, Tag::New) << id << " shrank at " << progress;
                    }
                    // Entry 170 takes whole rows: every pixel has the tag of column 0 in its row;
                    // entry 171 likewise takes whole columns, matched against row 0.
                    if (id == 170) {
                        EXPECT_EQ(o->tag, originOf(pixel(display, 0, y), w, h)->tag);
                    }
                    if (id == 171) {
                        EXPECT_EQ(o->tag, originOf(pixel(display, x, 0), w, h)->tag);
                    }
                }
            previous = display;
        }
        // At 99 % nearly everything is new; another seed draws another pattern.
        QImage a = codedPicture(w, h, Tag::Old), b = codedPicture(w, h, Tag::Old);
        // Compared at 50, where both seeds leave plenty of old pixels for the patterns to differ
        // in.
        drawTransition(id, a, codedPicture(w, h, Tag::New), 50, 1);
        drawTransition(id, b, codedPicture(w, h, Tag::New), 50, 2);
        EXPECT_NE(a, b) << id;
    }
}

}  // namespace
