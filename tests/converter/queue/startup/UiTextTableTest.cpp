/*
 * Checks the table of user-interface texts and the UiTextTable built on it. Each entry has a
 * section, a key and English text, and a UiTextTable starts from that English. A loaded language
 * file overrides texts key by key, and format fills placeholders. The last test reads the shipped
 * Chinese language file and checks that it covers every entry with the same placeholders.
 */
#include "common/IniFile.h"
#include "converter/queue/UiTextTable.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

using namespace converter;

namespace {

// Section and key are Latin-1 C strings, so they are converted with fromLatin1; the English text
// is read as UTF-8 further down.
QString sectionOf(const UiTextEntry& e) { return QString::fromLatin1(e.section); }
QString keyOf(const UiTextEntry& e) { return QString::fromLatin1(e.key); }

TEST(UiTextTable, HoldsEverySectionWithItsKeyCount)
{
    QMap<QString, int> counts;
    QSet<QString> seen;
    for (const auto& e : uiTextEntries()) {
        ++counts[sectionOf(e)];
        // A section/key pair met twice fails here, naming the duplicate.
        EXPECT_FALSE(seen.contains(sectionOf(e) + '/' + keyOf(e))) << e.section << " " << e.key;
        seen.insert(sectionOf(e) + '/' + keyOf(e));
    }
    // The counts of the original sections add up to 332, of which the 8 Dialog and 1 AddFile
    // extras are own texts, leaving 323. Own texts total 12 + 2 + 1 + 5 + 10 + 6 + 9 = 45, so
    // adding an entry means updating both this map and the total below.
    const QMap<QString, int> expected{
        {"Main", 80},   {"Dialog", 41 + 8},  {"Hint", 24},         {"Settings", 19},    {"Options", 27},
        {"OutputSettings", 91}, {"AddFile", 6 + 1}, {"RunningMode", 4}, {"ProgressTexts", 5}, {"Saveas", 5},
        {"Finished", 4}, {"Update", 7},   {"FileInfo", 10},
        // Our own texts beyond the original 323.
        {"Startup", 6 + 6}, {"Welcome", 2}, {"Banner", 1}, {"Messages", 5}, {"RunResult", 10},
        {"UpdateCheck", 2 + 4}};  // Dialog: 8 of the profile editor and preferences; AddFile: 1 heading
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(uiTextEntries().size(), 323u + 45u);
}

TEST(UiTextTable, WithoutALanguageFileEveryTextIsEnglish)
{
    QTemporaryDir dir;
    UiTextTable t;
    // The file does not exist in the fresh temp folder, so loading it leaves every text English.
    t.LoadLanguageFile(dir.filePath(QStringLiteral("Languages/CHS.lang")));
    for (const auto& e : uiTextEntries())
        EXPECT_EQ(t.text(sectionOf(e), keyOf(e)), QString::fromUtf8(e.english)) << e.section << " " << e.key;
    // Texts are kept exactly as written, including doubled ampersands and leading, inner and
    // trailing spaces.
    EXPECT_EQ(t.text("Main", "CropAndPad"), QStringLiteral("Video Crop && Pad"));
    EXPECT_EQ(t.text("Dialog", "SaveProfile"),
              QStringLiteral("The profile \" %s \" is Existing , do you want to overwrite it ?"));
    EXPECT_EQ(t.text("Options", "Priority"), QStringLiteral("  Priority in converting background   "));
    // format puts the argument in place of the %s.
    EXPECT_EQ(t.format("Main", "SelectDVDD", {QStringLiteral("/dev/sr0")}), QStringLiteral("&Select DVD Device (/dev/sr0)"));
}

TEST(UiTextTable, MissingKeysFallBackWhileEmptyValuesStayEmpty)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("CHS.lang"));
    // Written as UTF-16 with CRLF lines. Waitting has an empty value, and the second section and
    // its key are in lower case.
    ASSERT_TRUE(common::IniFile::createUtf16(file, QStringLiteral("[Main]\r\nReady=就绪\r\nWaitting=\r\n"
                                                                  "[dialog]\r\nexit=退出\r\n")));
    UiTextTable t;
    t.LoadLanguageFile(file);
    EXPECT_EQ(t.text("Main", "Ready"), QStringLiteral("就绪"));
    // An empty value in the file stays empty rather than falling back to English.
    EXPECT_EQ(t.text("Main", "Waitting"), QString());
    EXPECT_EQ(t.text("Dialog", "Exit"), QStringLiteral("退出"));  // names are case-insensitive in the file
    // Keys absent from the file fall back to their English text.
    EXPECT_EQ(t.text("Main", "initializing"), QStringLiteral("initializing..."));
    EXPECT_EQ(t.text("Hint", "List3"), QStringLiteral("Press \"Ctrl\" key down for multiple selections"));
}

