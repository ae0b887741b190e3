#include "platform/media/pictures/PictureWriter.h"

#include "platform/media/FFmpegUtil.h"
#include "platform/media/pictures/HdPhoto.h"

#include <QFile>
#include <QImageWriter>

#include <algorithm>
#include <cstring>

namespace media {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Pictures through libavcodec's GIF encoder and the GIF muxer, each shown for centiseconds (the
// muxer loops the animation for ever). Qt reduces each picture to a palette of at most 256 of
// its own colours first.
bool writeGifFrames(const QList<QImage>& pictures, int centiseconds, Qt::ImageConversionFlags dither,
                    const QString& fileName, QString* error)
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
    if (!ctx || !packet)
        return false;
    const QSize size = pictures.first().size();
    ctx->width = size.width();
    ctx->height = size.height();
    ctx->pix_fmt = AV_PIX_FMT_PAL8;
    ctx->time_base = AVRational{1, 100};
    bool ok = avcodec_open2(ctx.get(), codec, nullptr) >= 0;
    AVStream* st = ok ? avformat_new_stream(out, nullptr) : nullptr;
    ok = st && avcodec_parameters_from_context(st->codecpar, ctx.get()) >= 0;
    if (ok)
        st->time_base = ctx->time_base;
    ok = ok && avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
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
    for (qsizetype i = 0; ok && i < pictures.size(); ++i) {
        const QImage indexed = pictures[i].scaled(size).convertToFormat(QImage::Format_Indexed8, dither);
        FramePtr frame = makeFrame();
        ok = frame != nullptr;
        if (ok) {
            frame->format = AV_PIX_FMT_PAL8;
            frame->width = ctx->width;
            frame->height = ctx->height;
            ok = av_frame_get_buffer(frame.get(), 0) >= 0;
        }
        if (!ok)
            break;
        for (int y = 0; y < indexed.height(); ++y)
            std::memcpy(frame->data[0] + y * frame->linesize[0], indexed.constScanLine(y), size_t(indexed.width()));
        auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
        const QList<QRgb> colours = indexed.colorTable();
        for (int c = 0; c < 256; ++c)
            palette[c] = c < colours.size() ? (colours[c] | 0xFF000000u) : 0xFF000000u;
        frame->pts = int64_t(i) * centiseconds;
        ok = avcodec_send_frame(ctx.get(), frame.get()) >= 0;
        drain();
    }
    ok = ok && avcodec_send_frame(ctx.get(), nullptr) >= 0;
    drain();
    ok = ok && av_write_trailer(out) >= 0;
    if (!ok)
        setError(error, QStringLiteral("Cannot write the GIF file %1").arg(fileName));
    return ok;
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
    return QStringLiteral(".bmp");
}

bool writePicture(const QImage& picture, const QString& fileName, PictureFormat format, QString* error)
{
    if (picture.isNull() || picture.width() <= 0) {
        setError(error, QStringLiteral("There is no picture to save"));
        return false;
    }
    const bool existed = QFile::exists(fileName);
    bool ok = false;
    if (format == PictureFormat::Gif) {
        ok = writeGifFrames({picture}, 4, Qt::DiffuseDither, fileName, error);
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
    // Ordered dithering keeps still parts of the animation still from frame to frame.
    const bool ok = writeGifFrames(frames, std::max(2, (frameMs + 5) / 10), Qt::OrderedDither, fileName, error);
    if (!ok && !existed)
        QFile::remove(fileName);
    return ok;
}

QImage readHdPhoto(const QString& fileName)
{
    return hdphoto::read(fileName);
}

}  // namespace media
