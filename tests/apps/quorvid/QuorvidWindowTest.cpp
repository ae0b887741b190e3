/*
 * Tests of the real main window (TfrmMain) and of the welcome window (TfrmWelcome), each built
 * inside a fresh temporary folder that holds a program folder and a data folder. The environment
 * passed to each window records web pages, started programs, questions and messages instead of
 * acting on them. Questions are answered through ModalDoubles, and the window's own close,
 * activation and command-enabling methods are called directly. The tests cover the start-up texts
 * and folders, the settings and profile files when they are missing, damaged or not regular files,
 * and the close-time log export. They also check command enabling as the selection or run changes,
 * and folder scans cancelled by the add window or by closing. Every test relies on app() having
 * made the single QApplication before any widget exists.
 */
#include "apps/quorvid/MainFrm.h"
#include "apps/quorvid/Welcome.h"
#include "common/FolderScan.h"
#include "common/IniFile.h"
#include "converter/queue/ConverterLog.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/mediainfo/FileInfoWindow.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/sources/AddFileWindow.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/media/input/InputSource.h"
#include "platform/net/Addresses.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/SkinPictures.h"
#include "tests/support/EventWait.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ModalDoubles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QElapsedTimer>
#include <QThread>
#include <QTreeWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include "tests/support/TestPaths.h"

using quorvid::TfrmMain;

