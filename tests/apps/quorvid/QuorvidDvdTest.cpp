// DVD titles in the real main window: the DVD entries of the three menus, a disc's titles in
// the list, the DVD panel following the focused title and its choice reaching the input text,
// the preview following it, and the information window of a title.
#include "tests/support/EventWait.h"
#include "DvdFixture.h"
#include "QuorvidWindowFixture.h"

#include "apps/quorvid/MainFrm.h"
#include "converter/queue/mediainfo/FileInfoWindow.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/sources/AddFilesController.h"
#include "platform/ui/PictureButton.h"
#include "converter/queue/sources/DvdSourceController.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"
#include "converter/queue/UiTextTable.h"
#include "platform/ui/ProgramEnvironment.h"
#include "platform/media/player/Player.h"
#include "tests/support/ModalDoubles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

using quorvid::TfrmMain;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "quorvid_dvd_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

}  // namespace

TEST(QuorvidDvd, DiscTitlesJoinTheListAndThePanelChoosesTheirSound)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    app();
    QTemporaryDir root;
    const QString programFolder = root.filePath(QStringLiteral("bin/"));
    QDir().mkpath(programFolder + QStringLiteral("Languages"));
    QDir().mkpath(root.filePath(QStringLiteral("data/Quorvid")));
    ASSERT_TRUE(QFile::copy((testpaths::programDir() + QStringLiteral("/KTVCD_CHS.ktd")), programFolder + "KTVCD_CHS.ktd"));
    quorvid::QuorvidEnvironment env;
    env.programFolder = programFolder;
    env.dataFolder = root.filePath(QStringLiteral("data/Quorvid/"));
    env.documentsFolder = root.filePath(QStringLiteral("Documents"));
    env.systemTempFolder = root.filePath(QStringLiteral("tmp"));
    env.processorCount = 2;
    env.openWebPage = [](const QUrl&) { return true; };
    env.askYesNo = [](const QString&, const QString&) { return false; };
    env.startDetached = [](const QString&, const QStringList&, const QString&) { return true; };
    QStringList messages;
    env.showMessage = [&messages](const QString& text, const QString&, bool) { messages << text; };
    auto w = std::make_unique<TfrmMain>(env);
    w->show();
    QApplication::processEvents();

    // Entries 4 to 7 of the File menu and of the list's popup, appended to the Add popup.
    const QStringList dvdEntries = texts(w->MainMenuFile).mid(4, 4);
    ASSERT_EQ(dvdEntries.size(), 4);
    EXPECT_EQ(dvdEntries.mid(1), (QStringList{"Se&lect DVD Folder", "Select &ISO File", "-"}));
    EXPECT_EQ(texts(w->spSkinPopupMenu1).mid(4, 4), dvdEntries);
    EXPECT_EQ(texts(w->popupMenuAdd).mid(texts(w->popupMenuAdd).size() - 4), dvdEntries);

    // A folder without titles: the box, nothing added.
    QDir().mkpath(root.filePath(QStringLiteral("empty")));
    ASSERT_TRUE(w->dvdSources()->AddDVDTitlesToList(root.filePath(QStringLiteral("empty/"))));
    // The box opens once the batch has ended.
    ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding() && !messages.isEmpty(); }, 20000));
    EXPECT_TRUE(messages.contains("No DVD title(s) found. Maybe not a valid DVD.")) << messages.join('|').toStdString();
    EXPECT_FALSE(w->taskTree().hasNodes());

    // The titles are read on the adding batch's worker: the window goes on meanwhile.
    const QString folder = QString::fromStdString(dvdfixture::folder()) + "/";
    ASSERT_TRUE(w->dvdSources()->AddDVDTitlesToList(folder));
    EXPECT_TRUE(w->adder()->isAdding());
    EXPECT_FALSE(w->btnStart->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding(); }));
    QApplication::processEvents();
    ASSERT_EQ(w->taskTree().topLevelCount(), 1);
    converter::TaskNode* disc = w->taskTree().topLevel(0);
    EXPECT_TRUE(w->vsttree->isVisible());
    EXPECT_TRUE(w->vsttree->isExpanded(w->taskList()->taskModel()->indexOf(disc)));

    converter::TaskNode* title1 = disc->child(0);
    w->taskList()->selectNode(title1);
    QApplication::processEvents();
    QStringList lines;
    for (int i = 0; i < w->cboAudio->count(); ++i)
        lines << w->cboAudio->itemText(i);
    EXPECT_EQ(lines, (QStringList{"en AC3 2ch[x80]", "de MPA 2ch[xc0]", "Disable audio"}));
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    EXPECT_TRUE(w->cboAudio->isEnabled());
    EXPECT_EQ(w->cboSubtitle->itemText(0), "en[x20]");
    EXPECT_EQ(w->cboSubtitle->itemText(1), "Disable subtitle");
    EXPECT_TRUE(w->chkDeinterlace->isChecked());

    // The title plays in the preview, its own subtitle drawn on the shown picture from 0.5 to
    // 2.5 s, handed over by the reader the preview opened; choosing its second sound reopens it
    // on the new input, the subtitle still handed over.
    w->btnPlayClick();
    ASSERT_TRUE(waitUntil([&] { return w->FFPlayer->State() == media::TPlayState::psPlay; }));
    const auto opensTheTitle = [&] {
        const QString opened = w->FFPlayer->FileInfo().fileName;
        return opened.startsWith(title1->data().InputFileName + ",SubtitleHandOver=");
    };
    EXPECT_TRUE(opensTheTitle()) << w->FFPlayer->FileInfo().fileName.toStdString();
    w->FFPlayer->TogglePause();
    const auto boxIn = [](const QImage& picture) {
        const int* b = dvdfixture::kSubtitleBox;
        const int x0 = b[0] * picture.width() / 352 + 3, x1 = (b[0] + b[2]) * picture.width() / 352 - 3;
        const int y0 = b[1] * picture.height() / 288 + 3, y1 = (b[1] + b[3]) * picture.height() / 288 - 3;
        int white = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                white += qGray(picture.pixel(x, y)) > 215;
        return white > (x1 - x0) * (y1 - y0) * 9 / 10;
    };
    const auto boxShownAt = [&](int64_t us) {
        EXPECT_TRUE(seekAndWaitForPicture(*w->FFPlayer, us));
        return boxIn(w->PanelDisplay->grab().toImage());
    };
    EXPECT_TRUE(boxShownAt(1500000));
    // A snapshot shows it as the preview does.
    QDir().mkpath(root.filePath(QStringLiteral("snapshots")));
    w->Options.SnapshotFolder = root.filePath(QStringLiteral("snapshots/"));
    w->btnSnapShotClick();
    const QStringList snapshots = QDir(w->Options.SnapshotFolder).entryList(QDir::Files);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_TRUE(boxIn(QImage(w->Options.SnapshotFolder + snapshots.front())));
    EXPECT_FALSE(boxShownAt(2800000));
    w->FFPlayer->TogglePause();
    w->cboAudio->setCurrentIndex(1);
    emit w->cboAudio->activated(1);
    EXPECT_TRUE(title1->data().InputFileName.contains(",AudioID=192,")) << title1->data().InputFileName.toStdString();
    EXPECT_EQ(title1->data().OutFileSet->FileName, title1->data().InputFileName);
    EXPECT_TRUE(w->FFPlayer->IsOpen());
    EXPECT_TRUE(opensTheTitle()) << w->FFPlayer->FileInfo().fileName.toStdString();
    w->StopPreview();

    // The information window of the title, shown modally and closed here.
    bool shown = false;
    QTimer::singleShot(200, [&] {
        for (auto* info : w->findChildren<converter::TfrmFileInfo*>()) {
            shown = info->isVisible() && info->TreeView1->topLevelItemCount() == 3;
            info->close();
        }
    });
    w->fileInfo()->popmenuFileinformationClick(title1);
    EXPECT_TRUE(shown);
    w->close();
}

