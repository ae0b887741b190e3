/*
 * Tests the text layer of the OS platform: code page conversion, simplified and traditional
 * Chinese mapping, and encoding detection on raw samples. It also tests LoadTextFile,
 * LoadTextToMemo and DetectLrcFileEncoding on real files written into a temporary folder. The same
 * lyric, held in both Chinese scripts, is encoded in each format and must load back into identical
 * lines. A TextSystem pairs a Chinese variant with an ANSI code page and stands in for the
 * machine's locale, so one sample can be checked as if read on a simplified, a traditional or a
 * western system.
 */
#include "platform/os/CodePages.h"
#include "platform/os/TextLoading.h"
#include "tests/support/ByteFileFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::os;

namespace {

// The same lyric in simplified characters, in LRC form with a title tag and timestamps; each line
// ends in a newline, so splitting it leaves a trailing empty part.
const QString kSimplified = QStringLiteral(
    "[ti:月亮代表我的心]\n[00:01.00]你问我爱你有多深\n[00:05.00]我爱你有几分\n[00:09.00]我的情也真\n"
    "[00:13.00]我的爱也真\n[00:17.00]月亮代表我的心\n[00:21.00]轻轻的一个吻\n[00:25.00]已经打动我的心\n"
    "[00:29.00]深深的一段情\n[00:33.00]教我思念到如今\n");
// The same lines as kSimplified, character for character, in traditional script, so that
// conversions between the two can be compared exactly.
const QString kTraditional = QStringLiteral(
    "[ti:月亮代表我的心]\n[00:01.00]你問我愛你有多深\n[00:05.00]我愛你有幾分\n[00:09.00]我的情也真\n"
    "[00:13.00]我的愛也真\n[00:17.00]月亮代表我的心\n[00:21.00]輕輕的一個吻\n[00:25.00]已經打動我的心\n"
    "[00:29.00]深深的一段情\n[00:33.00]教我思念到如今\n");

const TextSystem kSimplifiedSystem{ChineseVariant::Simplified, kCodePageGB};
const TextSystem kTraditionalSystem{ChineseVariant::Traditional, kCodePageBig5};
const TextSystem kWesternSystem{ChineseVariant::None, kCodePageWestern};

// Copies the QString's 16-bit units as they lie in memory, two bytes per unit, with no byte-order
// mark.
QByteArray utf16le(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }
QByteArray utf16be(const QString& s)
{
    QByteArray b = utf16le(s);
    // Swaps each byte pair; the k + 1 bound keeps a lone last byte of an odd-sized buffer from
    // being touched.
    for (qsizetype k = 0; k + 1 < b.size(); k += 2)
        std::swap(b[k], b[k + 1]);
    return b;
}

// Takes write() and dir from ByteFileFolder; write() returns the path of the file it created, and
// the tests below rely on that.
class TextFiles : public ByteFileFolder {};

}  // namespace

// The byte pairs come from the comment above; conversion must work in both directions for both
// code pages.
TEST(CodePages, ConvertsKnownBytesOfBothChineseCodePagesByName)
{
    // 你好 in GBK and in Big5.
    EXPECT_EQ(CodePageToWide(QByteArray("\xC4\xE3\xBA\xC3"), 936), QStringLiteral("你好"));
    EXPECT_EQ(CodePageToWide(QByteArray("\xA7\x41\xA6\x6E"), 950), QStringLiteral("你好"));
    EXPECT_EQ(WideToCodePage(QStringLiteral("你好"), 936), QByteArray("\xC4\xE3\xBA\xC3"));
    EXPECT_EQ(WideToCodePage(QStringLiteral("你好"), 950), QByteArray("\xA7\x41\xA6\x6E"));
}

// Anything that has no place in the target code page becomes '?'.
TEST(CodePages, BytesAndCharactersWithoutAPlaceBecomeTheDefaultCharacter)
{
    // A lead byte cut off at the end, and an undefined pair in the middle.
    EXPECT_EQ(CodePageToWide(QByteArray("\xC4\xE3\xBA"), 936), QStringLiteral("你?"));
    // The emoji is a UTF-16 surrogate pair, so it turns into two '?' characters, one for each
    // unit.
    EXPECT_EQ(WideToCodePage(QStringLiteral("a😀b"), 936), QByteArray("a??b"));
    EXPECT_EQ(WideToCodePage(QStringLiteral("Ω"), 1252), QByteArray("?"));
}