namespace {

// Made once and never destroyed: tearing it down after main() races Qt's own globals.
QApplication& app()
{
    // These are static because QApplication keeps references to argc and argv for its whole life;
    // locals would dangle once app() returns.
    static int argc = 1;
    static char name[] = "quorvid_window_test";
    static char* argv[] = {name, nullptr};
    // This is initialised on the first call only, so every later call returns the same
    // application.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A file that cannot be opened reads as an empty array, so a check like startsWith on it fails
// instead of throwing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own QTemporaryDir, which is deleted with the fixture, so no settings, logs or
// profile copies carry over between tests.
class QuorvidWindow : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programFolder = root.filePath(QStringLiteral("bin/"));
    QString dataFolder = root.filePath(QStringLiteral("data/Quorvid/"));
    QString documents = root.filePath(QStringLiteral("Documents"));
    // Every address the window asks the desktop to open, in order; tests compare it with the
    // expected pages or clear it after start-up.
    QList<QUrl> openedPages;
    ModalDoubles modal;
    // These references alias ModalDoubles fields, so they must stay declared after modal: members
    // initialise in declaration order.
    QStringList& questions = modal.questions;
    bool& answerYes = modal.answerYes;
    // Each startDetached call is appended as program, arguments and folder in one flat list, so an
    // empty list means nothing was started.
    QStringList started;
    QStringList& messages = modal.messages;

    void SetUp() override
    {
        // Questions are answered No unless a test sets answerYes, so a close during a run is
        // refused by default.
        modal.answerYes = false;
        // The application must exist before any widget is constructed, and the fixture members
        // hold none yet.
        app();
        // The Languages folder starts empty: without shipLanguageFile the window falls back to its
        // English texts.
        QDir().mkpath(programFolder + QStringLiteral("Languages"));
        QDir().mkpath(dataFolder);
    }
    void shipLanguageFile()
    {
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/Languages/CHS.lang")),
                                programFolder + QStringLiteral("Languages/CHS.lang")));
    }
    quorvid::QuorvidEnvironment environment()
    {
        quorvid::QuorvidEnvironment env;
        env.programFolder = programFolder;
        env.dataFolder = dataFolder;
        env.documentsFolder = documents;
        env.systemTempFolder = root.filePath(QStringLiteral("tmp"));
        // Four processors is the value the first start turns into Options.ThreadCount, as the
        // first test checks.
        env.processorCount = 4;
        env.openWebPage = [this](const QUrl& u) {
            openedPages << u;
            return true;
        };
        modal.install(env);
        env.startDetached = [this](const QString& program, const QStringList& args, const QString& folder) {
            started << program << args << folder;
            return true;
        };
        return env;
    }
    // Without this copy the start shows exactly one message naming the missing profile file, which
    // several tests would otherwise have to allow for.
    void shipProfileData()
    {
        ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/KTVCD_CHS.ktd")), programFolder + "KTVCD_CHS.ktd"));
    }
    // Lets the queued start-up messages show.
    void settle()
    {
        // A fixed number of rounds is used instead of waiting on a condition, because some tests
        // expect that no message comes at all.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The clip is one second of a 160x120 test pattern at 25 frames with a 440 Hz tone, in MPEG-4
    // video and AAC sound. -y overwrites an earlier file of the same name. A failed encode is
    // reported with EXPECT, so the path is still returned.
    QString clip(const QString& name)
    {
        const QString file = root.filePath(name);
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25",
                                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "1",
                                           "-c:v", "mpeg4", "-c:a", "aac", file});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return file;
    }
    void queue(TfrmMain& w, const QStringList& files)
    {
        ASSERT_TRUE(w.adder()->addFiles(files));
        // The polling gives up after 30000 rounds, about six minutes when each round uses its full
        // 10 ms of events plus the 2 ms sleep.
        for (int i = 0; i < 30000 && w.adder()->isAdding(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        // The batch hands its end (and the focus it sets) to the window through queued calls.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 100)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // The count must equal the files given, so a file the adder rejected or added twice fails
        // here.
        ASSERT_EQ(w.taskTree().topLevelCount(), files.size());
    }
    // Options are written before the window is built, because the window reads Options.kts while
    // it is being constructed.
    void writeOption(const char* key, const char* value)
    {
        common::IniFile f(dataFolder + QStringLiteral("Options.kts"));
        ASSERT_TRUE(f.writeString(QStringLiteral("Options"), QLatin1String(key), QLatin1String(value)));
    }
};

TEST_F(QuorvidWindow, StartsWithItsControlsTextsAndFilesAndClosesExportingTheLog)
{
    shipLanguageFile();
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    QApplication::processEvents();

    // Each name must be found among the window's children; the failing name is printed so that one
    // lookup does not hide the others.
    for (const char* name :
         {"MainMenuFile", "MainMenuEdit", "MainMenuActions", "MainMenuHelp", "menuAfterDone", "popupMenuAdd",
          "spSkinPopupMenu1", "pupmenuMerge", "popupMenuMerge", "popupAutoCropPad", "btnAdd", "btnAddDown",
          "btnMerge", "btnMergeDown", "btnRemove", "btnEdit", "btnOptions", "btnStart", "btnStop",
          "btnPauseResume", "btnStop1", "cbxProfile1", "cbxProfile2", "edOutPath", "cboAudio", "cboSubtitle",
          "lblSubtitle", "btnAddSubtitieFile", "vsttree", "PanelFGimage", "PanelProfile", "ImagePreview",
          "ImageBanner", "spSkinMenuButton1", "TntImage1", "Image1", "gbPreview", "gbFramePreview",
          "chbRealtimePreview", "TimerUpdate", "menuAddFiles", "menuAddfolder1", "menuAddfolder2", "MainMenuExit",
          "menuACDNoAction", "menuACDStandBy", "menuAbout", "popupMenuMergeTheSeletedFiles",
          "PopUpMenuAddSubtitleFile", "popupMenuDisableIntSub", "popupAutoCrop", "FFLogger1"})
        EXPECT_NE(w->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(w->objectName(), QStringLiteral("Norvel_Brix_Class"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Norvel全能视频转换器(Opalis)"));

    // Texts from the shipped language file.
    EXPECT_EQ(w->MainMenuFile->title(), QStringLiteral("  文件(&F)  "));
    EXPECT_EQ(w->MainMenuHelp->title(), QStringLiteral("  帮助(&H)   "));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblProfile"))->text(), QStringLiteral("输出格式："));
    // The first column's header carries eleven leading spaces before its text, and the comparison
    // keeps them.
    EXPECT_EQ(w->vsttree->model()->headerData(0, Qt::Horizontal).toString(), QString(11, ' ') + "输入文件");
    EXPECT_EQ(w->vsttree->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("输出文件"));
    EXPECT_EQ(w->btnStart->toolTip(), QStringLiteral("开始转换列表中的文件"));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("popupAutoPad"))->text(), QStringLiteral("上下填充黑边"));

    // First start: settings file made as "[Options]" in UTF-16, install page opened once.
    EXPECT_TRUE(readAll(dataFolder + "Options.kts").startsWith(QByteArray("\xFF\xFE[\0O\0", 6)));
    // Its address is absolute, below the web settings' host (the tests' loopback one).
    ASSERT_EQ(openedPages.size(), 1);
    EXPECT_EQ(openedPages[0].toString(), QStringLiteral("http://127.0.0.1:9/install/index.php?id=50&aid=1"));

    // Folders: temp in the data folder, default output folder below the documents.
    EXPECT_EQ(w->TempFolder, dataFolder + QStringLiteral("Temp/"));
    EXPECT_TRUE(QFileInfo(w->TempFolder).isDir());
    const QString out = documents + QStringLiteral("/Norvel软件/Norvel全能视频转换器(Opalis)/输出/");
    EXPECT_EQ(w->edOutPath->text(), out);
    EXPECT_TRUE(QFileInfo(out).isDir());
    EXPECT_TRUE(QFileInfo(documents + QStringLiteral("/Norvel软件/Norvel全能视频转换器(Opalis)/截图/")).isDir());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuACDOpenOutputFolder"))->isChecked());
    // This is the processorCount of 4 from environment(), because no ThreadCount was stored before
    // this first start.
    EXPECT_EQ(w->Options.ThreadCount, 4);
    EXPECT_TRUE(w->TimerUpdate->isActive());
    // The working log is written from construction on; its header version is the same build number
    // the update check sends.
    EXPECT_TRUE(readAll(w->logFileName()).startsWith("[Log]\r\nID=,Version: 20130506 ,WinOS: "));

    // Task scripts open through the script reader: a broken one fails with its line number.
    const QString script = dataFolder + QStringLiteral("broken.avs");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("NoSuchFunction(1)\r\n");
    }
    media::InputRequest request;
    request.url = script.toStdString();
    request.options.format = "avs";
    std::string error;
    EXPECT_EQ(media::openInputSource(request, error), nullptr);
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;

    // Close succeeds because Converting is false. The log is then exported to Converter.Log in an
    // encoded form that LogExport::decode reads back, and the working log file is deleted.
    EXPECT_TRUE(w->close());
    const auto log = converter::LogExport::decode(readAll(dataFolder + QStringLiteral("Converter.Log")));
    ASSERT_TRUE(log.has_value());
    EXPECT_TRUE(log->startsWith("[Log]\r\nID=,Version: 20130506"));
    EXPECT_FALSE(QFile::exists(w->logFileName()));
    EXPECT_TRUE(questions.isEmpty());  // nothing was running
}

TEST_F(QuorvidWindow, CloseDuringARunAsksFirstAndNoLeavesEverythingRunning)
{
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    QApplication::processEvents();
    // An empty script in the temp folder stands for a task's script: refusing the close must keep
    // it, and confirming must delete it.
    const QString script = w->TempFolder + QStringLiteral("task1.avs");
    QFile(script).open(QIODevice::WriteOnly);
    // Setting the flag directly makes close see a run without any conversion being started.
    w->Converting = true;

    answerYes = false;
    // With the answer No, close returns false and changes nothing: the window stays visible, the
    // log stays unexported and the logger remains a child.
    EXPECT_FALSE(w->close());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("List conversion tasks not completed, are you sure you want to "
                                           "terminate the conversion task and exit the program ? "));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(dataFolder + QStringLiteral("Converter.Log")));
    EXPECT_TRUE(QFile::exists(w->logFileName()));
    EXPECT_NE(w->findChild<QObject*>(QStringLiteral("FFLogger1")), nullptr);  // still logging
    EXPECT_TRUE(QFile::exists(script));

    answerYes = true;
    // The second close asks again, so there are two questions, and Yes exports the log and removes
    // the task script.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("Converter.Log")));
    EXPECT_FALSE(QFile::exists(script));
}

