/*
 * Tests the real VexaPro main window, built over a temporary folder tree from the shared fixture,
 * with modal dialogs replaced by doubles that record questions, hints and messages and return
 * preset answers. They cover the texts and controls it starts with, the settings file it writes,
 * the reload question for saved lists, and the close query while converting or during a long loop.
 * Further tests cover the preview's busy state, stored profile rows, the splash and About forms,
 * and starting the lyrics maker. Each test sets settings and shipped files before opening a
 * window, because the window reads them while it is built.
 */
#include "apps/vexapro/Splash.h"
#include "apps/vexapro/VextoFrm.h"
#include "album/render/settings/ProfileTable.h"
#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "platform/ui/PicShow.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalDoubles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

using vexapro::TfrmVexto;

namespace {

// Builds one QApplication on first call and never deletes it; every test reuses it. The argument
// storage is static because QApplication keeps the argc reference for its whole life.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "vexapro_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Returns an empty array when the file cannot be opened, so a later startsWith check fails instead
// of reading a missing file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a one-section body so the file exists and is not empty. ASSERT_TRUE here only returns
// from this helper, not from the calling test.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1]\r\n");
}

class VexaWindow : public VexaWindowFixture {
protected:
    // Modal answers default to No, so any question a test did not expect is declined. Language and
    // profiles are not copied here; tests that need them call ship().
    void SetUp() override
    {
        app();
        modal.answerYes = false;
        modal.answerToAll = platform::ui::YesNoToAll::No;
        makeFolders();
    }
    void ship()
    {
        shipLanguage();
        shipProfiles();
    }
    // Four processors, so the window's CPUCount can be checked against the count it was given.
    vexapro::VexaEnvironment environment() { return VexaWindowFixture::environment(4); }
    // The two files the window keeps its saved picture and music lists in.
    QString listFile(bool pictures) const
    {
        return dataFolder + (pictures ? QStringLiteral("lastimage.lif") : QStringLiteral("lastMusic.lif"));
    }
    std::unique_ptr<TfrmVexto> open() { return showWindow(environment()); }
    // Returns "<absent>" when the key is missing, so tests can tell a missing option from an empty
    // one.
    QString option(const char* key) const
    {
        return common::IniFile(dataFolder + QStringLiteral("Settings.kts"))
            .readString(QStringLiteral("options"), QLatin1String(key), QStringLiteral("<absent>"));
    }
};

