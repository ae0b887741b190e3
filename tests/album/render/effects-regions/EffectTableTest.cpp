/*
 * Checks the integer helpers and the effect table that drive transitions, and how drawTransition
 * handles bad input. Cases are hand-worked and compare results exactly. mulDiv must round a
 * quotient half away from zero. scaledSize must derive a frame-proportional size from a whole
 * percent, and scaledSizeExact must agree with it at every whole percent while moving smoothly
 * between them. Table entries 1 to kEffectCount must each carry a usable name and procedure.
 * Unknown ids, mismatched sizes and non-32-bit formats must leave the display untouched.
 */
#include "album/render/effects/Effect.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

using namespace album::effects;
using namespace album::effects::testing;

// Worked cases: 10*5/4 is 12.5 and gives 13, and 7/2 is 3.5 and gives 4. Signs on any operand
// mirror the result. Both 2e9*2e9 and the later quotient exceed int range while the final 2e9
// fits, so the product must be held wider. A zero denominator and a result past INT_MAX are both
// expected to give -1.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Case { int number, numerator, denominator, expected; };
    const Case cases[] = {
        {10, 5, 4, 13},     {-10, 5, 4, -13},   {10, -5, 4, -13}, {10, 5, -4, -13},
        {-10, -5, 4, 13},   {7, 1, 2, 4},       {-7, 1, 2, -4},   {5, 1, 3, 2},
        {4, 1, 3, 1},       {-4, 1, 3, -1},     {0, 9, 7, 0},     {1, 49, 100, 0},
        {1, 50, 100, 1},    {2000000000, 2000000000, 2000000000, 2000000000},
        {5, 7, 0, -1},      {INT_MAX, 2, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

// The longer side is scaled by the percent and the shorter one follows from it. For 64x36 at 1%, x
// = round(0.64) = 1 and y = round(1*36/64 = 0.5625) = 1, whereas 1% of 36 alone would round to 0.
// For 1x3 at 50%, y = round(1.5) = 2 and x = round(2/3) = 1.
TEST(ScaledSize, KeepsTheAspectFromTheLongerSide) {
    struct Case { int w, h, progress, x, y; };
    const Case cases[] = {
        {200, 100, 25, 50, 25}, {100, 200, 25, 25, 50}, {1, 1, 49, 0, 0},   {1, 1, 50, 1, 1},
        {1, 3, 50, 1, 2},       {3, 1, 99, 3, 1},       {7, 5, 41, 3, 2},   {36, 64, 59, 21, 38},
        {64, 36, 1, 1, 1},      {0, 0, 50, 0, 0},
    };
    for (const Case& c : cases) {
        const ScaledSize s = scaledSize(c.w, c.h, c.progress);
        EXPECT_EQ(s.x, c.x) << c.w << "x" << c.h << " at " << c.progress;
        EXPECT_EQ(s.y, c.y) << c.w << "x" << c.h << " at " << c.progress;
    }
}

// Pictures of both orientations and an odd size are checked at every whole percent from 0 to 100.
TEST(ScaledSize, BetweenWholePercentsMovesByTheExactShare) {
    for (const auto& [w, h] : {std::pair{200, 100}, std::pair{100, 200}, std::pair{1280, 720}, std::pair{7, 5}})
        for (int p = 0; p <= 100; ++p) {
            EXPECT_EQ(scaledSizeExact(w, h, p).x, scaledSize(w, h, p).x) << w << "x" << h << " at " << p;
            EXPECT_EQ(scaledSizeExact(w, h, p).y, scaledSize(w, h, p).y) << w << "x" << h << " at " << p;
        }
    // A slide in over 60 frames of a 320-pixel frame uncovers 5 or 6 columns a frame; whole
    // percents would give 3 or 6.
    const int w = 320, h = 8, frames = 60;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 200, 200));
    int before = 0;
    for (int k = 1; k < frames; ++k) {
        QImage display(w, h, QImage::Format_RGB32);
        display.fill(qRgb(10, 10, 10));
        // Progress is passed as a fraction, for example 100*1/60 ≈ 1.667 for the first frame.
        drawTransitionExact(3, display, image, 100.0 * k / frames, 1);
        int uncovered = 0;
        for (int x = 0; x < w; ++x)
            uncovered += qRed(display.pixel(x, 0)) == 200;
        EXPECT_GE(uncovered - before, 5) << k;
        EXPECT_LE(uncovered - before, 6) << k;
        before = uncovered;
    }
}

