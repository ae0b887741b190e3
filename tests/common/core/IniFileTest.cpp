/*
 * Exercises common::IniFile against real files in a fresh temporary folder, comparing exact bytes
 * on disk wherever layout matters. It covers encoding handling: new files are UTF-16 LE with a
 * BOM, while 8-bit and UTF-16 BE files are read and 8-bit files keep their encoding. It also
 * covers case-insensitive lookup, the value parsing rules, and writes that reach disk at once
 * unless held between beginChanges and commitChanges. The rest checks refusal of non-regular paths
 * and damage detection, plus the helpers readRegularFile, keepAside and GetFileSizeOf. The small
 * helpers below produce raw bytes, so each test controls the encoding itself rather than going
 * through IniFile.
 */
#include "common/FileNameBytes.h"
#include "common/IniFile.h"
#include "common/RegularFile.h"
#include "tests/support/HangGuard.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <sys/stat.h>

using common::IniFile;

namespace {

// A failed open is ignored, and Qt's readAll on an unopened QFile gives an empty array, so a
// missing file compares as no content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion in a void helper only returns from the helper, so the calling test goes on
    // and fails at its own later checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Puts the FF FE BOM before the string's code units exactly as held in memory, so the bytes match
// the BOM on a little-endian host.
QByteArray utf16le(const QString& s)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// Each test gets its own QTemporaryDir, removed afterwards, so tests can reuse file names without
// seeing each other's files.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

// A file that does not exist yet is created by the first write.
TEST_F(IniFileTest, NewFileIsUtf16WithBomAndRoundTrips)
{
    const QString p = path("new.ini");
    {
        // The inner scope ends the object before the raw bytes are read, so the check sees what is
        // on disk and not what the object holds.
        IniFile ini(p);
        EXPECT_FALSE(ini.exists());
        ASSERT_TRUE(ini.writeString("Options", "Title", QStringLiteral("转换器")));
        ASSERT_TRUE(ini.writeInteger("Options", "ThreadCount", 4));
    }
    const QByteArray bytes = readAll(p);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The whole text is compared, so it pins the section header first, keys in write order and
    // CRLF line ends.
    EXPECT_EQ(IniFile::decodeText(bytes), QStringLiteral("[Options]\r\nTitle=转换器\r\nThreadCount=4\r\n"));

    IniFile again(p);
    EXPECT_EQ(again.encoding(), IniFile::Encoding::Utf16LE);
    // Section and key lookups ignore case on both names.
    EXPECT_EQ(again.readString("options", "TITLE"), QStringLiteral("转换器"));
    EXPECT_EQ(again.readInteger("OPTIONS", "threadcount", 0), 4);
}

TEST_F(IniFileTest, EightBitFileKeepsItsEncodingAndOrderOnWrite)
{
    const QString p = path("plain.ini");
    // The leading comment and the blank line between sections must both survive the writes below.
    writeAll(p, "; comment\r\n[B]\r\nz=1\r\na=2\r\n\r\n[A]\r\nk=v\r\n");
    IniFile ini(p);
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::EightBit);
    // Sections and keys come back in file order, not sorted.
    EXPECT_EQ(ini.sections(), (QStringList{"B", "A"}));
    EXPECT_EQ(ini.keys("b"), (QStringList{"z", "a"}));

    ASSERT_TRUE(ini.writeString("b", "New", "3"));   // joins its section before the blank line
    ASSERT_TRUE(ini.writeString("B", "Z", "9"));     // replaces, keeping the stored spelling
    ASSERT_TRUE(ini.writeString("C", "x", "é"));     // a new section goes last
    EXPECT_EQ(readAll(p),
              QByteArray("; comment\r\n[B]\r\nz=9\r\na=2\r\nNew=3\r\n\r\n[A]\r\nk=v\r\n[C]\r\nx=\xC3\xA9\r\n"));
}

