#include "platform/dvd/DvdSubtitles.h"

#include "platform/media/PictureBlend.h"

#include "platform/dvd/DvdTitleStream.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace dvd {

namespace {

int streamRead(void* opaque, uint8_t* buf, int size)
{
    return static_cast<DvdTitleStream*>(opaque)->read(buf, size);
}

int64_t streamSeek(void* opaque, int64_t offset, int whence)
{
    return static_cast<DvdTitleStream*>(opaque)->seek(offset, whence);
}

struct SubtitleHolder {
    AVSubtitle sub{};
    bool filled = false;
    ~SubtitleHolder()
    {
        if (filled)
            avsubtitle_free(&sub);
    }
};

}  // namespace

DvdSubtitleBurner::DvdSubtitleBurner(const DvdInputSpec& spec) : subtitleId_(spec.subtitleId)
{
    auto disc = std::make_unique<DvdDisc>();
    if (!disc->open(spec.path))
        throw DvdError(disc->error());
    const TitlePlayList list = disc->playList(spec.title, spec.fromChapter, spec.toChapter);
    stream_ = std::make_unique<DvdTitleStream>(std::move(disc), list);
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    avio_ = buffer ? avio_alloc_context(buffer, kBufferSize, 0, stream_.get(), &streamRead, nullptr, &streamSeek)
                   : nullptr;
    if (!avio_) {
        av_free(buffer);
        throw DvdError("Out of memory");
    }
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx)
        throw DvdError("Out of memory");
    ctx->pb = avio_;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&ctx, "", av_find_input_format("mpeg"), nullptr) < 0)
        throw DvdError("The subtitles of the title cannot be read.");
    fmt_.reset(ctx);
    // The same probing as the picture reader's, so both count time from the same start.
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        throw DvdError("The subtitles of the title cannot be read.");
    startOffsetUs_ = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    decoder_.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder_ || avcodec_open2(decoder_.get(), codec, nullptr) < 0)
        throw DvdError("No decoder for DVD subtitles.");
    packet_ = media::makePacket();
}

DvdSubtitleBurner::~DvdSubtitleBurner()
{
    fmt_.reset();
    if (avio_)
        av_freep(&avio_->buffer);
    avio_context_free(&avio_);
}

bool DvdSubtitleBurner::readUntil(int64_t streamUs)
{
    while (!ended_) {
        if (pending_) {
            if (pendingUs_ > streamUs)
                return true;
            pending_ = false;
            decode(packet_.get(), pendingUs_);
            av_packet_unref(packet_.get());
            continue;
        }
        if (av_read_frame(fmt_.get(), packet_.get()) < 0) {
            ended_ = true;
            break;
        }
        const AVStream* st = fmt_->streams[packet_->stream_index];
        if (st->codecpar->codec_id != AV_CODEC_ID_DVD_SUBTITLE || (st->id & 0xFF) != subtitleId_ ||
            packet_->pts == AV_NOPTS_VALUE) {
            av_packet_unref(packet_.get());
            continue;
        }
        pendingUs_ = av_rescale_q(packet_->pts, st->time_base, AVRational{1, 1000000}) - startOffsetUs_;
        pending_ = true;
    }
    return false;
}

void DvdSubtitleBurner::decode(const AVPacket* packet, int64_t startUs)
{
    SubtitleHolder s;
    int got = 0;
    // A damaged subtitle picture shows nothing rather than ending the conversion.
    if (avcodec_decode_subtitle2(decoder_.get(), &s.sub, &got, const_cast<AVPacket*>(packet)) < 0 || !got)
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

void DvdSubtitleBurner::burn(AVFrame* picture, int64_t streamUs)
{
    readUntil(streamUs);
    if (pieces_.empty() || streamUs < showFrom_ || streamUs >= showUntil_)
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
