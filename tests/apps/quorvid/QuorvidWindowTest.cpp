#include "apps/quorvid/MainFrm.h"
#include "apps/quorvid/PictureButton.h"
#include "apps/quorvid/Welcome.h"
#include "common/IniFile.h"
#include "converter/queue/ConverterLog.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "platform/media/InputSource.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using quorvid::TfrmMain;

namespace {

// Made once and never destroyed: tearing it down after main() races Qt's own globals.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "quorvid_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class QuorvidWindow : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString programFolder = root.filePath(QStringLiteral("bin/"));
    QString dataFolder = root.filePath(QStringLiteral("data/Quorvid/"));
    QString documents = root.filePath(QStringLiteral("Documents"));
    QList<QUrl> openedPages;
    QStringList questions;
    bool answerYes = false;
    QStringList started;

    void SetUp() override
    {
        app();
        QDir().mkpath(programFolder + QStringLiteral("Languages"));
        QDir().mkpath(dataFolder);
    }
    void shipLanguageFile()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(PROGRAM_DIR "/Languages/CHS.lang"),
                                programFolder + QStringLiteral("Languages/CHS.lang")));
    }
    quorvid::QuorvidEnvironment environment()
    {
        quorvid::QuorvidEnvironment env;
        env.programFolder = programFolder;
        env.dataFolder = dataFolder;
        env.documentsFolder = documents;
        env.systemTempFolder = root.filePath(QStringLiteral("tmp"));
        env.processorCount = 4;
        env.openWebPage = [this](const QUrl& u) {
            openedPages << u;
            return true;
        };
        env.askYesNo = [this](const QString& text, const QString&) {
            questions << text;
            return answerYes;
        };
        env.startDetached = [this](const QString& program, const QStringList& args, const QString& folder) {
            started << program << args << folder;
            return true;
        };
        return env;
    }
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
    EXPECT_EQ(w->vsttree->model()->headerData(0, Qt::Horizontal).toString(), QString(11, ' ') + "输入文件");
    EXPECT_EQ(w->vsttree->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("输出文件"));
    EXPECT_EQ(w->btnStart->toolTip(), QStringLiteral("开始转换列表中的文件"));
    EXPECT_EQ(w->findChild<QAction*>(QStringLiteral("popupAutoPad"))->text(), QStringLiteral("上下填充黑边"));

    // First start: settings file made as "[Options]" in UTF-16, install page opened once.
    EXPECT_TRUE(readAll(dataFolder + "Options.kts").startsWith(QByteArray("\xFF\xFE[\0O\0", 6)));
    ASSERT_EQ(openedPages.size(), 1);
    EXPECT_EQ(openedPages[0].scheme(), QStringLiteral("https"));

    // Folders: temp in the data folder, default output folder below the documents.
    EXPECT_EQ(w->TempFolder, dataFolder + QStringLiteral("Temp/"));
    EXPECT_TRUE(QFileInfo(w->TempFolder).isDir());
    const QString out = documents + QStringLiteral("/Norvel软件/Norvel全能视频转换器(Opalis)/输出/");
    EXPECT_EQ(w->edOutPath->text(), out);
    EXPECT_TRUE(QFileInfo(out).isDir());
    EXPECT_TRUE(QFileInfo(documents + QStringLiteral("/Norvel软件/Norvel全能视频转换器(Opalis)/截图/")).isDir());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuACDOpenOutputFolder"))->isChecked());
    EXPECT_EQ(w->Options.ThreadCount, 4);
    EXPECT_TRUE(w->TimerUpdate->isActive());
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
    const QString script = w->TempFolder + QStringLiteral("task1.avs");
    QFile(script).open(QIODevice::WriteOnly);
    w->Converting = true;

    answerYes = false;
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
    EXPECT_EQ(w->edOutPath->text(), documents + QStringLiteral("/Norvel软件/Norvel全能视频转换器(Opalis)/OutPut/"));
}