TEST_F(IniFileTest, ReadsUtf16BigEndianAndLatin1)
{
    const QString be = path("be.ini");
    const QString text = QStringLiteral("[S]\r\nk=值\r\n");
    // Builds UTF-16 BE by hand: the FE FF BOM, then each code unit high byte first, so 'S'
    // (0x0053) becomes 00 53.
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    writeAll(be, bytes);
    EXPECT_EQ(IniFile(be).readString("S", "k"), QStringLiteral("值"));

    const QString latin = path("latin.ini");
    writeAll(latin, "[S]\nk=caf\xE9\n");  // not valid UTF-8
    // Bytes that are not valid UTF-8 are read as Latin-1.
    EXPECT_EQ(IniFile(latin).readString("S", "k"), QStringLiteral("café"));
}

TEST_F(IniFileTest, ValueRulesAsProfileFiles)
{
    const QString p = path("values.ini");
    // Written as UTF-16 LE so that only the value rules are under test here, not encoding
    // detection.
    writeAll(p, utf16le(QStringLiteral(
        "[S]\r\n"
        "  spaced  =   text with  blanks   \r\n"
        "quoted=\"  inside  \"\r\n"
        "single='x'\r\n"
        "half=\"x\r\n"
        "empty=\r\n"
        "dup=first\r\n"
        "dup=second\r\n"
        "notnum=12abc\r\n"
        "neg=-1\r\n"
        "big=4294967295\r\n"
        "wide=5000000000\r\n"
        "float=2.5\r\n")));
    IniFile ini(p);
    // Blanks at both ends of the key and the value are trimmed, while the double blank inside is
    // kept.
    EXPECT_EQ(ini.readString("S", "spaced"), QStringLiteral("text with  blanks"));
    // One matching pair of double or single quotes is removed with the blanks inside kept, while a
    // lone quote, as in "half", stays part of the value.
    EXPECT_EQ(ini.readString("S", "quoted"), QStringLiteral("  inside  "));
    EXPECT_EQ(ini.readString("S", "single"), QStringLiteral("x"));
    EXPECT_EQ(ini.readString("S", "half"), QStringLiteral("\"x"));
    // A key present with an empty value gives the empty string, not the default; only a missing
    // key or section gives the default.
    EXPECT_EQ(ini.readString("S", "empty", "default"), QString());
    EXPECT_EQ(ini.readString("S", "missing", "default"), QStringLiteral("default"));
    EXPECT_EQ(ini.readString("Nope", "k", "d"), QStringLiteral("d"));
    // With a repeated key, the first occurrence wins.
    EXPECT_EQ(ini.readString("S", "dup"), QStringLiteral("first"));
    // Trailing non-digits make the whole integer invalid, giving the default, as does an empty
    // value.
    EXPECT_EQ(ini.readInteger("S", "notnum", 7), 7);
    EXPECT_EQ(ini.readInteger("S", "empty", 7), 7);
    EXPECT_EQ(ini.readInteger("S", "neg", 0), -1);
    // 4294967295 is 0xFFFFFFFF, which as a signed 32-bit value is -1.
    EXPECT_EQ(ini.readInteger("S", "big", 0), -1);  // 32-bit wrap
    // readInt64 keeps values beyond 32 bits, such as 5000000000.
    EXPECT_EQ(ini.readInt64("S", "wide", 0), 5000000000LL);
    EXPECT_EQ(ini.readInt64("S", "neg", 0), -1);
    // Any nonzero integer reads as true, -1 included.
    EXPECT_TRUE(ini.readBool("S", "neg", false));
    EXPECT_FALSE(ini.readBool("S", "missing", false));
    EXPECT_DOUBLE_EQ(ini.readFloat("S", "float", 0), 2.5);
    // valueExists ignores case and counts a key whose value is empty.
    EXPECT_TRUE(ini.valueExists("s", "EMPTY"));
    EXPECT_FALSE(ini.valueExists("s", "none"));
}