TEST(CodePages, SimplifiedAndTraditionalMappingGoesBothWays)
{
    EXPECT_EQ(toTraditionalChinese(QStringLiteral("爱你几分")), QStringLiteral("愛你幾分"));
    EXPECT_EQ(toSimplifiedChinese(QStringLiteral("愛你幾分")), QStringLiteral("爱你几分"));
    const QByteArray gb = WideToCodePage(QStringLiteral("轻轻的一个吻"), 936);
    // GB2Big and Big2GB work on bytes: the GB bytes must convert into Big5 bytes of the
    // traditional text, and back again.
    EXPECT_EQ(CodePageToWide(GB2Big(gb), 950), QStringLiteral("輕輕的一個吻"));
    EXPECT_EQ(CodePageToWide(Big2GB(GB2Big(gb)), 936), QStringLiteral("轻轻的一个吻"));
}

// Each case gives a sample, the system it is read on, and the code the detector must return; the
// system must never change the answer for GB, Big5 or UTF-8.
TEST(TextEncodingDetection, TellsEachEncodingWithoutAMark)
{
    const QString ascii = QStringLiteral("[00:01.00]Hello there\r\n[00:02.50]General Kenobi\r\n");
    struct Case {
        const char* what;
        QByteArray sample;
        TextSystem system;
        int expected;
    } cases[] = {
        {"plain ASCII", ascii.toLatin1(), kSimplifiedSystem, kTextAnsi},
        {"Chinese UTF-8", kSimplified.toUtf8(), kSimplifiedSystem, kTextUtf8},
        // Short non-Chinese UTF-8 scores like GB on the lead-byte statistics; it is valid UTF-8.
        {"typographic quotes UTF-8", QByteArray("[00:01.00]I\xE2\x80\x99m \xE2\x80\x9Chere\xE2\x80\x9D now\xE2\x80\xA6"),
         kSimplifiedSystem, kTextUtf8},
        {"Latin UTF-8", QStringLiteral("[00:02.00]Café déjà vu").toUtf8(), kSimplifiedSystem, kTextUtf8},
        {"Cyrillic UTF-8", QStringLiteral("[00:03.00]Привет").toUtf8(), kTraditionalSystem, kTextUtf8},
        {"UTF-8 cut inside its last character", kSimplified.toUtf8().chopped(1), kSimplifiedSystem, kTextUtf8},
        {"GB on a simplified system", WideToCodePage(kSimplified, 936), kSimplifiedSystem, kTextGB},
        {"GB on a traditional system", WideToCodePage(kSimplified, 936), kTraditionalSystem, kTextGB},
        {"GB on a western system", WideToCodePage(kSimplified, 936), kWesternSystem, kTextGB},
        {"Big5 on a simplified system", WideToCodePage(kTraditional, 950), kSimplifiedSystem, kTextBig5},
        {"Big5 on a traditional system", WideToCodePage(kTraditional, 950), kTraditionalSystem, kTextBig5},
        {"Big5 on a western system", WideToCodePage(kTraditional, 950), kWesternSystem, kTextBig5},
        {"ASCII UTF-16LE", utf16le(ascii), kSimplifiedSystem, kTextUtf16LE},
        {"ASCII UTF-16BE", utf16be(ascii), kSimplifiedSystem, kTextUtf16BE},
        {"stray control bytes", QByteArray("abc\x01\x02\x03 defgh"), kSimplifiedSystem, kTextBinary},
        {"Chinese UTF-16LE, few zero bytes", utf16le(QStringLiteral("你问我爱你有多深我爱你有几分我的情也真")),
         kSimplifiedSystem, kTextBinary},
        {"GB extension leads 81-A0", QByteArray("\x81\x40\x82\x41\x90\x50\x95\x60\x99\x70"), kSimplifiedSystem,
         kTextGB},
        {"empty", QByteArray(), kSimplifiedSystem, kTextAnsi},
    };
    // The case name is streamed into each failure message so a miss can be told apart from the
    // rest.
    for (const Case& c : cases)
        EXPECT_EQ(DetectTextEncoding(c.sample, true, c.system), c.expected) << c.what;
}