TEST_F(VexaWindow, StartsWithItsControlsTextsSettingsAndProfilesAndClosesInOrder)
{
    ship();
    auto w = open();

    // Each control is looked up by its object name, so renaming one breaks this list.
    for (const char* name :
         {"menuFile", "menuAddImageFile", "menuAddAudioFile", "menuOpenFileLocation", "menuOpenOutputFolder",
          "menuExit", "menuEdit", "menuEditImage", "menuRemoveSelected", "menuClearAll", "menuClearAllImages",
          "menuClearAllAudios", "menuActions", "menuStartConverter", "menuStartPreview", "menuPause", "menuResume",
          "menuHelp", "menuHelpContent", "menuHomepage", "menuCheckforupdates", "menuAbout", "menuAddLRCFile",
          "menuTemplate", "popupAddimage", "popupAddaudioFiles", "popupOpenFileLocation", "popupOpenFilePath",
          "popupMenuEdit", "popupRemoveSeleted", "popupClearAll", "popupClearAllImages", "popupClearAllAudios",
          "popmenuLyricsMaker", "popUpmenuLRC", "btnAddImageFile", "btnAddAudioFile", "btnEdit",
          "btnRemoveSelected", "btnOptions", "btnStartPreview", "btnStartConvert", "btnLRCSet", "btnTemplate",
          "vsttree", "vsttree1", "PanelList", "PanelFG", "Image1", "ImageHF", "ImagePreview", "ImageBuffer",
          "gbPreview", "btnCancelAdd", "btnSettings", "lblProfile", "cbxProfile", "lblOutputForder", "edtOutput",
          "btnOpen", "btnVertFlip", "btnHoriFlip", "btnTurnRigth90", "btnTurnRigth270", "btnTurnRigth180",
          "btnAddText", "btnAddEdge", "PanelAD", "StatusPanel"})
        EXPECT_NE(w->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(w->objectName(), QStringLiteral("Norvel_VextoPro_CHS_Class"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ZezoruDEV电子相册制作软件"));

    // Texts from the shipped language file, fixed texts, padded menu titles.
    EXPECT_EQ(w->menuFile->title(), QStringLiteral("   文件(&F)   "));
    EXPECT_EQ(w->menuTemplate->title(), QStringLiteral("模版(&T)"));
    EXPECT_EQ(w->menuTemplate->actions().size(), 14);  // 13 templates and a separator
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("menuEditImage"))->text(), QStringLiteral("编辑图片(&E)"));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("popUpmenuLRC"))->text(), QStringLiteral("歌词设置(&L)"));
    EXPECT_EQ(w->btnAddImageFile->text(), QStringLiteral("添加图片"));
    EXPECT_TRUE(w->btnLRCSet->toolTip().contains(QStringLiteral("<br/>")));  // "@" breaks the hint
    EXPECT_EQ(w->btnTemplate->text(), QStringLiteral("模  版"));
    EXPECT_EQ(w->pictureModel->headerData(3, Qt::Horizontal).toString(), QStringLiteral("转场特效"));
    EXPECT_EQ(w->musicModel->headerData(3, Qt::Horizontal).toString(), QStringLiteral("歌词"));
    EXPECT_EQ(w->lblProfile->text(), QStringLiteral("输出格式："));
    EXPECT_EQ(w->StatusPanel->text(), QStringLiteral("就绪"));
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("menuCheckforupdates"))->isVisible());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuTemplate0"))->isChecked());
    // Every menu opens; Exit and About work.
    for (QMenu* m : {w->menuFile, w->menuEdit, w->menuActions, w->menuTemplate, w->menuHelp})
        EXPECT_TRUE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuExit"))->isEnabled());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuAbout"))->isEnabled());

    // First start: the settings file holds "[Options]" and ProfileVersion 100; the output folder
    // exists below the documents; the shipped profiles fill the combo; the welcome hint shows.
    EXPECT_TRUE(readAll(dataFolder + "Settings.kts").startsWith(QByteArray("\xFF\xFE[\0O\0", 6)));
    EXPECT_EQ(option("ProfileVersion"), QStringLiteral("100"));
    // The folder name comes from the language file; without it the same path ends in Output, as
    // the next test shows.
    const QString out = documents + QStringLiteral("/Norvel软件/ZezoruDEV电子相册制作软件/输出/");
    EXPECT_EQ(w->edtOutput->text(), out);
    EXPECT_TRUE(QFileInfo(out).isDir());
    EXPECT_TRUE(QFileInfo(w->TempFolder).isDir());
    // Reads the shipped table with the same key the window uses, so the combo's count and row 0
    // can be compared with it.
    const album::AlbumProfiles shipped =
        album::readProfileTable((testpaths::programDir() + QStringLiteral("/KTMTV.ktm")), common::ProfileScrambleKey());
    ASSERT_EQ(w->cbxProfile->count(), shipped.count());
    EXPECT_EQ(w->cbxProfile->currentIndex(), 0);
    EXPECT_EQ(w->Profile, shipped.current[0]);
    EXPECT_TRUE(w->cbxProfile->itemData(0, Qt::ToolTipRole).toString().contains(QStringLiteral("分辨率: 1280*720")));
    EXPECT_EQ(w->CPUCount, 4);
    EXPECT_EQ(modal.hints, QStringList{QStringLiteral("ZezoruDEV电子相册制作软件 - 欢迎使用")});
    EXPECT_TRUE(modal.messages.isEmpty());
    EXPECT_TRUE(modal.questions.isEmpty());
    EXPECT_TRUE(w->PanelFG->isVisible());
    // PanelFG covers both trees: same top, and its height is the sum of theirs.
    EXPECT_EQ(w->PanelFG->geometry().top(), w->vsttree->geometry().top());
    EXPECT_EQ(w->PanelFG->height(), w->vsttree->height() + w->vsttree1->height());

    // Closing: an edited picture of ours goes, other files stay; the abnormal-exit mark and the
    // chosen profile are stored; nothing to save, so no list file.
    touch(w->TempFolder + QStringLiteral("Pictrues3.jpg"));
    // Only the window's own edited pictures are deleted at close, so this file of another name
    // must survive.
    touch(w->TempFolder + QStringLiteral("mine.jpg"));
    // Changing the combo updates Profile at once; the row index is only written to the settings at
    // close.
    w->cbxProfile->setCurrentIndex(2);
    EXPECT_EQ(w->Profile, shipped.current[2]);
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(QFile::exists(w->TempFolder + QStringLiteral("Pictrues3.jpg")));
    EXPECT_TRUE(QFile::exists(w->TempFolder + QStringLiteral("mine.jpg")));
    EXPECT_EQ(option("NonNormalExit"), QStringLiteral("0"));
    EXPECT_EQ(option("ProfileIndex"), QStringLiteral("2"));
    EXPECT_FALSE(QFile::exists(listFile(true)));
    EXPECT_FALSE(QFile::exists(listFile(false)));
}

