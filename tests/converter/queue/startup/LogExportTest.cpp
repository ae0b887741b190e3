/*
 * Checks the log export format against referenceExport, a step-by-step model of it. The format is
 * a LOG10 header and the two seed bytes, then the log transformed in blocks of 10000 bytes by two
 * rolling byte states. The fixture gives each test a temporary folder with a source log path and a
 * target path. The tests cover round trips through decode, the counter restart at a block edge and
 * the header. They also cover failures that leave the files as they were, and the header line that
 * startEncoderLog writes.
 */
#include "converter/queue/ConverterLog.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

// The rule written out block by block, as the log is read.
QByteArray referenceExport(const QByteArray& log, uint8_t seed1, uint8_t seed2)
{
    QByteArray out("LOG10");
    // The seven-byte header holds five letters and the two seeds, so an export is always n + 7
    // bytes.
    out.append(char(seed1)).append(char(seed2));
    // The states carry over from block to block; only the counter starts again.
    uint8_t s1 = seed1, s2 = seed2;
    for (qsizetype start = 0; start < log.size(); start += 10000) {
        const QByteArray block = log.mid(start, 10000);
        QByteArray changed = block;
        uint8_t counter = 0;
        for (qsizetype i = 0; i < block.size(); ++i) {
            counter = uint8_t(counter + 1);  // the counter runs in byte arithmetic
            s1 = uint8_t(s1 - counter);
            s2 = uint8_t(s2 + counter);
            const int full = int(i + 1);
            // Odd 1-based positions subtract s1 and even ones add s2, both already stepped for
            // this byte. So byte 0 becomes b0 - (seed1 - 1), and byte 1 becomes b1 + (seed2 + 1 +
            // 2).
            changed[i] = (full % 2) ? char(uint8_t(block[i]) - s1) : char(uint8_t(block[i]) + s2);
        }
        out += changed;
    }
    return out;
}

// Drawn from the unseeded global generator, so the contents differ between runs.
QByteArray randomLog(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (auto& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

class LogExportFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString temp = dir.filePath(QStringLiteral("~kt.tmp"));
    QString target = dir.filePath(QStringLiteral("Converter.Log"));

    // A failed ASSERT here returns only from this helper.
    void writeTemp(const QByteArray& bytes)
    {
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readTarget()
    {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(LogExportFiles, ExportFollowsTheRollingRuleAndDecodesBack)
{
    // The lengths sit around 256, where the byte counter wraps, and around the block size of
    // 10000.
    for (const qsizetype n : {0, 1, 2, 255, 256, 9999, 10000, 10001, 20000, 25003}) {
        const QByteArray log = randomLog(n);
        writeTemp(log);
        ASSERT_TRUE(ExportLogFile(temp, target)) << n;
        const QByteArray exported = readTarget();
        EXPECT_EQ(exported.size(), n + 7);
        EXPECT_EQ(exported, referenceExport(log, LogExport::kSeed1, LogExport::kSeed2)) << n;
        // value_or falls back to "x", which differs from the empty log, so a failed decode of the
        // empty log cannot pass.
        EXPECT_EQ(LogExport::decode(exported).value_or(QByteArray("x")), log) << n;
        // The export consumes the source log.
        EXPECT_FALSE(QFile::exists(temp));
    }
}

TEST_F(LogExportFiles, TheLastByteOfA10001ByteLogUsesARestartedCounter)
{
    const QByteArray log(10001, 'A');
    const QByteArray e10001 = LogExport::encode(log);
    const QByteArray e10000 = LogExport::encode(log.left(10000));
    // All bytes up to the end of the first block must match, since the extra byte starts a new
    // block.
    ASSERT_EQ(e10001.left(10007), e10000);

    // States after the first block: s1 = seed1 - sum(1..10000), s2 = seed2 + sum(1..10000),
    // the counter taken modulo 256 at each step.
    uint8_t s1 = LogExport::kSeed1, s2 = LogExport::kSeed2;
    for (int c = 1; c <= 10000; ++c) {
        s1 = uint8_t(s1 - uint8_t(c));
        s2 = uint8_t(s2 + uint8_t(c));
    }
    // restarted uses counter 1, so s1 drops by 1. continued uses counter 10001, which byte
    // arithmetic takes as 17.
    const uint8_t restarted = uint8_t('A' - uint8_t(s1 - 1));     // counter 1: odd, minus state 1
    const uint8_t continued = uint8_t('A' - uint8_t(s1 - uint8_t(10001)));  // a counter running on
    EXPECT_EQ(uint8_t(e10001[10007]), restarted);
    // Shows the two models differ for this input, so the check above tells them apart.
    EXPECT_NE(restarted, continued);
}

TEST_F(LogExportFiles, HeaderIsLog10AndTheTwoSeeds)
{
    const QByteArray e = LogExport::encode("abc");
    EXPECT_EQ(e.left(5), QByteArray("LOG10"));
    EXPECT_EQ(uint8_t(e[5]), LogExport::kSeed1);
    EXPECT_EQ(uint8_t(e[6]), LogExport::kSeed2);
    // A different version tag is rejected.
    EXPECT_FALSE(LogExport::decode("LOG11xx").has_value());
}

TEST_F(LogExportFiles, AMissingLogOrAnUnwritableTargetChangesNothing)
{
    // With no source log, the export fails and creates no target.
    EXPECT_FALSE(ExportLogFile(temp, target));
    EXPECT_FALSE(QFile::exists(target));

    writeTemp("keep me");
    EXPECT_FALSE(ExportLogFile(temp, dir.filePath(QStringLiteral("no/such/folder/Converter.Log"))));
    EXPECT_TRUE(QFile::exists(temp));  // the log is not lost when it could not be exported
}

TEST_F(LogExportFiles, ANewLogReplacesALeftoverAndStartsWithItsHeader)
{
    writeTemp("old run\r\n");
    // The leftover content is dropped, not appended to.
    ASSERT_TRUE(startEncoderLog(temp, QStringLiteral("Linux 6.1"), QStringLiteral("64 bit")));
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Log]\r\nID=,Version: 20130506 ,WinOS: Linux 6.1 ( 64 bit )\r\n"));
}

}  // namespace
