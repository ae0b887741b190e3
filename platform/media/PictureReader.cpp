#include "platform/media/PictureReader.h"

namespace media {

PictureReader::PictureReader(const QString& file) : reader_(file)
{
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
    return reader_.read();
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
