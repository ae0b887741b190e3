/*
 * Checks how ProfileCatalog reads profile data files into categories and a profile table, and how
 * it chooses, reports and edits entries. Each fixture test writes a UTF-16 INI file into a
 * temporary directory. In that file each section is a category whose "ii" key gives its picture
 * number and whose other keys are profiles stored through the profile scramble. GetProfileItems
 * loads the file, optionally with a user file laid over it. The tests then read the category and
 * profile combo models, the table whose columns are categories and whose cells are
 * "section||key||plain value", the chosen indexes, and the load report that ProfileLoadMessage
 * turns into text.
 */
#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

// Builds a plain profile value: the title, the mp4 field, then the picture number and fixed
// encoder settings. With "iPod" and 9 it starts "iPod||mp4||9&MP4@640*480". Profiles read back as
// this text, so the tests compare table cells with it.
QString value(const QString& title, int image) {
    return title + QStringLiteral("||mp4||") + QString::number(image) +
           QStringLiteral("&MP4@640*480&h264&25&1000&44100&aac&2&128+640*480&h264&25&1000&44100&"
                          "aac&2&128");
}

// Scrambles with the same key the tests pass to GetProfileItems, so the value is expected to read
// back as plain text.
QString scrambled(const QString& plain) {
    return common::ScrambleProfileValue(plain, common::ProfileScrambleKey()).value();
}

// A data file written the way the build and the profile editor write it.
class CatalogFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The data file takes the catalog's data file name inside the temporary directory and
        // starts empty, so each test writes every section it needs itself.
        path = dir.filePath(QString::fromLatin1(kProfileDataFileName));
        ASSERT_TRUE(common::IniFile::createUtf16(path, QString()));
    }
    void add(const QString& section, const QString& key, const QString& text) {
        common::IniFile ini(path);
        ASSERT_TRUE(ini.writeString(section, key, text));
    }
    // Stores a profile under its title as key, scrambled the way the data file keeps it.
    void addProfile(const QString& section, const QString& title, int image) {
        add(section, title, scrambled(value(title, image)));
    }
    // Two full categories around one that only has its picture number, then a third.
    void writeStandard() {
        add("常用视频", "ii", "2");
        addProfile("常用视频", "MP4 视频", 7);
        addProfile("常用视频", "AVI 视频", 8);
        // A section with no profile key; it is expected to be dropped, so 设备 becomes category 1
        // and 音频 category 2.
        add("Empty", "ii", "4");
        add("设备", "ii", "5");
        addProfile("设备", "iPod", 9);
        add("音频", "ii", "6");
        addProfile("音频", "MP3 音频", 10);
        addProfile("音频", "AAC 音频", 11);
    }

    QTemporaryDir dir;
    QString path;
    // One catalog per test; the tests that load more than once expect each call to replace the
    // earlier lists.
    ProfileCatalog catalog;
};

