/*
 * Decodes picture subtitles with libavcodec into premultiplied RGBA pieces. A caller first opens a
 * decoder: the DVD path turns a 16-entry YCrCb table into the decoder's hex RGB palette option,
 * and other bitmap codecs open with their stream's parameters only. Each whole packet then goes
 * through decodeDvdSubtitle, which turns the decoded AVSubtitle's timing and bitmap rects into a
 * DvdSubtitlePicture.
 */
#include "platform/media/input/DvdSubtitlePictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

namespace media {

namespace {

// Frees the AVSubtitle on every return path, but only once the decoder reported a picture, so a
// failed or empty decode frees nothing.
struct SubtitleHolder {
    AVSubtitle sub{};
    bool filled = false;
    ~SubtitleHolder()
    {
        if (filled)
            avsubtitle_free(&sub);
    }
};

// Rounds to the nearest value and clamps to a byte: 254.7 gives 255 and -3.2 gives 0.
uint8_t clamped(double v)
{
    return uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
}

}  // namespace

uint32_t dvdPaletteRgb(uint32_t ycrcb)
{
    // Example: 0x00EB8080 gives y = 1.164 * (235 - 16) ≈ 254.9 with cr = cb = 0, so every channel
    // rounds to 255 and the result is 0xFFFFFF.
    const double y = 1.164 * (double((ycrcb >> 16) & 0xFF) - 16);
    const double cr = double((ycrcb >> 8) & 0xFF) - 128, cb = double(ycrcb & 0xFF) - 128;
    return uint32_t(clamped(y + 1.596 * cr)) << 16 | uint32_t(clamped(y - 0.813 * cr - 0.392 * cb)) << 8 |
           clamped(y + 2.017 * cb);
}

CodecContextPtr openDvdSubtitleDecoder(const DvdPalette& palette, const AVCodecParameters* stream)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || (stream && avcodec_parameters_to_context(decoder.get(), stream) < 0))
        return nullptr;
    AVDictionary* options = nullptr;
    // Any table size other than 16 sends no palette option.
    if (palette.size() == 16) {
        // The decoder's own option: 16 RGB entries in hex.
        std::string text;
        for (uint32_t entry : palette) {
            char rgb[8];
            std::snprintf(rgb, sizeof rgb, "%06x", unsigned(dvdPaletteRgb(entry)));
            // Joined with commas and no leading one, as "ffffff,000000,…".
            text += (text.empty() ? "" : ",") + std::string(rgb);
        }
        av_dict_set(&options, "palette", text.c_str(), 0);
    }
    const int r = avcodec_open2(decoder.get(), codec, &options);
    av_dict_free(&options);
    // The conditional expression does not move implicitly, so the owning pointer is moved out
    // explicitly.
    return r < 0 ? nullptr : std::move(decoder);
}

bool isPictureSubtitleCodec(AVCodecID codec)
{
    const AVCodecDescriptor* d = avcodec_descriptor_get(codec);
    return d && d->type == AVMEDIA_TYPE_SUBTITLE && (d->props & AV_CODEC_PROP_BITMAP_SUB);
}

CodecContextPtr openPictureSubtitleDecoder(const AVCodecParameters* stream)
{
    if (!stream || !isPictureSubtitleCodec(stream->codec_id))
        return nullptr;
    // The empty table leaves the palette that the stream's parameters carry.
    if (stream->codec_id == AV_CODEC_ID_DVD_SUBTITLE)
        return openDvdSubtitleDecoder({}, stream);
    const AVCodec* codec = avcodec_find_decoder(stream->codec_id);
    CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

bool decodeDvdSubtitle(AVCodecContext* decoder, const uint8_t* data, size_t size, DvdSubtitlePicture& out)
{
    PacketPtr packet = makePacket();
    // av_new_packet takes an int size, so larger buffers are refused before copying.
    if (!packet || size > size_t(INT32_MAX) || av_new_packet(packet.get(), int(size)) < 0)
        return false;
    std::memcpy(packet->data, data, size);
    packet->pts = 0;
    SubtitleHolder s;
    int got = 0;
    if (avcodec_decode_subtitle2(decoder, &s.sub, &got, packet.get()) < 0 || !got)
        return false;
    s.filled = true;
    // Reset so that no pieces or times from an earlier picture remain.
    out = DvdSubtitlePicture{};
    out.fromMs = s.sub.start_display_time;
    // Without a stop time a picture stays until the next one replaces it.
    if (s.sub.end_display_time > s.sub.start_display_time && s.sub.end_display_time != UINT32_MAX)
        out.untilMs = s.sub.end_display_time;
    for (unsigned i = 0; i < s.sub.num_rects; ++i) {
        const AVSubtitleRect* r = s.sub.rects[i];
        // Only bitmap rects with both an index plane and a palette plane are converted. When every
        // rect is skipped, the result still returns true with no pieces.
        if (r->type != SUBTITLE_BITMAP || r->w <= 0 || r->h <= 0 || !r->data[0] || !r->data[1])
            continue;
        // Palette entries are 0xAARRGGBB; premultiplied so that scaling keeps no colour under
        // transparent pixels.
        DvdSubtitlePicture::Piece p{r->x, r->y, r->w, r->h, std::vector<uint8_t>(size_t(r->w) * size_t(r->h) * 4)};
        const auto* colours = reinterpret_cast<const uint32_t*>(r->data[1]);
        for (int y = 0; y < r->h; ++y)
            for (int x = 0; x < r->w; ++x) {
                // data[0] holds one palette index per pixel, rows linesize[0] bytes apart.
                // Example: 0x80FF0000 gives a = 128 and red = 255 * 128 / 255 = 128.
                const uint32_t c = colours[r->data[0][y * r->linesize[0] + x]];
                const uint32_t a = c >> 24;
                uint8_t* d = &p.rgba[(size_t(y) * size_t(r->w) + size_t(x)) * 4];
                d[0] = uint8_t(((c >> 16) & 255) * a / 255);
                d[1] = uint8_t(((c >> 8) & 255) * a / 255);
                d[2] = uint8_t((c & 255) * a / 255);
                d[3] = uint8_t(a);
            }
        out.pieces.push_back(std::move(p));
    }
    return true;
}

}  // namespace media
