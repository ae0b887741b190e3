/*
 * Tests the album settings store: an INI file that begins with a UTF-16 byte order mark and holds
 * an Options section of delays, indexes, folders and flags, LRC and KSC sections for lyrics, and a
 * Profile section of edited profile rows. Most tests write the file through AlbumSettings or a
 * plain IniFile write, then read it back through readOptions with one fixed AlbumDefaults, so each
 * expected default folder grows from that install folder. A damaged file is moved aside before
 * createIfMissing writes a fresh one. Profile edits are stored through EncodeProfileText and laid
 * over the shipped rows according to ProfileVersion.
 */
#include "album/render/settings/AlbumSettings.h"
#include "common/FileNameBytes.h"
#include "common/IniFile.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace album;

namespace {

class AlbumSettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // dir must be declared before path, because members are built in declaration order and path's
    // initializer already calls dir.filePath.
    QString path = dir.filePath(QStringLiteral("Settings.kts"));
    // Every default folder read back starts from this install folder: IOD is it as given, AOD and
    // LOD add Music, and EOD, DOD, HOD, TOD and BOD sit below pictures; the second folder is the
    // default OutputPath.
    AlbumDefaults defaults{QStringLiteral("/opt/vexa/"), QStringLiteral("/home/u/Documents/out/")};

    void write(const QString& section, const QString& key, const QString& value)
    {
        // An ASSERT in a helper returns only from the helper, so a failed write is reported but
        // the calling test goes on.
        ASSERT_TRUE(common::IniFile(path).writeString(section, key, value));
    }
    // Builds a new AlbumSettings for each read, always with the fixture's defaults.
    AlbumOptions read() const { return AlbumSettings(path).readOptions(defaults); }
};

TEST_F(AlbumSettingsFile, ANewFileHoldsOnlyOptionsAndEveryKeyTakesItsDefault)
{
    AlbumSettings s(path);
    EXPECT_FALSE(s.exists());
    ASSERT_TRUE(s.createIfMissing());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two bytes of byte order mark, then the 11 characters of "[Options]\r\n" at two bytes each,
    // give 24; the length is spelled out because the literal holds zero bytes.
    EXPECT_EQ(f.readAll(), QByteArray("\xFF\xFE[\0O\0p\0t\0i\0o\0n\0s\0]\0\r\0\n\0", 24));

    const AlbumOptions o = read();
    // Delays come back in microseconds: the default of 3 seconds is 3000000, and a stored "2.5"
    // reads as 2500000.
    EXPECT_EQ(o.PictureDelayTime, 3000000.0);
    EXPECT_EQ(o.TransitionDelayTime, 1000000.0);
    EXPECT_EQ(o.OutputPath, defaults.defaultOutputFolder);
    EXPECT_EQ(o.ProfileIndex, 0);
    EXPECT_EQ(o.Template, 0);
    EXPECT_EQ(o.ProfileVersion, 0);
    EXPECT_EQ(o.AfterDoneIndex, 1);
    EXPECT_EQ(o.PicFirstIndex, 0);
    EXPECT_EQ(o.MusicFirstIndex, 1);
    EXPECT_EQ(o.IOD, QStringLiteral("/opt/vexa/"));
    EXPECT_EQ(o.AOD, QStringLiteral("/opt/vexa/Music"));
    EXPECT_EQ(o.LOD, QStringLiteral("/opt/vexa/Music"));
    EXPECT_EQ(o.EOD, QStringLiteral("/opt/vexa/pictures/rim"));
    EXPECT_EQ(o.DOD, QStringLiteral("/opt/vexa/pictures/adorn"));
    EXPECT_EQ(o.HOD, QStringLiteral("/opt/vexa/pictures"));
    EXPECT_EQ(o.TOD, QStringLiteral("/opt/vexa/pictures"));
    EXPECT_EQ(o.BOD, QStringLiteral("/opt/vexa/pictures"));
    EXPECT_FALSE(o.AutoSaveLoadList);
    // NeverStored tells a missing key apart from a stored 0, which reads false for both fields.
    EXPECT_TRUE(o.AutoSaveLoadListNeverStored);
    EXPECT_FALSE(o.NonNormalExit);
    EXPECT_FALSE(o.Tensile);
    EXPECT_TRUE(o.AutoAddLRC);
    EXPECT_FALSE(o.AutoUpdateChecked);
    EXPECT_EQ(o.LRC.Name, QStringLiteral("黑体"));
    EXPECT_EQ(o.LRC.Size, 40);
    EXPECT_EQ(o.LRC.Style, 1);
    EXPECT_EQ(o.LRC.Position, 0);
    EXPECT_EQ(o.LRC.Shadow, 3);
    EXPECT_EQ(o.LRC.fColor, 16777215u);
    EXPECT_EQ(o.LRC.tColor, 12810270u);
    EXPECT_EQ(o.LRC.AlphaValue, 100);
    EXPECT_EQ(o.KSC.AfterfColor, 16777215u);
    EXPECT_EQ(o.KSC.AftertColor, 65280u);
    EXPECT_EQ(o.KSC.fColor, 16777215u);
    EXPECT_EQ(o.KSC.tColor, 16777215u);
    EXPECT_EQ(o.KSC.Direction, 0);

    // A missing file reads the same defaults.
    EXPECT_EQ(AlbumSettings(dir.filePath("none.kts")).readOptions(defaults).AfterDoneIndex, 1);
}

