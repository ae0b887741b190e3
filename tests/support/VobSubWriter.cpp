/*
 * Builds a VobSub pair from test pictures. writeVobSub encodes each picture with libavcodec's DVD
 * subtitle encoder, wraps it in one 2048-byte program-stream sector (packHeader and sector build
 * the MPEG framing), and appends that sector to the .sub bytes. For each picture it also adds a
 * timestamp and byte-offset line to the .idx text, formatted by timeText. Nothing is written to
 * disk until every picture of every track has encoded; one oversized picture fails the whole call.
 */
#include "tests/support/VobSubWriter.h"

#include "platform/media/FFmpegUtil.h"

#include <QFile>

#include <cstring>

namespace testmedia {

namespace {

constexpr int kSector = 2048;

void put16(QByteArray& b, int v)
{
    b.append(char(v >> 8));
    b.append(char(v & 255));
}

// MPEG-2 pack header with the clock at `t` (90 kHz).
QByteArray packHeader(int64_t t)
{
    QByteArray b("\x00\x00\x01\xBA", 4);
    // The 33-bit clock is spread over five bytes around fixed marker bits, following the MPEG-2
    // pack header layout.
    b.append(char(0x44 | ((t >> 27) & 0x38) | ((t >> 28) & 0x03)));
    b.append(char((t >> 20) & 0xFF));
    b.append(char(((t >> 12) & 0xF8) | 0x04 | ((t >> 13) & 0x03)));
    b.append(char((t >> 5) & 0xFF));
    b.append(char(((t << 3) & 0xF8) | 0x04));
    b.append(char(0x01));
    // program_mux_rate counts 50-byte units, so 25200 means 1,260,000 bytes per second; it fills
    // 22 bits followed by two marker bits.
    const int muxRate = 25200;
    b.append(char(muxRate >> 14));
    b.append(char((muxRate >> 6) & 0xFF));
    b.append(char(((muxRate << 2) & 0xFC) | 0x03));
    b.append(char(0xF8));
    return b;
}

// One sector: pack header, private stream 1 packet with the time stamp, padding.
QByteArray sector(int64_t pts, int substream, const uint8_t* spu, int size)
{
    QByteArray b = packHeader(pts);
    b.append(QByteArray("\x00\x00\x01\xBD", 4));
    // The length counts everything after itself: 3 flag and header-length bytes, 5 PTS bytes, the
    // substream byte, then the payload.
    put16(b, 3 + 5 + 1 + size);
    b.append(char(0x81));
    b.append(char(0x80));
    b.append(char(5));
    // The PTS carries the '0010' prefix, with a marker bit after each of its three parts.
    b.append(char(0x21 | ((pts >> 29) & 0x0E)));
    b.append(char((pts >> 22) & 0xFF));
    b.append(char(((pts >> 14) & 0xFE) | 1));
    b.append(char((pts >> 7) & 0xFF));
    b.append(char(((pts << 1) & 0xFE) | 1));
    b.append(char(substream));
    b.append(reinterpret_cast<const char*>(spu), size);
    // The headers take 29 bytes and writeVobSub caps the payload at 2008, so at least 11 bytes
    // remain, enough for a padding packet and its 6-byte header.
    const int rest = kSector - int(b.size());
    if (rest >= 6) {
        b.append(QByteArray("\x00\x00\x01\xBE", 4));
        put16(b, rest - 6);
        b.append(QByteArray(rest - 6, char(0xFF)));
    }
    return b;
}

QString timeText(int64_t ms)
{
    // For example, 1600 ms gives "00:00:01:600".
    return QString::asprintf("%02lld:%02lld:%02lld:%03lld", (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                             (long long)(ms / 1000 % 60), (long long)(ms % 1000));
}

}  // namespace

bool writeVobSub(const QString& base, int frameW, int frameH, const std::vector<PictureSubtitleTrack>& tracks,
                 int langidx, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec)
        return fail("no DVD subtitle encoder");
    media::CodecContextPtr enc(avcodec_alloc_context3(codec));
    enc->width = frameW;
    enc->height = frameH;
    enc->time_base = AVRational{1, 1000};
    if (avcodec_open2(enc.get(), codec, nullptr) < 0)
        return fail("the DVD subtitle encoder does not open");

    QByteArray sub;
    QString idx = "# VobSub index file, v7 (do not modify this line!)\n";
    // The encoder's own header: frame size and the 16-colour palette.
    const QString header = QString::fromLatin1(reinterpret_cast<const char*>(enc->extradata), enc->extradata_size);
    if (!header.contains("size:"))
        idx += QString("size: %1x%2\n").arg(frameW).arg(frameH);
    idx += header.trimmed() + "\n";
    idx += QString("langidx: %1\n").arg(langidx);
    for (size_t t = 0; t < tracks.size(); ++t) {
        idx += QString("id: %1, index: %2\n").arg(tracks[t].language).arg(t);
        for (const PictureSubtitle& p : tracks[t].pictures) {
            // Every pixel uses palette index 1, which holds p.rgb fully opaque, so the box is
            // drawn solid; index 0 stays transparent.
            std::vector<uint8_t> pixels(size_t(p.w) * p.h, 1);
            uint32_t palette[4] = {0x00000000, 0xFF000000u | p.rgb, 0, 0};
            AVSubtitleRect rect{};
            rect.x = p.x, rect.y = p.y, rect.w = p.w, rect.h = p.h;
            rect.nb_colors = 4;
            rect.type = SUBTITLE_BITMAP;
            rect.data[0] = pixels.data();
            rect.linesize[0] = p.w;
            rect.data[1] = reinterpret_cast<uint8_t*>(palette);
            AVSubtitleRect* rects[1] = {&rect};
            AVSubtitle s{};
            s.num_rects = 1;
            s.rects = rects;
            s.start_display_time = 0;
            // Display times are relative to pts: a cue from 400 to 1200 ms shows from 0 to 800 ms
            // after it.
            s.end_display_time = uint32_t(p.endMs - p.startMs);
            // AVSubtitle.pts is in AV_TIME_BASE units, so 400 ms becomes 400000.
            s.pts = av_rescale(p.startMs, AV_TIME_BASE, 1000);
            std::vector<uint8_t> buf(1 << 20);  // the encoder wants room for the worst case
            const int size = avcodec_encode_subtitle(enc.get(), buf.data(), int(buf.size()), &s);
            if (size <= 0 || size > kSector - 40)
                return fail(QString("a subtitle picture did not encode into one sector (%1)").arg(size));
            // The filepos is this sector's byte offset in .sub as nine hex digits; a track's
            // second picture gets 000000800.
            idx += QString("timestamp: %1, filepos: %2\n").arg(timeText(p.startMs)).arg(sub.size(), 9, 16, QChar('0'));
            // The 90 kHz clock makes 400 ms 36000; substream 0x20 + t tells the tracks apart.
            sub += sector(p.startMs * 90, 0x20 + int(t), buf.data(), size);
        }
    }
    QFile fs(base + ".sub"), fi(base + ".idx");
    if (!fs.open(QIODevice::WriteOnly) || fs.write(sub) != sub.size() || !fi.open(QIODevice::WriteOnly) ||
        fi.write(idx.toLatin1()) < 0)
        return fail("cannot write " + base);
    return true;
}

}  // namespace testmedia
