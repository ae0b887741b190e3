// Batches of inputs: folder order, drops, rejected names, cancelling and abandoning a batch,
// and a main thread that keeps serving events while files are probed.
#include "SourceMedia.h"

#include "common/FileNameBytes.h"
#include "converter/queue/sources/AddFileWindow.h"
#include "converter/queue/sources/AddFilesController.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

using namespace converter;
using sourcemedia::kProfile;
using sourcemedia::touch;

namespace {


QStringList inputNames(const TaskTree& tree)
{
    QStringList names;
    for (int i = 0; i < tree.topLevelCount(); ++i)
        names << QFileInfo(tree.topLevel(i)->data().InputFileName).fileName();
    return names;
}

class Batch : public ::testing::Test {
protected:
    // Creates the one QApplication that the widget tests need, and only if none exists yet. argc
    // and argv are static because QApplication keeps using them for as long as it lives.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char arg0[] = "batch";
        static char* argv[] = {arg0, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    // Each test gets a fresh controller with no parent widget.
    void SetUp() override
    {
        controller_ = std::make_unique<AddFilesController>(tree_, nullptr);
        // The provider reads outputFolder_ each time it is called, not when it is installed. So
        // the assignment below still takes effect, and a test that changes outputFolder_ later, as
        // the drop-refusal test does, steers the controller's next check.
        controller_->setContextProvider([this] {
            ProbeContext c;
            c.profileLine = kProfile;
            c.outputFolder = outputFolder_;
            return c;
        });
        outputFolder_ = out_.path();
    }

    // Runs the event loop until the batch has ended.
    bool waitForEnd()
    {
        // ended is set only by batchFinished. The 120000 ms single shot ends the loop anyway, so a
        // batch that never finishes gives false instead of a hung test.
        QEventLoop loop;
        bool ended = false;
        const auto c = QObject::connect(controller_.get(), &AddFilesController::batchFinished, [&] {
            ended = true;
            loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        // Disconnecting keeps later batchFinished signals from reaching this lambda after its
        // locals are gone.
        QObject::disconnect(c);
        return ended;
    }

    QTemporaryDir in_, out_;
    QString outputFolder_;
    TaskTree tree_;
    std::unique_ptr<AddFilesController> controller_;
};

TEST_F(Batch, FolderFilesComeBeforeTheirSubfolders)
{
    // Five files at three depths: two at the top, one each in sub and other, and one in
    // sub/deeper.
    for (const char* f : {"a.txt", "z.txt", "sub/b.txt", "sub/deeper/c.txt", "other/d.txt"})
        ASSERT_TRUE(touch(in_.path() + "/" + f));
    const QStringList all = FolderToListNames(in_.path(), true).files;
    ASSERT_EQ(all.size(), 5);
    // Gives the index of a path in the returned list, or -1 when it is absent.
    auto pos = [&](const char* f) { return all.indexOf(in_.path() + "/" + f); };
    for (const char* top : {"a.txt", "z.txt"})
        for (const char* below : {"sub/b.txt", "sub/deeper/c.txt", "other/d.txt"})
            EXPECT_LT(pos(top), pos(below)) << top << " " << below;
    EXPECT_LT(pos("sub/b.txt"), pos("sub/deeper/c.txt"));
    // Without recursion only a.txt and z.txt are listed.
    EXPECT_EQ(FolderToListNames(in_.path(), false).files.size(), 2);
    // A folder that does not exist yields an empty list rather than a failure.
    EXPECT_TRUE(FolderToListNames(in_.path() + "/missing", true).files.isEmpty());
}

TEST_F(Batch, FilesQueuedInOrderAndFailuresListed)
{
    // Three readable media files, plus an empty file, a path that does not exist and a truncated
    // file. The last three are the ones expected to fail.
    const QStringList files = {sourcemedia::file("clip.mp4"), sourcemedia::file("empty.mp4"),
                               sourcemedia::file("tone.wav"), in_.path() + "/gone.avi",
                               sourcemedia::file("truncated.mp4"), sourcemedia::file("clip.avi")};
    int added = 0;
    QObject::connect(controller_.get(), &AddFilesController::nodeAdded, [&] { ++added; });
    ASSERT_TRUE(controller_->addFiles(files));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(inputNames(tree_), QStringList({"clip.mp4", "tone.wav", "clip.avi"}));
    // Failures are reported as the full paths given, in request order: indexes 1, 3 and 4.
    EXPECT_EQ(controller_->lastRejected(),
              QStringList({files[1], files[3], files[4]}));
    // nodeAdded fires once for each queued node and never for a rejected input.
    EXPECT_EQ(added, 3);
    EXPECT_FALSE(controller_->isAdding());
}

// A request made while a batch runs, or in the moment after its work is done and before its
// end has been handled, waits for that batch and then follows it: none is lost.
TEST_F(Batch, RequestsMadeDuringABatchOrJustAfterItFollowIt)
{
    const QString clip = sourcemedia::file("clip.mp4");
    int finished = 0;
    QObject::connect(controller_.get(), &AddFilesController::batchFinished, [&] { ++finished; });
    // The second addFiles is made at once, while the first batch is still adding.
    ASSERT_TRUE(controller_->addFiles({clip}));
    ASSERT_TRUE(controller_->addFiles({sourcemedia::file("tone.wav")}));
    ASSERT_TRUE(controller_->isAdding());

    // The next request comes as soon as the controller stops saying it is adding.
    QEventLoop loop;
    // A 0 ms timer fires on each pass of the event loop, so it catches the first pass in which
    // isAdding() is false. requests counts the calls made so far, and the loop stops after the
    // fourth one has finished.
    QTimer poll;
    int requests = 2;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (controller_->isAdding())
            return;
        if (requests == 4) {
            loop.quit();
            return;
        }
        ++requests;
        ASSERT_TRUE(controller_->addFiles({clip}));
    });
    poll.start(0);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    // Four batches in request order, each with its own batchFinished.
    EXPECT_EQ(inputNames(tree_), QStringList({"clip.mp4", "tone.wav", "clip.mp4", "clip.mp4"}));
    EXPECT_EQ(finished, 4);
    EXPECT_FALSE(controller_->isAdding());
}

TEST_F(Batch, DroppedFolderAndFilesWithSubfoldersLeftOut)
{
    // The dropped folder holds two media files at its top, one media file in a subfolder and one
    // text file.
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", in_.path() + "/drop/one.mp4"));
    ASSERT_TRUE(sourcemedia::copyTo("tone.mp3", in_.path() + "/drop/two.mp3"));
    ASSERT_TRUE(sourcemedia::copyTo("clip.mkv", in_.path() + "/drop/deeper/three.mkv"));
    ASSERT_TRUE(touch(in_.path() + "/drop/notes.txt"));
    // A dropped folder, two media files and a path that does not exist.
    const QStringList dropped = {in_.path() + "/drop", sourcemedia::file("tone.m4a"),
                                 in_.path() + "/neither", sourcemedia::file("mute.mp4")};
    // The drop starts the batch at once, so isAdding() is already true before the event loop runs.
    controller_->HandleDroppedFiles(dropped);
    ASSERT_TRUE(controller_->isAdding());
    ASSERT_TRUE(waitForEnd());
    // three.mkv in drop/deeper is not queued, because a dropped folder is not searched below its
    // top.
    QStringList names = inputNames(tree_);
    ASSERT_EQ(names.size(), 4);
    // The folder's own files (in the file system's order) come first.
    EXPECT_EQ(QSet<QString>(names.begin(), names.begin() + 2), QSet<QString>({"one.mp4", "two.mp3"}));
    EXPECT_EQ(names.mid(2), QStringList({"tone.m4a", "mute.mp4"}));
    // Only the text file is rejected. The missing path is neither queued nor listed.
    EXPECT_EQ(controller_->lastRejected(), QStringList{in_.path() + "/drop/notes.txt"});
}

TEST_F(Batch, FolderWithSubfoldersAddsEveryLevel)
{
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", in_.path() + "/top.mp4"));
    ASSERT_TRUE(sourcemedia::copyTo("tone.wav", in_.path() + "/a/mid.wav"));
    ASSERT_TRUE(sourcemedia::copyTo("tone.mp3", in_.path() + "/a/b/low.mp3"));
    // With recursion, each level is added, top first, then a, then a/b.
    ASSERT_TRUE(controller_->addFolder(in_.path(), true));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(inputNames(tree_), QStringList({"top.mp4", "mid.wav", "low.mp3"}));
}

// A folder as a file manager shows it, added with its subfolders: links to folders (/ among
// them) are not followed, hidden entries stay out, text files read as text art are no media,
// and names that are not UTF-8 are read through their bytes and named as Latin-1.
TEST_F(Batch, AFolderGivesTheMediaAFileManagerShows)
{
    // The path as bytes. copyBytes creates directories and copies through std::filesystem on raw
    // byte paths, so names that are not valid UTF-8 can exist on disk. Errors go into error, and
    // copy_file then returns false.
    const QByteArray top = QFile::encodeName(in_.path());
    auto copyBytes = [](const char* name, const QByteArray& path) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path(), error);
        return std::filesystem::copy_file(QFile::encodeName(sourcemedia::file(name)).toStdString(),
                                          path.toStdString(), error);
    };
    ASSERT_TRUE(copyBytes("clip.mp4", top + "/one.mp4"));
    ASSERT_TRUE(copyBytes("clip.avi", top + "/two.avi"));
    // These two names hold bytes that are not UTF-8, one for a file and one for a folder.
    ASSERT_TRUE(copyBytes("clip.mp4", top + "/caf\xe9.mp4"));
    ASSERT_TRUE(copyBytes("tone.wav", top + "/r\xe9pertoire/inner.wav"));
    // A hidden file and a file inside a hidden folder, neither of which may be queued.
    ASSERT_TRUE(copyBytes("clip.mp4", top + "/.x.mp4"));
    ASSERT_TRUE(copyBytes("clip.mp4", top + "/.thumbnails/t.mp4"));
    // A symbolic link to the root folder, which recursion must not enter.
    ASSERT_TRUE(QFile::link("/", in_.path() + "/root"));
    QStringList notes;
    // Eight small text files with the same release-note text. All eight are expected back as
    // rejected, in this sorted order.
    for (const char* name : {"a.nfo", "b.nfo", "c.nfo", "d.nfo", "e.nfo", "file_id.diz", "key.asc", "readme.txt"}) {
        notes << in_.path() + "/" + name;
        ASSERT_TRUE(touch(notes.back(), "Release notes\r\nGroup: somebody\r\n\r\nEnjoy!\r\n"));
    }

