#pragma once
// A JPEG with an EXIF orientation, as a phone writes one: the picture as stored, saved by Qt,
// with an APP1 "Exif" segment holding one IFD entry, Orientation (0x0112), spliced in after
// the start-of-image marker. Written without another program.

#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>

// The EXIF orientations as seen: the corners (top left, top right, bottom left, bottom right) of
// a stored picture whose corners are "rgby" (quarterPicture), for orientations 1 to 8.
inline const char* const kExifSeenCorners[9] = {"", "rgby", "gryb", "ybgr", "byrg", "rbgy", "bryg", "ygbr", "gyrb"};

// A quarter turn (orientations 5 to 8) swaps the sides.
inline bool exifQuarterTurned(int orientation) { return orientation >= 5 && orientation <= 8; }

// jpeg with an APP1 segment carrying orientation (little-endian TIFF header, as most phones).
inline QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff;
    auto le16 = [&tiff](uint16_t v) {
        tiff.append(char(v & 0xff));
        tiff.append(char(v >> 8));
    };
    auto le32 = [&](uint32_t v) {
        le16(uint16_t(v & 0xffff));
        le16(uint16_t(v >> 16));
    };
    tiff.append("II", 2);
    le16(42);
    le32(8);        // the first IFD follows the header
    le16(1);        // one entry
    le16(0x0112);   // Orientation
    le16(3);        // SHORT
    le32(1);        // one value, held in the entry itself
    le16(uint16_t(orientation));
    le16(0);
    le32(0);        // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8));
    segment.append(char(length & 0xff));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Saves stored as a JPEG marked with orientation; false when it cannot be written.
inline bool saveMarkedJpeg(const QImage& stored, const QString& path, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "JPEG", 95) || !jpeg.startsWith("\xff\xd8"))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(withExifOrientation(jpeg, orientation)) > 0;
}
