/*
 * Checks the CRC-32 helpers against a slow bitwise reference over pseudo-random data of chosen
 * sizes. It also checks the standard check value for "123456789" and that an empty or unreadable
 * input gives 0. Crc32Update is shown to continue a running CRC across pieces.
 */
#include "common/FileCrc32.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bit by bit, independent of the table the code uses.
uint32_t referenceCrc32(const QByteArray& bytes)
{
    // Standard reflected CRC-32: start at all ones, use polynomial 0xEDB88320, and invert at the
    // end.
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // An xorshift generator with a fixed seed, so the same bytes, and thus any failure, come back
    // on every run.
    uint32_t x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

}  // namespace

TEST(FileCrc32, KnownAnswerAndEmptyFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(common::FileCrc32(writeFile(dir, "digits", "123456789")), 0xCBF43926u);
    EXPECT_EQ(common::FileCrc32(writeFile(dir, "empty", {})), 0u);
}

TEST(FileCrc32, BlockBoundariesMatchBitwiseReference)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The sizes sit around 65521 and twice that, so any fixed-size reading loop hits its edges
    // exactly, one short and one over.
    for (qsizetype size : {qsizetype(1), qsizetype(65520), qsizetype(65521), qsizetype(65522),
                           qsizetype(131042), qsizetype(131043), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = noise(size);
        const QString path = writeFile(dir, QString::number(size), bytes);
        EXPECT_EQ(common::FileCrc32(path), referenceCrc32(bytes));
    }
}

TEST(FileCrc32, UpdateContinuesOverPieces)
{
    const QByteArray bytes = noise(1000);
    // Starting at 0 and passing the first result back in gives the CRC of all 1000 bytes, so the
    // value carried between calls is the finished CRC of the bytes so far.
    const uint32_t first = common::Crc32Update(0, QByteArrayView(bytes).first(333));
    EXPECT_EQ(common::Crc32Update(first, QByteArrayView(bytes).sliced(333)), referenceCrc32(bytes));
}

TEST(FileCrc32, UnreadableGivesZero)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file, a folder and an empty path all give 0, the same as an empty file.
    EXPECT_EQ(common::FileCrc32(dir.filePath("missing")), 0u);
    EXPECT_EQ(common::FileCrc32(dir.path()), 0u);  // a folder
    EXPECT_EQ(common::FileCrc32(QString()), 0u);
}
