#include "album/render/effects/Effect.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

using namespace album::effects;
using namespace album::effects::testing;

namespace {

void expectReveal(const Reveal& r, const std::function<bool(int, int)>& expected) {
    EXPECT_EQ(r.foreign, 0);
    EXPECT_EQ(picture(r), picture(r.w, r.h, expected));
}

std::vector<int> regionEntries() {
    std::vector<int> ids;
    for (int i = 58; i <= 118; ++i) ids.push_back(i);
    for (int i = 124; i <= 128; ++i) ids.push_back(i);
    for (int i = 137; i <= 167; ++i) ids.push_back(i);
    return ids;
}

// Length of the run of new pixels at the right end of row y, and whether the rest is old.
int rightRun(const Reveal& r, int y) {
    int n = 0;
    while (n < r.w && r.at(r.w - 1 - n, y)) ++n;
    for (int x = 0; x < r.w - n; ++x)
        if (r.at(x, y)) return -1;
    return n;
}

}  // namespace

TEST(RegionFamilies, StripesTravelInTwoHalves) {
    // 200 x 100, stripe thickness 3. At 25 % the even rows are new from x = 100; at 75 % the
    // even rows are new throughout and the odd rows from x = 100.
    expectReveal(reveal(60, 200, 100, 25), [](int x, int y) { return (y / 3) % 2 == 0 && x >= 100; });
    expectReveal(reveal(60, 200, 100, 75), [](int x, int y) { return (y / 3) % 2 == 0 || x >= 100; });
    // Criss-cross from the top-left at 25 %: column stripes reach down 50 pixels.
    expectReveal(reveal(89, 200, 100, 25), [](int x, int y) {
        return ((y / 3) % 2 == 0 && x < 100) || ((x / 3) % 2 == 0 && y < 50);
    });
}

TEST(RegionFamilies, RaggedEdgesStayWithinTheirBand) {
    // 20 x 40 at 50 %: A = 10, J = 2, so every row is new over a right-aligned run of 8..11.
    const Reveal r = reveal(65, 20, 40, 50, 3);
    EXPECT_EQ(r.foreign, 0);
    std::vector<int> lengths;
    for (int y = 0; y < r.h; ++y) {
        const int run = rightRun(r, y);
        EXPECT_GE(run, 8) << "row " << y << picture(r);
        EXPECT_LE(run, 11) << "row " << y << picture(r);
        lengths.push_back(run);
    }
    EXPECT_NE(std::count(lengths.begin(), lengths.end(), lengths.front()), long(lengths.size()))
        << "the edge should be ragged" << picture(r);
    // Narrower than ten pixels there is no jitter: ripple from the middle on 8 x 4 at 50 %
    // opens columns 2..5 in every row.
    expectReveal(reveal(67, 8, 4, 50), [](int x, int) { return x >= 2 && x <= 5; });
}

TEST(RegionFamilies, SpotsLieJustAheadOfTheSolidPart) {
    // Spots from the left on 200 x 100 at 50 %: solid up to x = 100, the first spot column
    // (k = 1) always present, spots only within the next 20 pixels.
    const Reveal r = reveal(125, 200, 100, 50, 11);
    EXPECT_EQ(r.foreign, 0);
    int spots = 0;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            if (x < 102) EXPECT_TRUE(r.at(x, y)) << x << "," << y;
            else if (x >= 120) EXPECT_FALSE(r.at(x, y)) << x << "," << y;
            else spots += r.at(x, y);
        }
    EXPECT_GT(spots, 0);
    EXPECT_LT(spots, 18 * 100);
}

TEST(RegionFamilies, SectorSweepsClockwiseFromTwelve) {
    // 100 x 100 at 25 %: a quarter clockwise from twelve o'clock, short of three o'clock.
    const Reveal cw = reveal(144, 100, 100, 25);
    EXPECT_EQ(cw.foreign, 0);
    EXPECT_TRUE(cw.at(51, 5));
    EXPECT_TRUE(cw.at(80, 20));
    EXPECT_TRUE(cw.at(90, 45));
    EXPECT_FALSE(cw.at(48, 5));
    EXPECT_FALSE(cw.at(80, 80));
    EXPECT_FALSE(cw.at(20, 20));
    EXPECT_NEAR(cw.count(), 2500 * 24 / 25, 200);
    const Reveal acw = reveal(145, 100, 100, 25);
    EXPECT_TRUE(acw.at(20, 20));
    EXPECT_FALSE(acw.at(80, 20));
    // At 1 % the sector has a single arc point: no area, the old picture stays.
    EXPECT_EQ(reveal(144, 100, 100, 1).count(), 0);
}

TEST(RegionFamilies, PolygonsFollowTheirCorners) {
    // Diagonal from the top-left on 8 x 8 at 25 %: triangle (0,0), (4,0), (0,4).
    expectReveal(reveal(110, 8, 8, 25), [](int x, int y) { return x + y <= 2; });
    // Rhombus closing to the centre at 50 % on 8 x 8: the frame minus the rhombus
    // (0,4), (4,0), (8,4), (4,8); centres on its left edges belong to the rhombus, those on
    // its right edges do not.
    expectReveal(reveal(166, 8, 8, 50), [](int x, int y) {
        const int dx = 2 * x + 1 - 8, dy = 2 * y + 1 - 8;
        const int d = std::abs(dx) + std::abs(dy);
        return !(d < 8 || (d == 8 && dx < 0));
    });
}

