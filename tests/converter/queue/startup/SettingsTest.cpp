/*
 * Tests ConverterSettings against real files in a temporary folder. It covers reading the Options
 * section into ConverterOptions with per-key fallbacks and clamps, and reading and saving the
 * EditDefaultValue section as TEditDefaults. It also covers immediate writes of single options and
 * codec strings, and file names kept as their bytes. Each fixture test binds one settings object
 * to one path; table cases delete the file and write a single key through IniFile first, so each
 * read sees only that key. Free tests cover the font style text form, default folder paths and
 * copying subtitle options into edit defaults.
 */
#include "common/FileNameBytes.h"
#include "common/IniFile.h"
#include "converter/editing/Preferences.h"
#include "converter/queue/ConverterSettings.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>

using namespace converter;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Options.kts"));
    // Bound to the path before the file exists. Reads after each rewrite show that it goes back to
    // the file every time.
    ConverterSettings settings{path};

    void write(const QString& section, const QString& key, const QString& value)
    {
        // A fresh IniFile per call writes one key and leaves the rest of the file.
        common::IniFile f(path);
        ASSERT_TRUE(f.writeString(section, key, value));
    }
    OptionDefaults defaults(int cpus = 6) const
    {
        // Going by the first test, these are the processor count, the output folder, the snapshot
        // folder and the start folder for open dialogs. Folders given without a trailing slash
        // come back with one.
        return {cpus, QStringLiteral("/out"), QStringLiteral("/snap"), QStringLiteral("/home/u/")};
    }
};

TEST_F(SettingsFile, MissingFileIsCreatedAsUtf16OptionsAndEverythingHasItsDefault)
{
    // Both reads happen before the file exists, so every value checked below is a built-in
    // default.
    ASSERT_FALSE(settings.exists());
    const TEditDefaults d = settings.GetDefualtValue();
    const ConverterOptions o = settings.readOptions(defaults(6));
    ASSERT_TRUE(settings.createIfMissing());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with the UTF-16LE byte order mark FF FE, then [Options] at two bytes a
    // character: 2 + 9 × 2 = 20 bytes.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE[\0O\0p\0t\0i\0o\0n\0s\0]\0", 20)));

    const TEditDefaults builtIn;
    EXPECT_EQ(d.edtAudioVolumeText, QStringLiteral("256"));
    EXPECT_TRUE(d.chkCropAddBarChecked);
    EXPECT_EQ(d.edtScaleText, QStringLiteral("320:240"));
    EXPECT_EQ(d.edtSetPTSText, QStringLiteral("0.5*PTS"));
    EXPECT_EQ(d.edtAlphaBlendValue, 255);
    EXPECT_EQ(d.btnTransparentColorColorValue, 0xFFFFFFu);
    EXPECT_EQ(d.edtAddTextText, QStringLiteral("请在此处输入文字"));
    EXPECT_EQ(d.TextFont, builtIn.TextFont);
    // The default font style is bold only.
    EXPECT_EQ(d.TextFont.style, (FontStyle{true, false, false, false}));

    // Taken from the processor count of 6 passed in.
    EXPECT_EQ(o.ThreadCount, 6);
    EXPECT_EQ(o.ThreadPriority, 3);
    EXPECT_TRUE(o.ShowRTPreview);
    EXPECT_EQ(o.AfterConversionDoneMode, 1);
    EXPECT_EQ(o.ImageFormats, 0);
    EXPECT_FALSE(o.SAW7);
    EXPECT_FALSE(o.AutoOpt);
    EXPECT_TRUE(o.AutoLoadSubtitle);
    EXPECT_TRUE(o.MultiThreadingEncoding);
    EXPECT_EQ(o.OutputFolder, QStringLiteral("/out/"));
    EXPECT_EQ(o.SnapshotFolder, QStringLiteral("/snap/"));
    EXPECT_EQ(o.LastOpenPath, QStringLiteral("/home/u/"));
    EXPECT_EQ(o.LastOpenDir, QStringLiteral("/home/u/"));
    EXPECT_EQ(o.OpenDialogListViewStyle, 3);
    EXPECT_EQ(o.OpenDialogFilterIndex, 2);
    EXPECT_EQ(o.SubTitleFontSize, 26);
    EXPECT_EQ(o.SubtitleEncoding, 100);
    EXPECT_EQ(o.SubTitleMarginV, 20);
    EXPECT_EQ(o.SubTitleColorValue, 0xFFFFFFu);
    EXPECT_EQ(o.SubTitleOutlineColorValue, 0u);
}