// A damaged DVD chosen in the real window ends in its titles in the list or in a message the
// user reads (the message for a disc the disc library crashes on), and a good disc chosen after
// them all is listed. The boxes are the real ones, owned by whatever window is active when they open,
// and are read a moment after they open, as a person reads them: a box that went with its
// owner before that was never seen.
class QuorvidDamagedDvd : public QuorvidWindowFixture {};

TEST_F(QuorvidDamagedDvd, EveryDamagedDiscIsAnsweredWithItsTitlesOrAMessage)
{
    const std::vector<dvdfixture::DamagedDisc>& damaged = dvdfixture::damagedDiscs();
    if (damaged.empty())
        GTEST_FAIL() << dvdfixture::error();
    app();
    const QString output = root.filePath(QStringLiteral("out/"));
    makeFolders({output});
    quorvid::QuorvidEnvironment env = oneAtATimeEnvironment(output);
    env.showMessage = platform::ui::UiServices::fromSystem().showMessage;
    QStringList read;
    QList<std::pair<QPointer<QMessageBox>, int>> open;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(t); box && box->isVisible()
                && std::none_of(open.begin(), open.end(), [box](const auto& o) { return o.first == box; }))
                open.append({box, 0});
        for (auto& [box, ticks] : open)
            if (box && box->isVisible() && ++ticks == 6) {
                read << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        open.removeIf([](const auto& o) { return !o.first || !o.first->isVisible(); });
    });
    reader.start(50);
    w = std::make_unique<TfrmMain>(env);
    w->show();
    QApplication::processEvents();

    const QString refusal = converter::uiText(QStringLiteral("Dialog"), QStringLiteral("ValidDVD"));
    for (const dvdfixture::DamagedDisc& disc : damaged) {
        SCOPED_TRACE(disc.name);
        const int lists = w->taskTree().topLevelCount();
        const qsizetype messages = read.size();
        ASSERT_TRUE(w->dvdSources()->AddDVDTitlesToList(QString::fromStdString(disc.folder) + "/"));
        EXPECT_TRUE(waitUntil([&] {
            return !w->adder()->isAdding() && (w->taskTree().topLevelCount() > lists || read.size() > messages);
        }, 20000));
        // One answer: no message after titles, nothing added with the message.
        runEventsFor(500);
        if (w->taskTree().topLevelCount() > lists) {
            EXPECT_FALSE(disc.crashesLibrary);
            EXPECT_EQ(read.size(), messages) << read.join('|').toStdString();
        } else {
            ASSERT_EQ(read.size(), messages + 1);
            EXPECT_EQ(read.back(), refusal);
        }
    }
    const int lists = w->taskTree().topLevelCount();
    ASSERT_TRUE(w->dvdSources()->AddDVDTitlesToList(QString::fromStdString(dvdfixture::folder()) + "/"));
    ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding() && w->taskTree().topLevelCount() == lists + 1; }));
    EXPECT_EQ(w->taskTree().topLevel(lists)->childCount(), 2);
    w->close();
}

