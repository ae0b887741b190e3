/*
 * Settles the video encoder's input in a fixed order. decideEncoderPicture first picks the pixel
 * format with encoderPixelFormat, then reads the colour facts from the source and that chosen
 * format through encoderColour. Only when the pixel shape is not square and neither the codec's
 * stream nor the container can carry it does it fit the picture into the frame with fitPicture and
 * mark the pixels square. The anonymous-namespace helpers sort formats by their libavutil
 * descriptors.
 */
#include "platform/media/conversion/EncoderPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace media {

namespace {

// True for 8-bit YUV with chroma halved both ways; RGB, palette and hardware formats never count,
// nor does a format with no descriptor.
bool is8Bit420(AVPixelFormat fmt)
{
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(fmt);
    return d && !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) &&
           d->nb_components >= 3 && d->log2_chroma_w == 1 && d->log2_chroma_h == 1 && d->comp[0].depth == 8;
}

// Walks the codec's list up to its AV_PIX_FMT_NONE end; the caller must have checked that pix_fmts
// is not null.
bool takes(const AVCodec* codec, AVPixelFormat fmt)
{
    for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == fmt)
            return true;
    return false;
}

bool isRgbFormat(AVPixelFormat fmt)
{
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(fmt);
    return d && (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

// Only the JPEG (J) formats count as full range here; no descriptor flag is consulted.
bool isFullRangeYuv(AVPixelFormat fmt)
{
    switch (fmt) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return false;
    }
}

}  // namespace

ColourFacts encoderColour(AVPixelFormat source, const ColourFacts& described, int width, int height,
                          AVPixelFormat encoder)
{
    ColourFacts c;
    if (source == AV_PIX_FMT_NONE || encoder == AV_PIX_FMT_NONE)
        return c;
    const bool rgbIn = isRgbFormat(source), rgbOut = isRgbFormat(encoder);
    // An RGB source gets sRGB primaries and transfer where the stream names none, and always the
    // BT.601 matrix that its conversion to YUV uses.
    if (rgbIn) {
        c.primaries = described.primaries != AVCOL_PRI_UNSPECIFIED ? described.primaries : AVCOL_PRI_BT709;
        c.transfer = described.transfer != AVCOL_TRC_UNSPECIFIED ? described.transfer : AVCOL_TRC_IEC61966_2_1;
        c.matrix = AVCOL_SPC_SMPTE170M;
    } else {
        c.primaries = described.primaries;
        c.transfer = described.transfer;
        c.matrix = described.matrix;
        if (c.matrix == AVCOL_SPC_UNSPECIFIED || c.matrix == AVCOL_SPC_RESERVED || c.matrix == AVCOL_SPC_RGB) {
            // For example, 1280x720 and 1024x768 (more than 576 lines) take BT.709, while 720x576
            // takes BT.601.
            const bool hd = width >= 1280 || height > 576;
            if (isFullRangeYuv(source))
                c.matrix = AVCOL_SPC_BT470BG;  // JFIF's
            else
                c.matrix = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        }
    }
    // The range follows the first test that holds: RGB output, then a full-range encoder format,
    // then a conversion that makes it limited, else what the stream says.
    if (rgbOut) {
        c.matrix = AVCOL_SPC_RGB;
        c.range = AVCOL_RANGE_JPEG;
    } else if (isFullRangeYuv(encoder)) {
        c.range = AVCOL_RANGE_JPEG;
    } else if (rgbIn || isFullRangeYuv(source)) {
        c.range = AVCOL_RANGE_MPEG;
    } else {
        c.range = described.range == AVCOL_RANGE_JPEG ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    return c;
}

AVPixelFormat encoderPixelFormat(const AVCodec* codec, AVPixelFormat named, AVPixelFormat picture)
{
    if (!codec || !codec->pix_fmts)  // the codec takes any format
        return named != AV_PIX_FMT_NONE ? named : picture;
    // A named format the codec refuses: a named RGB one becomes YUV420P when the codec takes it,
    // otherwise libavcodec picks the nearest entry in the codec's list.
    if (named != AV_PIX_FMT_NONE) {
        if (takes(codec, named))
            return named;
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(named);
        if (d && (d->flags & AV_PIX_FMT_FLAG_RGB) && takes(codec, AV_PIX_FMT_YUV420P))
            return AV_PIX_FMT_YUV420P;
        return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, named, 0, nullptr);
    }
    AVPixelFormat own = AV_PIX_FMT_NONE;
    // The first 8-bit 4:2:0 entry is the codec's own form, so the order of the codec's list
    // decides it.
    for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE && own == AV_PIX_FMT_NONE; ++p)
        if (is8Bit420(*p))
            own = *p;
    if (own == AV_PIX_FMT_NONE)
        return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, picture, 0, nullptr);
    // A codec whose own form is full range (JPEG) refuses limited-range pictures by default.
    const bool fullRangeOnly = own == AV_PIX_FMT_YUVJ420P && picture != AV_PIX_FMT_YUVJ420P;
    if (is8Bit420(picture) && takes(codec, picture) && !fullRangeOnly)
        return picture;
    return own;
}

