#pragma once
// Fixed-point colour arithmetic of the nativeeq and nativehue stages. Plain functions, since
// the editing dialog also shades parts of a luma plane with EqFilterPlaneInPlace.

#include <cstdint>

namespace media {

// Brightness b and contrast c (-100..100) on one plane of width x height bytes.
void EqFilterPlane(std::uint8_t* dst, int dstLinesize, const std::uint8_t* src, int srcLinesize,
                   int width, int height, int brightness, int contrast);
void EqFilterPlaneInPlace(std::uint8_t* plane, int linesize, int width, int height, int brightness,
                          int contrast);

// Hue rotation h and saturation s (-100..100) on the two chroma planes, each width x height.
void HueFilterPlanes(std::uint8_t* uDst, std::uint8_t* vDst, int dstLinesize,
                     const std::uint8_t* uSrc, const std::uint8_t* vSrc, int srcLinesize,
                     int width, int height, int hue, int saturation);

// The rotation as 16.16 fixed-point sine and cosine, scaled by the saturation.
struct HueCoefficients {
    std::int32_t sine = 0;
    std::int32_t cosine = 0;
};
HueCoefficients hueCoefficients(int hue, int saturation);

// One chroma plane pair whose U and V line sizes may differ (frames from outside need not agree).
struct ChromaPlanes {
    std::uint8_t* uDst;
    int uDstLinesize;
    std::uint8_t* vDst;
    int vDstLinesize;
    const std::uint8_t* uSrc;
    int uSrcLinesize;
    const std::uint8_t* vSrc;
    int vSrcLinesize;
};
void hueFilterChroma(const ChromaPlanes& planes, int width, int height, HueCoefficients k);

}  // namespace media
