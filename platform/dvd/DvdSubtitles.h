#pragma once
// The chosen subtitle stream of a DVD title burnt into its pictures. The subtitle packets come
// from the picture reader's own demuxer, timed on the pictures' clock (clock restarts between
// VOBs already taken out), so nothing is read twice and a late start reads nothing before it.
// Used by one thread (the source's reading thread).

#include "platform/media/FFmpegUtil.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace dvd {

class DvdSubtitleBurner {
public:
    // Throws DvdError when there is no decoder for DVD subtitles.
    DvdSubtitleBurner();

    // A packet of the chosen stream, packet->pts in microseconds on the pictures' clock.
    void add(media::PacketPtr packet);
    // Draws the subtitle showing at us (the pictures' clock) onto a YUV 4:2:0 picture.
    void burn(AVFrame* picture, int64_t us);

private:
    struct Piece {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> rgba;   // premultiplied
    };
    void decode(AVPacket* packet, int64_t startUs);
    static void blend(AVFrame* f, const Piece& p);

    media::CodecContextPtr decoder_;
    // Packets not yet due, in the demuxer's order; and what shows now.
    std::deque<media::PacketPtr> pending_;
    std::vector<Piece> pieces_;
    int64_t showFrom_ = 0, showUntil_ = 0;
};

}  // namespace dvd
