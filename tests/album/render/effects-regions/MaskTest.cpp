#include "album/render/effects/Mask.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace album::effects;
using album::effects::testing::picture;

namespace {

std::string maskPicture(const CoverageMask& m) {
    return picture(m.width(), m.height(), [&](int x, int y) { return m.covers(x, y); });
}

void expectCovers(const CoverageMask& m, const std::function<bool(int, int)>& expected) {
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(maskPicture(m), picture(m.width(), m.height(), expected));
}

std::vector<QPoint> pts(std::initializer_list<QPoint> p) { return p; }

}  // namespace

TEST(CoverageMask, RectangleIncludesLeftTopExcludesRightBottomAndClips) {
    expectCovers(CoverageMask::rect(5, 4, 1, 1, 3, 3),
                 [](int x, int y) { return x >= 1 && x < 3 && y >= 1 && y < 3; });
    // Inverted corners are normalised; what lies outside the frame is cut off.
    expectCovers(CoverageMask::rect(5, 4, 3, 3, 1, 1),
                 [](int x, int y) { return x >= 1 && x < 3 && y >= 1 && y < 3; });
    expectCovers(CoverageMask::rect(5, 4, -10, 2, 100, 100), [](int, int y) { return y >= 2; });
    EXPECT_EQ(CoverageMask::rect(5, 4, 2, 0, 2, 4).coveredCount(), 0);
}

TEST(CoverageMask, PolygonDecidesByPixelCentre) {
    // Centres on the hypotenuse x + y = 4 belong to the shape only when it lies to their right.
    expectCovers(CoverageMask::polygon(4, 4, pts({{0, 0}, {4, 0}, {0, 4}})),
                 [](int x, int y) { return x + y <= 2; });
    // Two triangles sharing a diagonal tile the square: no pixel twice, none left out.
    CoverageMask lower = CoverageMask::polygon(6, 6, pts({{0, 0}, {6, 6}, {0, 6}}));
    CoverageMask upper = CoverageMask::polygon(6, 6, pts({{0, 0}, {6, 0}, {6, 6}}));
    CoverageMask both = lower;
    both.combine(upper, CombineMode::And);
    EXPECT_EQ(both.coveredCount(), 0) << maskPicture(both);
    lower.combine(upper, CombineMode::Or);
    EXPECT_EQ(lower.coveredCount(), 36) << maskPicture(lower);
    // A square given as a polygon covers what the rectangle covers.
    expectCovers(CoverageMask::polygon(6, 5, pts({{1, 1}, {4, 1}, {4, 3}, {1, 3}})),
                 [](int x, int y) { return x >= 1 && x < 4 && y >= 1 && y < 3; });
}

TEST(CoverageMask, PolygonUsesWindingRule) {
    // An outer and an inner square both clockwise, joined by a seam: the inner square has
    // winding 2 and stays covered (the even-odd rule would leave a hole).
    const auto twice = pts({{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}, {2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}});
    EXPECT_EQ(CoverageMask::polygon(8, 8, twice).coveredCount(), 64);
    // The inner square anticlockwise cancels out: a hole.
    const auto hole = pts({{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}, {2, 2}, {2, 6}, {6, 6}, {6, 2}, {2, 2}});
    expectCovers(CoverageMask::polygon(8, 8, hole),
                 [](int x, int y) { return !(x >= 2 && x < 6 && y >= 2 && y < 6); });
    // Degenerate polygons cover nothing.
    EXPECT_EQ(CoverageMask::polygon(8, 8, pts({{0, 0}, {8, 8}})).coveredCount(), 0);
    EXPECT_EQ(CoverageMask::polygon(8, 8, pts({{0, 0}, {4, 4}, {8, 8}})).coveredCount(), 0);
}

TEST(CoverageMask, EllipseCoversCentresStrictlyInside) {
    // Circle of radius 3 about (3, 3): rows 0 and 5 are x 1..4, the others full.
    expectCovers(CoverageMask::ellipse(6, 6, 0, 0, 6, 6),
                 [](int x, int y) { return (y == 0 || y == 5) ? x >= 1 && x <= 4 : true; });
    EXPECT_EQ(CoverageMask::ellipse(6, 6, 3, 0, 3, 6).coveredCount(), 0);
    // Far outside the frame the arithmetic stays exact.
    EXPECT_EQ(CoverageMask::ellipse(4, 4, -40000, -40000, 40004, 40004).coveredCount(), 16);
}

