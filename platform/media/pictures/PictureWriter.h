#pragma once
// Writes a picture to a file in one of the snapshot formats: BMP, JPEG, PNG and TIFF through
// Qt's writers, GIF through libavcodec's GIF encoder (a palette of the picture's own colours),
// HD Photo (JPEG XR) through jxrlib. A failure leaves no partial file behind.

#include <QImage>
#include <QList>
#include <QString>

namespace media {

// Numbered as the converter's settings store the snapshot format.
enum class PictureFormat { Bmp = 0, Jpeg = 1, Gif = 2, Png = 3, Tiff = 4, HdPhoto = 5 };

// The file name ending of a format, with its dot (".bmp", ".jpg", ".gif", ".png", ".tiff", ".hdp").
QString pictureExtension(PictureFormat format);

// False, with a text a user can act on in error, when the picture could not be written.
bool writePicture(const QImage& picture, const QString& fileName, PictureFormat format, QString* error = nullptr);

// An animated GIF that loops for ever: every frame shown for frameMs (whole centiseconds, at
// least 2), each at the size of the first. False, with the reason in error, on failure.
bool writeAnimatedGif(const QList<QImage>& frames, int frameMs, const QString& fileName, QString* error = nullptr);

// Reads an HD Photo file back (used where Qt has no reader for it); a null image on failure.
QImage readHdPhoto(const QString& fileName);

}  // namespace media
