// Merging, trimming and subtitles from the real main window, driven offscreen as a user
// would, and converted: the outputs are probed.
#include "tests/apps/quorvid/QuorvidWindowFixture.h"
#include "apps/quorvid/MainFrm.h"
#include "common/IniFile.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"
#include "tests/support/ModalDoubles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using quorvid::TfrmMain;
using converter::editing::TfrmOption;

namespace {

// Builds one QApplication on first call and keeps it for the whole process; argc and argv are
// static because QApplication holds on to them for as long as it lives.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "quorvid_join_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

double seconds(const QString& file)
{
    QByteArray out;
    run(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file},
        &out);
    return out.trimmed().toDouble();
}

class QuorvidJoin : public QuorvidWindowFixture {
protected:
    QString output = root.filePath(QStringLiteral("out/"));
    ModalDoubles modal;
    // Counts runFinished signals; convert waits only for the first, and the count is never reset.
    int finished = 0;
    // Set by each test before it triggers a dialog; while it is empty, the forwarder installed in
    // openWindow leaves the dialog alone.
    std::function<void(QDialog&)> inDialog;

    void SetUp() override
    {
        app();
        makeFolders({output});
    }
    void TearDown() override
    {
        // Set before the base teardown runs, so the doubles answer yes to any question asked while
        // the window is taken down.
        modal.answerYes = true;
        QuorvidWindowFixture::TearDown();
    }
    QString clip(const QString& name, double secs, const QString& size)
    {
        const QString file = media + name;
        // Red frames plus a 440 Hz tone; both lavfi inputs are endless, so -t alone sets the clip
        // length, and the returned file is checked with ffmpeg's error text attached.
        const QString err = run(QStringLiteral("ffmpeg"),
                                {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=" + size + ":rate=25", "-f",
                                 "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", QString::number(secs),
                                 "-ac", "2", "-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", file});
        EXPECT_TRUE(QFile::exists(file)) << err.toStdString();
        return file;
    }
    void openWindow()
    {
        quorvid::QuorvidEnvironment env = oneAtATimeEnvironment(output);
        // The doubles are installed into the environment before the window is built from it, so
        // the window's dialogs and questions reach them.
        modal.install(env);
        modal.onDialog = [this](QDialog& d) {
            if (inDialog)
                inDialog(d);
        };
        w = std::make_unique<TfrmMain>(env);
        QObject::connect(w.get(), &TfrmMain::runFinished, [this] { ++finished; });
        w->show();
        QApplication::processEvents();
        w->catalog()->setCategoryIndex(0);
        w->catalog()->setProfileIndex(2);   // MP4 (MPEG-4/AAC) at 640x480
    }
    void convert()
    {
        w->btnStartClick();
        // An ASSERT in a void helper ends only the helper, so a two-minute timeout here fails the
        // test without stopping the caller.
        ASSERT_TRUE(waitUntil([&] { return finished > 0; }, 120000));
    }
};

}  // namespace