// Slot 0 is a placeholder with no procedure, and entries run from 1 to kEffectCount inclusive.
// Names are collected so that any repeated name can be matched against the allowed pairs.
TEST(EffectsTable, EveryEntryHasANameAndAProcedure) {
    const auto& table = Effects();
    EXPECT_EQ(table[0].Proc, nullptr);
    std::map<QString, std::vector<int>> byName;
    for (int i = 1; i <= kEffectCount; ++i) {
        EXPECT_FALSE(table[size_t(i)].Name.trimmed().isEmpty()) << "entry " << i;
        EXPECT_NE(table[size_t(i)].Proc, nullptr) << "entry " << i;
        byName[table[size_t(i)].Name].push_back(i);
    }
    // Three pairs share their names although they draw different transitions.
    for (const auto& [name, ids] : byName) {
        if (ids.size() == 1) continue;
        const bool knownPair = ids == std::vector<int>{24, 33} || ids == std::vector<int>{25, 34} ||
                               ids == std::vector<int>{96, 98};
        EXPECT_TRUE(knownPair) << name.toStdString() << " used by entry " << ids.front() << " and " << ids.back();
    }
    EXPECT_EQ(table[24].Name, table[33].Name);
    EXPECT_EQ(table[25].Name, table[34].Name);
    EXPECT_EQ(table[96].Name, table[98].Name);
    EXPECT_NE(table[24].Proc, table[33].Proc);
    EXPECT_NE(table[96].Proc, table[98].Proc);
}

// Names are compared exactly, including trailing spaces. Entry 92 ends in exactly two spaces and
// each listed entry ends in exactly one, so trimming names would break these lookups.
TEST(EffectsTable, NamesKeepTheirTrailingSpaces) {
    const auto& table = Effects();
    for (int i : {21, 22, 40, 46, 130, 131, 134, 137, 138, 155, 157, 159, 162, 164, 171, 173}) {
        const QString& name = table[size_t(i)].Name;
        EXPECT_TRUE(name.endsWith(u' ') && !name.endsWith(u"  ")) << "entry " << i;
    }
    EXPECT_TRUE(table[92].Name.endsWith(u"  ") && !table[92].Name.endsWith(u"   "));
    EXPECT_EQ(table[58].Name, QString::fromUtf16(u"左侧曲线显现"));
    EXPECT_EQ(table[92].Name, QString::fromUtf16(u"纵横交错式从右上角推开对角显现  "));
    EXPECT_EQ(table[98].Name, QString::fromUtf16(u"纵横交错式从左右下侧显示"));
    EXPECT_EQ(table[116].Name, QString::fromUtf16(u"顺时针回旋（4光束）"));
    EXPECT_EQ(table[167].Name, QString::fromUtf16(u"菱形盒子"));
}

TEST(DrawTransition, RefusesWhatWouldLeaveThePictures) {
    const QImage image = newPicture(8, 6);
    const QImage old = oldPicture(8, 6);
    // Unknown numbers and mismatched pictures draw nothing.
    for (int id : {0, -3, 177}) {
        QImage display = old.copy();
        drawTransition(id, display, image, 50, 1);
        EXPECT_EQ(display, old) << id;
    }
    QImage smaller = oldPicture(7, 6);
    const QImage smallerBefore = smaller.copy();
    drawTransition(110, smaller, image, 50, 1);
    EXPECT_EQ(smaller, smallerBefore);
    // Two grayscale pictures of matching size are also refused, so the 32-bit format is required
    // as well as equal sizes.
    QImage gray = old.convertToFormat(QImage::Format_Grayscale8);
    const QImage grayBefore = gray.copy();
    drawTransition(110, gray, image.convertToFormat(QImage::Format_Grayscale8), 50, 1);
    EXPECT_EQ(gray, grayBefore);
    // Before the start the frame is the old picture, at the end the new one.
    EXPECT_EQ(reveal(110, 8, 6, 0).count(), 0);
    // An 8x6 frame has 48 pixels, all new at 100%.
    EXPECT_EQ(reveal(110, 8, 6, 100).count(), 48);
}
