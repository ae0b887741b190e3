#include "platform/media/pictures/PictureReader.h"

#include "common/FileNameBytes.h"

#include "platform/media/pictures/PictureFileEnd.h"

#include <QColorSpace>

#include <algorithm>
#include <mutex>

namespace media {

namespace {

// Qt's limit is one for the whole process; only this reader sets it, once, before its first read.
void admitCameraPictures()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kPictureMemoryLimitMB); });
}

// What a decode of `size` in `format` allocates, as Qt counts it (rows padded to 32 bits).
qint64 decodeBytes(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 row = (qint64(size.width()) * std::max(bits, 1) + 31) / 32 * 4;
    return row * size.height();
}

// A colour space the file's own ICC profile gives is converted to sRGB. A PNG's bare gAMA chunk
// is no profile: such a picture is taken as sRGB, as before.
void convertToSrgb(QImage& image, const QByteArray& format, const QString& file)
{
    const QColorSpace space = image.colorSpace();
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return;
    if (format == "png" && !pngCarriesIccProfile(file)) {
        image.setColorSpace(QColorSpace::SRgb);
        return;
    }
    // Qt converts the colour space of RGB pictures: a grey or palette picture becomes one first.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    case QImage::Format_Grayscale16:
        image.convertTo(QImage::Format_RGBX64);
        break;
    default:
        break;
    }
    image.setColorSpace(space);
    image.convertToColorSpace(QColorSpace::SRgb);
}

}  // namespace

// A name that is not UTF-8 is read through its bytes.
PictureReader::PictureReader(const QString& file) : file_(common::openablePath(file))
{
    admitCameraPictures();
    // A damaged metadata segment that would lose the next one is mended in memory first.
    if (QByteArray mended = mendedJpeg(file_); !mended.isEmpty()) {
        mended_.setData(mended);
        mended_.open(QIODevice::ReadOnly);
        reader_.setDevice(&mended_);
    } else {
        reader_.setFileName(file_);
    }
    // Qt 6 leaves the orientation unapplied unless asked.
    reader_.setAutoTransform(true);
}

bool PictureReader::quarterTurned()
{
    // Known from the header alone: the JPEG reader finds the EXIF segment before decoding.
    return reader_.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

DisplayTurn PictureReader::turn()
{
    // Qt mirrors or flips first, then turns clockwise; a flip is a mirror and a half turn.
    const QImageIOHandler::Transformations t = reader_.transformation();
    const bool mirror = t.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = t.testFlag(QImageIOHandler::TransformationFlip);
    const int quarters = (t.testFlag(QImageIOHandler::TransformationRotate90) ? 1 : 0) + (flip ? 2 : 0);
    return {mirror != flip, quarters % 4};
}

QSize PictureReader::size()
{
    const QSize stored = reader_.size();
    return stored.isValid() && quarterTurned() ? stored.transposed() : stored;
}

void PictureReader::setScaledSize(QSize seen)
{
    reader_.setScaledSize(seen.isValid() && quarterTurned() ? seen.transposed() : seen);
}

QImage PictureReader::read()
{
    // Asked before reading: a reader that has read its picture no longer names its format.
    const QByteArray format = reader_.format();
    QImage image = reader_.read();
    if (!image.isNull())
        convertToSrgb(image, format, file_);
    return image;
}

QString PictureReader::problem()
{
    const QSize stored = reader_.size();
    if (!reader_.canRead() || !stored.isValid() || stored.isEmpty())
        return reader_.errorString();
    if (decodeBytes(stored, reader_.imageFormat()) > qint64(kPictureMemoryLimitMB) << 20)
        return QStringLiteral("a picture of %1 x %2 takes more than the %3 MB a picture may take")
            .arg(stored.width())
            .arg(stored.height())
            .arg(kPictureMemoryLimitMB);
    if (mended_.isOpen()) {
        QBuffer whole(&mended_.buffer());
        whole.open(QIODevice::ReadOnly);
        return pictureFileEndProblem(whole);
    }
    return pictureFileEndProblem(file_);
}

QImage readPicture(const QString& file, QString* error)
{
    PictureReader reader(file);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

}  // namespace media
