/*
 * Checks the pixel copy, stretch and blend primitives against the rules they must keep. A stretch
 * is compared with referenceStretch, which applies the sampling, mirroring and clipping rules one
 * pixel at a time. Coded pictures let coded(tag, x, y) predict the exact pixel expected at each
 * position. The self-copy and self-stretch variants read from and write to the same picture. They
 * must behave as if reading an unchanged copy, whatever way the areas overlap.
 */
#include "album/render/effects/Blit.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace album::effects;
using namespace effects_test;

namespace {

// The stretch rule written out pixel by pixel: the block's i-th pixel samples
// floor((2i + 1) * sw / (2|dw|)); a negative size covers d + size + 1 .. d, mirrored.
QImage referenceStretch(QImage dst, int dx, int dy, int dw, int dh, const QImage& src, int sx,
                        int sy, int sw, int sh)
{
    if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0) return dst;
    const int nw = std::abs(dw), nh = std::abs(dh);
    for (int j = 0; j < nh; ++j) {
        const int y = dh > 0 ? dy + j : dy - j;
        // Each destination pixel samples the source at its centre. When shrinking 13 to 7, i=3
        // gives floor(7*13/14) = 6 and i=6 gives floor(13*13/14) = 12. The 64-bit arithmetic keeps
        // the product from overflowing.
        const int srcY = sy + int((2LL * j + 1) * sh / (2LL * nh));
        for (int i = 0; i < nw; ++i) {
            // With a negative size the block walks leftwards from dx, so dx=12 with dw=-6 covers
            // columns 7 to 12 and column 12 takes the first source sample.
            const int x = dw > 0 ? dx + i : dx - i;
            const int srcX = sx + int((2LL * i + 1) * sw / (2LL * nw));
            // Pixels falling outside either picture are skipped, never clamped, so a partly
            // outside source leaves old pixels visible.
            if (x < 0 || y < 0 || x >= dst.width() || y >= dst.height()) continue;
            if (srcX < 0 || srcY < 0 || srcX >= src.width() || srcY >= src.height()) continue;
            // Writes the raw 32-bit word, so every byte, the fourth included, comes from the
            // source.
            reinterpret_cast<uint32_t*>(dst.scanLine(y))[x] = pixel(src, srcX, srcY);
        }
    }
    return dst;
}

struct StretchCase {
    int dx, dy, dw, dh, sx, sy, sw, sh;
};

// The cases cover same size, shrinking, magnifying, mirroring, clipping on each side, and the
// empty, inverted and off-picture inputs that must draw nothing.
const std::vector<StretchCase> kStretches = {
    {0, 0, 13, 9, 0, 0, 13, 9},      // same size
    {2, 1, 7, 4, 0, 0, 13, 9},       // shrink
    {-5, -3, 30, 20, 3, 2, 5, 4},    // magnify, clipped on every side
    {12, 0, -6, 9, 0, 0, 6, 9},      // mirrored horizontally
    {0, 8, 13, -9, 0, 0, 13, 9},     // mirrored vertically
    {4, 3, -20, -15, 2, 1, 9, 7},    // mirrored both ways, clipped
    {0, 0, 13, 9, -3, -2, 13, 9},    // source partly outside
    {0, 0, 13, 9, 11, 8, 5, 5},      // source mostly outside
    {3, 3, 0, 5, 0, 0, 5, 5},        // empty destination
    {3, 3, 5, 5, 0, 0, 0, 5},        // empty source
    {3, 3, 5, 5, 0, 0, -4, 5},       // inverted source
    {20, 20, 5, 5, 0, 0, 5, 5},      // beyond the picture
};

TEST(BlitTest, StretchFollowsTheSamplingMirroringAndClippingRules)
{
    const QImage src = codedPicture(13, 9, Tag::New);
    for (const StretchCase& c : kStretches) {
        const QImage old = codedPicture(13, 9, Tag::Old);
        QImage dst = old;
        // QImage is implicitly shared, so writing into dst detaches it and leaves old unchanged as
        // the reference's starting picture.
        stretchRect(dst, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh);
        EXPECT_EQ(dst, referenceStretch(old, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh))
            << c.dx << "," << c.dy << "," << c.dw << "," << c.dh << " <- " << c.sx << "," << c.sy
            << "," << c.sw << "," << c.sh;
    }
}

TEST(BlitTest, MirroredBlockEndsAtTheGivenColumn)
{
    QImage dst = codedPicture(8, 1, Tag::Old);
    // A size of -3 from column 4 covers columns 2 to 4. The samples floor((2i+1)*3/6) are 0, 1 and
    // 2, so column 4 gets source 0 and column 2 gets source 2, while columns 1 and 5 stay old.
    stretchRect(dst, 4, 0, -3, 1, codedPicture(8, 1, Tag::New), 0, 0, 3, 1);
    EXPECT_EQ(pixel(dst, 1, 0), coded(Tag::Old, 1, 0));
    EXPECT_EQ(pixel(dst, 2, 0), coded(Tag::New, 2, 0));
    EXPECT_EQ(pixel(dst, 3, 0), coded(Tag::New, 1, 0));
    EXPECT_EQ(pixel(dst, 4, 0), coded(Tag::New, 0, 0));
    EXPECT_EQ(pixel(dst, 5, 0), coded(Tag::Old, 5, 0));
}

