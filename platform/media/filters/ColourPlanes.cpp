/*
 * Applies fixed-point brightness and contrast to one byte plane, and rotates and scales the two
 * chroma planes for hue and saturation. Both paths work in 16.16 fixed point and clamp each result
 * to 0..255. HueFilterPlanes computes the coefficients once and then applies them to every chroma
 * sample.
 */
#include "platform/media/filters/ColourPlanes.h"

#include <cmath>
#include <numbers>

namespace media {

namespace {

std::uint8_t clampByte(std::int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<std::uint8_t>(v));
}

}  // namespace

void EqFilterPlane(std::uint8_t* dst, int dstLinesize, const std::uint8_t* src, int srcLinesize,
                   int width, int height, int brightness, int contrast)
{
    // c maps contrast -100..100 to a 16.16 factor of 0..2.0. For example, 0 gives 65536 (1.0) and
    // 100 gives 131072. The brightness offset b also subtracts c >> 9.
    const std::int32_t c = ((contrast + 100) * 65536) / 100;
    const std::int32_t b = ((brightness + 100) * 511) / 200 - 128 - (c >> 9);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src + static_cast<std::ptrdiff_t>(y) * srcLinesize;
        std::uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstLinesize;
        for (int x = 0; x < width; ++x)
            d[x] = clampByte(((s[x] * c) >> 16) + b);
    }
}

void EqFilterPlaneInPlace(std::uint8_t* plane, int linesize, int width, int height, int brightness,
                          int contrast)
{
    // Works because each byte is read before it is written at the same place.
    EqFilterPlane(plane, linesize, plane, linesize, width, height, brightness, contrast);
}

HueCoefficients hueCoefficients(int hue, int saturation)
{
    // Extended precision, so that hue 100 gives a sine that rounds to exactly 0.
    const long double theta = hue * std::numbers::pi_v<long double> / 100.0L;
    // A saturation of -100 gives 0, which makes both coefficients 0 and collapses the chroma to
    // 128.
    const long double factor = saturation + 100;
    HueCoefficients k;
    k.sine = static_cast<std::int32_t>(std::floor(std::sin(theta) * 65536.0L * factor / 100.0L + 0.5L));
    k.cosine =
        static_cast<std::int32_t>(std::floor(std::cos(theta) * 65536.0L * factor / 100.0L + 0.5L));
    return k;
}

void hueFilterChroma(const ChromaPlanes& p, int width, int height, HueCoefficients k)
{
    // 128 << 16 re-centres on 128, 32768 rounds half up.
    constexpr std::int32_t kBias = 8421376;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* us = p.uSrc + static_cast<std::ptrdiff_t>(y) * p.uSrcLinesize;
        const std::uint8_t* vs = p.vSrc + static_cast<std::ptrdiff_t>(y) * p.vSrcLinesize;
        std::uint8_t* ud = p.uDst + static_cast<std::ptrdiff_t>(y) * p.uDstLinesize;
        std::uint8_t* vd = p.vDst + static_cast<std::ptrdiff_t>(y) * p.vDstLinesize;
        for (int x = 0; x < width; ++x) {
            const std::int32_t u = us[x] - 128;
            const std::int32_t v = vs[x] - 128;
            ud[x] = clampByte((k.cosine * u - k.sine * v + kBias) >> 16);
            vd[x] = clampByte((k.sine * u + k.cosine * v + kBias) >> 16);
        }
    }
}

void HueFilterPlanes(std::uint8_t* uDst, std::uint8_t* vDst, int dstLinesize,
                     const std::uint8_t* uSrc, const std::uint8_t* vSrc, int srcLinesize,
                     int width, int height, int hue, int saturation)
{
    // Both planes share one line size on each side.
    hueFilterChroma({uDst, dstLinesize, vDst, dstLinesize, uSrc, srcLinesize, vSrc, srcLinesize},
                    width, height, hueCoefficients(hue, saturation));
}

}  // namespace media