TEST_F(CatalogFile, LoadsCategoriesAndLinesThroughTheScramble) {
    writeStandard();
    EXPECT_TRUE(catalog.GetProfileItems(path, common::ProfileScrambleKey(), 0, 0));

    // The section with a single key is no category; the next one takes the next column.
    ASSERT_EQ(catalog.categories()->count(), 3);
    const ProfileComboItem first = catalog.categories()->item(0);
    EXPECT_EQ(first.caption, "常用视频");
    // The title is one more than the section's readable profiles: two profiles give "3" and 设备's
    // one gives "2". imageIndex comes from the "ii" key.
    EXPECT_EQ(first.title, "3");
    EXPECT_EQ(first.imageIndex, 2);
    EXPECT_EQ(catalog.categories()->item(1).caption, "设备");
    EXPECT_EQ(catalog.categories()->item(1).title, "2");
    EXPECT_EQ(catalog.table().columnCount(), 3);
    // cell(column, row): column 0 is 常用视频 and row 1 its second profile, held as section, key and
    // descrambled value joined by "||".
    EXPECT_EQ(catalog.table().cell(0, 1), "常用视频||AVI 视频||" + value("AVI 视频", 8));
    EXPECT_EQ(catalog.table().cell(1, 0), "设备||iPod||" + value("iPod", 9));

    // The first category is chosen and its profiles fill the profile list.
    EXPECT_EQ(catalog.categoryIndex(), 0);
    EXPECT_EQ(catalog.profileIndex(), 0);
    ASSERT_EQ(catalog.profiles()->count(), 2);
    EXPECT_EQ(catalog.profiles()->item(1).title, "AVI 视频");
    EXPECT_EQ(catalog.profiles()->item(1).imageIndex, 8);

    // Choosing a category refills the profile list and resets the chosen profile to 0.
    catalog.setCategoryIndex(2);
    ASSERT_EQ(catalog.profiles()->count(), 2);
    EXPECT_EQ(catalog.profiles()->item(0).caption, "MP3 音频");
    EXPECT_EQ(catalog.profileIndex(), 0);
    catalog.setProfileIndex(1);
    // The current line parses back, and its file format field is the "mp4" that value() wrote.
    EXPECT_EQ(ParseProfileString(catalog.currentProfileLine()).FileFormats, "mp4");
    EXPECT_EQ(ProfileLineTitle(catalog.currentProfileLine()), "AAC 音频");
}

TEST_F(CatalogFile, SavedIndexesOutOfRangeFallBackToTheFirst) {
    writeStandard();
    struct Case {
        int savedCategory, savedProfile, category, profile;
    };
    // Each case is the saved category and profile, then the expected pair. With three categories,
    // 3 and -1 fall to (0, 0); 设备 has one profile, so (1, 1) gives (1, 0); (0, 7) falls to the
    // first profile.
    for (const Case c : {Case{2, 1, 2, 1}, Case{1, 0, 1, 0}, Case{3, 0, 0, 0}, Case{1, 1, 1, 0},
                         Case{-1, -1, 0, 0}, Case{0, 7, 0, 0}}) {
        // The same catalog loads again on each pass, so its lists must be rebuilt rather than
        // added to.
        catalog.GetProfileItems(path, common::ProfileScrambleKey(), c.savedCategory,
                                c.savedProfile);
        EXPECT_EQ(catalog.categoryIndex(), c.category) << c.savedCategory << "," << c.savedProfile;
        EXPECT_EQ(catalog.profileIndex(), c.profile) << c.savedCategory << "," << c.savedProfile;
        // Only the chosen category's profiles are listed.
        EXPECT_EQ(catalog.profiles()->count(), catalog.table().rowCount(c.category));
    }
}

TEST_F(CatalogFile, ADamagedProfileIsSkippedAloneAndNamed) {
    add("A", "ii", "1");
    // Overwriting four characters of the scrambled text leaves a value that is expected to fail to
    // read back.
    add("A", "bad first", scrambled(value("bad first", 1)).replace(4, 4, "ZZZZ"));
    addProfile("A", "one", 1);
    add("B", "ii", "2");
    addProfile("B", "two", 2);
    // This one reads back, but as text that is no profile line, so it also counts as damaged.
    add("B", "not a line", scrambled(QStringLiteral("just text")));
    addProfile("B", "three", 4);
    add("C", "ii", "3");
    // Only three characters, and C's one profile, so C is expected to vanish and D to take column
    // 2.
    add("C", "odd length", "ABC");
    add("D", "ii", "3");
    addProfile("D", "later", 5);

    // False reports the damage even though the other profiles load. Saved (1, 1) now means B and
    // its second readable profile, "three", because C is gone.
    EXPECT_FALSE(catalog.GetProfileItems(path, common::ProfileScrambleKey(), 1, 1));
    // C lost its only profile and is not offered; the others keep every sound profile.
    ASSERT_EQ(catalog.categories()->count(), 3);
    // A keeps one readable profile ("2") and B keeps two ("3").
    EXPECT_EQ(catalog.categories()->item(0).title, "2");
    EXPECT_EQ(catalog.categories()->item(1).title, "3");
    EXPECT_EQ(catalog.categories()->item(2).caption, "D");
    EXPECT_EQ(catalog.table().cell(0, 0), "A||one||" + value("one", 1));
    EXPECT_EQ(catalog.table().cell(2, 0), "D||later||" + value("later", 5));
    EXPECT_EQ(catalog.categoryIndex(), 1);
    ASSERT_EQ(catalog.profiles()->count(), 2);
    EXPECT_EQ(catalog.profiles()->item(1).title, "three");
    EXPECT_EQ(ProfileLineTitle(catalog.currentProfileLine()), "three");

    const ProfileLoadReport& r = catalog.lastLoad();
    EXPECT_EQ(r.file, ProfileLoadReport::File::Read);
    // Damaged entries are named "section / key" in file order.
    EXPECT_EQ(r.damagedProfiles, (QStringList{"A / bad first", "B / not a line", "C / odd length"}));
    const QString message = ProfileLoadMessage(r);
    // The header names the file, and each damaged entry follows on its own line, indented by four
    // spaces.
    EXPECT_TRUE(message.startsWith("These profiles of " + path + " are damaged and were left out:")) << message.toStdString();
    EXPECT_TRUE(message.contains("\n    A / bad first")) << message.toStdString();
    EXPECT_TRUE(message.contains("C / odd length")) << message.toStdString();
}

