/*
 * Checks the album's text table. With no language file, each section and key gives its built-in
 * English default. A language file's values override those defaults, and a format text keeps its
 * English form when a translation's placeholders do not match. The shipped Chinese file is also
 * checked, key by key, against the entry list, and the fixed texts against values built into the
 * code. Each test loads a file into a fresh AlbumTextTable with LoadLanguageFile before reading
 * text() or format(), and albumTextEntries() is the list every whole-table check walks.
 */
#include "album/render/texts/AlbumTexts.h"
#include "common/IniFile.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

using namespace album;

namespace {

const QString kShipped = (testpaths::programDir() + QStringLiteral("/Languages/Vexa_CHS.lang"));

TEST(AlbumTexts, WithoutALanguageFileEveryEntryIsItsEnglishDefault)
{
    AlbumTextTable t;
    // A path that does not exist raises nothing and leaves every entry at its default.
    t.LoadLanguageFile(QStringLiteral("/nonexistent/Languages/Vexa_CHS.lang"));
    EXPECT_EQ(t.text("Menu", "File"), QStringLiteral("&File"));
    EXPECT_EQ(t.text("Menu", "ClearAllAudios"), QStringLiteral("Clear All Music(s)"));
    EXPECT_EQ(t.text("Dialog", "StopCurConver"), QStringLiteral("The current conversion is not yet complete, stop it  now?"));
    EXPECT_EQ(t.text("Dialog", "LoadLibErr"), QStringLiteral(" Cannot find files, Load library error!"));
    EXPECT_EQ(t.text("Dialog", "ChangeTemplate"),
              QStringLiteral("Are you sure to use the setting of the template of \" %s \" to all image ?"));
    EXPECT_EQ(t.text("Selectfrm", "FileExist"), QStringLiteral("File \" %s \" already exists , you need to rename !"));
    // In Qt labels "&&" shows as a literal ampersand, so the default is kept in that escaped form.
    EXPECT_EQ(t.text("Editfrm", "tab2Caption"), QStringLiteral("Rotate && Flip"));
    // Every entry's default is written out, and no section.key comes twice.
    QSet<QString> seen;
    // Each entry needs a non-empty English default, and its "section.key" pair must be unique in
    // the list.
    for (const AlbumTextEntry& e : albumTextEntries()) {
        EXPECT_FALSE(QString::fromUtf8(e.english).isEmpty()) << e.section << "." << e.key;
        EXPECT_FALSE(seen.contains(QString::fromLatin1(e.section) + "." + e.key)) << e.section << "." << e.key;
        seen.insert(QString::fromLatin1(e.section) + "." + e.key);
    }
    // contains is static, so it answers from the entry list without any file being loaded.
    EXPECT_TRUE(AlbumTextTable::contains("Editfrm", "Display26"));
    EXPECT_TRUE(AlbumTextTable::contains("LRC", "Pos9"));
}

TEST(AlbumTexts, AnEmptyValueEmptiesTheTextAndAMissingKeyRestoresTheDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vexa_CHS.lang"));
    // The file is written as UTF-16 with CRLF lines: File has an empty value, and Exit is padded
    // with spaces and wrapped in quotes.
    ASSERT_TRUE(common::IniFile::createUtf16(path, QStringLiteral("[Menu]\r\nFile=\r\nExit=  \"退出(&X)\"  \r\n")));
    AlbumTextTable t;
    t.LoadLanguageFile(path);
    // An empty value empties the text rather than falling back to the English default.
    EXPECT_EQ(t.text("Menu", "File"), QString());
    // Section and key match regardless of case, and the value comes back without its padding and
    // quotes.
    EXPECT_EQ(t.text("menu", "exit"), QStringLiteral("退出(&X)"));
    EXPECT_EQ(t.text("Menu", "Help"), QStringLiteral("&Help"));
}

TEST(AlbumTexts, FormatTextsFallBackWhenATranslationBreaksTheirPlaceholders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vexa_CHS.lang"));
    // The translation puts %d before %s, while the English default takes the time string first and
    // the count second.
    ASSERT_TRUE(common::IniFile::createUtf16(path, QStringLiteral("[Selectfrm]\r\nImageTotal=共 %d 个，%s\r\n")));
    AlbumTextTable t;
    t.LoadLanguageFile(path);
    // The placeholder order differs, so format uses the English default: "00:01:00" fills the
    // first placeholder and 3 fills the second.
    EXPECT_EQ(t.format("Selectfrm", "ImageTotal", {QStringLiteral("00:01:00"), int64_t(3)}),
              QStringLiteral("The display time of all images : 00:01:00 ( 3 files )"));
}

// The placeholders of a text in order ("%s", "%d", "%.2f", ...), "%%" left out.
QStringList placeholders(const QString& text)
{
    // Matches "%" followed either by a second "%" or by optional width digits, colon, minus and
    // precision, then a lowercase conversion letter. For example, "%.2f" and "%-5s" each match
    // whole.
    static const QRegularExpression re(QStringLiteral("%(?:%|[0-9]*:?[-]?[0-9]*(?:\\.[0-9]+)?[a-z])"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString m = it.next().captured();
        // Escaped percent signs are dropped, so "%d%%" yields just ["%d"].
        if (m != QStringLiteral("%%"))
            found << m;
    }
    return found;
}

TEST(AlbumTexts, TheShippedChineseFileSuppliesEveryKeyWithTheSamePlaceholders)
{
    const common::IniFile file(kShipped);
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.encoding(), common::IniFile::Encoding::Utf16LE);
    int chinese = 0;
    for (const AlbumTextEntry& e : albumTextEntries()) {
        const QString section = QString::fromLatin1(e.section), key = QString::fromLatin1(e.key);
        // ASSERT stops at the first missing key, because the value checks below would then read
        // nothing.
        ASSERT_TRUE(file.valueExists(section, key)) << e.section << "." << e.key;
        const QString value = file.readString(section, key);
        EXPECT_FALSE(value.isEmpty()) << e.section << "." << e.key;
        // The placeholder lists are compared in order, so a translation that swaps %s and %d fails
        // here.
        EXPECT_EQ(placeholders(value), placeholders(QString::fromUtf8(e.english))) << e.section << "." << e.key;
        // Counts the entries whose value holds at least one CJK ideograph in U+4E00–U+9FFF; the
        // break makes each entry count at most once.
        for (QChar c : value)
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) {
                ++chinese;
                break;
            }
    }
    // Nearly every text is translated (a few are "OK", "MB" and the like).
    EXPECT_GT(chinese, int(albumTextEntries().size()) - 5);