TEST_F(QuorvidWindow, WithoutALanguageFileTheEnglishTextsShow)
{
    auto w = std::make_unique<TfrmMain>(environment());
    EXPECT_EQ(w->MainMenuFile->title(), QStringLiteral("  &File  "));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("menuAddfolder2"))->text(),
              QStringLiteral("Add folder ( &Not include subdirectories )..."));
    // The output folder's last part also uses the English text when no language file is shipped.
    EXPECT_EQ(w->edOutPath->text(), documents + QStringLiteral("/Norvel软件/Norvel全能视频转换器(Opalis)/OutPut/"));
}

TEST_F(QuorvidWindow, AnEmptyFileMenuTextKeepsTheFormCaptions)
{
    // The file is written in UTF-16 like the shipped language file, with an empty Menu_File entry
    // and a filled Menu_Edit entry.
    ASSERT_TRUE(common::IniFile::createUtf16(programFolder + QStringLiteral("Languages/CHS.lang"),
                                             QStringLiteral("[Main]\r\nMenu_File=\r\nMenu_Edit=编辑\r\n")));
    auto w = std::make_unique<TfrmMain>(environment());
    // Both menu titles and the Start tooltip are expected in English, so the filled Menu_Edit
    // entry shows nowhere either.
    EXPECT_EQ(w->MainMenuFile->title(), QStringLiteral("  &File  "));
    EXPECT_EQ(w->MainMenuEdit->title(), QStringLiteral("  &Edit   "));
    EXPECT_EQ(w->btnStart->toolTip(), QStringLiteral("Start to converter the file(s) in the list"));
}