    ASSERT_TRUE(controller_->addFolder(in_.path(), true));
    ASSERT_TRUE(waitForEnd());
    // Output names are compared because the profile gives every output .mp4. They are sorted
    // because the order of folder entries is not fixed.
    QStringList outputs;
    for (int i = 0; i < tree_.topLevelCount(); ++i)
        outputs << QFileInfo(tree_.topLevel(i)->data().OutputFileName).fileName();
    outputs.sort();
    EXPECT_EQ(outputs, QStringList({QString::fromUtf8("café.mp4"), "inner.mp4", "one.mp4", "two.mp4"}));
    for (TaskNode* node : tree_.nodes())
        if (node->data().InputFileName.contains("caf"))
            EXPECT_EQ(common::fileNameBytes(node->data().InputFileName), top + "/caf\xe9.mp4");
    QStringList rejected = controller_->lastRejected();
    rejected.sort();
    EXPECT_EQ(rejected, notes);
    // Qt cannot remove what it cannot name.
    std::error_code error;
    std::filesystem::remove_all(top.toStdString(), error);
}

// Blanks belong to names, and a hidden file dropped by its own name is taken.
TEST_F(Batch, ADroppedNameIsTakenAsItIs)
{
    // Holiday and Holiday-with-a-trailing-blank are different folders. Only the blank one is
    // dropped, so home.mp4 must not appear.
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", in_.path() + "/Holiday/home.mp4"));
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", in_.path() + "/Holiday /beach.mp4"));
    // The hidden file is skipped when its folder Trip is dropped, but taken when it is dropped by
    // its own path.
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", in_.path() + "/Trip /.hidden.mp4"));
    ASSERT_TRUE(sourcemedia::copyTo("clip.mp4", in_.path() + "/Trip /trip.mp4"));
    controller_->HandleDroppedFiles({in_.path() + "/Holiday ", in_.path() + "/Trip ", in_.path() + "/Trip /.hidden.mp4"});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(inputNames(tree_), QStringList({"beach.mp4", "trip.mp4", ".hidden.mp4"}));
    EXPECT_TRUE(controller_->lastRejected().isEmpty());
}

