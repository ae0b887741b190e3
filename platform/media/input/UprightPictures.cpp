#include "platform/media/input/UprightPictures.h"

#include "platform/media/pictures/PictureReader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace media {

bool UprightPictures::prepare(const VideoFormat& in)
{
    ready_ = false;
    // Slice threads of the filter graph's own choosing, as for any built-in filter run.
    if (!chain_.configure(turn_.filterChain(), in, 0, error_))
        return false;
    prepared_ = in;
    ready_ = true;
    return true;
}

FramePtr UprightPictures::turn(const AVFrame* picture)
{
    const VideoFormat in{picture->width, picture->height, static_cast<AVPixelFormat>(picture->format),
                         picture->sample_aspect_ratio};
    if (!ready_ || !(in == prepared_)) {
        if (!prepare(in))
            return nullptr;
    }
    int r = chain_.push(picture);
    FramePtr out = r < 0 ? nullptr : chain_.pull();
    if (!out)
        error_ = "cannot turn the picture upright" + (r < 0 ? " (" + avErrorText(r) + ")" : std::string());
    return out;
}

VideoFormat seenFormat(DisplayTurn turn, const VideoFormat& stored)
{
    VideoFormat seen = stored;
    if (turn.swapsSides()) {
        std::swap(seen.width, seen.height);
        if (seen.sampleAspect.num > 0 && seen.sampleAspect.den > 0)
            std::swap(seen.sampleAspect.num, seen.sampleAspect.den);
    }
    // A quarter turn cannot keep chroma that is halved one way only (4:2:2): the filters pick
    // the format they turn into.
    if (!turn.none() && stored.pixelFormat != AV_PIX_FMT_NONE) {
        UprightPictures probe(turn);
        if (probe.prepare(stored))
            seen.pixelFormat = probe.output().pixelFormat;
    }
    return seen;
}

DisplayTurn displayTurnOf(const AVFormatContext* format, const AVStream* stream)
{
    const DisplayTurn own = displayTurnOf(stream);
    if (!own.none() || !format || !format->iformat || !format->url || !*format->url)
        return own;
    // The picture demuxers: one file per picture ("image2", whose name may be a pattern that no
    // picture reader opens) and the per-codec ones ("mjpeg_pipe"...).
    const char* name = format->iformat->name;
    const size_t length = std::strlen(name);
    const bool picture = !std::strcmp(name, "image2") || (length > 5 && !std::strcmp(name + length - 5, "_pipe"));
    return picture ? PictureReader(QString::fromUtf8(format->url)).turn() : own;
}

}  // namespace media
