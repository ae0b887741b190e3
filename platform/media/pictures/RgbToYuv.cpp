#include "platform/media/pictures/RgbToYuv.h"

#include <libyuv/convert_from_argb.h>

namespace media {

bool canConvertRgbToYuv420(int from, int to)
{
    // libyuv names formats by the 32-bit word: its "ARGB" is B, G, R, A in memory.
    return (from == AV_PIX_FMT_BGRA || from == AV_PIX_FMT_BGR0) && to == AV_PIX_FMT_YUV420P;
}

bool convertRgbToYuv420(const AVFrame* src, AVFrame* dst)
{
    if (!canConvertRgbToYuv420(src->format, dst->format) || src->width != dst->width ||
        src->height != dst->height || src->width <= 0 || src->height <= 0)
        return false;
    return libyuv::ARGBToI420(src->data[0], src->linesize[0], dst->data[0], dst->linesize[0], dst->data[1],
                              dst->linesize[1], dst->data[2], dst->linesize[2], src->width, src->height) == 0;
}

}  // namespace media