    AlbumTextTable t;
    t.LoadLanguageFile(kShipped);
    EXPECT_EQ(t.text("Menu", "File"), QStringLiteral("文件(&F)"));
    // "%.2f" rounds 12.345 to 12.35 and prints 3.5 as 3.50.
    EXPECT_EQ(t.format("Status", "Converting", {12.345, QStringLiteral("00:01:00"), QStringLiteral("1 / 2"), 3.5}),
              QStringLiteral("进度：12.35% ，时长：00:01:00 ，已用时间 / 剩余时间：1 / 2 ，大小：3.50 MB"));
    // The options dialog's two length labels end alike; the shipped rim frames have Chinese names.
    EXPECT_TRUE(t.text("Optionsfrm", "PicLengther").endsWith(QStringLiteral("：")));
    EXPECT_TRUE(t.text("Optionsfrm", "MusicLonger").endsWith(QStringLiteral("：")));
    EXPECT_EQ(t.text("Rims", "DoubleBlue"), QStringLiteral("蓝色双线"));
}

TEST(AlbumTexts, FixedTextsAreNotReadFromTheFile)
{
    const FixedAlbumTexts& f = fixedAlbumTexts();
    // Thirteen template names come from code; no file is read.
    ASSERT_EQ(f.TemplateNames.size(), 13);
    EXPECT_EQ(f.TemplateNames.front(), QStringLiteral("随机效果"));
    EXPECT_EQ(f.TemplateNames.back(), QStringLiteral("线条斑斓"));
    EXPECT_EQ(f.TemplateButton, QStringLiteral("模  版"));
    EXPECT_EQ(f.Automatic, QStringLiteral("自动"));
}

}  // namespace
