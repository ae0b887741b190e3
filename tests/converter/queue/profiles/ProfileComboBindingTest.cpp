/*
 * Checks that BindProfileCombos keeps two QComboBox widgets in step with a ProfileCatalog. The
 * catalog's loads fill the boxes, a category the user picks reaches the catalog and refills the
 * profile box, and only a profile pick calls the callback.
 */
#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileComboBinding.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

TEST(ProfileComboBinding, CombosFollowTheCatalogAndTheUserChoiceReachesIt) {
    static int argc = 1;
    static char name[] = "binding";
    static char* argv[] = {name, nullptr};
    // Widgets need a QApplication. argc and argv are static because it keeps referring to them,
    // and an application made by an earlier test is reused.
    if (!QApplication::instance()) new QApplication(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath("KTVCD_CHS.ktd");
    common::IniFile ini(path);
    const auto add = [&](const QString& section, const QString& title) {
        ini.writeString(section, title,
                        *common::ScrambleProfileValue(
                            title + "||mp4||1&MP4@&h264&&1000&44100&aac&2&128+",
                            common::ProfileScrambleKey()));
    };
    ini.writeString("视频", "ii", "0");
    add("视频", "一");
    add("视频", "二");
    ini.writeString("音频", "ii", "1");
    add("音频", "三");

    ProfileCatalog catalog;
    QComboBox categories, profiles;
    int chosen = 0;
    BindProfileCombos(&categories, &profiles, catalog, [&] { ++chosen; });
    // Loading after binding shows that the boxes fill from the catalog: saved profile 1 of
    // category 0 is "二".
    catalog.GetProfileItems(path, 0, 1);
    EXPECT_EQ(categories.count(), 2);
    EXPECT_EQ(categories.currentIndex(), 0);
    EXPECT_EQ(profiles.currentText(), "二");

    // The user picks a category: the profile list follows, nothing is applied yet.
    categories.setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the test
    // emits it to act as the user.
    emit categories.activated(1);
    EXPECT_EQ(catalog.categoryIndex(), 1);
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles.currentText(), "三");
    EXPECT_EQ(chosen, 0);

    // The user picks a profile: the window hears of it.
    categories.setCurrentIndex(0);
    emit categories.activated(0);
    profiles.setCurrentIndex(1);
    emit profiles.activated(1);
    EXPECT_EQ(catalog.profileIndex(), 1);
    EXPECT_EQ(chosen, 1);
    // Field 1 of the current line is the profile key.
    EXPECT_EQ(catalog.currentProfileLine().section("||", 1, 1), "二");
}

}  // namespace