TEST_F(SettingsFile, CreatingKeepsAnExistingFile)
{
    write(QStringLiteral("Options"), QStringLiteral("AfterDone"), QStringLiteral("4"));
    ASSERT_TRUE(settings.createIfMissing());
    EXPECT_EQ(settings.readOptions(defaults()).AfterConversionDoneMode, 4);
}

struct OptionCase {
    const char* key;
    const char* stored;
    // Reads one field widened to int64_t, so one table covers fields of several types.
    std::function<int64_t(const ConverterOptions&)> field;
    int64_t expected;
};

TEST_F(SettingsFile, OptionValuesAndTheirFallbacks)
{
    const auto threads = [](const ConverterOptions& o) { return int64_t{o.ThreadCount}; };
    // ThreadCount is clamped to 1..20, so 256 gives 20 and -3 gives 1, and it takes the processor
    // count when the text is not a number. Out-of-range ThreadPriority and SubtitleEncoding values
    // and the non-integer 1.5 give their defaults. ShowRTPreview and AutoOpt read any non-zero
    // number as true, and spaces around a number are ignored.
    const OptionCase cases[] = {
        {"ThreadCount", "4", threads, 4},
        {"ThreadCount", "0", threads, 1},    // never zero slots
        {"ThreadCount", "256", threads, 20}, // once cut to 0 by the byte
        {"ThreadCount", "-3", threads, 1},
        {"ThreadCount", "21", threads, 20},
        {"ThreadCount", "many", threads, 6}, // not a number: the processor count
        {"ThreadPriority", "259", [](auto& o) { return int64_t{o.ThreadPriority}; }, 3},
        {"ShowRTPreview", "0", [](auto& o) { return int64_t{o.ShowRTPreview}; }, 0},
        {"ShowRTPreview", "7", [](auto& o) { return int64_t{o.ShowRTPreview}; }, 1},
        {"ShowRTPreview", "yes", [](auto& o) { return int64_t{o.ShowRTPreview}; }, 1},
        {"AutoOpt", "-1", [](auto& o) { return int64_t{o.AutoOpt}; }, 1},
        {"AfterDone", "x", [](auto& o) { return int64_t{o.AfterConversionDoneMode}; }, 1},
        {"AfterDone", "3", [](auto& o) { return int64_t{o.AfterConversionDoneMode}; }, 3},
        {"SubtitleEncoding", "356", [](auto& o) { return int64_t{o.SubtitleEncoding}; }, 100},
        {"SubTitleColorValue", "255", [](auto& o) { return int64_t{o.SubTitleColorValue}; }, 255},
        {"OpenDialogFilterIndex", "1.5", [](auto& o) { return int64_t{o.OpenDialogFilterIndex}; }, 2},
        {"profile2", " 12 ", [](auto& o) { return int64_t{o.profile2}; }, 12},
        {"AutoCheckNewVer", "0", [](auto& o) { return int64_t{o.AutoCheckNewVer}; }, 0},  // never contacted when turned off
    };
    for (const auto& c : cases) {
        // Removed each round so only this case's key is on disk.
        QFile::remove(path);
        write(QStringLiteral("Options"), QLatin1String(c.key), QLatin1String(c.stored));
        EXPECT_EQ(c.field(settings.readOptions(defaults(6))), c.expected) << c.key << "=" << c.stored;
    }
}

TEST_F(SettingsFile, ManyProcessorsStillGiveAtMostTwentySlots)
{
    EXPECT_EQ(settings.readOptions(defaults(64)).ThreadCount, 20);
    // The clamp also covers the processor-count fallback: 64 gives 20 and 0 gives 1.
    EXPECT_EQ(settings.readOptions(defaults(0)).ThreadCount, 1);
}