// Every prefix of the sample, from zero bytes to all of it, must give a code between 0 and 7 and
// never UTF-32.
TEST(TextEncodingDetection, NeverReadsPastTheSample)
{
    // Every cut of a mixed sample, down to one byte: lead bytes at the very end must not make
    // the detector look beyond it (the sanitized twin checks every read).
    const QByteArray mixed = QByteArray("\xE4\xB8") + WideToCodePage(kSimplified.left(12), 936) + "\xC0\xE4\x80\xF5";
    for (qsizetype n = 0; n <= mixed.size(); ++n) {
        // This copies exactly n bytes into a fresh buffer, so any read past n goes past the end of
        // that allocation.
        const QByteArray cut(mixed.constData(), n);  // a buffer of exactly n bytes
        const int code = DetectTextEncoding(cut, true, kSimplifiedSystem);
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 7);
        EXPECT_NE(code, kTextUtf32);
    }
}

// For files with a byte-order mark, the mark alone fixes the encoding. Every marked file comes out
// as a stream of FF FE followed by UTF-16LE, even when the file was UTF-8. An odd trailing byte
// after a UTF-16 mark is dropped. A file holding only a mark gives a bare FF FE. An empty file
// gives ANSI and an empty stream.
TEST_F(TextFiles, MarksDecideBeforeTheDetector)
{
    const QString text = QStringLiteral("第一行\r\n第二行");
    struct Case {
        const char* what;
        QByteArray bytes;
        int code;
        QByteArray stream;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" + text.toUtf8(), kTextUtf8, "\xFF\xFE" + utf16le(text)},
        {"UTF-16LE mark", "\xFF\xFE" + utf16le(text), kTextUtf16LE, "\xFF\xFE" + utf16le(text)},
        {"UTF-16BE mark", "\xFE\xFF" + utf16be(text), kTextUtf16BE, "\xFF\xFE" + utf16le(text)},
        // A control byte would make the detector call it binary; the mark wins.
        {"UTF-8 mark over control bytes", "\xEF\xBB\xBF\x01\x02\x03x", kTextUtf8,
         QByteArray("\xFF\xFE\x01\x00\x02\x00\x03\x00x\x00", 10)},
        {"UTF-16LE mark, odd length", "\xFF\xFE" + utf16le(text) + "\x41", kTextUtf16LE,
         "\xFF\xFE" + utf16le(text)},
        {"UTF-16BE mark, odd length", "\xFE\xFF" + utf16be(text) + "\x41", kTextUtf16BE,
         "\xFF\xFE" + utf16le(text)},
        {"mark alone", "\xFE\xFF", kTextUtf16BE, "\xFF\xFE"},
        {"empty file", QByteArray(), kTextAnsi, QByteArray()},
    };
    int k = 0;
    for (const Case& c : cases) {
        // The counter k gives each case its own file name, so no case reads a file left by
        // another.
        const LoadedText t = LoadTextFile(write(QString::number(k++), c.bytes), true, true, kSimplifiedSystem);
        EXPECT_EQ(t.encoding, c.code) << c.what;
        EXPECT_EQ(t.stream, c.stream) << c.what;
    }
}