TEST_F(QuorvidJoin, SelectedFilesOfDifferentSizesMergeIntoOneOutput)
{
    const QString a = clip("a.mp4", 1.0, "320x240");
    // The durations 1.0 s and 1.5 s add up to the 2.5 s checked at the end; the two frame sizes
    // differ from each other and from the profile's size.
    const QString b = clip("b.mp4", 1.5, "480x270");
    openWindow();
    queue({a, b});
    auto* list = w->taskList();
    list->selectNode(w->taskTree().topLevel(0));
    // Select together with Rows adds the second row to the selection without clearing the first,
    // so both inputs are selected for the merge.
    list->selectionModel()->select(list->taskModel()->indexOf(w->taskTree().topLevel(1)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->popupMenuMergeTheSeletedFilesClick();
    // The merge appends a new top-level task at index 2 and unchecks the sources, so only the
    // merged item is converted.
    ASSERT_EQ(w->taskTree().topLevelCount(), 3);
    const converter::TMyRec& merged = task(2);
    EXPECT_EQ(merged.ImageIndex, converter::TaskKind::MergedItem);
    EXPECT_EQ(task(0).CheckState, converter::TCheckState::csUncheckedNormal);
    convert();
    ASSERT_EQ(task(2).Progress, 100) << task(2).FailReason.toStdString();
    // 1.0 s + 1.5 s = 2.5 s, allowed to be off by 0.1 s.
    EXPECT_NEAR(seconds(task(2).OutputFileName), 2.5, 0.1);
}

TEST_F(QuorvidJoin, ClipsOfTheDialogMergedIntoOneOutput)
{
    const QString source = clip("clips.mp4", 4, "320x240");
    openWindow();
    queue({source});
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    inDialog = [](QDialog& dialog) {
        auto* d = qobject_cast<TfrmOption*>(&dialog);
        if (!d)
            return;
        // First clip runs from 0.5 s to 1.5 s.
        typeInto(d->edtStartTime, "00:00:00.500");
        typeInto(d->edtEndTime, "00:00:01.500");
        d->btnAddClip->click();
        // For the second clip the end is typed before the start; the dialog takes the clip 2.0 s
        // to 3.0 s.
        typeInto(d->edtEndTime, "00:00:03.000");
        typeInto(d->edtStartTime, "00:00:02.000");
        d->btnAddClip->click();
        // Both clips go into one output, and the task keeps them as its two children.
        d->chbMergeOneFile->setChecked(true);
        d->btnOk->click();
    };
    w->btnEditClick();
    const converter::TMyRec& r = task(0);
    ASSERT_EQ(r.ImageIndex, converter::TaskKind::TrimmedClips);
    EXPECT_EQ(r.CheckState, converter::TCheckState::csCheckedNormal);
    EXPECT_EQ(w->taskTree().topLevel(0)->childCount(), 2);
    convert();
    ASSERT_EQ(task(0).Progress, 100) << task(0).FailReason.toStdString();
    // Each clip holds its last frame too.
    EXPECT_NEAR(seconds(task(0).OutputFileName), 2.08, 0.1);
}

TEST_F(QuorvidJoin, AnAttachedSubtitleFileIsBurnedIn)
{
    const QString source = clip("sub.mp4", 2, "320x240");
    const QString srt = media + "sub.srt";
    {
        QFile f(srt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A single cue that covers the whole 2-second clip.
        f.write("1\n00:00:00,000 --> 00:00:02,000\nHELLO\n");
    }
    openWindow();
    queue({source});
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    int optionDialogs = 0;
    std::vector<converter::editing::EditPage> pagesShown;
    inDialog = [&](QDialog& dialog) {
        if (auto* f = qobject_cast<QFileDialog*>(&dialog)) {
            f->selectFile(srt);
            static_cast<QDialog*>(f)->accept();
        } else if (auto* d = qobject_cast<TfrmOption*>(&dialog)) {
            ++optionDialogs;
            // On screen, the dialog made for adding the subtitle turns to its subtitle page.
            d->show();
            // The result of the wait is ignored; the page actually shown is recorded and checked
            // after the call returns.
            waitUntil([&] { return d->currentPage() == converter::editing::EditPage::Subtitle; }, 3000);
            pagesShown.push_back(d->currentPage());
            d->btnOk->click();
        }
    };
    w->PopUpMenuAddSubtitleFileClick();
    EXPECT_EQ(optionDialogs, 1);
    ASSERT_EQ(pagesShown.size(), 1u);
    EXPECT_EQ(pagesShown[0], converter::editing::EditPage::Subtitle);
    // A plain Edit afterwards stays on the first page.
    w->btnEditClick();
    // The plain Edit opens a second option dialog, whose page is recorded second.
    ASSERT_EQ(pagesShown.size(), 2u);
    EXPECT_EQ(pagesShown[1], converter::editing::EditPage::Trim);
    EXPECT_TRUE(task(0).OutFileSet->SubtitleEnabled);
    EXPECT_EQ(task(0).OutFileSet->SubtitleFile, srt);
    convert();
    ASSERT_EQ(task(0).Progress, 100) << task(0).FailReason.toStdString();
    EXPECT_NEAR(seconds(task(0).OutputFileName), 2.0, 0.1);

    // Deleting turns the subtitle off on the task.
    w->PopUpMenuDeleteSubtitleClick();
    EXPECT_FALSE(task(0).OutFileSet->SubtitleEnabled);
}

// A chosen subtitle file with nothing to draw is refused at once with the window's words for a
// file it cannot load; the task keeps the subtitle it had, and the editing dialog does not open.
TEST_F(QuorvidJoin, AnEmptySubtitleFileIsRefusedWhenChosen)
{
    const QString source = clip("refuse.mp4", 1, "320x240");
    const QString good = media + "good.srt", empty = media + "empty.srt";
    // good holds one cue; empty has zero bytes.
    for (const auto& [file, bytes] : {std::pair{good, QByteArray("1\n00:00:00,000 --> 00:00:01,000\nHI\n")},
                                      std::pair{empty, QByteArray()}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    openWindow();
    queue({source});
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    // The handler captures chosen by reference, so changing it later makes the second Add pick the
    // empty file.
    QString chosen = good;
    int optionDialogs = 0;
    inDialog = [&](QDialog& dialog) {
        if (auto* f = qobject_cast<QFileDialog*>(&dialog)) {
            f->selectFile(chosen);
            static_cast<QDialog*>(f)->accept();
        } else if (auto* d = qobject_cast<TfrmOption*>(&dialog)) {
            ++optionDialogs;
            d->btnOk->click();
        }
    };
    w->PopUpMenuAddSubtitleFileClick();
    ASSERT_EQ(task(0).OutFileSet->SubtitleFile, good);
    // Cleared so that only the refusal of the empty file is counted.
    modal.messages.clear();
    chosen = empty;
    w->PopUpMenuAddSubtitleFileClick();
    ASSERT_EQ(modal.messages.size(), 1);
    // The table text is followed directly by the path in native separators.
    EXPECT_EQ(modal.messages[0], converter::uiText("AddFile", "ErrFiles") + QDir::toNativeSeparators(empty));
    EXPECT_TRUE(task(0).OutFileSet->SubtitleEnabled);
    EXPECT_EQ(task(0).OutFileSet->SubtitleFile, good);
    // Still one dialog, because the refusal comes before the option dialog would open.
    EXPECT_EQ(optionDialogs, 1);
}
