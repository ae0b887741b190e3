#include "platform/dvd/DvdSubtitles.h"

#include "platform/media/PictureBlend.h"

#include "platform/dvd/DvdDisc.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace dvd {

namespace {

struct SubtitleHolder {
    AVSubtitle sub{};
    bool filled = false;
    ~SubtitleHolder()
    {
        if (filled)
            avsubtitle_free(&sub);
    }
};

// Packets that came but are not due yet: a bound against a stream that never shows a picture.
constexpr size_t kMaxPending = 256;

}  // namespace

DvdSubtitleBurner::DvdSubtitleBurner(std::shared_ptr<media::SourceSubtitleTrack> track) : track_(std::move(track))
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    decoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder_ || avcodec_open2(decoder_.get(), codec, nullptr) < 0)
        throw DvdError("No decoder for DVD subtitles.");
}

void DvdSubtitleBurner::add(media::PacketPtr packet)
{
    if (!packet || packet->pts == AV_NOPTS_VALUE)
        return;
    pending_.push_back(std::move(packet));
    if (pending_.size() > kMaxPending) {
        due(pending_.front().get());
        pending_.pop_front();
    }
}

void DvdSubtitleBurner::due(const AVPacket* packet)
{
    if (track_) {
        track_->add((packet->pts + toTrackUs_) / 1000, std::vector<uint8_t>(packet->data, packet->data + packet->size));
        return;
    }
    decode(const_cast<AVPacket*>(packet), packet->pts);
}

void DvdSubtitleBurner::decode(AVPacket* packet, int64_t startUs)
{
    SubtitleHolder s;
    int got = 0;
    // A damaged subtitle picture shows nothing rather than ending the conversion.
    if (avcodec_decode_subtitle2(decoder_.get(), &s.sub, &got, packet) < 0 || !got)
        return;
    s.filled = true;
    pieces_.clear();
    showFrom_ = startUs + int64_t(s.sub.start_display_time) * 1000;
    const bool hasEnd = s.sub.end_display_time > s.sub.start_display_time && s.sub.end_display_time != UINT32_MAX;
    showUntil_ = hasEnd ? startUs + int64_t(s.sub.end_display_time) * 1000 : INT64_MAX;
    for (unsigned i = 0; i < s.sub.num_rects; ++i) {
        const AVSubtitleRect* r = s.sub.rects[i];
        if (r->type != SUBTITLE_BITMAP || r->w <= 0 || r->h <= 0 || !r->data[0] || !r->data[1])
            continue;
        Piece p{r->x, r->y, r->w, r->h, std::vector<uint8_t>(size_t(r->w) * size_t(r->h) * 4)};
        const auto* palette = reinterpret_cast<const uint32_t*>(r->data[1]);
        for (int y = 0; y < r->h; ++y)
            for (int x = 0; x < r->w; ++x) {
                const uint32_t c = palette[r->data[0][y * r->linesize[0] + x]];
                const uint32_t a = c >> 24;
                uint8_t* d = &p.rgba[(size_t(y) * size_t(r->w) + size_t(x)) * 4];
                d[0] = uint8_t(((c >> 16) & 255) * a / 255);
                d[1] = uint8_t(((c >> 8) & 255) * a / 255);
                d[2] = uint8_t((c & 255) * a / 255);
                d[3] = uint8_t(a);
            }
        pieces_.push_back(std::move(p));
    }
}

void DvdSubtitleBurner::burn(AVFrame* picture, int64_t us, int64_t toTrackUs)
{
    toTrackUs_ = toTrackUs;
    // The last packet due by now decides what shows (a later one may end an earlier one).
    while (!pending_.empty() && pending_.front()->pts <= us) {
        due(pending_.front().get());
        pending_.pop_front();
    }
    if (track_ || pieces_.empty() || us < showFrom_ || us >= showUntil_)
        return;
    if (picture->format != AV_PIX_FMT_YUV420P && picture->format != AV_PIX_FMT_YUVJ420P)
        return;
    if (av_frame_make_writable(picture) < 0)
        return;
    for (const Piece& p : pieces_)
        blend(picture, p);
}

void DvdSubtitleBurner::blend(AVFrame* f, const Piece& p)
{
    media::blendPremultipliedRgba(f, p.rgba.data(), p.x, p.y, p.w, p.h);
}

}  // namespace dvd

