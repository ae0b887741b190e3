#pragma once
// The chosen subtitle stream of a DVD title burnt into its pictures, or handed over to the
// painter of the finished picture when one holds the title's track. The subtitle packets come
// from the picture reader's own demuxer, timed on the pictures' clock (clock restarts between
// VOBs already taken out), so nothing is read twice and a late start reads nothing before it.
// Used by one thread (the source's reading thread).

#include "platform/media/FFmpegUtil.h"
#include "platform/media/input/DvdSubtitlePictures.h"
#include "platform/media/input/SourceSubtitles.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace dvd {

class DvdSubtitleBurner {
public:
    // Throws DvdError when there is no decoder for DVD subtitles. The colours come from the
    // title's colour table. With a track the packets due are handed over to it (with the
    // table) instead of being burnt in.
    explicit DvdSubtitleBurner(const media::DvdPalette& palette,
                               std::shared_ptr<media::SourceSubtitleTrack> track = {});

    // A packet of the chosen stream, packet->pts in microseconds on the pictures' clock.
    void add(media::PacketPtr packet);
    // Draws the subtitle showing at us (the pictures' clock) onto a YUV 4:2:0 picture; with a
    // track, hands the packets due by us over, timed us + toTrackUs.
    void burn(AVFrame* picture, int64_t us, int64_t toTrackUs = 0);

private:
    void due(const AVPacket* packet);

    media::CodecContextPtr decoder_;
    std::shared_ptr<media::SourceSubtitleTrack> track_;
    int64_t toTrackUs_ = 0;
    // Packets not yet due, in the demuxer's order; and what shows now.
    std::deque<media::PacketPtr> pending_;
    std::vector<media::DvdSubtitlePicture::Piece> pieces_;
    int64_t showFrom_ = 0, showUntil_ = 0;
};

}  // namespace dvd