TEST_F(SettingsFile, FoldersGetATrailingSlash)
{
    write(QStringLiteral("Options"), QStringLiteral("VideoOPP"), QStringLiteral("/media/videos"));
    write(QStringLiteral("Options"), QStringLiteral("ImgOPP"), QStringLiteral("/media/shots/"));
    const ConverterOptions o = settings.readOptions(defaults());
    // A slash is added only where one is missing.
    EXPECT_EQ(o.OutputFolder, QStringLiteral("/media/videos/"));
    EXPECT_EQ(o.SnapshotFolder, QStringLiteral("/media/shots/"));
}

TEST(FontStyleSet, TextsAndParsing)
{
    struct Case {
        const char* text;
        FontStyle style;
    } const cases[] = {
        {"[]", {}},
        {"[fsBold]", {true, false, false, false}},
        {"[fsBold,fsItalic]", {true, true, false, false}},
        {"[fsBold,fsItalic,fsUnderline,fsStrikeOut]", {true, true, true, true}},
        {"[fsUnderline,fsStrikeOut]", {false, false, true, true}},
    };
    for (const auto& c : cases) {
        // The text always lists the set members in the order Bold, Italic, Underline, StrikeOut.
        EXPECT_EQ(fontStyleSetText(c.style), QLatin1String(c.text));
        EXPECT_EQ(parseFontStyleSet(QLatin1String(c.text)), c.style) << c.text;
    }
    // Order and spacing do not matter when reading.
    EXPECT_EQ(parseFontStyleSet(QStringLiteral("[fsItalic, fsBold]")), (FontStyle{true, true, false, false}));
    // Unreadable text gives the empty set.
    EXPECT_EQ(parseFontStyleSet(QStringLiteral("garbage")), FontStyle{});
}

struct EditCase {
    const char* key;
    const char* stored;
    std::function<int64_t(const TEditDefaults&)> field;
    int64_t expected;
};

TEST_F(SettingsFile, EditDefaultValuesAndTheirFallbacks)
{
    // Edit times are signed 64-bit values.
    const auto imgStart = [](const TEditDefaults& d) { return d.AddImgStartTimeValue; };
    const auto font = [](const TEditDefaults& d) {
        const FontStyle& s = d.TextFont.style;
        // Packs the style into bits (bold 1, italic 2, underline 4, strikeOut 8), so
        // "[fsItalic,fsBold]" gives 3.
        return int64_t{s.bold} | int64_t{s.italic} << 1 | int64_t{s.underline} << 2 | int64_t{s.strikeOut} << 3;
    };
    // Unreadable times give 0 and other unreadable numbers give their default, so "1e3" gives 255.
    // Times keep their sign and full 64-bit size. "313" stored as 257 reads as 1, and any non-zero
    // "103" reads as true.
    const EditCase cases[] = {
        {"407", "-1", imgStart, -1},                        // sign-widened, not 4294967295
        {"407", "1500000", imgStart, 1500000},
        {"407", "abc", imgStart, 0},
        {"407", "4294967295", imgStart, 4294967295LL},      // stored whole as 64-bit
        {"408", "9000000000", [](auto& d) { return d.AddImgEndTimeValue; }, 9000000000LL},
        {"505", "-2147483648", [](auto& d) { return d.AddTextStartTimeValue; }, -2147483648LL},
        {"506", "-7", [](auto& d) { return d.AddTextEndTimeValue; }, -7},
        {"510", "[]", font, 0},
        {"510", "[fsItalic,fsBold]", font, 3},
        {"510", "[fsStrikeOut]", font, 8},
        {"313", "257", [](auto& d) { return int64_t{d.AudioFilterChennls}; }, 1},
        {"604", "2", [](auto& d) { return int64_t{d.AutoPadBlackBarOrCropLeftRight}; }, 2},
        {"103", "5", [](auto& d) { return int64_t{d.chkAudioVolumeChecked}; }, 1},
        {"211", "0", [](auto& d) { return int64_t{d.chkCropAddBarChecked}; }, 0},
        {"406", "1e3", [](auto& d) { return int64_t{d.edtAlphaBlendValue}; }, 255},
        {"509", "36", [](auto& d) { return int64_t{d.TextFont.size}; }, 36},
        {"507", "255", [](auto& d) { return int64_t{d.TextFont.color}; }, 255},
    };
    for (const auto& c : cases) {
        QFile::remove(path);
        write(QStringLiteral("EditDefaultValue"), QLatin1String(c.key), QLatin1String(c.stored));
        EXPECT_EQ(c.field(settings.GetDefualtValue()), c.expected) << c.key << "=" << c.stored;
    }
    QFile::remove(path);
    EXPECT_EQ(font(settings.GetDefualtValue()), 1);  // "510" missing: bold
}