TEST_F(CatalogFile, MessagesSayWhatIsWrongAndWhereTheFileWasLookedFor) {
    // SetUp left the file empty, so it can be read but yields no profile, and the message asks for
    // a reinstall.
    EXPECT_FALSE(catalog.GetProfileItems(path, common::ProfileScrambleKey(), 0, 0));
    EXPECT_EQ(ProfileLoadMessage(catalog.lastLoad()),
              "The profile data file " + path + " holds no profile that can be read. Reinstall the "
              "program to get its output profiles back.");

    const QString gone = dir.filePath("gone.ktd");
    EXPECT_FALSE(catalog.GetProfileItems(gone, common::ProfileScrambleKey(), 0, 0));
    EXPECT_EQ(catalog.lastLoad().file, ProfileLoadReport::File::Missing);
    EXPECT_TRUE(ProfileLoadMessage(catalog.lastLoad()).contains("not found at " + gone));

    const QString device = dir.filePath("device.ktd");
    // The link exists yet is expected to be reported as Unreadable, a case kept apart from
    // Missing.
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    EXPECT_FALSE(catalog.GetProfileItems(device, common::ProfileScrambleKey(), 0, 0));
    EXPECT_EQ(catalog.lastLoad().file, ProfileLoadReport::File::Unreadable);
    EXPECT_TRUE(ProfileLoadMessage(catalog.lastLoad()).contains(device + " cannot be read"));

    writeStandard();
    EXPECT_TRUE(catalog.GetProfileItems(path, common::ProfileScrambleKey(), 0, 0));
    // A load with nothing wrong gives no message at all.
    EXPECT_TRUE(ProfileLoadMessage(catalog.lastLoad()).isEmpty());
}

// A damaged profile of the user's own file is named under that file, and a long list of them is
// shortened with a count.
TEST_F(CatalogFile, DamagedUserProfilesAreNamedUnderTheUsersFile) {
    writeStandard();
    const QString userPath = dir.filePath("user.ktd");
    {
        common::IniFile user(userPath);
        // The writes are gathered between beginChanges and commitChanges and stored together.
        user.beginChanges();
        user.writeString("User defined", "ii", "0");
        user.writeString("User defined", "mine", scrambled(value("mine", 3)));
        for (int i = 0; i < 25; ++i)
            user.writeString("User defined", QStringLiteral("bad %1").arg(i), "ABC");
        ASSERT_TRUE(user.commitChanges());
    }
    // The overload with a user path. The shipped file is whole, so only damagedUserProfiles fills.
    EXPECT_FALSE(catalog.GetProfileItems(path, userPath, common::ProfileScrambleKey(), 0, 0));
    const ProfileLoadReport& r = catalog.lastLoad();
    EXPECT_TRUE(r.damagedProfiles.isEmpty());
    EXPECT_EQ(r.damagedUserProfiles.size(), 25);
    const QString message = ProfileLoadMessage(r);
    EXPECT_TRUE(message.startsWith("These profiles of " + userPath + " are damaged")) << message.toStdString();
    EXPECT_FALSE(message.contains(path + " are damaged")) << message.toStdString();
    // Ten entries are listed, bad 0 to bad 9. The other 15 become the closing "(+15)", which keeps
    // the message within 12 line breaks.
    EXPECT_TRUE(message.contains("\n    User defined / bad 9\n")) << message.toStdString();
    EXPECT_FALSE(message.contains("bad 10")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("(+15)")) << message.toStdString();
    EXPECT_LE(message.count('\n'), 12);
}