TEST_F(QuorvidWindow, ALaterStartReadsTheSettingsAndOpensNoPage)
{
    // Because Options.kts exists before the window is built, this start is not a first start and
    // opens no install page.
    writeOption("AfterDone", "3");
    writeOption("ThreadCount", "0");
    writeOption("VideoOPP", "/srv/videos");
    auto w = std::make_unique<TfrmMain>(environment());
    EXPECT_TRUE(openedPages.isEmpty());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuACDShutDown"))->isChecked());
    // A stored ThreadCount of 0 is read as 1.
    EXPECT_EQ(w->Options.ThreadCount, 1);
    // A trailing separator is added to the stored output folder, so "/srv/videos" shows as
    // "/srv/videos/".
    EXPECT_EQ(w->edOutPath->text(), QStringLiteral("/srv/videos/"));
}

// Help > Product Page opens the address of the settings (http or https only); the other
// commands with windows of their own follow the one rule with the run.
TEST_F(QuorvidWindow, TheProductPageOpensItsAddressAndTheWindowCommandsFollowTheRun)
{
    struct Case {
        const char* setting;  // nullptr: none written
        QString opened;       // empty: the entry is disabled
    };
    // Only the default and the https setting are expected to open. The http, file and javascript
    // settings must disable the entry, and triggering a disabled action opens nothing.
    const Case cases[] = {
        {nullptr, "https://www.norvelsoft.com/quorvid.html"},
        {"https://example.org/product.html", "https://example.org/product.html"},
        {"http://example.org/product.html", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
    };
    const QString web = platform::net::webSettingsFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "default");
        // The web settings file is removed each round so that an earlier case's address cannot
        // carry over into a case that writes none.
        QFile::remove(web);
        if (c.setting) {
            // The web settings folder is created first, because it may not exist yet in a fresh
            // run.
            QDir().mkpath(QFileInfo(web).absolutePath());
            QFile f(web);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Web]\nProductPage=") + c.setting + "\n");
        }
        auto w = std::make_unique<TfrmMain>(environment());
        openedPages.clear();  // the first start's own page
        QAction* page = w->findChild<QAction*>(QStringLiteral("menuProductPage"));
        EXPECT_EQ(page->isEnabled(), !c.opened.isEmpty());
        page->trigger();
        EXPECT_EQ(openedPages, c.opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(c.opened)});
        // Both states are checked in the same window, because WindowCommandsEnable re-reads
        // Converting each time it is called.
        for (bool converting : {false, true}) {
            w->Converting = converting;
            w->WindowCommandsEnable();
            EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuHelpcontent"))->isEnabled());
            // The preferences and the profile editor wait for the end of a run.
            EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("btnSettings"))->isEnabled(), !converting);
            EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("btnOptions"))->isEnabled(), !converting);
        }
        // Converting is reset before this round's window is destroyed at the end of the loop body.
        w->Converting = false;
    }
    // The file is removed so that later tests read the default web addresses.
    QFile::remove(web);
}

// Without a web browser or a file manager on the desktop, the pages and folders the window
// offers to open are named in a message instead of doing nothing.
TEST_F(QuorvidWindow, APageOrFolderNothingOpensIsNamedInAMessage)
{
    quorvid::QuorvidEnvironment env = environment();
    // Both desktop services report failure, and every such failure must become a message instead
    // of being ignored.
    env.openWebPage = [](const QUrl&) { return false; };
    env.openFolder = [](const QString&) { return false; };
    shipProfileData();
    auto w = std::make_unique<TfrmMain>(env);
    settle();
    messages.clear();  // the first start's page
    w->findChild<QAction*>(QStringLiteral("menuProductPage"))->trigger();
    w->findChild<QAction*>(QStringLiteral("menuHelpcontent"))->trigger();
    w->findChild<QPushButton*>(QStringLiteral("btnOpenFolder"))->click();
    ASSERT_EQ(messages.size(), 3) << messages.join('|').toStdString();
    // Each page message is the OpenPageFailed text, a newline and then the address. The folder
    // message instead ends with the output folder in native separators.
    const QString page = converter::uiText("Messages", "OpenPageFailed") + '\n';
    EXPECT_TRUE(messages[0].startsWith(page) && messages[0].endsWith("/quorvid.html")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith(page) && messages[1].contains("/help/")) << messages[1].toStdString();
    EXPECT_EQ(messages[2], converter::uiText("Messages", "OpenFolderFailed") + '\n'
                               + QDir::toNativeSeparators(w->edOutPath->text()));
}