// Blanks at either end belong to a value written (a folder "Trip "), as do quotes around it.
TEST_F(IniFileTest, WrittenValuesComeBackWithTheirBlanksAndQuotes)
{
    const QString p = path("blanks.ini");
    // Each value has something the read rules at the top would strip, such as end blanks or
    // surrounding quotes, so the writer must store them in a form that reads back unchanged.
    const QStringList values = {"/home/me/Trip ", " lead", "\"quoted\"", "'x'", "plain"};
    {
        IniFile ini(p);
        for (int i = 0; i < values.size(); ++i)
            ASSERT_TRUE(ini.writeString("S", QString::number(i), values[i]));
        // The same object must give the values back before the file is reopened.
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(ini.readString("S", QString::number(i)), values[i]);
    }
    IniFile again(p);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.readString("S", QString::number(i)), values[i]);
    // A value with nothing to protect is stored as plain text.
    EXPECT_TRUE(IniFile::decodeText(readAll(p)).contains("4=plain\r\n"));
}

// A value reads back as written and never adds a line or a section, in a new (UTF-16) file and
// in an 8-bit one.
TEST_F(IniFileTest, EveryValueReadsBackAsWrittenOnItsOwnLine)
{
    // The values hold line breaks, a control character, a file name that is not UTF-8, a NUL, a
    // "data:," prefix and tabs; the first tries to smuggle in a new section and key.
    const QList<QString> values = {
        QStringLiteral("x\n[Options]\nVideoOPP=/evil"),
        QStringLiteral("out\x01" "dir"),
        QStringLiteral("two\r\nlines"),
        common::fileNameFromBytes("/home/u/caf\xe9.jpg"),
        QString::fromUtf8("nul\0inside", 10),
        QStringLiteral("data:,looks escaped"),
        QStringLiteral(" tab\tand blanks "),
        QStringLiteral("中文 plain"),
    };
    // Runs once on a new file, which becomes UTF-16, and once on a pre-made 8-bit file, whose
    // encoding is kept.
    for (const bool eightBit : {false, true}) {
        SCOPED_TRACE(eightBit ? "8-bit" : "UTF-16");
        const QString p = path(eightBit ? "values8.ini" : "values16.ini");
        if (eightBit)
            writeAll(p, "[Options]\r\n");
        {
            IniFile ini(p);
            for (int i = 0; i < values.size(); ++i)
                ASSERT_TRUE(ini.writeString("Options", QString::number(i), values[i]));
        }
        IniFile again(p);
        // Even with these values stored, the reopened file must not look damaged.
        EXPECT_FALSE(again.looksDamaged());
        EXPECT_EQ(again.sections(), QStringList{"Options"});
        EXPECT_EQ(again.keys("Options").size(), values.size());
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(again.readString("Options", QString::number(i)), values[i]) << i;
        // The injected line in value 0 must not have turned into a real key.
        EXPECT_FALSE(again.valueExists("Options", "VideoOPP"));
    }
}

