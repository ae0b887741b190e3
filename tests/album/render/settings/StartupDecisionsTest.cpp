/*
 * Checks the startup and close decisions. First activation picks one of four actions from the
 * saved list state, and the user's answer to the reload question maps to a reload and an optional
 * stored preference. Further tests cover the screen-height limit, the welcome and small-screen
 * texts, whether lists are saved on close, and deleting the edited pictures the program wrote.
 * Each function is called directly with inputs from a case table, and its result is compared.
 */
#include "album/render/startup/StartupDecisions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace album;

namespace {

// Whether the auto-save setting was stored as 1, stored as 0, or never stored.
enum class Stored { One, Zero, Never };

TEST(FirstActivationDecision, ListsAutoSaveAndAbnormalExit)
{
    struct Case {
        bool lists;
        Stored autoSave;
        bool abnormal;
        const char* expected;  // welcome, reload, ask, delete
    };
    // Without lists the answer is welcome. With lists it is reload for 1, delete for 0 after a
    // normal exit, and ask for 0 after an abnormal exit or when never stored.
    const Case cases[] = {
        {false, Stored::One, false, "welcome"},  {false, Stored::Never, true, "welcome"},
        {false, Stored::Zero, true, "welcome"},  {true, Stored::One, false, "reload"},
        {true, Stored::One, true, "reload"},     {true, Stored::Zero, false, "delete"},
        {true, Stored::Zero, true, "ask"},       {true, Stored::Never, false, "ask"},
        {true, Stored::Never, true, "ask"},
    };
    for (const Case& c : cases) {
        // When lists exist, run 0 sets only pictures, run 1 only music and run 2 both, and the
        // decision must not change between them.
        for (int which = 0; which < (c.lists ? 3 : 1); ++which) {
            ListMemory m;
            m.pictureListExists = c.lists && which != 1;
            m.musicListExists = c.lists && which != 0;
            m.autoSaveLoadList = c.autoSave == Stored::One;
            m.autoSaveLoadListNeverStored = c.autoSave == Stored::Never;
            m.nonNormalExit = c.abnormal;
            const FirstActivation a = decideFirstActivation(m);
            const std::string got = a.showWelcome ? "welcome" : a.reload ? "reload" : a.ask ? "ask" : "delete";
            EXPECT_EQ(got, c.expected) << c.lists << int(c.autoSave) << c.abnormal << which;
            // Exactly one of the four flags is set.
            EXPECT_EQ(int(a.showWelcome) + int(a.reload) + int(a.ask) + int(a.deleteLists), 1);
        }
    }
}

TEST(FirstActivationDecision, TheFourAnswers)
{
    struct Case {
        LoadListAnswer answer;
        bool reload;
        std::optional<bool> stored;
    };
    // Yes and No store nothing, while YesToAll and NoToAll store true and false for later starts.
    const Case cases[] = {
        {LoadListAnswer::Yes, true, std::nullopt},
        {LoadListAnswer::No, false, std::nullopt},
        {LoadListAnswer::YesToAll, true, true},
        {LoadListAnswer::NoToAll, false, false},
    };
    for (const Case& c : cases) {
        const LoadListOutcome o = applyLoadListAnswer(c.answer);
        EXPECT_EQ(o.reload, c.reload) << int(c.answer);
        EXPECT_EQ(o.storeAutoSaveLoadList, c.stored) << int(c.answer);
    }
}

TEST(StartAndCloseTexts, ScreenHeightWelcomeAndSmallScreen)
{
    // The limit is 720 pixels, so a height of 719 counts as too small.
    EXPECT_TRUE(screenTooSmall(719));
    EXPECT_FALSE(screenTooSmall(720));
    EXPECT_EQ(welcomeHintTitle(QStringLiteral("T")), QStringLiteral("T - 欢迎使用"));
    const QString welcome = welcomeHintText();
    EXPECT_EQ(welcome.count(QStringLiteral("\n\r\n\r\n\r")), 2);
    EXPECT_FALSE(welcome.contains(QLatin1Char('%')));
    // The first text is used when it holds "%s", which becomes two "\n\r". Without "%s" the second
    // text is used instead.
    EXPECT_EQ(smallScreenText(QStringLiteral("太低，%s请调整"), QStringLiteral("low %sadjust")),
              QStringLiteral("太低，\n\r\n\r请调整"));
    EXPECT_EQ(smallScreenText(QStringLiteral("太低 %d"), QStringLiteral("low %sadjust")),
              QStringLiteral("low \n\r\n\radjust"));
}

TEST(StartAndCloseTexts, ListsAreSavedOnCloseOnlyWithItemsAndAutoSaveOrNeverStored)
{
    // A false first argument gives false. With true first, the result is true when either later
    // argument is true.
    EXPECT_FALSE(saveListsOnClose(false, true, false));
    EXPECT_FALSE(saveListsOnClose(false, false, true));
    EXPECT_TRUE(saveListsOnClose(true, true, false));
    EXPECT_TRUE(saveListsOnClose(true, false, true));
    EXPECT_FALSE(saveListsOnClose(true, false, false));
}

TEST(EditedPictureCache, OnlyThePicturesTheProgramWroteAreDeleted)
{
    QTemporaryDir dir;
    // Only "Pictrues" plus digits plus ".jpg", in any case and directly in the folder, is deleted.
    // Other names, extensions and subfolders stay.
    const QStringList ours = {"Pictrues1.jpg", "Pictrues27.JPG"};
    const QStringList others = {"holiday.jpg", "Pictrues1.png", "Pictrues.jpg", "notes.txt", "sub/Pictrues2.jpg"};
    QDir(dir.path()).mkpath("sub");
    for (const QString& n : ours + others) {
        QFile f(dir.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_TRUE(DeleteTempPictures(dir.path()));
    for (const QString& n : ours)
        EXPECT_FALSE(QFile::exists(dir.filePath(n))) << n.toStdString();
    for (const QString& n : others)
        EXPECT_TRUE(QFile::exists(dir.filePath(n))) << n.toStdString();
    // A folder that does not exist still returns true.
    EXPECT_TRUE(DeleteTempPictures(dir.filePath("missing")));
}

}  // namespace