TEST_F(QuorvidWindow, CloseStoresChosenProfilesAndStartsNothing)
{
    ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/KTVCD_CHS.ktd")), programFolder + "KTVCD_CHS.ktd"));
    auto w = std::make_unique<TfrmMain>(environment());
    ASSERT_GT(w->cbxProfile1->count(), 2);
    // Setting the catalog's indexes must move both combo boxes, category into cbxProfile1 and
    // profile into cbxProfile2, which the next two asserts confirm before close.
    w->catalog()->setCategoryIndex(2);
    w->catalog()->setProfileIndex(1);
    ASSERT_EQ(w->cbxProfile1->currentIndex(), 2);
    ASSERT_EQ(w->cbxProfile2->currentIndex(), 1);
    w->show();
    EXPECT_TRUE(w->close());
    const common::IniFile f(dataFolder + QStringLiteral("Options.kts"));
    // A default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(f.readInteger(QStringLiteral("Options"), QStringLiteral("profile1"), -1), 2);
    EXPECT_EQ(f.readInteger(QStringLiteral("Options"), QStringLiteral("profile2"), -1), 1);
    // Closing writes settings only; startDetached is never called, so no program is launched at
    // close.
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(QuorvidWindow, FirstActivationRemovesSubtitleCopiesAndAHandOverRestoresTheWindow)
{
    auto w = std::make_unique<TfrmMain>(environment());
    QFile(w->TempFolder + QStringLiteral("a.srt")).open(QIODevice::WriteOnly);
    QFile(w->TempFolder + QStringLiteral("a.srt.style")).open(QIODevice::WriteOnly);
    // The first activation deletes subtitle copies left in the temp folder, both the .srt file and
    // its .style companion.
    w->FormActivate();
    EXPECT_FALSE(QFile::exists(w->TempFolder + QStringLiteral("a.srt")));
    EXPECT_FALSE(QFile::exists(w->TempFolder + QStringLiteral("a.srt.style")));

    w->showMinimized();
    QApplication::processEvents();
    // The hand-over call must bring a minimised window back to its normal state.
    w->WMActivateMe();
    QApplication::processEvents();
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
}

TEST_F(QuorvidWindow, SplashClosesItselfOnItsTimer)
{
    quorvid::TfrmWelcome splash;
    splash.show();
    EXPECT_TRUE(splash.Timer1()->isActive());
    EXPECT_EQ(splash.Timer1()->interval(), 3000);
    EXPECT_TRUE(splash.Timer1()->isSingleShot());
    // Restarting at 0 fires the single-shot timer on the next event round instead of after three
    // seconds. The loop then waits at most 50 rounds of 20 ms, about one second, for the close.
    splash.Timer1()->start(0);
    for (int i = 0; i < 50 && splash.isVisible(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
}

TEST_F(QuorvidWindow, OnlyTheAboutWindowClosesOnAClick)
{
    const auto click = [](QWidget* w) {
        // Only a press is sent and no release, so the window must react to the press itself.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    quorvid::TfrmWelcome splash;
    splash.show();
    click(splash.findChild<QLabel*>(QStringLiteral("Image1")));
    EXPECT_TRUE(splash.isVisible());

    quorvid::TfrmWelcome about;
    // The second window differs here only in having its timer stopped before it shows; a press on
    // lblVersion then hides it.
    about.Timer1()->stop();
    about.show();
    click(about.findChild<QLabel*>(QStringLiteral("lblVersion")));
    EXPECT_FALSE(about.isVisible());
}

}  // namespace

TEST_F(QuorvidWindow, AButtonAndItsArrowPartShowHoverAndPressTogether)
{
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    QApplication::processEvents();
    // The four buttons are enabled by hand, because with an empty list the merge buttons start
    // disabled and would ignore the events.
    w->btnAdd->setEnabled(true);
    w->btnAddDown->setEnabled(true);
    w->btnMerge->setEnabled(true);
    w->btnMergeDown->setEnabled(true);

    // The local, scene and global positions are all (2, 2) inside the arrow button.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w->btnAddDown, &enter);
    // Hovering only the arrow part also moves the main button to picture 1, so the two show as one
    // button.
    EXPECT_EQ(w->btnAdd->shownIndex(), 1);
    EXPECT_EQ(w->btnAddDown->shownIndex(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->btnAddDown, &leave);
    EXPECT_EQ(w->btnAdd->shownIndex(), 0);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->btnMergeDown->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->btnMergeDown, &press);
    // Pressing the arrow part shows picture 5 on the main button and picture 2 on the arrow. After
    // the release and the leave, the pictures are 3 and 0.
    EXPECT_EQ(w->btnMerge->shownIndex(), 5);
    EXPECT_EQ(w->btnMergeDown->shownIndex(), 2);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->btnMergeDown->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->btnMergeDown, &release);
    QApplication::sendEvent(w->btnMergeDown, &leave);
    EXPECT_EQ(w->btnMerge->shownIndex(), 3);
    EXPECT_EQ(w->btnMergeDown->shownIndex(), 0);
    w->close();
}

TEST_F(QuorvidWindow, SettingsPathsThatAreNoRegularFileNeitherHangNorBreakTheStart)
{
    const QString settings = dataFolder + QStringLiteral("Options.kts");
    // mkfifo returns 0 on success. Opening a FIFO for reading with no writer blocks by POSIX
    // rules, which is the hang this test guards against.
    const auto fifo = [&] { return ::mkfifo(QFile::encodeName(settings).constData(), 0600) == 0; };
    // On Unix QFile::link makes a symbolic link, so the settings path leads to a device that never
    // ends.
    const auto device = [&] { return QFile::link(QStringLiteral("/dev/zero"), settings); };
    shipProfileData();
    for (const auto& make : {std::function<bool()>(fifo), std::function<bool()>(device)}) {
        // The data folder is wiped each round, so the second case does not see the first case's
        // fresh settings or its set-aside copy.
        QDir(dataFolder).removeRecursively();
        QDir().mkpath(dataFolder);
        ASSERT_TRUE(make());
        messages.clear();
        // HangGuard bounds the start at 30 seconds, so a blocking open fails the test instead of
        // stalling the run.
        HangGuard guard("starting with a settings path that is no regular file", std::chrono::seconds(30));
        auto w = std::make_unique<TfrmMain>(environment());
        w->show();
        settle();
        // Set aside under another name; a fresh settings file holds the defaults.
        EXPECT_TRUE(QFileInfo(settings).isFile());
        EXPECT_FALSE(QFileInfo(settings).isSymLink());
        EXPECT_TRUE(readAll(settings).startsWith(QByteArray("\xFF\xFE[\0O\0", 6)));
        // For the link case the set-aside path is itself a link, so isSymLink accepts it even if
        // exists() cannot follow it.
        EXPECT_TRUE(QFileInfo(settings + ".damaged").exists() || QFileInfo(settings + ".damaged").isSymLink());
        EXPECT_EQ(w->Options.ThreadCount, 4);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(settings + ".damaged")) << messages[0].toStdString();
        EXPECT_TRUE(w->close());
    }
    // /dev/zero is still not a regular file, so setting the link aside did not write through it to
    // its target.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/zero")).isFile());
}

TEST_F(QuorvidWindow, GarbageSettingsAreKeptAsideAndFreshOnesAreSaved)
{
    shipProfileData();
    const QString settings = dataFolder + QStringLiteral("Options.kts");
    QByteArray garbage;
    // Because 151 is odd, each run of 256 indexes produces every byte value once. For example, i =
    // 0, 1 and 2 give 7, 158 and 53, and the 4096 bytes hold 16 such runs.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 151 + 7) % 256));
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    settle();
    // The damaged file is kept byte for byte under the .damaged name.
    EXPECT_EQ(readAll(settings + ".damaged"), garbage);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("The settings file %1 could not be read. It was kept as %2 and new settings "
                                          "were written.").arg(settings, settings + ".damaged"));
    w->catalog()->setCategoryIndex(1);
    w->catalog()->setProfileIndex(2);
    EXPECT_TRUE(w->close());
    const common::IniFile f(settings);
    // The settings saved at close must read back as sound, or the next start would set them aside
    // again.
    EXPECT_FALSE(f.looksDamaged());
    EXPECT_EQ(f.readInteger(QStringLiteral("Options"), QStringLiteral("profile1"), -1), 1);
    EXPECT_EQ(f.readInteger(QStringLiteral("Options"), QStringLiteral("profile2"), -1), 2);

    // The next start finds sound settings: nothing more is set aside.
    messages.clear();
    // The new window is built before the old, already closed one is destroyed by the assignment.
    // It reads the settings saved just above.
    w = std::make_unique<TfrmMain>(environment());
    settle();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(w->cbxProfile1->currentIndex(), 1);
    EXPECT_FALSE(QFileInfo::exists(settings + ".damaged-2"));
}