TEST(BlitTest, CopyIsClippedToBothPictures)
{
    const QImage src = codedPicture(6, 4, Tag::New);
    QImage dst = codedPicture(6, 4, Tag::Old);
    // The offset from destination to source is (1-(-2), -1-1) = (3, -2). Only rows 2 and up and
    // columns below 3 have a source pixel inside the 6x4 picture.
    copyRect(dst, -2, 1, 10, 10, src, 1, -1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Destination (x, y) reads source (x + 3, y - 2).
            const bool drawn = y >= 2 && x + 3 < 6;
            EXPECT_EQ(pixel(dst, x, y), drawn ? coded(Tag::New, x + 3, y - 2) : coded(Tag::Old, x, y))
                << x << "," << y;
        }
}

TEST(BlitTest, SelfCopyReadsThePictureAsItWasBeforeTheCall)
{
    struct Move { int dx, dy, w, h, sx, sy; };
    // Shifts go right, left, down, up and diagonally, plus one that runs past the picture on
    // several sides. Each overlap direction therefore needs its own copy order to avoid reading
    // pixels already overwritten.
    const std::vector<Move> moves = {
        {3, 0, 9, 7, 0, 0}, {0, 0, 9, 7, 3, 0}, {0, 2, 11, 5, 0, 0}, {0, 0, 11, 5, 0, 2},
        {1, 1, 10, 6, 0, 0}, {0, 0, 10, 6, 1, 1}, {-3, 4, 20, 20, 2, -1},
    };
    for (const Move& m : moves) {
        const QImage before = codedPicture(11, 7, Tag::Old);
        QImage img = before;
        selfCopyRect(img, m.dx, m.dy, m.w, m.h, m.sx, m.sy);
        QImage expected = before;
        // The expected result copies from a detached copy, which gives the values the picture held
        // before the call.
        copyRect(expected, m.dx, m.dy, m.w, m.h, before.copy(), m.sx, m.sy);
        EXPECT_EQ(img, expected) << m.dx << "," << m.dy << " <- " << m.sx << "," << m.sy;
    }
}

TEST(BlitTest, SelfStretchReadsThePictureAsItWasBeforeTheCall)
{
    // Both squeezing towards an edge and half-turn mirroring overlap source and destination, so
    // the order of reads and writes matters.
    const std::vector<StretchCase> cases = {
        {5, 0, 8, 9, 0, 0, 13, 9},        // squeeze to the right (push)
        {0, 0, 8, 9, 0, 0, 13, 9},        // squeeze to the left
        {0, 4, 13, 5, 0, 0, 13, 9},       // squeeze down
        {0, 0, 13, 5, 0, 0, 13, 9},       // squeeze up
        {-6, -4, 25, 17, 3, 2, 7, 5},     // magnified centre
        {12, 8, -13, -9, 0, 0, 13, 9},    // turned half round
        {2, 2, 13, 9, 0, 0, 13, 9},       // shifted down and right
    };
    for (const StretchCase& c : cases) {
        const QImage before = codedPicture(13, 9, Tag::Old);
        QImage img = before;
        selfStretchRect(img, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh);
        EXPECT_EQ(img, referenceStretch(before, c.dx, c.dy, c.dw, c.dh, before.copy(), c.sx, c.sy,
                                        c.sw, c.sh))
            << c.dx << "," << c.dy << "," << c.dw << "," << c.dh;
    }
}

TEST(BlitTest, BlendStepsTowardsTheSourceAndKeepsTheFourthByte)
{
    struct Case { uint32_t d, s; int a; uint32_t expected; };
    // Each channel moves from the destination by floor((s-d)*a/256), with a running from 0 to 256.
    // For example, 255 + floor(-255*128/256) = 255 + floor(-127.5) = 127. The destination's fourth
    // byte stays, as in 0x10 against a source of 0xff.
    const std::vector<Case> cases = {
        {0x10000000, 0xffffffff, 128, 0x107f7f7f},  // black to white, half way: 127
        {0x20ffffff, 0xff000000, 128, 0x207f7f7f},  // white to black: 255 + floor(-127.5)
        {0x00102030, 0x00302010, 0, 0x00102030},
        {0x00102030, 0x00302010, 256, 0x00302010},
        {0x00000000, 0x00ffffff, 3, 0x00020202},    // floor(255 * 3 / 256)
        {0x00ff0000, 0x0000ff00, 64, 0x00bf3f00},   // one channel falls, one rises
    };
    for (const Case& c : cases) {
        QImage dst(3, 2, QImage::Format_ARGB32);
        dst.fill(c.d);
        const QImage src = [&] { QImage s(3, 2, QImage::Format_ARGB32); s.fill(c.s); return s; }();
        // The rectangle starts at column 1 of row 0 and is five wide but the picture is three, so
        // only (1,0) and (2,0) change, while (0,0) and row 1 keep the destination value.
        blendRect(dst, src, c.a, 1, 0, 5, 1);
        EXPECT_EQ(pixel(dst, 0, 0), c.d);
        EXPECT_EQ(pixel(dst, 1, 0), c.expected) << std::hex << c.d << " " << c.s << " " << c.a;
        EXPECT_EQ(pixel(dst, 2, 0), c.expected);
        EXPECT_EQ(pixel(dst, 1, 1), c.d);
    }
}

}  // namespace