TEST_F(TextFiles, LoadsEveryCommonEncodingIntoTheSameLines)
{
    // SkipEmptyParts drops the empty part after the last newline, so expected holds the ten lyric
    // lines.
    const QStringList expected = kSimplified.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // This CR LF copy checks that loading strips both line-ending styles the same way.
    const QString crlf = QString(kSimplified).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    struct Case {
        const char* what;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"UTF-8", kSimplified.toUtf8(), kTextUtf8},
        {"UTF-8 with mark, CR LF", "\xEF\xBB\xBF" + crlf.toUtf8(), kTextUtf8},
        {"UTF-16LE with mark", "\xFF\xFE" + utf16le(kSimplified), kTextUtf16LE},
        {"UTF-16BE with mark", "\xFE\xFF" + utf16be(crlf), kTextUtf16BE},
        {"GB", WideToCodePage(kSimplified, 936), kTextGB},
        // Big5 is shown in simplified characters on a simplified system.
        {"Big5", WideToCodePage(kTraditional, 950), kTextBig5},
    };
    int k = 0;
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("f%1.lrc").arg(k++), c.bytes);
        EXPECT_EQ(LoadTextFile(path, true, true, kSimplifiedSystem).encoding, c.code) << c.what;
        EXPECT_EQ(LoadTextToMemo(path, kSimplifiedSystem), expected) << c.what;
    }
    // Lyrics as lyric sites write them: UTF-8 without a mark, read the same on every system.
    const QStringList western{QStringLiteral("[00:01.00]I’m “here” now…"), QStringLiteral("[00:02.00]Café déjà vu"),
                              QStringLiteral("[00:03.00]Привет")};
    const QString westernFile = write(QStringLiteral("western.lrc"), western.join(QLatin1Char('\n')).toUtf8());
    // UTF-8 without a mark must be detected and decoded the same way on all three systems.
    for (const TextSystem& system : {kSimplifiedSystem, kTraditionalSystem, kWesternSystem}) {
        EXPECT_EQ(LoadTextFile(westernFile, true, true, system).encoding, kTextUtf8);
        EXPECT_EQ(LoadTextToMemo(westernFile, system), western);
    }
    // The rule holds for the whole file, not only for the detector's first 4096 bytes.
    const QString head = QStringLiteral("[ti:%1]").arg(QString(5000, QLatin1Char('a')));
    const QString longHead = write(QStringLiteral("head.lrc"), (head + QLatin1Char('\n') + western.join(QLatin1Char('\n'))).toUtf8());
    EXPECT_EQ(LoadTextToMemo(longHead, kSimplifiedSystem), QStringList{head} + western);
    // GB on a traditional system is shown in traditional characters.
    const QString gb = write(QStringLiteral("gb.lrc"), WideToCodePage(kSimplified, 936));
    // GB text read on a traditional system must come out as the traditional lines of kTraditional.
    EXPECT_EQ(LoadTextToMemo(gb, kTraditionalSystem), kTraditional.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

TEST_F(TextFiles, UnmarkedSixteenBitTextIsMarkedOrSwappedAndBinaryIsCopied)
{
    const QString ascii = QStringLiteral("[00:01.00]la la la\n[00:02.00]na na na\n");
    // Unmarked 16-bit text gets FF FE put in front of it, and big-endian units are swapped into
    // little-endian.
    LoadedText le = LoadTextFile(write(QStringLiteral("le"), utf16le(ascii)), true, true, kSimplifiedSystem);
    EXPECT_EQ(le.encoding, kTextUtf16LE);
    EXPECT_EQ(le.stream, "\xFF\xFE" + utf16le(ascii));
    // An odd last byte is half a unit and is dropped.
    LoadedText be = LoadTextFile(write(QStringLiteral("be"), utf16be(ascii) + "x"), true, true, kSimplifiedSystem);
    EXPECT_EQ(be.encoding, kTextUtf16BE);
    EXPECT_EQ(be.stream, "\xFF\xFE" + utf16le(ascii));

    // The explicit length of 13 keeps the buffer exact; raw binary bytes pass through unchanged.
    const QByteArray binary("\x01\x02\x03\x04garbage\x05\x06", 13);
    LoadedText bin = LoadTextFile(write(QStringLiteral("bin"), binary), true, true, kSimplifiedSystem);
    EXPECT_EQ(bin.encoding, kTextBinary);
    EXPECT_EQ(bin.stream, binary);

    // Without detection an unmarked file is copied as it is.
    const QByteArray gb = WideToCodePage(kSimplified, 936);
    // With both flags false, no detection runs, so GB bytes come back as ANSI, byte for byte.
    LoadedText raw = LoadTextFile(write(QStringLiteral("raw"), gb), false, false, kSimplifiedSystem);
    EXPECT_EQ(raw.encoding, kTextAnsi);
    EXPECT_EQ(raw.stream, gb);
}

TEST_F(TextFiles, TruncatedFilesOfEveryLengthLoadSafely)
{
    const QByteArray full[] = {"\xEF\xBB\xBF" + kSimplified.toUtf8(), "\xFF\xFE" + utf16le(kSimplified),
                               "\xFE\xFF" + utf16be(kSimplified), WideToCodePage(kSimplified, 936),
                               WideToCodePage(kTraditional, 950)};
    int k = 0;
    for (const QByteArray& bytes : full) {
        // Cuts at 1, 2, 3 and 5 bytes split marks and lead bytes; half plus one and one short of
        // full split the middle and the end.
        for (qsizetype n : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), bytes.size() / 2 + 1,
                            bytes.size() - 1}) {
            const QString path = write(QStringLiteral("t%1").arg(k++), bytes.left(n));
            const LoadedText t = LoadTextFile(path, true, true, kSimplifiedSystem);
            // A marked UTF-16 stream must always hold whole 16-bit units.
            if (t.stream.startsWith("\xFF\xFE")) {
                EXPECT_EQ(t.stream.size() % 2, 0);
            }
            // These calls only have to return without throwing, since gtest reports a stray
            // exception as a failure.
            LoadTextToMemo(path, kSimplifiedSystem);
            DetectLrcFileEncoding(path);
        }
    }
}

