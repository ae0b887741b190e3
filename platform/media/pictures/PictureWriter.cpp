/*
 * Writes a QImage to a file in the chosen format. GIF goes in two steps: a palette stage makes
 * PAL8 frames, and encodeGif then runs them through libavcodec's GIF encoder and the GIF muxer. A
 * still picture gets Qt's own palette; an animation gets one palette that libavfilter builds from
 * all its frames. HD Photo goes to hdphoto::write, and every other format goes through
 * QImageWriter as 32-bit RGB. Each public writer checks beforehand whether the file existed, and
 * on failure removes it only if this call created it.
 */
#include "platform/media/pictures/PictureWriter.h"

#include "platform/media/FFmpegUtil.h"
#include "platform/media/filters/FilterChain.h"
#include "platform/media/pictures/HdPhoto.h"

#include <QFile>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace media {

namespace {

// Callers pass their error pointer straight through, so a null one just drops the text.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Palette frames (AV_PIX_FMT_PAL8, all of one size) through libavcodec's GIF encoder and the GIF
// muxer, each shown for centiseconds; the muxer loops an animation for ever.
bool encodeGif(const std::vector<FramePtr>& frames, int centiseconds, const QString& fileName, QString* error)
{
    const QByteArray name = QFile::encodeName(fileName);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    AVFormatContext* out = nullptr;
    if (!codec || avformat_alloc_output_context2(&out, nullptr, "gif", name.constData()) < 0 || !out) {
        setError(error, QStringLiteral("GIF pictures cannot be written: the GIF encoder is missing"));
        return false;
    }
    OutputFormatPtr owner(out);
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    PacketPtr packet = makePacket();
    // An empty frame list fails here without setting any error text.
    if (!ctx || !packet || frames.empty())
        return false;
    ctx->width = frames.front()->width;
    ctx->height = frames.front()->height;
    ctx->pix_fmt = AV_PIX_FMT_PAL8;
    // A time base of 1/100 s lets pts and packet durations count in whole centiseconds.
    ctx->time_base = AVRational{1, 100};
    bool ok = avcodec_open2(ctx.get(), codec, nullptr) >= 0;
    AVStream* st = ok ? avformat_new_stream(out, nullptr) : nullptr;
    ok = st && avcodec_parameters_from_context(st->codecpar, ctx.get()) >= 0;
    if (ok)
        st->time_base = ctx->time_base;
    ok = ok && avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    // Takes every packet the encoder has ready. EAGAIN means it wants more input, and EOF means it
    // is fully flushed; any other negative result fails the whole write.
    const auto drain = [&] {
        while (ok) {
            const int r = avcodec_receive_packet(ctx.get(), packet.get());
            if (r == AVERROR_EOF || r == AVERROR(EAGAIN))
                break;
            if (r < 0) {
                ok = false;
                break;
            }
            packet->duration = centiseconds;
            av_packet_rescale_ts(packet.get(), ctx->time_base, st->time_base);
            packet->stream_index = st->index;
            ok = av_interleaved_write_frame(out, packet.get()) >= 0;
        }
    };
    for (size_t i = 0; ok && i < frames.size(); ++i) {
        // These pts replace whatever the frames carried: with 4 cs per frame, frames 0, 1 and 2
        // get pts 0, 4 and 8.
        frames[i]->pts = int64_t(i) * centiseconds;
        ok = avcodec_send_frame(ctx.get(), frames[i].get()) >= 0;
        drain();
    }
    // A null frame flushes the encoder, and the drain after it collects the last packets before
    // the trailer is written.
    ok = ok && avcodec_send_frame(ctx.get(), nullptr) >= 0;
    drain();
    ok = ok && av_write_trailer(out) >= 0;
    if (!ok)
        setError(error, QStringLiteral("Cannot write the GIF file %1").arg(fileName));
    return ok;
}

// One picture reduced by Qt to a palette of at most 256 of its own colours (with dithering).
FramePtr paletteFrame(const QImage& picture)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    FramePtr frame = makeFrame();
    if (!frame)
        return {};
    frame->format = AV_PIX_FMT_PAL8;
    frame->width = indexed.width();
    frame->height = indexed.height();
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    for (int y = 0; y < indexed.height(); ++y)
        std::memcpy(frame->data[0] + y * frame->linesize[0], indexed.constScanLine(y), size_t(indexed.width()));
    auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
    const QList<QRgb> colours = indexed.colorTable();
    // data[1] holds 256 32-bit palette entries. Alpha is forced opaque, and entries past Qt's
    // colour table are opaque black.
    for (int c = 0; c < 256; ++c)
        palette[c] = c < colours.size() ? (colours[c] | 0xFF000000u) : 0xFF000000u;
    return frame;
}