TEST_F(SettingsFile, SavedEditDefaultsReadBackWithWholeTimes)
{
    TEditDefaults d;
    d.AddImgStartTimeValue = 5'000'000'000LL;  // beyond 32 bits: must not be cut
    d.AddImgEndTimeValue = -1;
    d.AddTextStartTimeValue = 7'200'000'000LL;
    d.AddTextEndTimeValue = 3;
    d.TextFont.style = {false, true, true, false};
    d.TextFont.name = QStringLiteral("Noto Sans");
    d.edtAddTextText = QStringLiteral("水印 = text");
    d.RotateDegree = 2;
    // Saves all edit defaults in one call.
    ASSERT_TRUE(settings.saveEditDefaults(d));

    const TEditDefaults back = settings.GetDefualtValue();
    EXPECT_EQ(back.AddImgStartTimeValue, 5'000'000'000LL);
    EXPECT_EQ(back.AddImgEndTimeValue, -1);
    EXPECT_EQ(back.AddTextStartTimeValue, 7'200'000'000LL);
    EXPECT_EQ(back.AddTextEndTimeValue, 3);
    EXPECT_EQ(back.TextFont, d.TextFont);
    EXPECT_EQ(back.edtAddTextText, d.edtAddTextText);

    const common::IniFile f(path);
    // Written in the canonical order, not the order in which the style fields were set.
    EXPECT_EQ(f.readString(QStringLiteral("EditDefaultValue"), QStringLiteral("510")),
              QStringLiteral("[fsItalic,fsUnderline]"));
    // Key 314 is not among those saveEditDefaults writes.
    EXPECT_FALSE(f.valueExists(QStringLiteral("EditDefaultValue"), QStringLiteral("314")));
}

TEST_F(SettingsFile, WritersPutTheValueOnDiskAtOnceInTheCLocale)
{
    const QLocale before;
    // German number formatting can insert digit grouping, yet the stored text must stay C-style.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    ASSERT_TRUE(settings.WriteOptionInteger(QStringLiteral("profile1"), -1234567));
    ASSERT_TRUE(settings.WriteOptionString(QStringLiteral("LastOpenDir"), QStringLiteral("/srv/影片/")));
    // A new IniFile reads from disk, showing the writes were not held back in memory.
    const common::IniFile fresh(path);
    EXPECT_EQ(fresh.readString(QStringLiteral("Options"), QStringLiteral("profile1")), QStringLiteral("-1234567"));
    EXPECT_EQ(fresh.readString(QStringLiteral("Options"), QStringLiteral("LastOpenDir")), QStringLiteral("/srv/影片/"));
    EXPECT_EQ(settings.readOptions(defaults()).profile1, -1234567);

    // The locales are restored for later tests.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
}

// Folders and files are their bytes: a Latin-1 name, a line break or a control character comes
// back after a restart, and the file stays one its own reader takes.
TEST_F(SettingsFile, FoldersAndFilesComeBackAsTheirBytes)
{
    // Created first so the file exists before the single-key writes.
    settings.createIfMissing();
    // The names hold a Latin-1 byte, a control byte, a line break, and a line break followed by a
    // section header and a key line.
    for (const QByteArray& bytes : {QByteArray("/srv/caf\xe9/"), QByteArray("/srv/out\x01" "dir/"),
                                    QByteArray("/srv/two\nlines/"), QByteArray("/srv/x\n[Options]\nVideoOPP=/evil/")}) {
        SCOPED_TRACE(bytes.toStdString());
        const QString name = common::fileNameFromBytes(bytes);
        for (const char* key : {"VideoOPP", "ImgOPP", "LastOpenPath", "LastOpenDir"})
            ASSERT_TRUE(settings.WriteOptionFileName(QLatin1String(key), name));
        TEditDefaults d;
        d.edtImageFileText = name + QStringLiteral("logo.png");
        ASSERT_TRUE(settings.saveEditDefaults(d));
        EXPECT_TRUE(settings.keepDamagedAside().isEmpty());
        const ConverterOptions o = settings.readOptions(defaults());
        EXPECT_EQ(o.OutputFolder, name);
        EXPECT_EQ(o.SnapshotFolder, name);
        EXPECT_EQ(o.LastOpenPath, name);
        EXPECT_EQ(o.LastOpenDir, name);
        EXPECT_EQ(settings.GetDefualtValue().edtImageFileText, d.edtImageFileText);
        // Only the two real sections exist, so no byte of a name, line breaks included, turned
        // into a new section or key.
        EXPECT_EQ(common::IniFile(path).sections(), (QStringList{"Options", "EditDefaultValue"}));
        // Stored as a file: URI, which no older reading takes for another folder.
        EXPECT_TRUE(common::IniFile(path).readString("Options", "VideoOPP").startsWith("file:///"));
    }
    // The preferences dialog stores its folders the same way.
    const QString folder = common::fileNameFromBytes("/srv/out\x01" "dir/");
    // Written through the preferences writer, the folder must read back as the output folder, with
    // nothing found to set aside.
    ASSERT_TRUE(editing::WritePreferences(path, nullptr, {folder, folder}));
    EXPECT_EQ(settings.readOptions(defaults()).OutputFolder, folder);
    EXPECT_TRUE(settings.keepDamagedAside().isEmpty());
}

TEST(DefaultFolders, BelowTheDocumentsFolder)
{
    // Two fixed folder levels sit between the documents folder and the given name, and a slash
    // ends the result. A trailing slash on the documents folder is not doubled.
    EXPECT_EQ(defaultOutputFolder(QStringLiteral("/home/u/Documents"), QStringLiteral("OutPut")),
              QStringLiteral("/home/u/Documents/Norvel软件/Norvel全能视频转换器(Opalis)/OutPut/"));
    EXPECT_EQ(defaultSnapshotFolder(QStringLiteral("/home/u/Documents/"), QStringLiteral("截图")),
              QStringLiteral("/home/u/Documents/Norvel软件/Norvel全能视频转换器(Opalis)/截图/"));
}

TEST(SubtitleDefaults, ComeFromTheOptionsAndStartOff)
{
    ConverterOptions o;
    o.SubTitleFontSize = 30;
    o.SubtitleEncoding = 134;
    o.SubTitleMarginV = 12;
    o.SubTitleColorValue = 0x00FFFF;
    o.SubTitleOutlineColorValue = 0x0000FF;
    TEditDefaults d;
    d.SubtitleEnabled = true;
    d.SubtitleFile = QStringLiteral("x.srt");
    // Subtitles are switched off and their file cleared whatever they held. The five style values
    // are copied from the options.
    applySubtitleDefaults(d, o);
    EXPECT_FALSE(d.SubtitleEnabled);
    EXPECT_TRUE(d.SubtitleFile.isEmpty());
    EXPECT_EQ(d.SubtitleFontSize, 30);
    EXPECT_EQ(d.SubtitleEncoding, 134);
    EXPECT_EQ(d.SubMarginV, 12);
    EXPECT_EQ(d.btnPrimaryColourValue, 0x00FFFFu);
    EXPECT_EQ(d.btnOutlineColourValue, 0x0000FFu);
}

}  // namespace

TEST_F(SettingsFile, CodecsSectionKeepsValuesUntilErased)
{
    // A missing key gives the fallback passed in.
    EXPECT_EQ(settings.ReadCodecsString(QStringLiteral("0"), QStringLiteral("#")), QStringLiteral("#"));
    ASSERT_TRUE(settings.WriteCodecsString(QStringLiteral("0"), QString()));
    ASSERT_TRUE(settings.WriteCodecsString(QStringLiteral("7"), QStringLiteral("{E06D8026}")));
    // A stored empty string reads back empty, not as the fallback, so empty and missing stay
    // apart.
    EXPECT_EQ(settings.ReadCodecsString(QStringLiteral("0"), QStringLiteral("#")), QString());
    EXPECT_EQ(settings.ReadCodecsString(QStringLiteral("7"), QStringLiteral("#")), QStringLiteral("{E06D8026}"));
    // Erasing drops the whole section, so its keys read as missing again.
    ASSERT_TRUE(settings.EraseCodecsSection());
    EXPECT_EQ(settings.ReadCodecsString(QStringLiteral("7"), QStringLiteral("#")), QStringLiteral("#"));
}