TEST(CoverageMask, RoundedRectangleCornersAndClamping) {
    // 8 x 6 box with 4 x 4 corner ellipses.
    expectCovers(CoverageMask::roundedRect(8, 6, 0, 0, 8, 6, 4, 4), [](int x, int y) {
        return (y == 0 || y == 5) ? x >= 1 && x <= 6 : true;
    });
    // Oversized corners are clamped to the box: the shape becomes the inscribed ellipse.
    const CoverageMask clamped = CoverageMask::roundedRect(9, 7, 1, 0, 9, 7, 100, 100);
    const CoverageMask ellipse = CoverageMask::ellipse(9, 7, 1, 0, 9, 7);
    EXPECT_EQ(maskPicture(clamped), maskPicture(ellipse));
    // Square corners when a corner size is 0.
    EXPECT_EQ(CoverageMask::roundedRect(8, 6, 1, 1, 5, 5, 0, 4).coveredCount(), 16);
}

TEST(CoverageMask, HugeCoordinatesStayExact) {
    const int lo = INT_MIN, hi = INT_MAX;
    EXPECT_EQ(CoverageMask::rect(4, 4, lo, lo, hi, hi).coveredCount(), 16);
    EXPECT_EQ(CoverageMask::ellipse(4, 4, lo, lo, hi, hi).coveredCount(), 16);
    EXPECT_EQ(CoverageMask::roundedRect(4, 4, lo, lo, hi, hi, hi, hi).coveredCount(), 16);
    EXPECT_EQ(CoverageMask::polygon(4, 4, pts({{lo, lo}, {hi, lo}, {0, hi}})).coveredCount(), 16);
    EXPECT_EQ(CoverageMask::polygon(4, 4, pts({{lo, lo}, {hi, lo}, {hi, -1}})).coveredCount(), 0);
}

TEST(CoverageMask, CombineModesAsRegionModes) {
    const CoverageMask b = CoverageMask::rect(6, 6, 2, 2, 6, 6);
    const auto inA = [](int x, int y) { return x < 4 && y < 4; };
    const auto inB = [](int x, int y) { return x >= 2 && y >= 2; };
    struct Case { CombineMode mode; std::function<bool(int, int)> expected; };
    const Case cases[] = {
        {CombineMode::And, [&](int x, int y) { return inA(x, y) && inB(x, y); }},
        {CombineMode::Or, [&](int x, int y) { return inA(x, y) || inB(x, y); }},
        {CombineMode::Xor, [&](int x, int y) { return inA(x, y) != inB(x, y); }},
        {CombineMode::Copy, inB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        CoverageMask whole = CoverageMask::rect(6, 6, 0, 0, 4, 4);
        whole.combine(b, c.mode);
        expectCovers(whole, c.expected);
        // The same mode applied shape by shape gives the same region.
        CoverageMask shaped = CoverageMask::rect(6, 6, 0, 0, 4, 4);
        shaped.fillPolygon(pts({{2, 2}, {6, 2}, {6, 6}, {2, 6}}), c.mode);
        expectCovers(shaped, c.expected);
    }
    // No region at all: combining into it keeps it null, combining with it is an empty region.
    CoverageMask none;
    none.combine(b, CombineMode::Or);
    EXPECT_TRUE(none.isNull());
    CoverageMask a = CoverageMask::rect(6, 6, 0, 0, 4, 4);
    a.combine(CoverageMask(), CombineMode::And);
    EXPECT_EQ(a.coveredCount(), 0);
}

TEST(TComplexRegion, EmptyCollectionIsNoRegionAndDrawsNothing) {
    TComplexRegion rgn;
    EXPECT_EQ(rgn.Count(), 0);
    EXPECT_EQ(rgn.Bounds().left, 2147483647);
    EXPECT_EQ(rgn.Bounds().right, -2147483647);
    const CoverageMask mask = rgn.CreateRegion(4, 3);
    EXPECT_TRUE(mask.isNull());
    QImage display = album::effects::testing::oldPicture(4, 3);
    const QImage before = display.copy();
    copyMasked(display, album::effects::testing::newPicture(4, 3), mask);
    EXPECT_EQ(display, before);
}

TEST(TComplexRegion, InvertedAndEmptyRectanglesAreStoredButSkipped) {
    TComplexRegion rgn;
    rgn.AddRect(3, 0, 1, 2);  // inverted horizontally
    rgn.AddRect(0, 2, 2, 1);  // inverted vertically
    rgn.AddRect(1, 1, 1, 3);  // empty
    EXPECT_EQ(rgn.Count(), 3);
    EXPECT_EQ(rgn.rectAt(0).left, 3);  // kept as given
    // Bounds widen with the values as stored.
    EXPECT_EQ(rgn.Bounds().left, 0);
    EXPECT_EQ(rgn.Bounds().top, 0);
    EXPECT_EQ(rgn.Bounds().right, 2);
    EXPECT_EQ(rgn.Bounds().bottom, 3);
    CoverageMask mask = rgn.CreateRegion(4, 4);
    EXPECT_FALSE(mask.isNull());
    EXPECT_EQ(mask.coveredCount(), 0);
    rgn.AddRect(2, 2, 4, 3);
    expectCovers(rgn.CreateRegion(4, 4), [](int x, int y) { return y == 2 && x >= 2; });
    rgn.Clear();
    EXPECT_EQ(rgn.Count(), 0);
    EXPECT_TRUE(rgn.CreateRegion(4, 4).isNull());
}

TEST(TComplexRegion, GrowsInStepsOf500) {
    TComplexRegion rgn;
    for (int i = 0; i < 501; ++i) rgn.AddRect(i % 7, 0, i % 7 + 1, 1);
    EXPECT_EQ(rgn.Capacity(), 1000);
    expectCovers(rgn.CreateRegion(9, 2), [](int x, int y) { return y == 0 && x < 7; });
}

TEST(TComplexRegion, RegionIsEveryRectangleFilledOneByOne) {
    // Many overlapping, inverted, empty and out-of-frame rectangles on a frame whose width is
    // no multiple of eight; the region must be the plain union of the valid ones.
    std::mt19937 random(11);
    auto coordinate = [&](int size) { return int(random() % uint32_t(size + 20)) - 10; };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int w = 37, h = 23;
        TComplexRegion rgn;
        CoverageMask expected(w, h);
        const int count = 1 + round * 7;
        for (int i = 0; i < count; ++i) {
            const int l = coordinate(w), t = coordinate(h), r = coordinate(w), b = coordinate(h);
            rgn.AddRect(l, t, r, b);
            if (l < r && t < b) expected.fillRect(l, t, r, b);
        }
        rgn.AddRect(INT_MIN, 5 + round % 3, 3, 6 + round % 3);
        expected.fillRect(INT_MIN, 5 + round % 3, 3, 6 + round % 3);
        EXPECT_EQ(maskPicture(rgn.CreateRegion(w, h)), maskPicture(expected));
        // United into a mask that already covers something, the old coverage stays.
        CoverageMask onTop = CoverageMask::ellipse(w, h, 3, 2, 30, 20);
        std::vector<RectEdges> rects;
        for (int i = 0; i < rgn.Count(); ++i) rects.push_back(rgn.rectAt(i));
        onTop.uniteRects(rects);
        expected.fillEllipse(3, 2, 30, 20);
        EXPECT_EQ(maskPicture(onTop), maskPicture(expected));
    }
}