TEST_F(TextFiles, MissingFileIsReportedToTheCaller)
{
    // A missing file throws TextLoadError from both calls, so each caller has to be ready to catch
    // it.
    EXPECT_THROW(LoadTextFile(dir.filePath(QStringLiteral("none.lrc")), true, true), TextLoadError);
    EXPECT_THROW(DetectLrcFileEncoding(dir.filePath(QStringLiteral("none.lrc"))), TextLoadError);
    // A file far too large for lyrics is refused, not read whole.
    const QString huge = dir.filePath(QStringLiteral("huge.lrc"));
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize() grows the file without writing any data, so this test stays cheap.
    ASSERT_TRUE(f.resize(kMaxTextFileSize + 1));  // sparse: costs no disk
    f.close();
    EXPECT_THROW(LoadTextFile(huge, true, true), TextLoadError);
    // An oversized file makes LoadTextFile throw, while DetectLrcFileEncoding returns 0 instead.
    EXPECT_EQ(DetectLrcFileEncoding(huge), 0);
}

TEST_F(TextFiles, SecondCheckReadsTheMarks)
{
    // The cases pin DetectLrcFileEncoding's codes: FF FE gives 1, FE FF gives 2, EF BB BF gives 3,
    // and unmarked samples give 3 or 0 as listed.
    struct Case {
        QByteArray bytes;
        int code;
    } cases[] = {
        {"\xFF\xFE" "a\0", 1}, {"\xFE\xFF\0a", 2}, {"\xEF\xBB\xBF" "abc", 3},
        {QByteArray("xx?\0?\0?\0", 8), 3}, {QByteArray("xx?\0?\0", 6), 0}, {"a", 0}, {QByteArray(), 0},
    };
    int k = 0;
    for (const Case& c : cases)
        EXPECT_EQ(DetectLrcFileEncoding(write(QStringLiteral("d%1").arg(k++), c.bytes)), c.code) << k;
    const QString be = write(QStringLiteral("be2"), "\xFE\xFF" + utf16be(QStringLiteral("歌词\n第二行")));
    // loadLinesAs with code 2 must read the FE FF file as big-endian and split it into its two
    // lines.
    EXPECT_EQ(loadLinesAs(be, 2), (QStringList{QStringLiteral("歌词"), QStringLiteral("第二行")}));
}

TEST(TextSystemChoice, ChineseVariantAndCodePageFollowTheLocale)
{
    EXPECT_EQ(textSystemFor(QLocale(QLocale::Chinese, QLocale::China)).chinese, ChineseVariant::Simplified);
    EXPECT_EQ(textSystemFor(QLocale(QLocale::Chinese, QLocale::Singapore)).chinese, ChineseVariant::Simplified);
    EXPECT_EQ(textSystemFor(QLocale(QLocale::Chinese, QLocale::Taiwan)).chinese, ChineseVariant::Traditional);
    EXPECT_EQ(textSystemFor(QLocale(QLocale::Chinese, QLocale::HongKong)).ansiCodePage, 950);
    // Chinese in Macau maps to no Chinese variant, while Hong Kong takes code page 950.
    EXPECT_EQ(textSystemFor(QLocale(QLocale::Chinese, QLocale::Macau)).chinese, ChineseVariant::None);
    EXPECT_EQ(textSystemFor(QLocale(QLocale::English, QLocale::UnitedStates)).ansiCodePage, 1252);
}