// The audio list of DVD rows follows the rules of file rows: it shows the focused row's own
// sound after a profile change, and "Disable audio" into a sound-only file is refused at the
// choice and at a profile change, the row going back to its first sound. The folder and the
// image alike.
class QuorvidDvdAudioList : public QuorvidWindowFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(QuorvidDvdAudioList, ARowShowsItsOwnSoundAfterAProfileChangeAndNoSoundIntoSoundOnlyIsRefused)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    app();
    const QString output = root.filePath(QStringLiteral("out/"));
    makeFolders({output});
    ModalDoubles modal;
    quorvid::QuorvidEnvironment env = oneAtATimeEnvironment(output);
    modal.install(env);
    w = std::make_unique<TfrmMain>(env);
    int finished = 0;
    QObject::connect(w.get(), &TfrmMain::runFinished, [&] { ++finished; });
    w->show();
    QApplication::processEvents();
    const QString disc = GetParam() ? QString::fromStdString(dvdfixture::iso())
                                    : QString::fromStdString(dvdfixture::folder()) + "/";
    ASSERT_TRUE(w->dvdSources()->AddDVDTitlesToList(disc));
    ASSERT_TRUE(waitUntil([&] { return !w->adder()->isAdding() && w->taskTree().topLevelCount() == 1; }));
    QApplication::processEvents();
    converter::TaskNode* title = w->taskTree().topLevel(0)->child(0);
    converter::TaskNode* chapter = title->child(1);
    w->taskTree().setCheckState(w->taskTree().topLevel(0)->child(1), converter::TCheckState::csUncheckedNormal);
    converter::TaskListView& list = *w->taskList();
    const auto chooseProfile = [&](int category, int index) {
        w->catalog()->setCategoryIndex(category);
        w->catalog()->setProfileIndex(index);
        w->cbxProfile2Change();
    };
    const int video = 0, mkv = 7, audio = 5, m4a = 1;
    const int german = 1, disable = 2;

    // The second sound on the title and on a chapter, then M4A over both, the title focused.
    for (converter::TaskNode* row : {title, chapter}) {
        clickRow(list, row);
        ASSERT_EQ(w->cboAudio->count(), 3);
        chooseAudioLine(*w->cboAudio, german);
    }
    const QString second = w->cboAudio->itemText(german);
    list.selectNode(title);
    list.selectionModel()->select(list.taskModel()->indexOf(chapter),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    chooseProfile(audio, m4a);
    ASSERT_EQ(title->data().FileExt, ".m4a");
    ASSERT_EQ(chapter->data().FileExt, ".m4a");
    EXPECT_EQ(w->cboAudio->currentText(), second);
    for (converter::TaskNode* row : {title, chapter, title}) {
        clickRow(list, row);
        EXPECT_EQ(w->cboAudio->currentText(), second) << row->data().Caption.toStdString();
    }
    EXPECT_TRUE(modal.messages.isEmpty()) << modal.messages.join('|').toStdString();
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    ASSERT_EQ(title->data().Progress, 100);
    EXPECT_NEAR(toneOf(title->data().OutputFileName), dvdfixture::kTone2, 30);

    // "Disable audio" with M4A: refused at once, back on the first sound.
    const QString refusal = converter::uiText("Dialog", "CanNotDisAudio");
    clickRow(list, title);
    chooseAudioLine(*w->cboAudio, disable);
    ASSERT_TRUE(waitUntil([&] { return modal.messages.size() == 1; }));
    EXPECT_EQ(modal.messages[0], refusal);
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    EXPECT_TRUE(title->data().InputFileName.contains(",AudioID=128,")) << title->data().InputFileName.toStdString();
    // Chosen with MKV, then M4A: refused at the change, the same way.
    chooseProfile(video, mkv);
    chooseAudioLine(*w->cboAudio, disable);
    EXPECT_TRUE(title->data().InputFileName.contains(",AudioID=0,")) << title->data().InputFileName.toStdString();
    chooseProfile(audio, m4a);
    ASSERT_EQ(modal.messages.size(), 2);
    EXPECT_TRUE(modal.messages[1].endsWith(": " + refusal)) << modal.messages[1].toStdString();
    EXPECT_EQ(modal.messages[1].count('\n'), 0) << modal.messages[1].toStdString();
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    EXPECT_TRUE(title->data().InputFileName.contains(",AudioID=128,")) << title->data().InputFileName.toStdString();
    clickRow(list, title);
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    ASSERT_EQ(title->data().Progress, 100);
    EXPECT_NEAR(toneOf(title->data().OutputFileName), dvdfixture::kTone1, 30);
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, QuorvidDvdAudioList, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Iso" : "Folder"; });
