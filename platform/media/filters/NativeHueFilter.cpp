/*
 * The nativehue stage copies luma and any alpha plane unchanged. Both chroma planes are written
 * together by hueFilterChroma, using coefficients from hue a and saturation b, or copied when
 * runRoutine is false. RegisterNativeHue adds its factory to the native filter registry under
 * kName.
 */
#include "platform/media/filters/NativeHueFilter.h"

#include "platform/media/filters/ColourPlanes.h"

namespace media {

namespace {

const AVClass kHueClass = filterLogClass(NativeHueFilter::kName);

}  // namespace

NativeHueFilter::NativeHueFilter()
    : NativeColourFilter(&kHueClass, {"Invalid hue value %d, force to %d\n",
                                      "Invalid saturation value %d, force to %d\n",
                                      "hue:%d, saturation:%d\n"})
{
}

std::unique_ptr<NativeHueFilter> NativeHueFilter::create(const std::string& args,
                                                         std::string& error)
{
    // The constructor is private, so the object is made with new; a parse error leaves error set
    // by init and returns nullptr.
    std::unique_ptr<NativeHueFilter> filter(new NativeHueFilter);
    if (!filter->init(args, error))
        return nullptr;
    return filter;
}

void NativeHueFilter::filterPlanes(const AVFrame* in, AVFrame* out, const PlaneGeometry& g, int a,
                                   int b, bool runRoutine)
{
    copyPlane(in, out, 0, g.width, g.height);
    if (g.hasAlpha)
        copyPlane(in, out, 3, g.width, g.height);
    // One call reads both input chroma planes and writes both output planes over chromaWidth by
    // chromaHeight samples.
    if (runRoutine) {
        // Sine and cosine once per frame, not per sample.
        hueFilterChroma({out->data[1], out->linesize[1], out->data[2], out->linesize[2],
                         in->data[1], in->linesize[1], in->data[2], in->linesize[2]},
                        g.chromaWidth, g.chromaHeight, hueCoefficients(a, b));
    } else {
        copyPlane(in, out, 1, g.chromaWidth, g.chromaHeight);
        copyPlane(in, out, 2, g.chromaWidth, g.chromaHeight);
    }
}

bool RegisterNativeHue(bool /*quiet*/)
{
    registerNativeFilter(NativeHueFilter::kName,
                         [](const std::string& args, std::string& error) -> std::unique_ptr<NativeFilter> {
                             return NativeHueFilter::create(args, error);
                         });
    return true;
}

}  // namespace media
