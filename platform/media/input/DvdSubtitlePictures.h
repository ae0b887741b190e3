#pragma once
// DVD subtitle pictures (a DVD title's own stream, or VobSub files) decoded into premultiplied
// RGBA pieces, in the colours the disc gives them: each subtitle chooses four of the title's 16
// colours and their contrast, so the title's colour table goes to the decoder; without one it
// guesses the colours from the contrast. Shared by the reader that burns a title's subtitle in
// and the painter that draws it on the finished picture (output and preview alike). A film's
// other picture subtitles (Blu-ray PGS, DVB) decode into the same pieces.

#include "platform/media/FFmpegUtil.h"

#include <cstdint>
#include <vector>

namespace media {

// A DVD's colour table: 16 entries 0x00YYCrCb as its program chains hold them; empty for none.
using DvdPalette = std::vector<uint32_t>;

// 0x00RRGGBB of a 0x00YYCrCb entry (BT.601, studio range, as DVD players show it).
uint32_t dvdPaletteRgb(uint32_t ycrcb);

// libavcodec's DVD subtitle decoder, with a container stream's parameters when given (a VobSub
// index's own palette and frame size) and the colour table when it has 16 entries, which then
// holds over the stream's. Null when there is no such decoder.
CodecContextPtr openDvdSubtitleDecoder(const DvdPalette& palette, const AVCodecParameters* stream = nullptr);

// Whether a codec's subtitles are pictures (DVD, PGS, DVB, XSUB).
bool isPictureSubtitleCodec(AVCodecID codec);

// The decoder of a container's picture subtitle stream with its parameters (a DVD stream's
// index palette and frame size); null when there is none or it does not open.
CodecContextPtr openPictureSubtitleDecoder(const AVCodecParameters* stream);

struct DvdSubtitlePicture {
    struct Piece {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> rgba;   // premultiplied, rows packed
    };
    std::vector<Piece> pieces;
    // When it shows, in milliseconds after the packet's time; untilMs INT64_MAX: until the next.
    int64_t fromMs = 0, untilMs = INT64_MAX;
};

// Decodes one whole subtitle packet with any picture subtitle decoder; false when it is
// damaged or shows nothing new.
bool decodeDvdSubtitle(AVCodecContext* decoder, const uint8_t* data, size_t size, DvdSubtitlePicture& out);

}  // namespace media