TEST_F(VexaWindow, WithoutLanguageFileOrProfilesTheEnglishTextsAndAnEmptyComboStand)
{
    // A height of 719 makes the window show its low-resolution warning.
    modal.screenHeight = 719;
    auto w = open();
    EXPECT_EQ(w->menuFile->title(), QStringLiteral("   &File   "));
    EXPECT_EQ(w->btnStartConvert->text(), QStringLiteral("Start"));
    EXPECT_EQ(w->cbxProfile->count(), 0);
    EXPECT_TRUE(w->Profile.isEmpty());
    EXPECT_EQ(w->edtOutput->text(), documents + QStringLiteral("/Norvel软件/ZezoruDEV电子相册制作软件/Output/"));
    // The small-screen warning, with its line break.
    ASSERT_EQ(modal.messages.size(), 1);
    EXPECT_TRUE(modal.messages[0].startsWith(QStringLiteral("The current operating system display resolution is too low")));
    EXPECT_TRUE(modal.messages[0].contains(QStringLiteral(", \n\r\n\rplease adjust")));
    EXPECT_TRUE(w->close());
    // With an empty combo, close does not store -1 as the profile row.
    EXPECT_FALSE(option("ProfileIndex") == QStringLiteral("-1"));
}

// The hint shows on the first three starts (counts 1, 2, 3). On the third the box is ticked, which
// writes Hint/Welcome, so the fourth start adds none and the count stays 3.
TEST_F(VexaWindow, TheWelcomeHintShowsOncePerSettingsFileUntilItsBoxIsTicked)
{
    ship();
    open()->close();
    open()->close();
    EXPECT_EQ(modal.hints.size(), 2);
    modal.tickNoMore = true;
    open()->close();
    EXPECT_EQ(modal.hints.size(), 3);
    EXPECT_TRUE(common::IniFile(dataFolder + "Settings.kts").valueExists(QStringLiteral("Hint"), QStringLiteral("Welcome")));
    open()->close();
    EXPECT_EQ(modal.hints.size(), 3);
}

