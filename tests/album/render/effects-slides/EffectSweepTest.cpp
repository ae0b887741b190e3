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