TEST_F(QuorvidWindow, AMissingOrDamagedProfileFileSaysWhatIsWrongAndWhere)
{
    shipLanguageFile();
    auto w = std::make_unique<TfrmMain>(environment());
    settle();
    const QString data = programFolder + QStringLiteral("KTVCD_CHS.ktd");
    ASSERT_EQ(messages.size(), 1);
    // The message must name the full path of the missing profile file and use the language file's
    // wording.
    EXPECT_TRUE(messages[0].contains(data)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("找不到"))) << messages[0].toStdString();
    w.reset();

    // The first profile damaged: only it is left out, and it is named.
    shipProfileData();
    // Making the copy owner-writable lets IniFile rewrite it, whatever mode the copied file came
    // with.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
    common::IniFile ini(data);
    // value() returns an empty string when there is no such section or key, which the ASSERT_FALSE
    // below catches before anything is written.
    const QString category = ini.sections().value(0);
    const QString first = ini.keys(category).value(1);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(ini.writeString(category, first, QStringLiteral("ZZZZ")));
    messages.clear();
    w = std::make_unique<TfrmMain>(environment());
    settle();
    ASSERT_EQ(messages.size(), 1);
    // The damaged entry is named as its section and key joined by " / ". The asserts after it show
    // that the remaining profiles still load.
    EXPECT_TRUE(messages[0].contains(category + " / " + first)) << messages[0].toStdString();
    EXPECT_GT(w->cbxProfile1->count(), 2);
    EXPECT_EQ(w->cbxProfile1->itemText(0), category);
    EXPECT_GT(w->cbxProfile2->count(), 0);
    EXPECT_NE(w->cbxProfile2->itemText(0), first);
}