bool carriesPixelShape(const AVOutputFormat* format, AVCodecID codec)
{
    // Streams that hold the shape themselves.
    switch (codec) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_AV1:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_H263P:
    case AV_CODEC_ID_VC1:
    case AV_CODEC_ID_THEORA:
    case AV_CODEC_ID_DIRAC:
    case AV_CODEC_ID_DVVIDEO:
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_FFV1:
        return true;
    default:
        break;
    }
    // Containers that hold it for any stream.
    static const char* const containers[] = {"mov",      "mp4",  "ipod", "psp", "3gp", "3g2", "ismv",
                                             "f4v",      "matroska", "webm", "avi", "asf", "asf_stream",
                                             "nut",      "ogg",  "ogv",  "mxf", "mxf_d10", "mxf_opatom"};
    // The container names are compared exactly; with no format, only the codec list above decides.
    if (format && format->name)
        for (const char* name : containers)
            if (!std::strcmp(format->name, name))
                return true;
    return false;
}

PictureRect fitPicture(int width, int height, double dar, AVPixelFormat format)
{
    PictureRect r{0, 0, width, height};
    if (!(dar > 0) || width <= 0 || height <= 0)
        return r;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    // RGB formats have no chroma grid, so both shifts stay 0.
    const bool subsampled = d && !(d->flags & AV_PIX_FMT_FLAG_RGB);
    const int hs = subsampled ? d->log2_chroma_w : 0, vs = subsampled ? d->log2_chroma_h : 0;
    auto onGrid = [](double v, int shift) {
        const int step = 1 << shift;
        return std::max(step, static_cast<int>(std::lround(v / step)) * step);
    };
    // For example, 720x576 at dar 16/9 is wider than 1.25: the height is 720/1.778 = 405, rounded
    // to 406 on the 2-line grid, and y becomes 85, rounded down to 84.
    if (dar > double(width) / height)
        r.height = std::min(height, onGrid(width / dar, vs));
    else
        r.width = std::min(width, onGrid(height * dar, hs));
    // The offsets are rounded down to the chroma grid so the bar edges fall on chroma samples.
    r.x = (width - r.width) / 2 >> hs << hs;
    r.y = (height - r.height) / 2 >> vs << vs;
    return r;
}

EncoderPicture decideEncoderPicture(const EncoderPictureRequest& q)
{
    EncoderPicture e;
    e.pixelFormat = encoderPixelFormat(q.codec, q.named, q.picture);
    // A zero or negative sample aspect counts as square.
    e.sampleAspect = q.sampleAspect.num > 0 && q.sampleAspect.den > 0 ? q.sampleAspect : AVRational{1, 1};
    e.picture = {0, 0, q.width, q.height};
    e.colour = encoderColour(q.sourceFormat, q.sourceColour, q.sourceWidth, q.sourceHeight, e.pixelFormat);
    // Gives fitPicture the display aspect as frame width times sample aspect over height; the
    // frame size itself is kept.
    if (av_cmp_q(e.sampleAspect, AVRational{1, 1}) != 0 && q.codec && !carriesPixelShape(q.format, q.codec->id)) {
        // Players show every pixel square here: the picture keeps its shape inside the frame.
        e.picture = fitPicture(q.width, q.height, q.width * av_q2d(e.sampleAspect) / q.height, e.pixelFormat);
        e.sampleAspect = {1, 1};
    }
    return e;
}

}  // namespace media