TEST_F(IniFileTest, NumbersIgnoreTheUserLocale)
{
    // The current locale is copied into a string at once, because a later setlocale call may
    // overwrite the text the returned pointer refers to.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the check stands either way
    // German uses a comma as its decimal separator, while the file must still hold a dot.
    QLocale::setDefault(QLocale(QLocale::German));
    const QString p = path("locale.ini");
    IniFile ini(p);
    ASSERT_TRUE(ini.writeFloat("S", "f", 29.97));
    EXPECT_EQ(IniFile(p).readString("S", "f"), QStringLiteral("29.97"));
    EXPECT_DOUBLE_EQ(IniFile(p).readFloat("S", "f", 0), 29.97);
    // Both locales are put back so later tests run under the C locale.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(IniFileTest, WritesGoToDiskAtOnceAcrossObjects)
{
    const QString p = path("shared.ini");
    // Two objects share one path, so b's write must start from the disk, which already holds a's
    // write; otherwise "one" would be lost.
    IniFile a(p);
    IniFile b(p);
    ASSERT_TRUE(a.writeInteger("S", "one", 1));
    ASSERT_TRUE(b.writeInteger("S", "two", 2));  // must not lose a's write
    IniFile c(p);
    EXPECT_EQ(c.readInteger("S", "one", 0), 1);
    EXPECT_EQ(c.readInteger("S", "two", 0), 2);

    // Deleting a key ignores case just as reading does.
    ASSERT_TRUE(c.deleteKey("s", "ONE"));
    EXPECT_FALSE(IniFile(p).valueExists("S", "one"));
    ASSERT_TRUE(c.eraseSection("S"));
    EXPECT_FALSE(IniFile(p).sectionExists("S"));
}

TEST_F(IniFileTest, HeldChangesGoToDiskTogether)
{
    const QString p = path("held.ini");
    IniFile a(p);
    ASSERT_TRUE(a.writeInteger("S", "old", 1));
    ASSERT_TRUE(a.writeInteger("S", "gone", 1));
    // From here, changes stay in this object until commitChanges writes them together.
    a.beginChanges();
    ASSERT_TRUE(a.writeInteger("S", "one", 1));
    ASSERT_TRUE(a.writeBool("T", "two", true));
    ASSERT_TRUE(a.deleteKey("S", "gone"));
    ASSERT_TRUE(a.writeInteger("S", "old", 2));
    EXPECT_EQ(a.readInteger("S", "one", 0), 1);   // this object sees its own changes
    const QByteArray before = readAll(p);
    // Another object reading the file still sees the state from before beginChanges.
    EXPECT_FALSE(IniFile(p).valueExists("S", "one"));
    ASSERT_TRUE(a.commitChanges());
    EXPECT_NE(readAll(p), before);
    // After commit, "old" is changed in place, "gone" is removed, "one" is appended and the new
    // section T follows; true is stored as 1.
    EXPECT_EQ(IniFile::decodeText(readAll(p)), QStringLiteral("[S]\r\nold=2\r\none=1\r\n[T]\r\ntwo=1\r\n"));
    // Back to writing at once.
    ASSERT_TRUE(a.writeInteger("S", "three", 3));
    EXPECT_EQ(IniFile(p).readInteger("S", "three", 0), 3);
}

TEST_F(IniFileTest, UnwritableFileReportsFailure)
{
    // The parent folders do not exist, so the write fails and the read falls back to the default.
    IniFile ini(dir.filePath("no/such/folder/x.ini"));
    EXPECT_FALSE(ini.writeString("S", "k", "v"));
    EXPECT_EQ(ini.readString("S", "k", "d"), QStringLiteral("d"));
}

TEST_F(IniFileTest, OnlyRegularFilesAreReadAndNoneIsWrittenThrough)
{
    // A FIFO with no writer and a link to an endless device: neither hangs nor is written.
    const QString fifo = path("fifo.ini");
    // Opening a FIFO that has no writer for reading would block, so HangGuard bounds each check at
    // 20 seconds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path("zero.ini");
    // The link points at a device that never ends, so reading through it would not stop.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = path("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& p : {fifo, zero, folder}) {
        HangGuard guard("reading " + p.toStdString(), std::chrono::seconds(20));
        IniFile ini(p);
        // All three paths count as existing but not regular; they read as damaged and give only
        // defaults.
        EXPECT_EQ(ini.readStatus(), common::FileReadStatus::NotRegular) << p.toStdString();
        EXPECT_TRUE(ini.exists()) << p.toStdString();
        EXPECT_TRUE(ini.looksDamaged()) << p.toStdString();
        EXPECT_EQ(ini.readString("S", "k", "d"), QStringLiteral("d"));
        EXPECT_FALSE(ini.writeString("S", "k", "v")) << p.toStdString();
        // Nothing is known to be gone from a file that was not read.
        EXPECT_FALSE(ini.deleteKey("S", "k")) << p.toStdString();
        EXPECT_FALSE(ini.eraseSection("S")) << p.toStdString();
        // Held writes are accepted in memory, but the commit fails and the value is not visible
        // afterwards.
        ini.beginChanges();
        EXPECT_TRUE(ini.writeString("S", "k", "v"));
        EXPECT_FALSE(ini.commitChanges()) << p.toStdString();
        EXPECT_EQ(ini.readString("S", "k", "d"), QStringLiteral("d"));
        // createUtf16 refuses these paths too.
        EXPECT_FALSE(IniFile::createUtf16(p, QStringLiteral("[S]\r\n"))) << p.toStdString();
    }
    // The link is still a link, so nothing was written through it or put in its place.
    EXPECT_TRUE(QFileInfo(zero).isSymLink());
    EXPECT_EQ(QFileInfo(QStringLiteral("/dev/zero")).isFile(), false);
}