TEST(RegionFamilies, RoundedRectangleHasRoundCorners) {
    // Ellipse growing outwards on 10 x 10 at 30 %: box (2,2)-(8,8) with 5 x 5 corners.
    expectReveal(reveal(84, 10, 10, 30), [](int x, int y) {
        if (y == 2 || y == 7) return x >= 3 && x <= 6;
        return y >= 3 && y <= 6 && x >= 2 && x <= 7;
    });
}

TEST(RegionFamilies, GridsOfCells) {
    // Rectangle fragments on 20 x 10 at 50 %: cells of 4 centred at 2, 6, 10, ... grow to 2 x 2.
    const auto nearCentre = [](int v) { return v % 4 == 1 || v % 4 == 2; };
    expectReveal(reveal(143, 20, 10, 50), [&](int x, int y) { return nearCentre(x) && nearCentre(y); });
    // Irregular blinds from the left: nothing while X = 0; at 50 % on 200 wide, 50-wide slats
    // 100 apart.
    EXPECT_EQ(reveal(139, 40, 10, 1).count(), 0);
    expectReveal(reveal(139, 200, 10, 50), [](int x, int) { return x < 50 || (x >= 100 && x < 150); });
}

TEST(RegionFamilies, RotationDirectionFollowsTheSeed) {
    // An odd seed turns the other way: the mirror image, up to centres on edges.
    const Reveal even = reveal(150, 60, 40, 30, 2), odd = reveal(150, 60, 40, 30, 3);
    EXPECT_NE(even, odd);
    EXPECT_GT(even.count(), 150);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) differing += even.at(x, y) != odd.at(59 - x, y);
    EXPECT_LT(differing, even.count() / 20) << picture(even) << picture(odd);
}

TEST(RegionFamilies, RandomSquaresAreStableWithinATransition) {
    Reveal previous = reveal(128, 64, 36, 1, 99);
    EXPECT_EQ(previous, reveal(128, 64, 36, 1, 99));
    for (int progress : {10, 30, 60, 99}) {
        const Reveal now = reveal(128, 64, 36, progress, 99);
        for (int y = 0; y < now.h; ++y)
            for (int x = 0; x < now.w; ++x)
                if (previous.at(x, y)) {
                    ASSERT_TRUE(now.at(x, y)) << "square lost at " << progress;
                }
        previous = now;
    }
    EXPECT_NE(reveal(128, 64, 36, 50, 99), reveal(128, 64, 36, 50, 100));
}

TEST(RegionFamilies, TriangleFragmentsCloseTheGaps) {
    const int whole = 64 * 36;
    const int half = reveal(118, 64, 36, 50).count();
    const int nearEnd = reveal(118, 64, 36, 99).count();
    EXPECT_LT(half, whole * 3 / 4);
    EXPECT_GT(nearEnd, whole * 9 / 10);
}

TEST(RegionFamilies, ConcurrentCallsDrawTheirOwnPatterns) {
    // Each call owns its generator: transitions drawn at once on several threads give what
    // they give one after another.
    struct Job { int id; uint32_t seed; Reveal serial, parallel; };
    std::vector<Job> jobs;
    for (int id : {65, 100, 124, 127, 128}) {
        for (uint32_t seed : {1u, 2u, 77u}) jobs.push_back({id, seed, reveal(id, 64, 36, 41, seed), {}});
    }
    std::vector<std::thread> threads;
    for (Job& job : jobs)
        threads.emplace_back([&job] {
            for (int i = 0; i < 20; ++i) job.parallel = reveal(job.id, 64, 36, 41, job.seed);
        });
    for (std::thread& t : threads) t.join();
    for (const Job& job : jobs) EXPECT_EQ(job.serial, job.parallel) << "entry " << job.id << " seed " << job.seed;
}

TEST(RegionSweep, EveryEntryStaysInsideAndDrawsOnlyOldOrNew) {
    const int sizes[][2] = {{1, 1}, {1, 3}, {3, 1}, {7, 5}, {64, 36}, {36, 64}};
    for (int id : regionEntries()) {
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            const QImage image = newPicture(w, h);
            const QImage imageBefore = image.copy();
            const QImage old = oldPicture(w, h);
            for (int progress : {1, 2, 41, 50, 59, 99}) {
                SCOPED_TRACE(::testing::Message() << "entry " << id << " " << w << "x" << h
                                                  << " at " << progress);
                QImage first = old.copy();
                drawTransition(id, first, image, progress, 1234);
                QImage second = old.copy();
                drawTransition(id, second, image, progress, 1234);
                ASSERT_EQ(image, imageBefore);
                ASSERT_EQ(first, second);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const QRgb p = first.pixel(x, y);
                        ASSERT_TRUE(p == old.pixel(x, y) || p == image.pixel(x, y)) << x << "," << y;
                    }
            }
        }
    }
}
