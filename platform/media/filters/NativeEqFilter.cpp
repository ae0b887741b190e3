/*
 * The nativeeq stage copies chroma and any alpha plane unchanged. The luma plane either goes
 * through EqFilterPlane with brightness a and contrast b, or is copied when runRoutine is false.
 * RegisterNativeEq adds its factory to the native filter registry under kName.
 */
#include "platform/media/filters/NativeEqFilter.h"

#include "platform/media/filters/ColourPlanes.h"

namespace media {

namespace {

const AVClass kEqClass = filterLogClass(NativeEqFilter::kName);

}  // namespace

NativeEqFilter::NativeEqFilter()
    : NativeColourFilter(&kEqClass, {"Invalid brightness value %d, force to %d\n",
                                     "Invalid contrast value %d, force to %d\n",
                                     "brightness:%d, contrast:%d\n"})
{
}

std::unique_ptr<NativeEqFilter> NativeEqFilter::create(const std::string& args, std::string& error)
{
    // The constructor is private, so the object is made with new here; on a parse error init has
    // already logged and set error, and nullptr is returned.
    std::unique_ptr<NativeEqFilter> filter(new NativeEqFilter);
    if (!filter->init(args, error))
        return nullptr;
    return filter;
}

void NativeEqFilter::filterPlanes(const AVFrame* in, AVFrame* out, const PlaneGeometry& g, int a,
                                  int b, bool runRoutine)
{
    copyPlane(in, out, 1, g.chromaWidth, g.chromaHeight);
    copyPlane(in, out, 2, g.chromaWidth, g.chromaHeight);
    if (g.hasAlpha)
        copyPlane(in, out, 3, g.width, g.height);
    if (runRoutine)
        EqFilterPlane(out->data[0], out->linesize[0], in->data[0], in->linesize[0], g.width,
                      g.height, a, b);
    else
        copyPlane(in, out, 0, g.width, g.height);
}

bool RegisterNativeEq(bool /*quiet*/)
{
    // Registering again replaces the earlier factory under the same name.
    registerNativeFilter(NativeEqFilter::kName,
                         [](const std::string& args, std::string& error) -> std::unique_ptr<NativeFilter> {
                             return NativeEqFilter::create(args, error);
                         });
    return true;
}

}  // namespace media