TEST_F(Batch, DropsRefusedDuringARunAndWithoutAnOutputFolder)
{
    // While converting, a drop starts no batch.
    controller_->setConverting(true);
    controller_->HandleDroppedFiles({sourcemedia::file("clip.mp4")});
    EXPECT_FALSE(controller_->isAdding());
    controller_->setConverting(false);

    int preferencesOpened = 0;
    controller_->setOpenOutputFolderPreferences([&] { ++preferencesOpened; });
    // A drop with an output folder that does not exist opens the preferences callback exactly once
    // and queues nothing.
    outputFolder_ = in_.path() + "/no such folder";
    controller_->HandleDroppedFiles({sourcemedia::file("clip.mp4")});
    EXPECT_FALSE(controller_->isAdding());
    EXPECT_EQ(preferencesOpened, 1);
    EXPECT_FALSE(tree_.hasNodes());
}

TEST_F(Batch, EmptyFolderAddsNothing)
{
    // An empty folder still gives a batch that starts and ends, so waitForEnd returns true.
    ASSERT_TRUE(controller_->addFolder(in_.path(), false));
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(tree_.hasNodes());
    EXPECT_TRUE(controller_->lastRejected().isEmpty());
}

TEST_F(Batch, MainThreadServesEventsAndCancelStopsBetweenFiles)
{
    // 200 copies of the same clip. The 0 ms timer can only tick if the main loop keeps serving
    // events while they are probed.
    const QStringList many(200, sourcemedia::file("clip.mp4"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    // cancel() is asked for on the third node. The bounds below accept any count from 3 up to 199.
    QObject::connect(controller_.get(), &AddFilesController::nodeAdded, [&](TaskNode*) {
        if (tree_.topLevelCount() == 3)
            controller_->cancel();
    });
    ASSERT_TRUE(controller_->addFiles(many));
    ASSERT_TRUE(waitForEnd());
    EXPECT_GT(ticks, 0);
    EXPECT_GE(tree_.topLevelCount(), 3);
    EXPECT_LT(tree_.topLevelCount(), 200);
    // Every node made keeps its own unique output name.
    QSet<QString> outputs;
    // Names are lowercased, so two names that differ only in case count as one. The set size
    // therefore equals the node count only when every name is distinct apart from case.
    for (TaskNode* n : tree_.nodes())
        outputs.insert(n->data().OutputFileName.toLower());
    EXPECT_EQ(outputs.size(), tree_.topLevelCount());
}

TEST_F(Batch, OwnerGoneDuringABatchIsSafe)
{
    // The controller is destroyed on the first nodeAdded, from inside that signal.
    const QStringList many(100, sourcemedia::file("clip.mp4"));
    bool destroyed = false;
    QObject::connect(controller_.get(), &AddFilesController::nodeAdded, [&](TaskNode*) {
        if (!destroyed) {
            destroyed = true;
            // As when the main window closes: the controller goes with it, here even from
            // inside its own signal.
            controller_.reset();
        }
    });
    ASSERT_TRUE(controller_->addFiles(many));
    QEventLoop loop;
    QTimer poll;
    // Polls every 5 ms until the controller pointer is null.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!controller_)
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_FALSE(controller_);
    // Results still queued for the gone batch are dropped, not applied.
    const int count = tree_.topLevelCount();
    // Twenty rounds of event processing give queued results the chance to arrive. The count must
    // not change.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(tree_.topLevelCount(), count);
    EXPECT_LT(count, 100);
}

}  // namespace

namespace {

TEST_F(Batch, AddFileWindowShowsTheRejectedListAndClosingItStopsTheBatch)
{
    QWidget owner;
    // The controller is given an owner widget, so its add-file window is created as a child of
    // that widget and can be found there.
    controller_ = std::make_unique<AddFilesController>(tree_, &owner);
    controller_->setContextProvider([this] {
        ProbeContext c;
        c.profileLine = kProfile;
        c.outputFolder = outputFolder_;
        return c;
    });

    // The rejected list comes up modally at the end; OK closes it.
    QStringList shown;
    QTimer ok;
    QObject::connect(&ok, &QTimer::timeout, [&] {
        // Every 20 ms this looks for the modal add-file window with OK visible. It records each
        // rejected entry and the label text, then clicks OK to dismiss it.
        if (auto* w = qobject_cast<TfrmAddFile*>(QApplication::activeModalWidget()); w && w->btnOk->isVisible()) {
            for (int i = 0; i < w->lbxErrFile->count(); ++i)
                shown << w->lbxErrFile->item(i)->text();
            shown << w->llbFile->text();
            w->btnOk->click();
        }
    });
    ok.start(20);
    ASSERT_TRUE(controller_->addFiles({sourcemedia::file("clip.mp4"), sourcemedia::file("empty.mp4")}));
    EXPECT_TRUE(owner.findChild<TfrmAddFile*>());
    ASSERT_TRUE(waitForEnd());
    // The rejected list holds empty.mp4, and then the label text that was shown.
    EXPECT_EQ(shown, QStringList({sourcemedia::file("empty.mp4"), "Unknown format , failed to load file(s): "}));
    EXPECT_EQ(tree_.topLevelCount(), 1);
    ok.stop();

    // Closing the window while files are added asks the batch to stop.
    QObject::connect(controller_.get(), &AddFilesController::nodeAdded, [&](TaskNode*) {
        if (auto* w = owner.findChild<TfrmAddFile*>())
            w->close();
    });
    ASSERT_TRUE(controller_->addFiles(QStringList(100, sourcemedia::file("clip.mp4"))));
    ASSERT_TRUE(waitForEnd());
    EXPECT_LT(tree_.topLevelCount(), 101);
    // Runs the deferred deletions, so a window removed with deleteLater is really gone before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(owner.findChild<TfrmAddFile*>()) << "the window goes with its batch";
}

}  // namespace

namespace {

TEST(AddFilesDialog, FilterLineAsQtNameFilters)
{
    // Four filters. Each extension appears in lower and in upper case, the third filter lists
    // transport streams without mp3, and the fourth is audio.
    const QStringList filters = AddFilesDialogFilters();
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0], "All Files(*.*) (*)");
    EXPECT_TRUE(filters[1].startsWith("Video/Audio Files (*.avi *.AVI *.avm *.AVM "));
    EXPECT_TRUE(filters[1].endsWith("*.aiff *.AIFF)"));
    EXPECT_TRUE(filters[2].contains("*.m2ts *.M2TS"));
    EXPECT_FALSE(filters[2].contains("*.mp3"));
    EXPECT_TRUE(filters[3].startsWith("Audio Files (*.mp3 *.MP3 "));
}

}  // namespace
