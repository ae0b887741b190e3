#include "platform/media/FFmpegUtil.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/parseutils.h>
}

namespace media {

std::string avErrorText(int errnum)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(errnum, buf, sizeof buf) < 0)
        return "error " + std::to_string(errnum);
    return buf;
}

void AVFormatOutputDeleter::operator()(AVFormatContext* c) const
{
    if (!c)
        return;
    if (c->oformat && !(c->oformat->flags & AVFMT_NOFILE) && c->pb)
        avio_closep(&c->pb);
    avformat_free_context(c);
}

FramePtr cloneFrame(const AVFrame* f)
{
    return FramePtr(f ? av_frame_clone(f) : nullptr);
}

int64_t toMicroseconds(int64_t ts, AVRational tb)
{
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(ts, tb, AVRational{1, 1000000});
}

int64_t fromMicroseconds(int64_t us, AVRational tb)
{
    if (us == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(us, AVRational{1, 1000000}, tb);
}

bool parseDuration(const std::string& text, int64_t& us)
{
    int64_t v = 0;
    if (text.empty() || av_parse_time(&v, text.c_str(), 1) < 0)
        return false;
    us = v;
    return true;
}

}  // namespace media