TEST_F(AlbumSettingsFile, StoredValuesAndValuesThatDoNotParse)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        // The check takes the whole of the options read back, so a case can also prove that a
        // neighbouring value kept its default.
        std::function<bool(const AlbumOptions&)> holds;
    };
    // Section names match in any case, and a value that fails to parse ("two", "7x", an empty
    // string) leaves the default in place.
    const Case cases[] = {
        {"options", "PictureDelay", "2.5", [](auto& o) { return o.PictureDelayTime == 2500000.0; }},
        {"Options", "PictureDelay", "two", [](auto& o) { return o.PictureDelayTime == 3000000.0; }},
        {"OPTIONS", "TransitionDelay", "0.25", [](auto& o) { return o.TransitionDelayTime == 250000.0; }},
        {"options", "ProfileIndex", "7", [](auto& o) { return o.ProfileIndex == 7; }},
        {"options", "ProfileIndex", "7x", [](auto& o) { return o.ProfileIndex == 0; }},
        {"options", "AfterDone", "", [](auto& o) { return o.AfterDoneIndex == 1; }},
        {"options", "MusicFirst", "2", [](auto& o) { return o.MusicFirstIndex == 2; }},
        {"options", "OPP", "/media/out/", [](auto& o) { return o.OutputPath == "/media/out/"; }},
        {"options", "AutoSaveLoadList", "0",
         [](auto& o) { return !o.AutoSaveLoadList && !o.AutoSaveLoadListNeverStored; }},
        {"options", "AutoSaveLoadList", "1",
         [](auto& o) { return o.AutoSaveLoadList && !o.AutoSaveLoadListNeverStored; }},
        {"options", "AutoSaveLoadList", "yes",
         [](auto& o) { return o.AutoSaveLoadList && !o.AutoSaveLoadListNeverStored; }},
        {"options", "NonNormalExit", "1", [](auto& o) { return o.NonNormalExit; }},
        {"options", "NonNormalExit", "-1", [](auto& o) { return o.NonNormalExit; }},
        {"options", "Tensile", "1", [](auto& o) { return o.Tensile; }},
        {"options", "AutoAddLRC", "0", [](auto& o) { return !o.AutoAddLRC; }},
        {"options", "AutoUpdate", "1", [](auto& o) { return o.AutoUpdateChecked; }},  // arms the check
        {"LRC", "Direction", "258", [](auto& o) { return o.LRC.Direction == 2; }},
        {"KSC", "AlphaValue", "60", [](auto& o) { return o.KSC.AlphaValue == 60 && o.LRC.AlphaValue == 100; }},
        {"KSC", "Position", "5", [](auto& o) { return o.KSC.Position == 0; }},
        {"LRC", "Name", "宋体", [](auto& o) { return o.LRC.Name == "宋体" && o.KSC.Name == "黑体"; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a new file, so no value from an earlier case is left to satisfy a
        // later check.
        QFile::remove(path);
        AlbumSettings(path).createIfMissing();
        write(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        EXPECT_TRUE(c.holds(read())) << c.section << "." << c.key << "=" << c.value;
    }
}

TEST_F(AlbumSettingsFile, ADamagedFileIsKeptAsideAndAFreshOneWritten)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Twelve bytes with embedded zeros, so the length is given explicitly.
        f.write(QByteArray("\x00\x01garbage\xff\xfe\x00", 12));
    }
    AlbumSettings s(path);
    // The damaged file keeps its name with ".damaged" added; for a sound file the call returns an
    // empty string.
    const QString kept = s.keepDamagedAside();
    EXPECT_EQ(kept, path + QStringLiteral(".damaged"));
    ASSERT_TRUE(s.createIfMissing());
    EXPECT_TRUE(s.SaveOptionsToINI(QStringLiteral("ProfileIndex"), 2));
    EXPECT_EQ(read().ProfileIndex, 2);
    // A sound file stays where it is.
    EXPECT_TRUE(s.keepDamagedAside().isEmpty());
}

TEST_F(AlbumSettingsFile, WritersPutOneValueIntoOptions)
{
    AlbumSettings s(path);
    s.createIfMissing();
    ASSERT_TRUE(s.SaveOptionsToINI(QStringLiteral("ProfileIndex"), 4));
    ASSERT_TRUE(s.SaveOptionsToINI(QStringLiteral("OPP"), QStringLiteral("/x/输出/")));
    const AlbumOptions o = read();
    EXPECT_EQ(o.ProfileIndex, 4);
    EXPECT_EQ(o.OutputPath, QStringLiteral("/x/输出/"));
    // "[Options]" of the new file and the writer's "options" are one section.
    EXPECT_EQ(common::IniFile(path).sections(), QStringList{QStringLiteral("Options")});
}

