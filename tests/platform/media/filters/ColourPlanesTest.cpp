#include "platform/media/filters/ColourPlanes.h"


#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace media;

namespace {

struct EqCase {
    int brightness;
    int contrast;
    std::array<std::uint8_t, 3> src;
    std::array<std::uint8_t, 3> expected;
};

// Expected bytes worked out from C = ((c + 100) * 65536) div 100,
// B = ((b + 100) * 511) div 200 - 128 - (C shr 9), v = ((src * C) shr 16) + B.
const EqCase kEqCases[] = {
    {0, 0, {0, 100, 255}, {0, 99, 254}},          // C 65536, B -1: one less, floored at 0
    {100, 0, {0, 100, 255}, {255, 255, 255}},      // B 255
    {-100, -100, {0, 100, 255}, {0, 0, 0}},        // C 0, B -128
    {0, 100, {64, 100, 200}, {0, 71, 255}},        // C 131072, B -129
    {30, 0, {10, 200, 0}, {86, 255, 76}},          // the crop shading: adds 76
    {-50, 50, {100, 200, 255}, {0, 107, 189}},     // C 98304, B -193
    {0, -33, {200, 255, 0}, {175, 212, 42}},       // C 43909 truncated, B 42
};

}  // namespace

TEST(ColourPlanes, EqFilterPlaneKnownAnswers)
{
    for (const EqCase& t : kEqCases) {
        SCOPED_TRACE(testing::Message() << "b=" << t.brightness << " c=" << t.contrast);
        // Two rows with different line sizes on each side; bytes past the width stay untouched.
        constexpr int kSrcStride = 5;
        constexpr int kDstStride = 4;
        std::vector<std::uint8_t> src(2 * kSrcStride, 7);
        std::vector<std::uint8_t> dst(2 * kDstStride, 0xEE);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                src[y * kSrcStride + x] = t.src[x];
        EqFilterPlane(dst.data(), kDstStride, src.data(), kSrcStride, 3, 2, t.brightness,
                      t.contrast);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(dst[y * kDstStride + x], t.expected[x]) << "x=" << x << " y=" << y;
            EXPECT_EQ(dst[y * kDstStride + 3], 0xEE);
        }

        std::vector<std::uint8_t> plane = src;
        EqFilterPlaneInPlace(plane.data(), kSrcStride, 3, 2, t.brightness, t.contrast);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(plane[y * kSrcStride + x], t.expected[x]);
            EXPECT_EQ(plane[y * kSrcStride + 3], 7);
        }
    }
}

namespace {

struct HueCase {
    int hue;
    int saturation;
    std::uint8_t u, v;
    std::int32_t sine, cosine;
    std::uint8_t expectedU, expectedV;
};

// S = floor(sin(h pi / 100) * 65536 * (s + 100) / 100 + 0.5), K likewise with cos;
// U' = (K u - S v + 8421376) asr 16, V' = (S u + K v + 8421376) asr 16, clamped.
const HueCase kHueCases[] = {
    {0, 0, 200, 60, 0, 65536, 200, 60},              // unchanged
    {0, -100, 200, 60, 0, 0, 128, 128},              // grey
    {100, 0, 200, 60, 0, -65536, 56, 196},           // mirrored around 128
    {-100, 0, 200, 60, 0, -65536, 56, 196},
    {100, 0, 0, 0, 0, -65536, 255, 255},             // 256 clamps to 255
    {50, 0, 100, 30, 65536, 0, 226, 100},            // quarter turn
    {0, 100, 28, 128, 0, 131072, 0, 128},            // negative sum gives 0
    {25, 50, 200, 60, 69511, 69511, 255, 132},
    {-30, -40, 90, 180, -31812, 23113, 140, 165},
};

}  // namespace

TEST(ColourPlanes, HueFilterPlanesKnownAnswers)
{
    for (const HueCase& t : kHueCases) {
        SCOPED_TRACE(testing::Message() << "h=" << t.hue << " s=" << t.saturation);
        const HueCoefficients k = hueCoefficients(t.hue, t.saturation);
        EXPECT_EQ(k.sine, t.sine);
        EXPECT_EQ(k.cosine, t.cosine);

        constexpr int kSrcStride = 3;
        constexpr int kDstStride = 4;
        std::array<std::uint8_t, 2 * kSrcStride> uSrc;
        std::array<std::uint8_t, 2 * kSrcStride> vSrc;
        uSrc.fill(t.u);
        vSrc.fill(t.v);
        std::array<std::uint8_t, 2 * kDstStride> uDst;
        std::array<std::uint8_t, 2 * kDstStride> vDst;
        uDst.fill(0xEE);
        vDst.fill(0xEE);
        HueFilterPlanes(uDst.data(), vDst.data(), kDstStride, uSrc.data(), vSrc.data(), kSrcStride,
                        2, 2, t.hue, t.saturation);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(uDst[y * kDstStride + x], t.expectedU);
                EXPECT_EQ(vDst[y * kDstStride + x], t.expectedV);
            }
            EXPECT_EQ(uDst[y * kDstStride + 2], 0xEE);
            EXPECT_EQ(vDst[y * kDstStride + 2], 0xEE);
        }
    }
}
