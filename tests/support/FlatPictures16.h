#pragma once
// 16-bit RGB pictures of one colour, as raw converters export them, written straight to a PNG or
// TIFF file: a 24-megapixel one costs the test a few hundred kilobytes and well under a second
// (the rows are deflated as they are made, never held whole). Needs zlib (ZLIB::ZLIB).
#include "common/FileCrc32.h"

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>
#include <zlib.h>

#include <cstdint>
#include <functional>

namespace flat16 {

// Deflates `rows` rows of bytes that make(row) gives, as one zlib stream.
inline QByteArray deflateRows(int rows, const std::function<QByteArray(int)>& make)
{
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return {};
    QByteArray out;
    char buffer[1 << 16];
    for (int row = 0; row < rows; ++row) {
        QByteArray in = make(row);
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        const int flush = row + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    return out;
}

// One pixel's six bytes, big-endian (PNG) or little-endian (TIFF).
inline QByteArray pixel16(uint16_t r, uint16_t g, uint16_t b, bool bigEndian)
{
    QByteArray p;
    for (uint16_t v : {r, g, b}) {
        if (bigEndian)
            p.append(char(v >> 8)).append(char(v & 0xFF));
        else
            p.append(char(v & 0xFF)).append(char(v >> 8));
    }
    return p;
}

inline void put32(QByteArray& a, uint32_t v, bool bigEndian)
{
    for (int k = 0; k < 4; ++k)
        a.append(char(bigEndian ? v >> (24 - 8 * k) : v >> (8 * k)));
}

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray c;
    put32(c, uint32_t(data.size()), true);
    const QByteArray body = type + data;
    c.append(body);
    put32(c, common::Crc32Update(0, body), true);
    return c;
}

// An 8-bit value v as 16 bits (v * 257), so it reads back as v.
inline bool writePng(const QString& path, QSize size, uint8_t r, uint8_t g, uint8_t b)
{
    QByteArray ihdr;
    put32(ihdr, uint32_t(size.width()), true);
    put32(ihdr, uint32_t(size.height()), true);
    ihdr.append(char(16)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    const QByteArray first = QByteArray(1, '\0') + pixel16(r * 257, g * 257, b * 257, true).repeated(size.width());
    // Every row after the first is "the row above": filter 2 with nothing added.
    const QByteArray same = QByteArray(1, '\2') + QByteArray(size.width() * 6, '\0');
    const QByteArray idat = deflateRows(size.height(), [&](int row) { return row == 0 ? first : same; });
    QFile f(path);
    if (idat.isEmpty() || !f.open(QIODevice::WriteOnly))
        return false;
    f.write("\x89PNG\r\n\x1a\n", 8);
    f.write(pngChunk("IHDR", ihdr));
    f.write(pngChunk("IDAT", idat));
    f.write(pngChunk("IEND", {}));
    return f.error() == QFile::NoError;
}

// Deflate-compressed, one strip of 16 rows after another; every strip holds the same bytes.
inline bool writeTiff(const QString& path, QSize size, uint8_t r, uint8_t g, uint8_t b)
{
    const int rowsPerStrip = 16;
    const int strips = (size.height() + rowsPerStrip - 1) / rowsPerStrip;
    const QByteArray row = pixel16(r * 257, g * 257, b * 257, false).repeated(size.width());
    const QByteArray full = deflateRows(rowsPerStrip, [&](int) { return row; });
    const int lastRows = size.height() - (strips - 1) * rowsPerStrip;
    const QByteArray last = deflateRows(lastRows, [&](int) { return row; });
    if (full.isEmpty() || last.isEmpty())
        return false;

    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t ifdAt = 8;
    const int entries = 10;
    const uint32_t extra = ifdAt + 2 + entries * 12 + 4;  // after the directory
    const uint32_t bitsAt = extra;
    const uint32_t offsetsAt = bitsAt + 6 + 2;
    const uint32_t countsAt = offsetsAt + 4 * strips;
    const uint32_t dataAt = countsAt + 4 * strips;
    const Entry dir[entries] = {
        {256, 4, 1, uint32_t(size.width())}, {257, 4, 1, uint32_t(size.height())},
        {258, 3, 3, bitsAt},                 {259, 3, 1, 8},
        {262, 3, 1, 2},                      {273, 4, uint32_t(strips), offsetsAt},
        {277, 3, 1, 3},                      {278, 4, 1, uint32_t(rowsPerStrip)},
        {279, 4, uint32_t(strips), countsAt}, {284, 3, 1, 1},
    };
    QByteArray head("II*\0", 4);
    put32(head, ifdAt, false);
    head.append(char(entries)).append('\0');
    for (const Entry& e : dir) {
        head.append(char(e.tag & 0xFF)).append(char(e.tag >> 8)).append(char(e.type)).append('\0');
        put32(head, e.count, false);
        if (e.type == 3 && e.count == 1)
            head.append(char(e.value & 0xFF)).append(char(e.value >> 8)).append('\0').append('\0');
        else
            put32(head, e.value, false);
    }
    put32(head, 0, false);  // no next directory
    for (int k = 0; k < 3; ++k)
        head.append(char(16)).append('\0');
    head.append('\0').append('\0');
    uint32_t at = dataAt;
    for (int s = 0; s < strips; ++s) {
        put32(head, at, false);
        at += uint32_t(s + 1 == strips ? last.size() : full.size());
    }
    for (int s = 0; s < strips; ++s)
        put32(head, uint32_t(s + 1 == strips ? last.size() : full.size()), false);
    QFile f(path);
    if (uint32_t(head.size()) != dataAt || !f.open(QIODevice::WriteOnly))
        return false;
    f.write(head);
    for (int s = 0; s < strips; ++s)
        f.write(s + 1 == strips ? last : full);
    return f.error() == QFile::NoError;
}

}  // namespace flat16