TEST(UiTextTable, ATranslationWithBrokenPlaceholdersFormatsTheEnglishText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("CHS.lang"));
    ASSERT_TRUE(common::IniFile::createUtf16(file, QStringLiteral("[Dialog]\r\nNewVer=新版本 %d %s %s\r\n"
                                                                  "UnknownFile=不是 %s 视频文件\r\n")));
    UiTextTable t;
    t.LoadLanguageFile(file);
    // The translation's placeholders do not fit the one argument, so the English text is formatted
    // instead. UnknownFile's single %s fits, so its translation is used.
    EXPECT_EQ(t.format("Dialog", "NewVer", {QStringLiteral("3.9")}),
              QStringLiteral("Find new version of 3.9. Would you like to download now? "));
    EXPECT_EQ(t.format("Dialog", "UnknownFile", {QStringLiteral("MP4")}), QStringLiteral("不是 MP4 视频文件"));
}

TEST(UiTextTable, AnUnknownKeyGivesAnEmptyText)
{
    UiTextTable t;
    EXPECT_TRUE(t.text("Main", "NoSuchKey").isEmpty());
    // contains is static and asks the built-in table, whatever file a UiTextTable has loaded.
    EXPECT_FALSE(UiTextTable::contains("Main", "NoSuchKey"));
    EXPECT_TRUE(UiTextTable::contains("FileInfo", "Format"));
}

QStringList placeholders(const QString& text)
{
    // Matches printf-style placeholders: an optional index with a colon, an optional minus, a
    // width, a precision and a conversion letter, or %%. For example "%0:s" or "%-5.2f".
    static const QRegularExpression re(QStringLiteral("%(?:\\d+:)?-?\\d*(?:\\.\\d+)?[sdufxegnm%]"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // Sorted so that a translation may put its placeholders in another order.
    found.sort();
    return found;
}

TEST(ShippedLanguageFile, IsUtf16AndTranslatesEveryKeyWithTheSamePlaceholders)
{
    const QString path = (testpaths::programDir() + QStringLiteral("/Languages/CHS.lang"));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly)) << qPrintable(path);
    // The file must open with the UTF-16 little-endian byte-order mark FF FE.
    EXPECT_TRUE(raw.read(2) == QByteArray("\xFF\xFE", 2));

    const common::IniFile lang(path);
    EXPECT_EQ(lang.encoding(), common::IniFile::Encoding::Utf16LE);
    int translated = 0;
    for (const auto& e : uiTextEntries()) {
        const QString s = sectionOf(e), k = keyOf(e);
        // ASSERT stops the test at the first key the file lacks.
        ASSERT_TRUE(lang.valueExists(s, k)) << e.section << " " << e.key;
        const QString chinese = lang.readString(s, k);
        EXPECT_FALSE(chinese.isEmpty()) << e.section << " " << e.key;
        EXPECT_EQ(placeholders(chinese), placeholders(QString::fromUtf8(e.english))) << e.section << " " << e.key;
        // Counts entries whose text differs from the English. More than 300 of the 368 must
        // differ, so at most 67 may stay equal.
        translated += chinese != QString::fromUtf8(e.english);
    }
    EXPECT_GT(translated, 300);

    UiTextTable t;
    t.LoadLanguageFile(path);
    EXPECT_EQ(t.text("Main", "Menu_File"), QStringLiteral("文件(&F)"));
    EXPECT_EQ(t.text("Dialog", "BeforeExit"), QStringLiteral("列表中的转换任务尚未完成，确定要终止转换任务并退出程序吗？"));
}

}  // namespace