TEST_F(VexaWindow, FirstActivationWithListFilesAsksDeletesOrReloadsByTheStoredChoice)
{
    struct Case {
        const char* autoSave;  // nullptr: never stored
        const char* abnormal;
        platform::ui::YesNoToAll answer;
        bool asked;
        bool listsKept;          // reloaded (kept) rather than deleted
        const char* storedAfter;  // AutoSaveLoadList after the start
    };
    using A = platform::ui::YesNoToAll;
    // Example rows: with nothing stored and no abnormal exit, YesToAll keeps the lists and stores
    // 1, while a plain No deletes them and stores nothing. A stored 0 with an abnormal exit still
    // asks, and a Yes reloads without changing the stored 0.
    const Case cases[] = {
        {"1", "0", A::No, false, true, "1"},
        {"0", "0", A::Yes, false, false, "0"},
        {"0", "1", A::Yes, true, true, "0"},
        {nullptr, "0", A::No, true, false, "<absent>"},
        {nullptr, "0", A::YesToAll, true, true, "1"},
        {nullptr, "1", A::NoToAll, true, false, "0"},
    };
    // Each case starts from a fresh settings file holding only ProfileVersion, so options stored
    // by one case cannot leak into the next.
    for (const Case& c : cases) {
        QFile::remove(dataFolder + "Settings.kts");
        common::IniFile::createUtf16(dataFolder + "Settings.kts", QStringLiteral("[Options]\r\nProfileVersion=100\r\n"));
        if (c.autoSave)
            writeOption("AutoSaveLoadList", c.autoSave);
        writeOption("NonNormalExit", c.abnormal);
        touch(listFile(true));
        touch(listFile(false));
        modal.questions.clear();
        modal.hints.clear();
        modal.answerToAll = c.answer;
        auto w = open();
        const std::string label = std::string(c.autoSave ? c.autoSave : "never") + "/" + c.abnormal;
        EXPECT_EQ(!modal.questions.isEmpty(), c.asked) << label;
        if (c.asked) {
            EXPECT_EQ(modal.questions[0], QStringLiteral("Whether to reinstate the list of files and their parameter settings saved in the last program exit ?"));
        }
        EXPECT_TRUE(modal.hints.isEmpty()) << label;
        EXPECT_EQ(QFile::exists(listFile(true)), c.listsKept) << label;
        EXPECT_EQ(QFile::exists(listFile(false)), c.listsKept) << label;
        EXPECT_EQ(option("AutoSaveLoadList"), QString::fromLatin1(c.storedAfter)) << label;
        // The window is destroyed before the list files are removed, so the next case starts with
        // no window and no leftover lists.
        w.reset();
        QFile::remove(listFile(true));
        QFile::remove(listFile(false));
    }
}

TEST_F(VexaWindow, ClosingWhileAVideoIsMadeAsksAndNoLeavesEverythingAsItWas)
{
    ship();
    auto w = open();
    w->Converting = true;
    touch(w->TempFolder + QStringLiteral("Pictrues1.jpg"));
    writeOption("NonNormalExit", "1");
    // Answering No must refuse the close and leave conversion, the temp picture and the
    // abnormal-exit mark untouched.
    modal.answerYes = false;
    EXPECT_FALSE(w->close());
    ASSERT_EQ(modal.questions.size(), 1);
    EXPECT_EQ(modal.questions[0], QStringLiteral("当前的制作还没有完成，现在停止吗？"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Converting);
    EXPECT_TRUE(QFile::exists(w->TempFolder + QStringLiteral("Pictrues1.jpg")));
    EXPECT_EQ(option("NonNormalExit"), QStringLiteral("1"));

    // Answering Yes stops the conversion, clears the window's temp pictures and writes
    // NonNormalExit=0.
    modal.answerYes = true;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->Converting);
    EXPECT_FALSE(QFile::exists(w->TempFolder + QStringLiteral("Pictrues1.jpg")));
    EXPECT_EQ(option("NonNormalExit"), QStringLiteral("0"));
}

TEST_F(VexaWindow, ACloseDuringALongLoopCancelsItAndClosesWhenItEnds)
{
    auto w = open();
    {
        // While the loop object lives, close only sets CancelAdd and is put off; nothing is
        // written to the settings yet.
        TfrmVexto::LongLoop loop(*w);
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->CancelAdd);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(option("NonNormalExit"), QStringLiteral("<absent>"));
    }
    // The loop object has been destroyed, and running events lets the put-off close finish and
    // write the mark.
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(option("NonNormalExit"), QStringLiteral("0"));
}

