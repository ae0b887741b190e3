#include "platform/media/input/FilmPicture.h"

#include "platform/media/FFmpegUtil.h"

namespace media {

bool holdsOnePicture(const AVStream* st)
{
    if (st->nb_frames > 0)
        return st->nb_frames == 1;
    // Matroska counts no pictures; its muxer writes each stream's length as a tag.
    int64_t us = 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        us = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000000});
    } else if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "DURATION", nullptr, 0)) {
        if (!parseDuration(e->value, us))
            us = 0;
    }
    const AVRational rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate
                                                                                      : st->r_frame_rate;
    if (us <= 0 || rate.num <= 0 || rate.den <= 0)
        return false;
    // A muxer may round a lone picture's length up (Matroska writes 61 ms at 25 a second): two
    // pictures' length is a second picture.
    return double(us) * av_q2d(rate) < 2e6;
}

int filmPicture(const std::vector<PictureStreamMarks>& pictures)
{
    int still = -1;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].attached)
            continue;
        if (!pictures[i].onePicture)
            return static_cast<int>(i);
        if (still < 0)
            still = static_cast<int>(i);
    }
    return still;
}

}  // namespace media
