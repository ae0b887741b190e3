#pragma once
// The chosen subtitle stream of a DVD title burnt into its pictures. The subtitle pictures
// are read from a reader of their own over the same cells, in step with the pictures asked
// for, so nothing is read ahead beyond the picture being drawn on. Used by one thread (the
// source's reading thread).

#include "platform/dvd/DvdInputText.h"
#include "platform/media/FFmpegUtil.h"

#include <memory>
#include <string>
#include <vector>

namespace dvd {

class DvdTitleStream;

class DvdSubtitleBurner {
public:
    // Throws DvdError when the title cannot be read.
    explicit DvdSubtitleBurner(const DvdInputSpec& spec);
    ~DvdSubtitleBurner();

    // Draws the subtitle showing at streamUs (the title's own clock, from its start as the
    // demuxer counts it) onto a YUV 4:2:0 picture.
    void burn(AVFrame* picture, int64_t streamUs);

private:
    struct Piece {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> rgba;   // premultiplied
    };
    bool readUntil(int64_t streamUs);
    void decode(const AVPacket* packet, int64_t startUs);
    static void blend(AVFrame* f, const Piece& p);

    int subtitleId_ = 0;
    std::unique_ptr<DvdTitleStream> stream_;
    AVIOContext* avio_ = nullptr;
    media::InputFormatPtr fmt_;
    media::CodecContextPtr decoder_;
    media::PacketPtr packet_;
    bool ended_ = false;
    int64_t startOffsetUs_ = 0;
    // The packet read but not yet due, and what shows now.
    bool pending_ = false;
    int64_t pendingUs_ = 0;
    std::vector<Piece> pieces_;
    int64_t showFrom_ = 0, showUntil_ = 0;
};

}  // namespace dvd