TEST_F(VexaWindow, ThePreviewIsBusyWhileAPictureDecodesAndExitRunsTheCloseQuery)
{
    auto w = open();
    // Progress 0 and 1 keep the list disabled with the buffer image shown; 2 ends the busy state
    // and shows the preview.
    w->ImagePreviewProgress(0);
    EXPECT_FALSE(w->PanelList->isEnabled());
    EXPECT_TRUE(w->ImageBuffer->isVisible());
    EXPECT_FALSE(w->ImagePreview->isVisible());
    w->ImagePreviewProgress(1);
    EXPECT_FALSE(w->PanelList->isEnabled());
    w->ImagePreviewProgress(2);
    EXPECT_TRUE(w->PanelList->isEnabled());
    EXPECT_FALSE(w->ImageBuffer->isVisible());
    EXPECT_TRUE(w->ImagePreview->isVisible());

    w->Converting = true;
    // Exit goes through the same close query, so while Converting it asks, and a No keeps the
    // window.
    w->findChild<QAction*>(QStringLiteral("menuExit"))->trigger();
    EXPECT_EQ(modal.questions.size(), 1);
    EXPECT_TRUE(w->isVisible());
    modal.answerYes = true;
    w->findChild<QAction*>(QStringLiteral("menuExit"))->trigger();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(VexaWindow, ALaterStartShowsTheWindowOnlyWhileAProgressWindowExists)
{
    auto w = open();
    w->hide();
    // A hidden window with no progress window stays hidden.
    w->WMActivateMe();
    EXPECT_FALSE(w->isVisible());
    // The window's close takes the progress window with it.
    w->frmProgress = new vexapro::TPregressFrm({}, 0);
    w->WMActivateMe();
    EXPECT_TRUE(w->isVisible());
    w->Converting = false;
    w->close();
    // Read through the member itself, which is null after the close.
    EXPECT_FALSE(w->frmProgress);
}

TEST_F(VexaWindow, AStoredProfileRowAndEditsOfTheUser)
{
    ship();
    common::IniFile::createUtf16(dataFolder + "Settings.kts", QStringLiteral("[Options]\r\nProfileVersion=100\r\nProfileIndex=3\r\n"));
    // The text before "||" becomes the combo entry, so this edit shows as 我的 MP4 while the shipped
    // row 3 stays unchanged.
    const QString edited = QStringLiteral("我的 MP4||mp4&mp4@640*480&h264&25&aac+640*480&h264&25&aac");
    album::AlbumSettings(dataFolder + "Settings.kts").saveProfileEdit(3, edited);
    auto w = open();
    EXPECT_EQ(w->cbxProfile->currentIndex(), 3);
    EXPECT_EQ(w->cbxProfile->currentText(), QStringLiteral("我的 MP4"));
    EXPECT_EQ(w->Profile, edited);
    EXPECT_NE(w->Profiles.shipped[3], edited);
    w->close();

    // A row the table does not have selects the first profile.
    writeOption("ProfileIndex", "250");
    // 250 is beyond the table's rows, so the window falls back to row 0.
    auto again = open();
    EXPECT_EQ(again->cbxProfile->currentIndex(), 0);
    EXPECT_EQ(again->Profile, again->Profiles.current[0]);
    again->close();
}

TEST_F(VexaWindow, TheSplashPlaysForwardHoldsAndPlaysBackWithoutBlocking)
{
    // With true the form is returned but not shown.
    EXPECT_EQ(vexapro::TSplashForm::Execute(true)->isVisible(), false);

    QPointer<vexapro::TSplashForm> splash = vexapro::TSplashForm::Execute(false);
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(469, 250));
    // The transition effect must be one of the listed choices.
    EXPECT_TRUE(std::find(vexapro::TSplashForm::kEffectChoices.begin(), vexapro::TSplashForm::kEffectChoices.end(),
                          splash->ID) != vexapro::TSplashForm::kEffectChoices.end());
    EXPECT_TRUE(splash->PicShow->Busy());
    // While it holds at the full picture the event loop still runs.
    bool reachedFull = false;
    // A 100 ms timer that keeps counting only while the event loop runs; at least 15 ticks means
    // about 1.5 s in which playback did not block.
    int timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    ticker.start(100);
    QObject::connect(splash->PicShow, &platform::ui::TPicShow::OnProgress, [&](int p) {
        if (p == 100)
            reachedFull = true;
    });
    QElapsedTimer clock;
    clock.start();
    // Runs events until the splash deletes itself, which nulls the QPointer, or until 20 s pass.
    while (splash && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(reachedFull);
    EXPECT_FALSE(splash);  // closed and freed itself after playing back
    EXPECT_GE(timerTicks, 15);
}

TEST_F(VexaWindow, AMessageAtStartIsNoChildOfTheSplashThatClosesMeanwhile)
{
    auto w = open();
    QPointer<vexapro::TSplashForm> splash = vexapro::TSplashForm::Execute(false);
    splash->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), splash.data());  // the case that crashed
    // The system environment asks with real message boxes instead of the doubles.
    const vexapro::VexaEnvironment system = vexapro::VexaEnvironment::fromSystem();
    bool answered = false;
    // Runs inside the question's own event loop. It checks that the box is not parented to the
    // splash, closes the splash, then answers YesToAll on the box that is still open.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->parentWidget(), splash.data());
        splash->close();  // frees itself
        QApplication::processEvents();
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::YesToAll)->click();
        answered = true;
    });
    // Blocks until the timer clicks a button.
    EXPECT_EQ(system.askYesNoToAll(QStringLiteral("?"), QStringLiteral("T")), platform::ui::YesNoToAll::YesToAll);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(splash);
    w->close();
}