TEST_F(QuorvidWindow, FileInformationEntriesOpenTheWindowForTheSelectedTask)
{
    shipProfileData();
    // The name holds a space, so the path must pass unsplit into the information window.
    const QString file = clip(QStringLiteral("info clip.mp4"));
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    QApplication::processEvents();
    queue(*w, {file});
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    QApplication::processEvents();

    for (const char* entry : {"menuMainFileinformation", "popmenuFileinformation"}) {
        auto* action = w->findChild<QAction*>(QLatin1String(entry));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << entry;
        // The count is taken before each trigger, so each entry must add exactly one new window,
        // even when an earlier one is still open.
        const int before = w->findChildren<converter::TfrmFileInfo*>().size();
        action->trigger();
        QApplication::processEvents();
        const auto windows = w->findChildren<converter::TfrmFileInfo*>();
        ASSERT_EQ(windows.size(), before + 1) << entry;
        // findChildren lists children in creation order, so the last one is the window just
        // opened.
        converter::TfrmFileInfo* info = windows.back();
        EXPECT_TRUE(info->isVisible());
        ASSERT_GT(info->TreeView1->topLevelItemCount(), 2);  // General, Video, Audio
        EXPECT_TRUE(info->TreeView1->topLevelItem(0)->child(0)->text(0).contains(file));
        EXPECT_TRUE(action->isEnabled()) << entry;  // enabled again once the window shows
    }
    // The information windows are closed before the main window.
    for (auto* info : w->findChildren<converter::TfrmFileInfo*>())
        info->close();
    w->close();
}