TEST(CopyMasked, FollowsRunsAtEveryPositionRepeatedRowsAndStrides) {
    // Runs of every length starting at every column (the scan reads eight mask bytes at a
    // time), rows repeating the one above, and pictures whose lines are padded.
    const int w = 29, h = 40, stride = 32 * 4;
    std::vector<uchar> displayBuffer(size_t(stride) * h), imageBuffer(size_t(stride) * h);
    QImage display(displayBuffer.data(), w, h, stride, QImage::Format_RGB32);
    QImage image(imageBuffer.data(), w, h, stride, QImage::Format_RGB32);
    const QImage oldPic = album::effects::testing::oldPicture(w, h);
    const QImage newPic = album::effects::testing::newPicture(w, h);
    for (int y = 0; y < h; ++y) {
        std::memcpy(display.scanLine(y), oldPic.constScanLine(y), size_t(w) * 4);
        std::memcpy(image.scanLine(y), newPic.constScanLine(y), size_t(w) * 4);
    }
    CoverageMask mask(w, h);
    for (int y = 0; y < h; ++y) {
        const int row = y % 3 == 2 ? y - 1 : y;  // every third row repeats the one above
        mask.fillRect(row % w, y, row % w + row % 13 + 1, y + 1);
        mask.fillRect(0, y, row % 5, y + 1);
    }
    copyMasked(display, image, mask);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(display.pixel(x, y), (mask.covers(x, y) ? newPic : oldPic).pixel(x, y))
                << x << "," << y;
    // Copying a picture through a mask onto itself changes nothing.
    QImage same = newPic.copy();
    copyMasked(same, same, mask);
    EXPECT_EQ(same, newPic);
}

TEST(CopyMasked, CopiesWholePixelsWhereCoveredOnly) {
    QImage display(4, 2, QImage::Format_ARGB32);
    display.fill(0x11223344u);
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(0x80FF0000u);  // the fourth byte travels with the pixel
    CoverageMask mask = CoverageMask::rect(4, 2, 1, 0, 3, 1);
    mask.fillRect(3, 1, 4, 2);
    copyMasked(display, image, mask);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(display.pixel(x, y), mask.covers(x, y) ? 0x80FF0000u : 0x11223344u) << x << "," << y;
}
