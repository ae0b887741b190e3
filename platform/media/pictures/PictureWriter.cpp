#include "platform/media/pictures/PictureWriter.h"

#include "platform/media/FFmpegUtil.h"
#include "platform/media/pictures/HdPhoto.h"

#include <QFile>
#include <QImageWriter>

#include <cstring>

namespace media {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// One picture through libavcodec's GIF encoder and the GIF muxer. Qt reduces the picture to a
// palette of at most 256 of its own colours first (with dithering).
bool writeGif(const QImage& picture, const QString& fileName, QString* error)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    const QByteArray name = QFile::encodeName(fileName);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    AVFormatContext* out = nullptr;
    if (!codec || avformat_alloc_output_context2(&out, nullptr, "gif", name.constData()) < 0 || !out) {
        setError(error, QStringLiteral("GIF pictures cannot be written: the GIF encoder is missing"));
        return false;
    }
    OutputFormatPtr owner(out);
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    FramePtr frame = makeFrame();
    PacketPtr packet = makePacket();
    if (!ctx || !frame || !packet)
        return false;
    ctx->width = indexed.width();
    ctx->height = indexed.height();
    ctx->pix_fmt = AV_PIX_FMT_PAL8;
    ctx->time_base = AVRational{1, 25};
    bool ok = avcodec_open2(ctx.get(), codec, nullptr) >= 0;
    AVStream* st = ok ? avformat_new_stream(out, nullptr) : nullptr;
    ok = st && avcodec_parameters_from_context(st->codecpar, ctx.get()) >= 0;
    if (ok) {
        st->time_base = ctx->time_base;
        frame->format = AV_PIX_FMT_PAL8;
        frame->width = ctx->width;
        frame->height = ctx->height;
        ok = av_frame_get_buffer(frame.get(), 0) >= 0;
    }
    if (ok) {
        for (int y = 0; y < indexed.height(); ++y)
            std::memcpy(frame->data[0] + y * frame->linesize[0], indexed.constScanLine(y), size_t(indexed.width()));
        auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
        const QList<QRgb> colours = indexed.colorTable();
        for (int i = 0; i < 256; ++i)
            palette[i] = i < colours.size() ? (colours[i] | 0xFF000000u) : 0xFF000000u;
        frame->pts = 0;
        ok = avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0
             && avcodec_send_frame(ctx.get(), frame.get()) >= 0 && avcodec_send_frame(ctx.get(), nullptr) >= 0;
        while (ok) {
            const int r = avcodec_receive_packet(ctx.get(), packet.get());
            if (r == AVERROR_EOF)
                break;
            if (r < 0) {
                ok = false;
                break;
            }
            av_packet_rescale_ts(packet.get(), ctx->time_base, st->time_base);
            packet->stream_index = st->index;
            ok = av_interleaved_write_frame(out, packet.get()) >= 0;
        }
        ok = ok && av_write_trailer(out) >= 0;
    }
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
        ok = writeGif(picture, fileName, error);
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

QImage readHdPhoto(const QString& fileName)
{
    return hdphoto::read(fileName);
}

}  // namespace media
