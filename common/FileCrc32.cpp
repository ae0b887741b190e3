/*
 * Computes CRC-32 with a 256-entry table built at compile time. Crc32Update folds in one byte at a
 * time, and FileCrc32 reads a file in fixed blocks and chains those updates.
 */
#include "common/FileCrc32.h"

#include <QFile>
#include <array>

namespace common {

namespace {

constexpr std::array<uint32_t, 256> makeCrc32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc32Table = makeCrc32Table();

// The block size the file reader has always used; kept so reads look the same.
constexpr qint64 kFileBlockSize = 65521;

}  // namespace

uint32_t Crc32Update(uint32_t crc, QByteArrayView bytes)
{
    // Complementing on entry undoes the previous call's final complement, so chained calls over
    // split bytes equal one call over all of them.
    uint32_t c = ~crc;
    for (char ch : bytes)
        c = kCrc32Table[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32_t FileCrc32(const QString& fileName)
{
    if (fileName.isEmpty())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray block(kFileBlockSize, Qt::Uninitialized);
    uint32_t crc = 0;
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return 0;
        if (got == 0)
            break;
        crc = Crc32Update(crc, QByteArrayView(block.constData(), got));
    }
    // An empty file keeps the starting 0, which is the same value a failure returns.
    return crc;
}

}  // namespace common