TEST_F(IniFileTest, AFileOverTheLimitIsNotReadNorOverwritten)
{
    const QString p = path("big.ini");
    // The file is 10 bytes of text plus 64 filler bytes, 74 in all: over a limit of 32, but within
    // 1024.
    writeAll(p, "[S]\r\nk=v\r\n" + QByteArray(64, 'x'));
    EXPECT_EQ(common::readRegularFile(p, 32).status, common::FileReadStatus::TooLarge);
    EXPECT_TRUE(common::readRegularFile(p, 1024).ok());
    // The default limit is used here; a missing path gives Missing rather than a read error.
    EXPECT_EQ(common::readRegularFile(path("none.ini")).status, common::FileReadStatus::Missing);
}

TEST_F(IniFileTest, TellsAnIniTextFromGarbage)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool damaged;
    };
    // Since 73 is odd, i*73 mod 256 takes every byte value once in each run of 256 steps, so the
    // 512 bytes hold each value twice, NUL included.
    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary.append(static_cast<char>((i * 73 + 11) % 256));
    // One stray line among valid ones is tolerated, but text that is mostly junk is not. An odd
    // byte count in UTF-16 and a NUL in 8-bit text both count as damaged, while an empty file does
    // not.
    const Case cases[] = {
        {"utf16 ini", utf16le(QStringLiteral("[Options]\r\nA=1\r\n; note\r\n\r\n")), false},
        {"8-bit with Latin-1 bytes", QByteArray("[S]\r\nk=\xE4\xF6\r\n"), false},
        {"empty", QByteArray(), false},
        {"binary", binary, true},
        {"text without keys", QByteArray("hello world\r\n"), true},
        {"one stray line", QByteArray("[S]\r\nk=v\r\nstray line\r\n"), false},
        {"mostly junk", QByteArray("k=v\r\n[broken\r\nsome words\r\nmore words\r\n"), true},
        {"odd utf16", utf16le(QStringLiteral("[S]\r\n")) + QByteArray("x"), true},
        {"nul in text", QByteArray("[S]\r\nk=v\0w\r\n", 13), true},
    };
    for (const Case& c : cases) {
        // Each case name is also used as the file name.
        const QString p = path(c.name);
        writeAll(p, c.bytes);
        EXPECT_EQ(IniFile(p).looksDamaged(), c.damaged) << c.name;
    }
}

TEST_F(IniFileTest, KeepAsideMovesALinkItselfToAFreeName)
{
    // keepAside moves a file out of the way under a ".damaged" name and returns the new path.
    const QString p = path("Options.kts");
    writeAll(p, "old");
    writeAll(p + ".damaged", "older");
    // ".damaged" is already taken, so the first free numbered name, "-2", is used.
    EXPECT_EQ(common::keepAside(p), p + ".damaged-2");
    EXPECT_FALSE(QFileInfo::exists(p));
    EXPECT_EQ(readAll(p + ".damaged-2"), QByteArray("old"));

    // p is now a link; the link itself is moved, not its target, and "-2" is taken, so the next
    // name is "-3".
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), p));
    EXPECT_EQ(common::keepAside(p), p + ".damaged-3");
    EXPECT_TRUE(QFileInfo(p + ".damaged-3").isSymLink());
    // When there is nothing to move, the result is an empty string.
    EXPECT_TRUE(common::keepAside(path("none")).isEmpty());
}

TEST(GetFileSizeOf, SizesBeyondFourGigabytesAndNothingForAMissingFile)
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5 << 30 is 5368709120 bytes, more than 2^32, so a 32-bit size would be wrong.
    ASSERT_TRUE(big.resize(qint64(5) << 30));  // sparse: no disk space taken
    big.close();
    EXPECT_EQ(common::GetFileSizeOf(big.fileName()), std::optional<qint64>(qint64(5) << 30));
    // A missing file gives no value rather than a size of zero.
    EXPECT_FALSE(common::GetFileSizeOf(dir.filePath(QStringLiteral("missing"))).has_value());
}
