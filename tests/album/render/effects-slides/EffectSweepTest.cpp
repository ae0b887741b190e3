// Every slide, push and pixel entry on frames down to one pixel at the progress values that
// change a formula: no read or write outside a picture (the sanitizers watch), the new picture
// untouched, the same frame twice for one seed, and for the copying entries nothing but pixels
// of the two pictures.
#include "album/render/effects/Effect.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace album::effects;
using namespace effects_test;

namespace {

std::vector<int> sweptEntries()
{
    std::vector<int> ids;
    for (int i = 1; i <= 57; ++i) ids.push_back(i);
    for (int i = 119; i <= 123; ++i) ids.push_back(i);
    for (int i = 129; i <= 136; ++i) ids.push_back(i);
    for (int i = 168; i <= 176; ++i) ids.push_back(i);
    return ids;
}

// Entries that compute new pixel values rather than copy them: the fade, the pixelate blend,
// the channel transition, and the rolls' shaded band.
const std::set<int> kComputing = {14, 15, 31, 32, 119, 168, 172};

TEST(EffectSweepTest, EveryEntryStaysInsideBothPicturesAtEverySize)
{
    const std::vector<QSize> sizes = {{1, 1}, {1, 3}, {3, 1}, {7, 5}, {64, 36}, {36, 64}};
    const int progresses[] = {1, 2, 41, 50, 59, 99};
    for (int id : sweptEntries()) {
        ASSERT_NE(Effects()[size_t(id)].Proc, nullptr) << id;
        for (const QSize& size : sizes) {
            const int w = size.width(), h = size.height();
            const QImage image = codedPicture(w, h, Tag::New);
            const QImage pristine = image.copy();
            for (int progress : progresses) {
                QImage first = codedPicture(w, h, Tag::Old);
                QImage second = codedPicture(w, h, Tag::Old);
                drawTransition(id, first, image, progress, 0xabcdef);
                drawTransition(id, second, image, progress, 0xabcdef);
                SCOPED_TRACE(testing::Message() << "entry " << id << " " << w << "x" << h
                                                << " progress " << progress);
                ASSERT_EQ(image, pristine);
                ASSERT_EQ(first, second);
                ASSERT_EQ(first.size(), size);
                if (kComputing.count(id)) continue;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_TRUE(originOf(pixel(first, x, y), w, h).has_value()) << x << "," << y;
            }
        }
    }
}

TEST(EffectSweepTest, TinyFramesAtEveryProgress)
{
    const std::vector<QSize> sizes = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 3}, {5, 2}, {2, 5}};
    for (int id : sweptEntries())
        for (const QSize& size : sizes) {
            const QImage image = codedPicture(size.width(), size.height(), Tag::New);
            for (int progress = 1; progress <= 99; ++progress) {
                QImage display = codedPicture(size.width(), size.height(), Tag::Old);
                drawTransition(id, display, image, progress, uint32_t(progress));
                ASSERT_EQ(image, codedPicture(size.width(), size.height(), Tag::New))
                    << "entry " << id << " progress " << progress;
            }
        }
}

}  // namespace

namespace {

// A new picture of every level on a black old one: a blend's smallest step shows.
QImage levels(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(255 - (x * 7 & 127), 255 - (y * 5 & 127), 200));
    return img;
}

int changedPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += pixel(a, x, y) != pixel(b, x, y);
    return n;
}

}  // namespace

// Entries that follow the progress itself, not only x and y: over a transition of more frames
// than there are percents, every frame moves on from the one before; the fade and the dissolve
// move by the same amount every frame.
TEST(EffectSweepTest, LongTransitionsMoveOnEveryFrame)
{
    struct Case {
        int id;
        QSize size;  // enough lines for the random rows and columns to take some every frame,
                     // enough pixels for the pixelate block to move every frame
    };
    const Case cases[] = {{119, {320, 180}}, {120, {320, 180}}, {121, {320, 180}}, {122, {320, 180}},
                          {123, {320, 180}}, {168, {640, 360}}, {169, {320, 180}}, {170, {4, 1200}},
                          {171, {1200, 4}},  {172, {320, 180}}, {128, {320, 180}}, {144, {320, 180}},
                          {150, {320, 180}}};
    const int frames = 120;
    for (const Case& c : cases) {
        const int w = c.size.width(), h = c.size.height();
        const QImage image = levels(w, h);
        QImage before = filled(w, h, 0xff000000u);
        std::vector<int> steps;
        for (int k = 1; k < frames; ++k) {
            QImage display = filled(w, h, 0xff000000u);
            drawTransitionExact(c.id, display, image, 100.0 * k / frames, 0x5eed);
            const int step = changedPixels(before, display);
            before = display;
            if (steps.empty() && step == 0) continue;  // a rotation comes in from outside the frame
            steps.push_back(step);
            ASSERT_GT(step, 0) << "entry " << c.id << " stands still at frame " << k;
        }
        if (c.id == 169) {
            const double even = double(w) * h / frames;
            ASSERT_EQ(steps.size(), size_t(frames - 1));
            for (size_t k = 0; k < steps.size(); ++k) {
                EXPECT_GT(steps[k], 0.75 * even) << "dissolve frame " << k + 1;
                EXPECT_LT(steps[k], 1.25 * even) << "dissolve frame " << k + 1;
            }
        }
    }
    // The fade from black to white: the level moves 255 / frames a frame, give or take the
    // rounding of one blend step.
    const QImage white = filled(16, 16, 0xffffffffu);
    int level = 0;
    for (int k = 1; k < frames; ++k) {
        QImage display = filled(16, 16, 0xff000000u);
        drawTransitionExact(119, display, white, 100.0 * k / frames, 1);
        const int now = qRed(display.pixel(5, 5));
        EXPECT_GE(now - level, 1) << "fade frame " << k;
        EXPECT_LE(now - level, 3) << "fade frame " << k;
        level = now;
    }
}

// Between whole percents the entries stay inside both pictures and stay reproducible, and at a
// whole percent the exact call draws what the whole percent always drew.
TEST(EffectSweepTest, FractionsOfAPercentStayInsideAndMeetTheWholePercents)
{
    const std::vector<QSize> sizes = {{1, 1}, {3, 1}, {7, 5}, {64, 36}};
    const double fractions[] = {0.01, 0.4, 40.5, 50.5, 59.9, 99.6, 99.99};
    for (int id = 1; id <= kEffectCount; ++id)
        for (const QSize& size : sizes) {
            const int w = size.width(), h = size.height();
            const QImage image = codedPicture(w, h, Tag::New);
            for (double percent : fractions) {
                QImage first = codedPicture(w, h, Tag::Old), second = first;
                drawTransitionExact(id, first, image, percent, 0xabcdef);
                drawTransitionExact(id, second, image, percent, 0xabcdef);
                ASSERT_EQ(first, second) << "entry " << id << " at " << percent;
                ASSERT_EQ(image, codedPicture(w, h, Tag::New)) << "entry " << id << " at " << percent;
            }
            for (int percent : {1, 41, 50, 99}) {
                QImage whole = codedPicture(w, h, Tag::Old), exact = whole;
                drawTransition(id, whole, image, percent, 9);
                drawTransitionExact(id, exact, image, double(percent), 9);
                ASSERT_EQ(whole, exact) << "entry " << id << " at " << percent;
            }
        }
}