TEST_F(VexaWindow, AboutShowsTheSplashPictureWithoutTransitionUntilClicked)
{
    auto w = open();
    // Runs while the About form is modal. It must show the still picture with PicShow hidden, then
    // closes it so menuAboutClick returns.
    QTimer::singleShot(100, [] {
        auto* about = qobject_cast<vexapro::TSplashForm*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(about->PicShow->isVisible());
        EXPECT_FALSE(about->Image1->pixmap().isNull());
        about->close();
    });
    w->menuAboutClick();
    w->close();
}

}  // namespace

// The lyrics maker beside the program starts only when it is a file that may be run, with
// "/Vexa" as a word of its own; the window is minimised whatever happens.
TEST_F(VexaWindow, TheLyricsMakerStartsOnlyWhenItCanRunAndTheWindowAlwaysMinimises)
{
    // The script writes each argument it gets on its own line into said.txt beside itself, proving
    // the maker really ran and what it was given.
    const QString maker = programFolder + QStringLiteral("Kaltune");
    const QString said = programFolder + QStringLiteral("said.txt");
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/said.txt\"\n";
    struct Case {
        const char* label;
        bool file, folder, executable, starts;
    } cases[] = {
        {"missing", false, false, false, false},
        {"a folder", false, true, true, false},
        {"not executable", true, false, false, false},
        {"executable", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(maker);
        // Clears both a file and a folder at the path so each case starts from nothing.
        QDir(maker).removeRecursively();
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(maker));
        if (c.file) {
            QFile f(maker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(script);
            f.close();
            // Owner read and write, plus run permission only when the case asks for it.
            QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
            if (c.executable)
                p |= QFile::ExeOwner;
            ASSERT_TRUE(f.setPermissions(p));
        }
        vexapro::VexaEnvironment env = environment();
        QList<QStringList> started;
        // Records program, folder and arguments, then starts the program for real so the script
        // can answer.
        env.startDetached = [&](const QString& program, const QStringList& args, const QString& folder) {
            started << (QStringList{program, folder} + args);
            return platform::ui::UiServices::fromSystem().startDetached(program, args, folder);
        };
        auto w = showWindow(env);
        QAction* item = w->findChild<QAction*>(QStringLiteral("popmenuLyricsMaker"));
        ASSERT_TRUE(item);
        // The entry is enabled in every case, even when nothing is there to run.
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
        if (c.starts) {
            ASSERT_EQ(started.size(), 1);
            // The program is given by absolute path, started in its own folder, with /Vexa as its
            // only argument.
            EXPECT_EQ(started[0], (QStringList{QFileInfo(maker).absoluteFilePath(), QFileInfo(maker).absolutePath(),
                                               QStringLiteral("/Vexa")}));
            ASSERT_TRUE(waitUntil([&] { return QFileInfo(said).size() > 0; }, 20000));
            QFile f(said);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // A single line means /Vexa arrived as one argument.
            EXPECT_EQ(f.readAll(), QByteArray("/Vexa\n"));
        } else {
            EXPECT_TRUE(started.isEmpty());
        }
        // Each window is closed before the next case rewrites the maker.
        w->close();
    }
}
