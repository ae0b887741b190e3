#include "platform/media/input/PictureSpan.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/frame.h>
}

#include <algorithm>

namespace media {

namespace {

// More is no repeat count a decoder gives (tripled frames say 4): a damaged one is capped.
constexpr int kMostRepeatedFields = 4;

}  // namespace

PictureSpan pictureSpan(int64_t ptsUs, int repeatedFields, int64_t frameUs)
{
    const int64_t extraUs = std::clamp(repeatedFields, 0, kMostRepeatedFields) * std::max<int64_t>(frameUs, 0) / 2;
    return {frameUs + extraUs, ptsUs == AV_NOPTS_VALUE ? ptsUs : ptsUs + extraUs / 2};
}

PictureSpan pictureSpan(const AVFrame* picture, int64_t frameUs)
{
    return pictureSpan(picture->pts, picture->repeat_pict, frameUs);
}

}  // namespace media