// Folders are their bytes: a Latin-1 name, a line break or a control character comes back.
TEST_F(AlbumSettingsFile, FoldersComeBackAsTheirBytes)
{
    AlbumSettings s(path);
    s.createIfMissing();
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // "d" would join it; 0xE9 alone is not valid UTF-8.
    for (const QByteArray& bytes : {QByteArray("/x/caf\xe9/"), QByteArray("/x/out\x01" "dir/"), QByteArray("/x/a\nb/")}) {
        SCOPED_TRACE(bytes.toStdString());
        // SaveFileNameToINI has to turn this name back into exactly these bytes for the reads
        // below to match.
        const QString name = common::fileNameFromBytes(bytes);
        for (const char* key : {"OPP", "IOD", "AOD", "LOD", "EOD", "DOD", "HOD", "TOD", "BOD"})
            ASSERT_TRUE(s.SaveFileNameToINI(QLatin1String(key), name));
        const AlbumOptions o = read();
        for (const QString& back : {o.OutputPath, o.IOD, o.AOD, o.LOD, o.EOD, o.DOD, o.HOD, o.TOD, o.BOD})
            EXPECT_EQ(back, name);
        // Even a line break inside a stored folder does not make the file count as damaged.
        EXPECT_TRUE(s.keepDamagedAside().isEmpty());
    }
}

// Numbers each row P0, P1 and so on, so every row differs and a row taken from the wrong place
// would show.
QStringList lines(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("P%1||mp4&mp4@640*480&h264&25&aac+640*480&h264&25&aac").arg(i);
    return l;
}

TEST_F(AlbumSettingsFile, ProfileVersionBelow100DropsTheUsersProfilesOnce)
{
    AlbumSettings s(path);
    s.createIfMissing();
    write("options", "ProfileVersion", "99");
    s.saveProfileEdit(3, QStringLiteral("edited||avi&avi@320*240&xvid&25&mp3+a&b&c&d"));

    // Both lists start from the same twelve rows, so any difference after the call comes from an
    // edit being applied.
    AlbumProfiles p{lines(12), lines(12)};
    s.applyProfileEdits(p, read().ProfileVersion);
    // A version below 100 resets the rows to the shipped ones, removes the Profile section and
    // stores 100, so later reads no longer take this path.
    EXPECT_EQ(p.current, p.shipped);
    EXPECT_FALSE(common::IniFile(path).sectionExists(QStringLiteral("Profile")));
    EXPECT_EQ(read().ProfileVersion, 100);
}

TEST_F(AlbumSettingsFile, ProfileVersion100AppliesTheEditsOfExistingRowsOnly)
{
    AlbumSettings s(path);
    s.createIfMissing();
    write("options", "ProfileVersion", "100");
    const QString edited = QStringLiteral("我的相册||avi&avi@320*240&xvid&25&mp3+a&b&c&d");
    s.saveProfileEdit(3, edited);
    // Row 300 lies past the twelve rows, and row 5 holds text that is not hex; the check below
    // expects both to leave the shipped row.
    s.saveProfileEdit(300, edited);
    write("Profile", "5", "ZZ not hex");

    AlbumProfiles p{lines(12), lines(12)};
    s.applyProfileEdits(p, read().ProfileVersion);
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(p.current[r], r == 3 ? edited : p.shipped[r]) << r;
    // Applying the edits does not remove the stored edit from the file.
    EXPECT_TRUE(common::IniFile(path).valueExists(QStringLiteral("Profile"), QStringLiteral("3")));
}

TEST(ProfileText, ScrambleRoundTripsAndRefusesWhatItDidNotWrite)
{
    for (const QString& line : {QString(), QStringLiteral("a"), QStringLiteral("MP4 高清||mp4&mp4@1280*720&h264&25&aac+x&y&z&w")}) {
        const QString stored = EncodeProfileText(line);
        // Two uppercase hex digits per UTF-8 byte: "MP4 高清" counts each Chinese character as three
        // bytes.
        EXPECT_EQ(stored.size(), line.toUtf8().size() * 2);
        EXPECT_EQ(stored, stored.toUpper());
        EXPECT_EQ(DecodeProfileText(stored), line);
        // An odd last digit is ignored.
        EXPECT_EQ(DecodeProfileText(stored + QLatin1Char('7')), line);
    }
    // Nine equal letters give differing first pairs, so the encoding is not a plain hex dump of
    // the bytes.
    EXPECT_NE(EncodeProfileText(QStringLiteral("AAAAAAAAA")).left(2), EncodeProfileText(QStringLiteral("AAAAAAAAA")).mid(2, 2));
    // "G" is not a hex digit, so decoding refuses the text.
    EXPECT_EQ(DecodeProfileText(QStringLiteral("4G")), std::nullopt);
}

TEST(DefaultOutputFolder, SitsBelowTheDocumentsWithATrailingSlash)
{
    // Two fixed folder names go between the documents folder and the given name, and a slash
    // closes the path.
    EXPECT_EQ(defaultAlbumOutputFolder(QStringLiteral("/home/u/Documents"), QStringLiteral("输出")),
              QStringLiteral("/home/u/Documents/Norvel软件/ZezoruDEV电子相册制作软件/输出/"));
}

}  // namespace