TEST_F(CatalogFile, ValuesScrambledWithAnotherKeyDoNotReadBack) {
    add("A", "ii", "1");
    // Scrambled with a key other than the one GetProfileItems gets; only the mismatch of the cell
    // is checked.
    add("A", "p", common::ScrambleProfileValue(value("p", 1), 12345u).value());
    catalog.GetProfileItems(path, common::ProfileScrambleKey(), 0, 0);
    EXPECT_NE(catalog.table().cell(0, 0), "A||p||" + value("p", 1));
}

TEST_F(CatalogFile, UserFileLiesOverTheShippedOne) {
    writeStandard();
    const QString userPath = dir.filePath("user.ktd");
    {
        common::IniFile user(userPath);
        // The key differs from the shipped "AVI 视频" only in letter case and still replaces its
        // value, as picture number 99 in the cell shows. The category keeps two profiles, so its
        // title stays "3".
        user.writeString("常用视频", "avi 视频", scrambled(value("AVI 视频", 99)));   // saved as default
        user.writeString("User defined", "ii", "0");
        user.writeString("User defined", "我的", scrambled(value("我的", 3)));
    }
    // Sections found only in the user file come after the shipped categories, so saved category 3
    // picks User defined.
    EXPECT_TRUE(catalog.GetProfileItems(path, userPath, common::ProfileScrambleKey(), 3, 0));
    ASSERT_EQ(catalog.categories()->count(), 4);
    EXPECT_EQ(catalog.categories()->item(0).title, "3");
    EXPECT_EQ(catalog.table().cell(0, 1), "常用视频||AVI 视频||" + value("AVI 视频", 99));
    EXPECT_EQ(catalog.categories()->item(3).caption, "User defined");
    EXPECT_EQ(catalog.categoryIndex(), 3);
    EXPECT_EQ(ProfileLineTitle(catalog.currentProfileLine()), "我的");

    // Without a shipped file the user's profiles still load (a section holding only a
    // changed shipped profile is no category by itself); without either nothing does.
    EXPECT_TRUE(catalog.GetProfileItems(dir.filePath("gone.ktd"), userPath,
                                        common::ProfileScrambleKey(), 0, 0));
    ASSERT_EQ(catalog.categories()->count(), 1);
    EXPECT_EQ(catalog.categories()->item(0).caption, "User defined");
    EXPECT_FALSE(catalog.GetProfileItems(dir.filePath("gone.ktd"), dir.filePath("none.ktd"),
                                         common::ProfileScrambleKey(), 0, 0));
    EXPECT_EQ(catalog.categories()->count(), 0);
}

TEST(ProfileCatalogFile, MissingFileLeavesBothListsEmpty) {
    QTemporaryDir dir;
    ProfileCatalog catalog;
    EXPECT_FALSE(catalog.GetProfileItems(dir.filePath("none.ktd"), common::ProfileScrambleKey(),
                                         0, 0));
    EXPECT_EQ(catalog.categories()->count(), 0);
    EXPECT_EQ(catalog.profiles()->count(), 0);
    // Without a file nothing is chosen: both indexes are -1 and the current line is empty.
    EXPECT_EQ(catalog.categoryIndex(), -1);
    EXPECT_EQ(catalog.profileIndex(), -1);
    EXPECT_TRUE(catalog.currentProfileLine().isEmpty());
}