TEST_F(QuorvidWindow, CommandsFollowTheirRulesAsTheSelectionChanges)
{
    shipProfileData();
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    QApplication::processEvents();
    // With an empty list all three merge controls start disabled.
    EXPECT_FALSE(w->btnMerge->isEnabled() || w->btnMergeDown->isEnabled() || w->pupmenuMerge->isEnabled())
        << "an empty list has nothing to merge";
    const QString a = clip(QStringLiteral("rule a.mp4"));
    const QString b = clip(QStringLiteral("rule b.mp4"));
    queue(*w, {a, b});
    converter::TaskTree& tree = w->taskTree();
    auto* edit = w->findChild<QAction*>(QStringLiteral("menuEdit"));
    ASSERT_NE(edit, nullptr);
    auto expectEnabling = [&](bool editable, const char* when) {
        EXPECT_EQ(w->btnEdit->isEnabled(), editable) << when;
        EXPECT_EQ(edit->isEnabled(), editable) << when;
        // Two media files are in the list whatever is selected.
        EXPECT_TRUE(w->btnMerge->isEnabled() && w->btnMergeDown->isEnabled() && w->pupmenuMerge->isEnabled())
            << when;
    };

    w->taskList()->selectNode(tree.topLevel(0));
    QApplication::processEvents();
    expectEnabling(true, "one file selected");
    // One selected file allows Edit but not CanMerge.
    EXPECT_FALSE(w->CanMerge);

    const QModelIndex second = w->taskList()->taskModel()->indexOf(tree.topLevel(1));
    // Select with Rows adds the second row to the current selection instead of replacing it, which
    // gives two selected files.
    w->taskList()->selectionModel()->select(second, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    expectEnabling(false, "two files selected");
    EXPECT_TRUE(w->CanMerge);

    w->taskList()->selectionModel()->clearSelection();
    QApplication::processEvents();
    EXPECT_FALSE(w->btnEdit->isEnabled()) << "nothing selected";
    EXPECT_FALSE(w->CanMerge);
    w->close();
}

TEST_F(QuorvidWindow, AMessageShownWhileTheSplashIsActiveOutlivesTheSplash)
{
    // The message here goes through the real desktop services of fromSystem, so a real QMessageBox
    // is shown.
    const quorvid::QuorvidEnvironment env = quorvid::QuorvidEnvironment::fromSystem();
    auto* splash = new quorvid::TfrmWelcome;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->activateWindow();
    QApplication::processEvents();
    // The splash deletes itself on close, and the QPointer turns null once that deletion has
    // happened.
    QPointer<quorvid::TfrmWelcome> alive(splash);
    // The splash closes itself while the message waits; then the user answers.
    QTimer::singleShot(50, splash, &QDialog::close);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The box is accepted only after the splash is deleted, so showMessage can return only
        // once its message has outlived the splash.
        if (alive)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->accept();
    });
    answer.start(20);
    HangGuard guard("a message whose splash closed", std::chrono::seconds(30));
    env.showMessage(QStringLiteral("text"), QStringLiteral("caption"), false);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(QuorvidWindow, ALanguageOrProfileFileThatIsAFifoNeitherHangsNorBreaksTheStart)
{
    const QString language = programFolder + QStringLiteral("Languages/CHS.lang");
    const QString profiles = programFolder + QStringLiteral("KTVCD_CHS.ktd");
    // Both FIFOs have no writer, so opening either one for reading would block the start.
    ASSERT_EQ(::mkfifo(QFile::encodeName(language).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(profiles).constData(), 0600), 0);
    HangGuard guard("starting with FIFOs for the language and profile files", std::chrono::seconds(30));
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    settle();
    // The language file cannot be read, so the English texts show, and the one message about the
    // profile file is in English as well.
    EXPECT_EQ(w->MainMenuFile->title(), QStringLiteral("  &File  "));
    EXPECT_EQ(w->cbxProfile1->count(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The profile data file " + profiles + " cannot be read"))
        << messages[0].toStdString();
    EXPECT_TRUE(w->close());
}

// The add window's Cancel stops a folder scan at once, and so does closing the program: the
// scan here would never end by itself.
TEST_F(QuorvidWindow, CancelAndCloseStopAFolderScanUnderWay)
{
    auto w = std::make_unique<TfrmMain>(environment());
    w->show();
    // The scanner keeps looping after addFolder has returned, so it runs off the test's thread,
    // and the count it bumps must be atomic.
    std::atomic<int> stopped{0};
    // The scanner exits only when its cancel flag is set, so the count of finished scans shows
    // whether each cancel reached it.
    w->adder()->setFolderScanner([&](const QString&, bool, const std::atomic<bool>* cancel) {
        while (!cancel->load())
            QThread::msleep(1);
        ++stopped;
        return common::FolderScanResult{{}, {}, true};
    });
    auto addWindow = [&] {
        auto* shown = w->findChild<converter::TfrmAddFile*>();
        return shown && shown->isVisible() ? shown : nullptr;
    };

    ASSERT_TRUE(w->adder()->addFolder(root.path(), true));
    ASSERT_TRUE(waitUntil([&] { return addWindow() != nullptr; }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape on the add window acts as its Cancel. The scan must then end with no tasks added.
    QApplication::sendEvent(addWindow(), &escape);
    ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding(); }));
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(w->taskTree().topLevelCount(), 0);

    ASSERT_TRUE(w->adder()->addFolder(root.path(), true));
    ASSERT_TRUE(waitUntil([&] { return addWindow() != nullptr; }));
    {
        // Both the close and the destruction lie inside the guard's scope, so together they must
        // stop the scanner within 60 seconds.
        HangGuard guard("closing during a folder scan", std::chrono::seconds(60));
        EXPECT_TRUE(w->close());
        w.reset();
    }
    EXPECT_EQ(stopped, 2);
}
