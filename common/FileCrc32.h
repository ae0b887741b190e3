#pragma once
// CRC-32 as zlib and PNG compute it (reflected, polynomial EDB88320, start and final
// complement), over byte blocks or a whole file.

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace common {

// Continues a CRC over more bytes; start with crc = 0.
uint32_t Crc32Update(uint32_t crc, QByteArrayView bytes);

// The CRC of a whole file, read in blocks; a file that cannot be opened or read gives 0.
uint32_t FileCrc32(const QString& fileName);

}  // namespace common