TEST_F(QuorvidWindow, AnEmptyFileMenuTextKeepsTheFormCaptions)
{
    ASSERT_TRUE(common::IniFile::createUtf16(programFolder + QStringLiteral("Languages/CHS.lang"),
                                             QStringLiteral("[Main]\r\nMenu_File=\r\nMenu_Edit=编辑\r\n")));
    auto w = std::make_unique<TfrmMain>(environment());
    EXPECT_EQ(w->MainMenuFile->title(), QStringLiteral("  &File  "));
    EXPECT_EQ(w->MainMenuEdit->title(), QStringLiteral("  &Edit   "));
    EXPECT_EQ(w->btnStart->toolTip(), QStringLiteral("Start to converter the file(s) in the list"));
}

TEST_F(QuorvidWindow, ALaterStartReadsTheSettingsAndOpensNoPage)
{
    writeOption("AfterDone", "3");
    writeOption("ThreadCount", "0");
    writeOption("VideoOPP", "/srv/videos");
    auto w = std::make_unique<TfrmMain>(environment());
    EXPECT_TRUE(openedPages.isEmpty());
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("menuACDShutDown"))->isChecked());
    EXPECT_EQ(w->Options.ThreadCount, 1);
    EXPECT_EQ(w->edOutPath->text(), QStringLiteral("/srv/videos/"));
}

TEST_F(QuorvidWindow, CloseStoresChosenProfilesAndStartsADownloadedUpdate)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROGRAM_DIR "/KTVCD_CHS.ktd"), programFolder + "KTVCD_CHS.ktd"));
    auto w = std::make_unique<TfrmMain>(environment());
    ASSERT_GT(w->cbxProfile1->count(), 2);
    w->catalog()->setCategoryIndex(2);
    w->catalog()->setProfileIndex(1);
    ASSERT_EQ(w->cbxProfile1->currentIndex(), 2);
    ASSERT_EQ(w->cbxProfile2->currentIndex(), 1);
    w->UpdateDownloaded = true;
    w->show();
    EXPECT_TRUE(w->close());
    const common::IniFile f(dataFolder + QStringLiteral("Options.kts"));
    EXPECT_EQ(f.readInteger(QStringLiteral("Options"), QStringLiteral("profile1"), -1), 2);
    EXPECT_EQ(f.readInteger(QStringLiteral("Options"), QStringLiteral("profile2"), -1), 1);
    EXPECT_EQ(started, (QStringList{programFolder + "update/update.exe", "/SILENT", "/NOCANCEL",
                                    "/DIR=" + programFolder, programFolder}));
}

TEST_F(QuorvidWindow, FirstActivationRemovesSubtitleCopiesAndAHandOverRestoresTheWindow)
{
    auto w = std::make_unique<TfrmMain>(environment());
    QFile(w->TempFolder + QStringLiteral("a.srt")).open(QIODevice::WriteOnly);
    QFile(w->TempFolder + QStringLiteral("a.srt.style")).open(QIODevice::WriteOnly);
    w->FormActivate();
    EXPECT_FALSE(QFile::exists(w->TempFolder + QStringLiteral("a.srt")));
    EXPECT_FALSE(QFile::exists(w->TempFolder + QStringLiteral("a.srt.style")));

    w->showMinimized();
    QApplication::processEvents();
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
    splash.Timer1()->start(0);
    for (int i = 0; i < 50 && splash.isVisible(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
}

TEST_F(QuorvidWindow, OnlyTheAboutWindowClosesOnAClick)
{
    const auto click = [](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    quorvid::TfrmWelcome splash;
    splash.show();
    click(splash.findChild<QLabel*>(QStringLiteral("Image1")));
    EXPECT_TRUE(splash.isVisible());

    quorvid::TfrmWelcome about;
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
    w->btnAdd->setEnabled(true);
    w->btnAddDown->setEnabled(true);
    w->btnMerge->setEnabled(true);
    w->btnMergeDown->setEnabled(true);

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w->btnAddDown, &enter);
    EXPECT_EQ(w->btnAdd->shownIndex(), 1);
    EXPECT_EQ(w->btnAddDown->shownIndex(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->btnAddDown, &leave);
    EXPECT_EQ(w->btnAdd->shownIndex(), 0);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->btnMergeDown->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->btnMergeDown, &press);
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
