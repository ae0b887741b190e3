#pragma once
// Picture files as they are seen. Every picture either program reads from a file (photos, the
// album's header, trailer, background and frame pictures, added pictures, the converter's
// watermark) is read here, so one rule holds for all of them:
//
// - An orientation the file carries (EXIF orientation 1 to 8 in a JPEG, the orientation tag of
//   a TIFF) is applied when the picture is read: the picture comes as photo viewers and the
//   ffmpeg tool show it. A picture without one reads as it is stored.
// - size() is the size as seen, read from the file's header before decoding.
// - setScaledSize() takes the size as seen. Qt's readers scale in the stored orientation before
//   they turn, so a quarter-turned picture's size is asked for transposed.
// - Turns and mirrors the user chooses apply on top of the picture as seen.
// - Colours come as sRGB: a picture with its own colour space (an embedded ICC profile, a PNG's
//   gamma and chromaticities) is converted to sRGB when read; one without is taken as sRGB.
// - A decode may take up to kPictureMemoryLimitMB (Qt's own limit, 128 MB, refuses what phones
//   and raw converters make). A reader that scales while it decodes (JPEG) is asked for the size
//   the picture is drawn at, so it holds only that.
// - A JPEG is read as viewers read it: stray bytes before a marker are skipped, and a metadata
//   segment (a damaged EXIF block) that says it is longer than it is ends where the next one
//   begins (mendedJpeg in PictureFileEnd.h), so the segment after it is not lost.
// - problem() finds, without decoding, a picture that cannot be read whole: callers that list
//   pictures refuse it then, never half-way through a run.
// Any thread; a reader belongs to one thread.

#include "platform/media/pictures/DisplayTurn.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

namespace media {

// The most one decode may take, in MiB: a 108-megapixel photo at 8 bits a channel (412 MiB) and a
// 24-megapixel one at 16 bits (183 MiB) are read whole, a 12000 x 9000 one at 16 bits is not.
inline constexpr int kPictureMemoryLimitMB = 512;

class PictureReader {
public:
    explicit PictureReader(const QString& file);

    // The size as seen; invalid when the header cannot be read.
    QSize size();
    // The size (as seen) to decode at; an invalid size decodes the whole picture.
    void setScaledSize(QSize seen);
    // The picture as seen; a null image when it cannot be read (errorString() says why).
    QImage read();

    // How the file's own orientation turns the stored picture; none without one.
    DisplayTurn turn();

    // Why the whole picture cannot be read, found without decoding it; empty when it can. The
    // header cannot be read, the whole picture takes more than kPictureMemoryLimitMB, or the
    // file ends before its picture does or is damaged (PictureFileEnd.h). In English, for logs.
    QString problem();

    bool canRead() const { return reader_.canRead(); }
    QString errorString() const { return reader_.errorString(); }

private:
    bool quarterTurned();

    QString file_;
    QBuffer mended_;  // a JPEG's bytes with a damaged segment mended (PictureFileEnd.h)
    QImageReader reader_;
};

// The whole picture of a file as seen; a null image, and the reader's words in error, when it
// cannot be read.
QImage readPicture(const QString& file, QString* error = nullptr);

}  // namespace media
