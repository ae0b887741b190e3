#include "platform/dvd/DvdSubtitles.h"

#include "platform/media/pictures/PictureBlend.h"

#include "platform/dvd/DvdDisc.h"

namespace dvd {

namespace {

// Packets that came but are not due yet: a bound against a stream that never shows a picture.
constexpr size_t kMaxPending = 256;

}  // namespace

DvdSubtitleBurner::DvdSubtitleBurner(const media::DvdPalette& palette,
                                     std::shared_ptr<media::SourceSubtitleTrack> track)
    : decoder_(media::openDvdSubtitleDecoder(palette)), track_(std::move(track))
{
    if (!decoder_)
        throw DvdError("No decoder for DVD subtitles.");
    if (track_)
        track_->setPalette(palette);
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
    // A damaged subtitle picture shows nothing new rather than ending the conversion.
    media::DvdSubtitlePicture shown;
    if (!media::decodeDvdSubtitle(decoder_.get(), packet->data, size_t(packet->size), shown))
        return;
    pieces_ = std::move(shown.pieces);
    showFrom_ = packet->pts + shown.fromMs * 1000;
    showUntil_ = shown.untilMs == INT64_MAX ? INT64_MAX : packet->pts + shown.untilMs * 1000;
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
    for (const media::DvdSubtitlePicture::Piece& p : pieces_)
        media::blendPremultipliedRgba(picture, p.rgba.data(), p.x, p.y, p.w, p.h);
}

}  // namespace dvd