// The frames of an animation with one palette made by libavfilter from all their colours, and
// ordered (Bayer) dithering, which keeps still parts still from frame to frame.
bool animationFrames(const QList<QImage>& pictures, std::vector<FramePtr>& out, QString* error)
{
    // Every picture is scaled to the first one's size, since the filter chain is configured for
    // that size alone.
    const QSize size = pictures.first().size();
    FilterChain chain;
    std::string message;
    VideoFormat in;
    in.width = size.width();
    in.height = size.height();
    in.pixelFormat = AV_PIX_FMT_BGR0;  // QImage::Format_RGB32 in memory
    // palettegen with stats_mode=full gives its palette only when the stream ends. paletteuse
    // holds frames until then, so frames may come out only after push(nullptr).
    if (!chain.configure("split[a][b];[a]palettegen=stats_mode=full:reserve_transparent=0[p];"
                         "[b][p]paletteuse=dither=bayer:bayer_scale=3",
                         in, 1, message)) {
        setError(error, QStringLiteral("GIF pictures cannot be written: %1").arg(QString::fromStdString(message)));
        return false;
    }
    const auto collect = [&] {
        while (FramePtr f = chain.pull())
            out.push_back(std::move(f));
    };
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QImage rgb = pictures[i].scaled(size).convertToFormat(QImage::Format_RGB32);
        FramePtr frame = makeFrame();
        if (!frame)
            return false;
        frame->format = AV_PIX_FMT_BGR0;
        frame->width = size.width();
        frame->height = size.height();
        // These pts only order the frames for the filters; encodeGif sets its own.
        frame->pts = int64_t(i) * 1000;
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return false;
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(frame->data[0] + y * frame->linesize[0], rgb.constScanLine(y), size_t(size.width()) * 4);
        if (chain.push(frame.get()) < 0)
            return false;
        collect();
    }
    chain.push(nullptr);
    collect();
    // Exactly one output frame is expected per picture, and it must be PAL8 to show that
    // paletteuse ran.
    if (out.size() != size_t(pictures.size()) || out.front()->format != AV_PIX_FMT_PAL8) {
        setError(error, QStringLiteral("GIF pictures cannot be written: the palette filters gave no frames"));
        return false;
    }
    return true;
}

}  // namespace

QString pictureExtension(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp: return QStringLiteral(".bmp");
    case PictureFormat::Jpeg: return QStringLiteral(".jpg");
    case PictureFormat::Gif: return QStringLiteral(".gif");
    case PictureFormat::Png: return QStringLiteral(".png");
    case PictureFormat::Tiff: return QStringLiteral(".tiff");
    case PictureFormat::HdPhoto: return QStringLiteral(".hdp");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral(".bmp");
}

bool writePicture(const QImage& picture, const QString& fileName, PictureFormat format, QString* error)
{
    if (picture.isNull() || picture.width() <= 0) {
        setError(error, QStringLiteral("There is no picture to save"));
        return false;
    }
    // Checked before writing, so that a failure removes only a file this call created.
    const bool existed = QFile::exists(fileName);
    bool ok = false;
    if (format == PictureFormat::Gif) {
        std::vector<FramePtr> frames;
        if (FramePtr frame = paletteFrame(picture))
            frames.push_back(std::move(frame));
        // A still GIF is a single frame; its 4 cs length is only what the muxer records.
        ok = !frames.empty() && encodeGif(frames, 4, fileName, error);
    } else if (format == PictureFormat::HdPhoto) {
        ok = hdphoto::write(picture, fileName, error);
    } else {
        const char* qtFormat = format == PictureFormat::Jpeg ? "jpeg"
                               : format == PictureFormat::Png ? "png"
                               : format == PictureFormat::Tiff ? "tiff"
                                                               : "bmp";
        QImageWriter writer(fileName, qtFormat);
        if (format == PictureFormat::Jpeg)
            writer.setQuality(90);
        // Every Qt writer gets Format_RGB32, which has no alpha, so transparency is dropped.
        ok = writer.write(picture.convertToFormat(QImage::Format_RGB32));
        if (!ok)
            setError(error, QStringLiteral("Cannot write %1: %2").arg(fileName, writer.errorString()));
    }
    if (!ok && !existed)
        QFile::remove(fileName);
    return ok;
}

bool writeAnimatedGif(const QList<QImage>& frames, int frameMs, const QString& fileName, QString* error)
{
    if (frames.isEmpty() || frames.first().isNull()) {
        setError(error, QStringLiteral("There is no picture to save"));
        return false;
    }
    const bool existed = QFile::exists(fileName);
    std::vector<FramePtr> palette;
    const bool ok = animationFrames(frames, palette, error)
                    && encodeGif(palette, std::max(2, (frameMs + 5) / 10), fileName, error);
    if (!ok && !existed)
        QFile::remove(fileName);
    return ok;
}

QImage readHdPhoto(const QString& fileName)
{
    return hdphoto::read(fileName);
}

}  // namespace media