TEST(ProfileCatalogFile, SavedIndexesRoundTripThroughTheSettingsFile) {
    QTemporaryDir dir;
    common::IniFile settings(dir.filePath("Options.kts"));
    // An empty settings file gives category 0.
    EXPECT_EQ(ReadSavedProfileIndexes(settings).category, 0);
    // The saved category is stored as "profile1" in the Options section. The second IniFile reads
    // the file fresh, which shows the values reached disk.
    ASSERT_TRUE(WriteSavedProfileIndexes(settings, {3, 11}));
    const common::IniFile again(dir.filePath("Options.kts"));
    EXPECT_EQ(again.readInteger("Options", "profile1", -1), 3);
    EXPECT_EQ(ReadSavedProfileIndexes(again).profile, 11);
}

}  // namespace

// The profile editor's three updates, with the table already holding the editor's change.
TEST_F(CatalogFile, UserProfilesSavedRenamedAndDeletedKeepTheListsInStep) {
    writeStandard();
    // Loaded with saved profile 1. standard is 3 here, the column the user category will take.
    ASSERT_TRUE(catalog.GetProfileItems(path, common::ProfileScrambleKey(), 0, 1));
    const int standard = catalog.categories()->count();
    // First user profile: the category is made and chosen with its profile.
    catalog.table().appendRow(standard, QStringLiteral("User||Mine||Mine||Mine||6&MP4@320*240"));
    // The editor's line is put in the table first, in the column after the shipped categories; the
    // Update calls only bring the combo lists in step with it. This first save passes false and
    // the next one true; 6 matches the picture number in the line.
    catalog.UpdateSaveAsProfile(false, 6, QStringLiteral("Mine"), QStringLiteral("Mine"));
    ASSERT_EQ(catalog.categories()->count(), standard + 1);
    EXPECT_EQ(catalog.categories()->item(standard).caption, QStringLiteral("User defined"));
    EXPECT_EQ(catalog.categoryIndex(), standard);
    EXPECT_EQ(catalog.profiles()->count(), 1);
    EXPECT_EQ(catalog.profileIndex(), 0);
    // A second one while another category is shown: the user category is shown again.
    catalog.setCategoryIndex(0);
    catalog.table().appendRow(standard, QStringLiteral("User||Two||Two||Two||6&MP4@320*240"));
    catalog.UpdateSaveAsProfile(true, 6, QStringLiteral("Two"), QStringLiteral("Two"));
    EXPECT_EQ(catalog.categoryIndex(), standard);
    EXPECT_EQ(catalog.categories()->item(standard).title, QStringLiteral("3"));
    EXPECT_EQ(catalog.profiles()->count(), 2);
    EXPECT_EQ(catalog.profileIndex(), 1);
    EXPECT_EQ(catalog.profiles()->item(1).caption, QStringLiteral("Two"));
    // Renamed.
    catalog.setCategoryIndex(0);
    // Renaming profile 0 of the user category brings that category back into view with the renamed
    // profile chosen.
    catalog.UpdateModifyProfile(0, QStringLiteral("New"), QStringLiteral("New name"));
    EXPECT_EQ(catalog.categoryIndex(), standard);
    EXPECT_EQ(catalog.profileIndex(), 0);
    EXPECT_EQ(catalog.profiles()->item(0).caption, QStringLiteral("New name"));
    // Deleting the last of two chooses the one before; deleting the only one drops the category.
    catalog.UpdateDeleteProfile(1);
    EXPECT_EQ(catalog.profileIndex(), 0);
    EXPECT_EQ(catalog.categories()->item(standard).title, QStringLiteral("2"));
    // With the user category gone, the choice falls back to the last shipped category, 音频, whose
    // profiles refill the list.
    catalog.UpdateDeleteProfile(0);
    EXPECT_EQ(catalog.categories()->count(), standard);
    EXPECT_EQ(catalog.categoryIndex(), standard - 1);
    EXPECT_GT(catalog.profiles()->count(), 0);
}
