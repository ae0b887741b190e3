// Conversion runs through the real main window, offscreen: files queued by the adding
// controller, a profile chosen in the catalog, Start, and the outputs read back.

#include "apps/quorvid/MainFrm.h"
#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/editing/ui/MainSetFrm.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/editing/ui/SettingsFrm.h"
#include "converter/editing/ui/UserDefinedFrm.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/run/RunTasks.h"
#include "converter/queue/run/TaskOutcome.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/view/TaskListLogic.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/media/conversion/Encoder.h"
#include "platform/ui/PictureButton.h"
#include "tests/apps/quorvid/QuorvidWindowFixture.h"
#include "tests/support/ModalDoubles.h"
#include "tests/support/NoPermissionOverride.h"
#include "tests/support/SlowPipe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdio>

using quorvid::TfrmMain;

namespace {

// Builds one QApplication on the first call and hands back the same one on every later call, so
// every test in this binary shares a single application object that is never deleted. argc and
// argv are static because QApplication keeps referring to them for as long as it exists.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "quorvid_run_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Turns the event loop for at least ms milliseconds, in slices of up to 10 ms, so that timers,
// queued signals and process output still arrive while a test waits without a condition to poll.
// For example, spin(1500) gives paused slots time to report progress if they were still moving.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The start of a failure's reason, up to the engine's words: the file named once.
QString failureHead(const char* name)
{
    // Formats the Failure text with the file name as the first argument and "@" as the second,
    // then keeps only the text before the first '@'. What comes back is the reason's opening up to
    // where the engine's own words would start, which a dialog line can be matched against with
    // startsWith.
    return converter::uiTexts()
        .format(QStringLiteral("RunResult"), QStringLiteral("Failure"), {QString::fromUtf8(name), QStringLiteral("@")})
        .section(QLatin1Char('@'), 0, 0);
}

// Duration in seconds and stream kinds of a file, as the ffprobe tool reads it.
struct Probe {
    // Stays 0 when ffprobe prints no number, for example for a missing file or a failed probe.
    // Duration checks then fail instead of passing by chance.
    double seconds = 0;
    // One codec_type per stream in the order ffprobe prints them, for example {"video", "audio"}
    // for the clips made here.
    QStringList streams;
};
Probe probe(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration:stream=codec_type", "-of",
                                        "default=nw=1:nk=1", file});
    // After a timeout or a failed start the output is empty and r keeps its defaults.
    p.waitForFinished(30000);
    Probe r;
    // SkipEmptyParts drops the empty piece after the final newline, so it is never counted as a
    // stream kind.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double d = line.toDouble(&ok);
        if (ok)
            r.seconds = d;
        else
            r.streams << line.trimmed();
    }
    return r;
}

// Drives a real TfrmMain through its environment. ModalDoubles stand in for the message and
// question boxes, and the onDialog hook set in openWindow records what each dialog showed. The
// run-side doubles (folder chooser, folder opener, power action) record their calls into the
// fields below, which the tests read after a run.
class QuorvidRun : public QuorvidWindowFixture {
protected:
    // Outputs go here through the VideoOPP option, with a trailing slash, so a task's output name
    // can be checked with startsWith(output).
    QString output = root.filePath(QStringLiteral("out/"));
    ModalDoubles modal;
    // References into the doubles, so a test reads and sets their recorded state directly; for
    // example, answerYes = false makes the next question be answered No.
    QStringList& messages = modal.messages;
    QStringList& questions = modal.questions;
    bool& answerYes = modal.answerYes;
    // The selectable items of a dialog's lbxErrFile list, one per task the run did not convert, in
    // the form "N. text".
    QStringList dialogLines;
    // The llbFile label's text, plus every list item that cannot be selected; these serve as the
    // headings of later parts.
    QStringList dialogLabels;
    QStringList dialogCaptions;
    QList<bool> idleAtDialog;  // the run was over (Start usable, Stop not) when a dialog opened
    // What the chooseFolder double returns as is. switchOutputFolder sets it just before clicking
    // the folder button.
    QString chosenFolder;
    QStringList openedFolders;
    // Each type the window asked powerAction for, in order; each call is answered with
    // powerAnswer.
    QList<int> powerActions;
    // By default the power action succeeds with no error name and no detail.
    platform::os::PowerActionResult powerAnswer{true, {}, {}};
    // Counts runFinished signals. The waits treat finished > 0 as the end of the run, and the case
    // loop sets it back to 0 between cases.
    int finished = 0;

    // Makes sure the shared application exists before any widget is built, then creates the output
    // folder.
    void SetUp() override
    {
        app();
        makeFolders({output});
    }
    // Resets answerYes to Yes before the base teardown, so any question asked there is answered
    // Yes whatever a test left behind.
    void TearDown() override
    {
        answerYes = true;
        QuorvidWindowFixture::TearDown();
    }
    // Writes an MPEG-4 picture with a 440 Hz stereo AAC tone into the media folder, of the given
    // length and size. The exit check prints ffmpeg's stderr if it fails.
    QString clip(const QString& name, int seconds, const char* size = "160x120")
    {
        const QString file = media + name;
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=25").arg(size), "-f",
                 "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", QString::number(seconds), "-ac", "2",
                 "-c:v", "mpeg4", "-c:a", "aac", file});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return file;
    }
    // Pictures only, no sound.
    QString silentClip(const QString& name, int seconds)
    {
        const QString file = media + name;
        QProcess p;
        // There is only the picture source, so the file holds one video stream and no sound
        // stream.
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-t",
                                           QString::number(seconds), "-c:v", "mpeg4", file});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return file;
    }
    // Returns an empty array when the file cannot be opened, so a file that is gone compares as
    // empty.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Routes the folder through the chooser double and clicks the button. The check expects the
    // window to store the cleaned path with exactly one trailing slash: both ".../media/" and
    // ".../media" become ".../media/".
    void switchOutputFolder(const QString& folder)
    {
        chosenFolder = folder;
        w->edOutPathButtonClick();
        ASSERT_EQ(w->edOutPath->text(), QDir::cleanPath(folder) + QLatin1Char('/'));
    }
    // True only when the Finished text was shown as a message, which is how the window says a run
    // converted everything.
    bool claimedSuccess() const { return messages.contains(converter::uiText("Dialog", "Finished")); }
    // Start's questions whether to lower a profile's values to its source's.
    QStringList optimiseQuestions() const { return questions.filter(converter::uiText("Dialog", "AutoOpt").left(8)); }
    // Writes the options before the window exists, so it reads them when it is built. The
    // overrides below are assigned after modal.install, so they replace whatever install set for
    // chooseFolder, openFolder and powerAction.
    void openWindow(int slotCount, bool preview = false, int afterDone = 1)
    {
        // The slot count. Several tests later assert that run()->slotCount() equals it.
        option("ThreadCount", QString::number(slotCount));
        option("ShowRTPreview", preview ? "1" : "0");
        option("AfterDone", QString::number(afterDone));
        option("VideoOPP", output);
        quorvid::QuorvidEnvironment env = environment(4);
        modal.install(env);
        env.chooseFolder = [this](const QString&, const QString&) { return chosenFolder; };
        // For each dialog, records its caption, whether the run was already idle, its file label,
        // and its error list split into numbered lines and headings.
        modal.onDialog = [this](QDialog& d) {
            dialogCaptions << d.windowTitle();
            // Idle means not converting, Start enabled and Stop disabled together. A summary shown
            // while any slot still runs records false.
            idleAtDialog << (!w->Converting && w->btnStart->isEnabled() && !w->btnStop->isEnabled());
            if (auto* label = d.findChild<QLabel*>(QStringLiteral("llbFile")))
                dialogLabels << label->text();
            // A later part's heading is a line that cannot be chosen.
            if (auto* list = d.findChild<QListWidget*>(QStringLiteral("lbxErrFile")))
                for (int i = 0; i < list->count(); ++i)
                    (list->item(i)->flags() & Qt::ItemIsSelectable ? dialogLines : dialogLabels)
                        << list->item(i)->text();
        };
        // Records the folder instead of opening it, and reports success.
        env.openFolder = [this](const QString& f) {
            openedFolders << f;
            return true;
        };
        env.powerAction = [this](int type) {
            powerActions << type;
            return powerAnswer;
        };
        // The window is built from env as it stands now. Later changes to env do not reach it,
        // which is why the folder-chooser test rebuilds the window.
        w = std::make_unique<TfrmMain>(env);
        // Sets the window's done-check period to 50 ms, so the end of a run is noticed soon after
        // the last slot stops.
        w->RunTimings.doneCheckMs = 50;
        // The lambda has no context object, so the connection lives as long as the window.
        QObject::connect(w.get(), &TfrmMain::runFinished, [this] { ++finished; });
        // Showing the window and processing events lets the start-up work that show queues finish
        // before the test selects a profile.
        w->show();
        QApplication::processEvents();
        // MP4 (MPEG-4/AAC) at 640x480: quick to make.
        w->catalog()->setCategoryIndex(0);
        w->catalog()->setProfileIndex(2);
    }
};

TEST_F(QuorvidRun, ABatchConvertsOnTwoSlotsAndEveryOutputReadsBack)
{
    QStringList files;
    for (int i = 1; i <= 4; ++i)
        files << clip(QStringLiteral("clip%1.mp4").arg(i), 1);
    openWindow(2, false, 3);
    queue(files);
    ASSERT_TRUE(w->btnStart->isEnabled());

    // Start puts the window into its running state at once: Start and Add are disabled before any
    // slot reports.
    w->btnStartClick();
    EXPECT_TRUE(w->Converting);
    EXPECT_FALSE(w->btnStart->isEnabled());
    EXPECT_FALSE(w->btnAdd->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_FALSE(w->Converting);
    EXPECT_TRUE(w->btnStart->isEnabled());
    EXPECT_FALSE(w->btnStop->isEnabled());

    for (int i = 0; i < 4; ++i) {
        // Progress 100 marks a converted task. The probe then checks that the output is about 1 s
        // long, within 0.2 s, and holds both a video and an audio stream.
        EXPECT_EQ(task(i).Progress, 100) << i;
        const Probe p = probe(task(i).OutputFileName);
        EXPECT_TRUE(task(i).OutputFileName.startsWith(output)) << task(i).OutputFileName.toStdString();
        EXPECT_NEAR(p.seconds, 1.0, 0.2) << task(i).OutputFileName.toStdString();
        EXPECT_TRUE(p.streams.contains("video") && p.streams.contains("audio"));
    }
    // Mode 3 after a run that converted everything: shut down, asked of the power action.
    EXPECT_TRUE(dialogLines.isEmpty());
    // Exactly one power action, of type 3, and only after the whole run ended; finished being 1
    // shows the run ended once.
    EXPECT_EQ(powerActions, QList<int>{3});
    EXPECT_EQ(finished, 1);
}

// A power action the login manager cannot be asked for is told in the interface language,
// the system's words as the detail.
TEST_F(QuorvidRun, AFailedPowerActionIsToldInTheInterfaceLanguage)
{
    const QString systemWords =
        QStringLiteral("Failed to connect to socket /run/dbus/system_bus_socket: No such file or directory");
    // A failed answer carrying both an error name and a detail. The expected message below holds
    // only the detail, not the error name.
    powerAnswer = {false, QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), systemWords};
    openWindow(1, false, 3);
    queue({clip("one.mp4", 1)});
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_EQ(task(0).Progress, 100);
    EXPECT_EQ(powerActions, QList<int>{3});
    // The interface-language sentence naming the action, a blank line, and then the system's words
    // unchanged.
    EXPECT_EQ(messages, QStringList{QStringLiteral("无法执行转换完成后的操作“关机”：\n\n") + systemWords});
}

TEST_F(QuorvidRun, PauseHoldsEverySlotAndResumeFinishesTheRun)
{
    // Twelve seconds at 320x240 keeps both slots busy long enough to observe a pause.
    const QStringList files{clip("long1.mp4", 12, "320x240"), clip("long2.mp4", 12, "320x240")};
    openWindow(2, true, 1);
    queue(files);
    // Paused at once, so that no clip can finish first however fast the machine is: the
    // slots that start while the run is paused must hold too.
    w->btnStartClick();
    // Pausing straight after Start means slots that only start later must also come up paused.
    w->btnPauseResumeClick();
    ASSERT_TRUE(w->run()->paused());
    // The button's tag shows the state: 3 while paused and 0 again after resuming.
    EXPECT_EQ(w->btnPauseResume->tag(), 3);
    // Each slot of this run is cast to EncoderSlot to reach its encoder's Working and Paused
    // states.
    const auto encoder = [&](int i) -> media::TFFEncoder& {
        return static_cast<converter::EncoderSlot*>(w->run()->slot(i))->encoder();
    };
    // Each slot starts its encoder once its task is set up, however long that takes.
    ASSERT_EQ(w->run()->slotCount(), 2);
    // Both encoders must have started before pausing can be checked, since a slot starts its
    // encoder only after its task is set up.
    ASSERT_TRUE(waitUntil([&] { return encoder(0).Working() && encoder(1).Working(); }));
    spin(1500);
    for (int i = 0; i < w->run()->slotCount(); ++i)
        EXPECT_TRUE(encoder(i).Paused());
    // Progress recorded after the 1.5 s wait must stay exactly the same over another second, which
    // shows that no progress arrives while paused.
    const double p0 = task(0).Progress, p1 = task(1).Progress;
    EXPECT_LT(p0, 100);
    EXPECT_LT(p1, 100);
    spin(1000);
    EXPECT_EQ(task(0).Progress, p0);
    EXPECT_EQ(task(1).Progress, p1);
    EXPECT_TRUE(w->Converting);

    w->btnPauseResumeClick();
    EXPECT_FALSE(w->run()->paused());
    EXPECT_EQ(w->btnPauseResume->tag(), 0);
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_EQ(task(0).Progress, 100);
    EXPECT_EQ(task(1).Progress, 100);
    // After resuming, the second output has the full 12 s, so the pause lost nothing.
    EXPECT_NEAR(probe(task(1).OutputFileName).seconds, 12.0, 0.3);
    // Mode 1: the completion message, then the output folder.
    EXPECT_EQ(messages, QStringList{converter::uiText("Dialog", "Finished")});
    EXPECT_EQ(openedFolders, QStringList{output});
}

TEST_F(QuorvidRun, StopSelectedListsOnlyARunningTaskAndNoPowerActionFollows)
{
    // One 30 s clip and two 1 s clips on two slots: the short ones finish one after another while
    // the long one keeps converting.
    const QStringList files{clip("a.mp4", 30, "320x240"), clip("b.mp4", 1), clip("c.mp4", 1)};
    openWindow(2, false, 4);
    queue(files);
    w->btnStartClick();
    // The short tasks finish on one slot while the long one still converts on the other.
    ASSERT_TRUE(waitUntil([&] { return task(1).Progress == 100 && task(2).Progress == 100; }));
    // Pausing holds the long task, so it is still running when it is stopped, however fast the
    // machine is.
    w->btnPauseResumeClick();
    ASSERT_TRUE(w->Converting);
    // A TaskIndex of zero or more shows the finished task was taken by a slot, so stopping it
    // tests a finished task rather than one never started.
    ASSERT_GE(task(1).TaskIndex, 0);
    w->taskList()->selectNode(w->taskTree().topLevel(1));
    w->menuMainStopSelectedClick();  // already finished: nothing is stopped or listed
    EXPECT_TRUE(w->StoppedList.isEmpty());
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    // Stop Selected is offered only while the selected task is still running.
    EXPECT_TRUE(w->StopSelectedEnable());
    w->menuMainStopSelectedClick();
    // Resuming lets the run wind down and emit runFinished after the stop.
    w->btnPauseResumeClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));

    EXPECT_LT(task(0).Progress, 100);
    EXPECT_EQ(task(1).Progress, 100);
    // A summary line reads "N. file -- reason". The stopped task is the only line, under the
    // user-stop reason.
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("1. a.mp4 -- ") + converter::uiText("Finished", "UserStop")});
    EXPECT_TRUE(messages.isEmpty());
    // AfterDone 4 asks for a power action, but a run with a stopped task triggers none and shows
    // no Finished message.
    EXPECT_TRUE(powerActions.isEmpty());
}

// A part of a film looks finished: a stopped task, written beside its output, leaves nothing
// and keeps its last percent; the task beside it converts to its end.
TEST_F(QuorvidRun, StoppingOneOfTwoRunningTasksLeavesNothingUnderItsNameAndTheOtherFinishes)
{
    const QStringList files{clip("first.mp4", 30, "320x240"), clip("second.mp4", 30, "320x240")};
    openWindow(2, false, 0);
    queue(files);
    w->btnStartClick();
    // Progress events say that both are writing.
    ASSERT_TRUE(waitUntil([&] { return task(0).Progress > 0 && task(1).Progress > 0; }));
    // While writing, each task writes under its UnfinishedFileName, and its real output name stays
    // unused until it completes.
    const QString stopped = task(0).OutputFileName, part = task(0).OutFileSet->UnfinishedFileName;
    ASSERT_TRUE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(stopped));
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    w->menuMainStopSelectedClick();
    // Stopping one task leaves the other slot converting, so the run ends only when that slot is
    // done.
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));

    // Neither the output name nor the scratch name of the stopped task remains.
    EXPECT_FALSE(QFile::exists(stopped));
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_GT(task(0).Progress, 0);
    EXPECT_LT(task(0).Progress, 100);
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("1. first.mp4 -- ") + converter::uiText("Finished", "UserStop")});
    EXPECT_EQ(task(1).Progress, 100);
    EXPECT_NEAR(probe(task(1).OutputFileName).seconds, 30.0, 0.3);
    // The sources are still whole 30 s files after the run.
    for (const QString& f : files)
        EXPECT_NEAR(probe(f).seconds, 30.0, 0.3);
}

// Closing mid-run and answering Yes: what converted stays, what was converting goes.
TEST_F(QuorvidRun, ClosingMidRunKeepsFinishedOutputsAndLeavesNoUnfinishedOne)
{
    const QStringList files{clip("short.mp4", 1), clip("long1.mp4", 30, "320x240"), clip("long2.mp4", 30, "320x240")};
    openWindow(2, false, 0);
    queue(files);
    w->btnStartClick();
    // Waits until the short task is done and both long tasks are writing, so the close finds one
    // finished output and two unfinished ones.
    ASSERT_TRUE(waitUntil([&] { return task(0).Progress == 100 && task(1).Progress > 0 && task(2).Progress > 0; }));
    const QString done = task(0).OutputFileName, cut1 = task(1).OutputFileName, cut2 = task(2).OutputFileName;
    const QString part1 = task(1).OutFileSet->UnfinishedFileName, part2 = task(2).OutFileSet->UnfinishedFileName;
    ASSERT_TRUE(QFile::exists(part1) && QFile::exists(part2));
    // close accepts, because the BeforeExit question is answered Yes by default.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(questions.contains(converter::uiText("Dialog", "BeforeExit")));
    EXPECT_NEAR(probe(done).seconds, 1.0, 0.2);
    // Both the final names and the scratch names of the interrupted tasks are gone; the finished
    // output and all sources stay.
    for (const QString& gone : {cut1, cut2, part1, part2})
        EXPECT_FALSE(QFile::exists(gone)) << gone.toStdString();
    for (const QString& f : files)
        EXPECT_TRUE(QFile::exists(f));
}

TEST_F(QuorvidRun, AFileThatCannotBeConvertedIsReportedAndNothingClaimsSuccess)
{
    const QString good = clip("good.mp4", 1);
    const QString gone = clip("gone.mp4", 1);
    // AfterDone 3 would shut down after a fully converted run, but a failure prevents it.
    openWindow(1, false, 3);
    queue({good, gone});
    // Removed after queueing, so the task exists but its source cannot be opened at set-up.
    QFile::remove(gone);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_EQ(task(0).Progress, 100);
    ASSERT_EQ(dialogLines.size(), 1) << dialogLines.join('|').toStdString();
    // Its reason names it: the file is named once.
    EXPECT_TRUE(dialogLines[0].startsWith(QStringLiteral("1. ") + failureHead("gone.mp4"))) << dialogLines[0].toStdString();
    // The list's heading for a file that could not be opened.
    EXPECT_EQ(dialogLabels, QStringList{converter::uiText("AddFile", "NotOpened")});
    EXPECT_TRUE(powerActions.isEmpty());
}

TEST_F(QuorvidRun, StopAllAsksEndsTheRunAndOnlyOpensTheFolder)
{
    openWindow(2, false, 1);
    queue({clip("s1.mp4", 30, "320x240"), clip("s2.mp4", 30, "320x240"), clip("s3.mp4", 1)});
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return task(0).Progress >= 0 && task(1).Progress >= 0; }));
    // Answering No to the Stop All question leaves the run going and makes the handler return
    // false.
    answerYes = false;
    EXPECT_FALSE(w->menuMailnStopAllClick());
    EXPECT_TRUE(w->Converting);
    answerYes = true;
    EXPECT_TRUE(w->menuMailnStopAllClick());
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_LT(task(0).Progress, 100);
    EXPECT_EQ(task(2).Progress, converter::kProgressReady);  // never taken
    EXPECT_TRUE(dialogLines.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    // AfterDone 1 still opens the output folder after Stop All, but no Finished message is shown
    // and no summary lists the stopped tasks.
    EXPECT_EQ(openedFolders, QStringList{output});
}

TEST_F(QuorvidRun, StopAllOnEightBusySlotsLeavesNoTaskRunning)
{
    const QString one = clip("busy.mp4", 30, "320x240");
    QStringList files{one};
    // Copies of one encoded clip give eight long sources without encoding eight times.
    for (int i = 2; i <= 8; ++i) {
        files << media + QStringLiteral("busy%1.mp4").arg(i);
        ASSERT_TRUE(QFile::copy(one, files.last()));
    }
    openWindow(8, false, 1);
    queue(files);
    w->btnStartClick();
    // Waits until every task has been taken by a slot and has written something, so all eight
    // slots are busy when Stop All comes.
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < 8; ++i)
            if (task(i).TaskIndex < 0 || task(i).Progress <= 0)
                return false;
        return true;
    }));
    ASSERT_EQ(w->run()->slotCount(), 8);
    EXPECT_TRUE(w->menuMailnStopAllClick());
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    for (int i = 0; i < 8; ++i)
        EXPECT_LT(task(i).Progress, 100) << i;
    EXPECT_TRUE(dialogLines.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// However tasks fail, no box opens while the run goes; the run goes idle by itself and then
// one summary, whose caption claims nothing, lists each task that did not convert once.
TEST_F(QuorvidRun, TheEndOfARunWithFailuresListsEachTaskOnceAfterTheRunWentIdle)
{
    // One failure scenario: the slot count, what breaks it before Start and during the run, which
    // files the summary lists, and which files convert.
    struct Case {
        const char* name;
        int slotCount;
        std::function<void()> before;  // after queueing, before Start
        std::function<void()> during;  // once the run goes
        QStringList listed;            // names, in any order
        QStringList done;              // names converted
    };
    // In the first case the output folder is removed, so every task fails. In the second, f2's
    // source goes before its slot sets it up. In the third, a folder sits at f3's output name, and
    // f1 is stopped by the user.
    const Case cases[] = {
        {"every output folder gone", 2,
         [&] { ASSERT_TRUE(QDir(output).removeRecursively()); }, {},
         {"f1.mp4", "f2.mp4", "f3.mp4"}, {}},
        {"one source gone before its set-up", 1,
         [&] { ASSERT_TRUE(QFile::remove(media + "f2.mp4")); }, {},
         {"f2.mp4"}, {"f1.mp4", "f3.mp4"}},
        {"one stopped by the user, one output blocked", 1,
         [&] { ASSERT_TRUE(QDir().mkpath(task(2).OutputFileName)); },
         [&] {
             // Also stops waiting on finished, so a run that ends early does not make the wait
             // hang.
             ASSERT_TRUE(waitUntil([&] { return task(0).Progress > 0 || finished > 0; }));
             w->taskList()->selectNode(w->taskTree().topLevel(0));
             w->menuMainStopSelectedClick();
             w->menuMainStopSelectedClick();  // twice: still one line
         },
         {"f1.mp4", "f3.mp4"}, {"f2.mp4"}},
    };
    // Each case starts from a fresh window, fresh clips and a fresh output folder; the records are
    // cleared at the end of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's cleanup, and the first case itself, remove the output folder.
        QDir().mkpath(output);
        // The clips are made again because the second case deletes f2.
        const QStringList files{clip("f1.mp4", 20, "320x240"), clip("f2.mp4", 1), clip("f3.mp4", 1)};
        openWindow(c.slotCount, false, 1);
        queue(files);
        ASSERT_EQ(w->taskTree().topLevelCount(), 3);
        c.before();
        w->btnStartClick();
        if (c.during)
            c.during();
        ASSERT_TRUE(waitUntil([&] { return finished > 0; }, 60000));

        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        // Exactly one dialog opens, and it is the summary, whatever mix of failures the run had.
        ASSERT_EQ(dialogCaptions, QStringList{converter::uiText("Finished", "Caption")});
        EXPECT_NE(dialogCaptions[0], QStringLiteral("Conversion complete"));
        EXPECT_EQ(idleAtDialog, QList<bool>{true});
        ASSERT_EQ(dialogLines.size(), c.listed.size()) << dialogLines.join('|').toStdString();
        // Each named once: a reason that names its file stands alone.
        for (const QString& name : c.listed) {
            // Each listed file appears after exactly one "N. " prefix.
            EXPECT_EQ(dialogLines.filter(QStringLiteral(". ") + name).size(), 1) << name.toStdString();
            // A reason that already names the file is not prefixed by the name again, so "name --
            // name" never appears.
            EXPECT_TRUE(dialogLines.filter(name + QStringLiteral(" -- ") + name).isEmpty()) << name.toStdString();
        }
        for (int i = 0; i < 3; ++i) {
            // A task counts as converted only when its source's file name is in the case's done
            // list.
            const bool done = c.done.contains(QFileInfo(task(i).InputFileName).fileName());
            EXPECT_EQ(task(i).Progress == 100, done) << i;
        }
        EXPECT_FALSE(claimedSuccess());
        EXPECT_TRUE(openedFolders.isEmpty());

        // The window is destroyed before the records are cleared. questions and openedFolders are
        // not cleared, so the empty-folder check covers every case run so far.
        w.reset();
        messages.clear();
        dialogCaptions.clear();
        dialogLines.clear();
        dialogLabels.clear();
        idleAtDialog.clear();
        finished = 0;
        QDir(output).removeRecursively();
    }
}

TEST_F(QuorvidRun, CloseDuringASlowProbeDoesNotWaitForIt)
{
    openWindow(1, false, 0);
    queue({clip("pipe.mp4", 1)});
    // The queued file turns into a pipe that never gives a whole header.
    ASSERT_TRUE(QFile::remove(media + "pipe.mp4"));
    SlowPipe pipe(media + "pipe.mp4");
    ASSERT_TRUE(pipe.ok());
    w->btnStartClick();
    ASSERT_TRUE(w->Converting);
    // Still converting after 300 ms shows the run is held on the pipe.
    spin(300);
    ASSERT_TRUE(w->Converting);
    QElapsedTimer t;
    t.start();
    answerYes = true;
    // With Yes answered, close returns true; the timer measures that it does not wait for the
    // blocked probe.
    EXPECT_TRUE(w->close());
    // Generous: the point is that it returns while the pipe still trickles.
    EXPECT_LT(t.elapsed(), 10000);
    w.reset();
}

TEST_F(QuorvidRun, AnExistingOutputIsOverwrittenOnlyAfterTheQuestion)
{
    openWindow(1, false, 0);
    queue({clip("again.mp4", 1)});
    // The output name is fixed as soon as the file is queued, so a file can be planted there
    // before Start.
    const QString out = task(0).OutputFileName;
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three bytes: the size check below shows whether the file was replaced.
        f.write("old");
    }
    // Answering No to the overwrite question keeps Start from beginning a run at all.
    answerYes = false;
    w->btnStartClick();
    EXPECT_FALSE(w->Converting);
    ASSERT_EQ(questions.size(), 1);
    // The question is the ReConConfirmatiom text formatted with "\n\r\n\r" as its argument.
    EXPECT_EQ(questions[0], converter::uiTexts().format(QStringLiteral("Dialog"), QStringLiteral("ReConConfirmatiom"),
                                                          {QStringLiteral("\n\r\n\r")}));
    EXPECT_EQ(QFileInfo(out).size(), 3);

    // A second Start with Yes converts and overwrites the same name.
    answerYes = true;
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_EQ(task(0).OutputFileName, out);
    EXPECT_NEAR(probe(out).seconds, 1.0, 0.2);
}

TEST_F(QuorvidRun, TheOutputFolderChooserTakesOnlyAnExistingFolder)
{
    // A path that does not exist; the chooser's answer must be refused.
    QString chosen = root.filePath(QStringLiteral("missing"));
    openWindow(1);
    auto env = w->environment();
    // The chooser is part of the window's environment: replace the window's own copy.
    w.reset();
    env.chooseFolder = [&chosen](const QString&, const QString&) { return chosen; };
    w = std::make_unique<TfrmMain>(env);
    const QString before = w->edOutPath->text();
    w->edOutPathButtonClick();
    // The refusal is the InvalidDir message, and the shown path stays as it was.
    EXPECT_EQ(messages, QStringList{converter::uiText("Dialog", "InvalidDir")});
    EXPECT_EQ(w->edOutPath->text(), before);

    chosen = root.filePath(QStringLiteral("other"));
    QDir().mkpath(chosen);
    w->edOutPathButtonClick();
    // An existing folder is taken with a trailing slash added, and is saved as VideoOPP in
    // Options.kts.
    EXPECT_EQ(w->edOutPath->text(), chosen + QLatin1Char('/'));
    const common::IniFile f(dataFolder + QStringLiteral("Options.kts"));
    EXPECT_EQ(f.readString(QStringLiteral("Options"), QStringLiteral("VideoOPP"), {}), chosen + QLatin1Char('/'));
}

TEST_F(QuorvidRun, TheAlbumMakerEntryFollowsItsProgramAndTheWindowComesBack)
{
    openWindow(1);
    // With no VexaPro in the program folder, building the menu leaves the entry disabled.
    w->spSkinMenuButton1ShowTrackMenu();
    EXPECT_FALSE(w->popupMenuVexa->isEnabled());
    // A script that sleeps 0.3 s, made executable for its owner, so building the menu again
    // enables the entry.
    QFile f(programFolder + QStringLiteral("VexaPro"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nsleep 0.3\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    w->spSkinMenuButton1ShowTrackMenu();
    ASSERT_TRUE(w->popupMenuVexa->isEnabled());
    // Triggering it hides the window while the program runs; the window comes back after the
    // program ends.
    w->popupMenuVexa->trigger();
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(waitUntil([&] { return w->isVisible(); }, 20000));
}

}  // namespace

namespace {

// Formats the RunResult text under key with args, as the window builds a task's failure reason.
QString runText(const char* key, const common::FormatArgs& args)
{
    return converter::uiTexts().format(QStringLiteral("RunResult"), QLatin1String(key), args);
}

}  // namespace

TEST_F(QuorvidRun, AProfileThatCannotConvertTheSourceIsNamedAtStartAndItsTaskFailsAlone)
{
    // Has no sound stream, so an audio-only profile cannot convert it.
    const QString silent = silentClip("silent.mp4", 1);
    const QString good = clip("good.mp4", 1);
    openWindow(1, false, 1);
    queue({silent, good});
    const QString reason = runText("NoSound", {QStringLiteral("silent.mp4")});
    // MP3 chosen for both: said at once for the source without sound, and again at Start.
    w->taskList()->selectAll();
    w->catalog()->setCategoryIndex(5);  // audio
    w->catalog()->setProfileIndex(0);   // MP3
    // Applies the chosen profile to the selected tasks. The unusable one is named at once, and
    // only that one.
    w->cbxProfile2Change();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(reason)) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QLatin1String("good.mp4")));

    // Start says the same thing again, word for word, as a second message.
    w->btnStartClick();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], messages[0]);
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));

    // The failed task's row says so, with the reason as its hint; the next task still ran.
    converter::TaskNode* row = w->taskTree().topLevel(0);
    // The failed row's progress cell reads Failed, and its hint holds the full reason.
    EXPECT_EQ(converter::CellText(row, converter::TaskColumn::Progress), converter::uiText("RunResult", "Failed"));
    EXPECT_EQ(converter::CellHint(row, converter::TaskColumn::Progress), reason);
    EXPECT_EQ(task(1).Progress, 100);
    // No output is made for the silent source; the good one converts to an .mp3 file of 1 s.
    EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral("silent.mp3")));
    EXPECT_NEAR(probe(task(1).OutputFileName).seconds, 1.0, 0.2);
    EXPECT_TRUE(task(1).OutputFileName.endsWith(QLatin1String(".mp3")));
    // The run went idle by itself; its summary lists the task once, and nothing claims success.
    EXPECT_EQ(dialogLabels, QStringList{converter::uiText("Finished", "Title")});
    EXPECT_EQ(idleAtDialog, QList<bool>{true});
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("1. ") + reason});
    EXPECT_FALSE(claimedSuccess());
}

TEST_F(QuorvidRun, AProfileTheComponentCheckFoundUnusableIsRefusedAtStartWithItsReason)
{
    // A profile of the user's own that needs the AMR-NB encoder, which Debian's FFmpeg lacks.
    const QString title = QStringLiteral("3GP AMR");
    // A complete profile line as the catalog returns it; the endsWith check below compares against
    // it.
    const QString amr = title + QStringLiteral("||3gp||20&3GP@176*144&h263&15&256&8000&amr_nb&1&12+176*144&h263&15&256&8000&amr_nb&1&12");
    {
        // Writes the user profile file before the window is opened, storing the line in its
        // scrambled form under Mine.
        common::IniFile user(dataFolder + QLatin1String(converter::kProfileDataFileName));
        ASSERT_TRUE(user.writeString(QStringLiteral("Mine"), QStringLiteral("ii"), QStringLiteral("0")));
        ASSERT_TRUE(user.writeString(QStringLiteral("Mine"), QStringLiteral("p1"),
                                     *common::ScrambleProfileValue(amr, common::ProfileScrambleKey())));
    }
    const QString a = clip("a.mp4", 1);
    const QString b = clip("b.mp4", 1);
    openWindow(1, false, 1);
    queue({a, b});
    // Chosen for the first task only (the profile lists follow the selected task).
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    converter::ProfileCatalog& catalog = *w->catalog();
    // The user profile shows up first in the last category; the endsWith check confirms it is the
    // one written above.
    catalog.setCategoryIndex(catalog.categories()->rowCount() - 1);
    catalog.setProfileIndex(0);
    const QString line = catalog.currentProfileLine();
    ASSERT_TRUE(line.endsWith(amr)) << line.toStdString();
    // The start-up check marks it in its hint, without any box.
    const QModelIndex item = catalog.profiles()->index(0);
    // The component check runs without blocking and then fills the item's tooltip; the wait polls
    // until it is not empty.
    ASSERT_TRUE(waitUntil([&] { return !catalog.profiles()->data(item, Qt::ToolTipRole).toString().isEmpty(); }));
    EXPECT_TRUE(catalog.profiles()->data(item, Qt::ToolTipRole).toString().contains(QLatin1String("libopencore_amrnb")));
    w->cbxProfile2Change();
    // The task takes the profile line, and no message is shown while choosing.
    ASSERT_EQ(task(0).OutFileSet->ProfileStr.text(), line);
    EXPECT_TRUE(messages.isEmpty());

    // Start names it with the check's reason; the task fails alone with that reason and leaves
    // no output; the other task converts.
    // The kind of component in the interface language, its own name as the detail.
    const QString encoder = converter::uiTexts().format(QStringLiteral("Startup"), QStringLiteral("MissingEncoder"),
                                                        {QStringLiteral("libopencore_amrnb")});
    // The component's kind in the interface language, with the encoder's own name in brackets.
    EXPECT_EQ(encoder, QStringLiteral("编码器（libopencore_amrnb）"));
    // The reason names the source file, the profile's title and the missing component.
    const QString reason = runText("Unavailable", {QStringLiteral("a.mp4"), title, encoder});
    w->btnStartClick();
    // One message names the refused task; b.mp4 is not in it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(reason)) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QLatin1String("b.mp4")));
    // Both profiles ask more than the 160x120 sources have; only the task that runs is asked about.
    ASSERT_EQ(optimiseQuestions().size(), 1);
    EXPECT_TRUE(optimiseQuestions()[0].contains(QLatin1String("b.mp4"))) << optimiseQuestions()[0].toStdString();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));

    converter::TaskNode* row = w->taskTree().topLevel(0);
    EXPECT_EQ(converter::CellText(row, converter::TaskColumn::Progress), converter::uiText("RunResult", "Failed"));
    EXPECT_EQ(converter::CellHint(row, converter::TaskColumn::Progress), reason);
    EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral("a.3gp")));
    EXPECT_EQ(task(1).Progress, 100);
    EXPECT_NEAR(probe(task(1).OutputFileName).seconds, 1.0, 0.2);
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("1. ") + reason});
    EXPECT_FALSE(claimedSuccess());
}

TEST_F(QuorvidRun, OutputsSwitchedIntoTheSourcesFolderNeverDestroyASourceWhateverTheAnswer)
{
    const QString avi = clip("a.avi", 1);
    const QString mp4 = clip("a.mp4", 1);
    const QString b = clip("b.avi", 1);
    {
        // A stale b.mp4 beside the sources: the only existing file that would be overwritten as an
        // output.
        QFile stale(media + QStringLiteral("b.mp4"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old");
    }
    // a.mp4's bytes, compared after the run to show the source was never touched.
    const QByteArray source = contents(mp4);
    openWindow(1, false, 1);
    queue({avi, mp4, b});
    // The outputs now go into the sources' own folder, where a.avi's output would take a.mp4's
    // name.
    switchOutputFolder(media);
    answerYes = true;
    w->btnStartClick();
    // Only b.mp4 is an output that would be overwritten; a.mp4 is a source.
    EXPECT_EQ(questions.filter(converter::uiText("Dialog", "ReConConfirmatiom").left(8)).size(), 1);
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));

    // The source's bytes are unchanged even though every question was answered Yes.
    EXPECT_EQ(contents(mp4), source);
    QSet<QString> outputs;
    for (int i = 0; i < 3; ++i) {
        const QString out = task(i).OutputFileName;
        // a.avi's output took some name other than a.mp4, and every output is a 1 s file.
        EXPECT_NE(QFileInfo(out).fileName(), QStringLiteral("a.mp4"));
        EXPECT_NEAR(probe(out).seconds, 1.0, 0.2) << out.toStdString();
        // The size column shows the real size once the task is done.
        EXPECT_EQ(task(i).OutputSize, converter::OutputSizeText(QFileInfo(out).size()));
        outputs.insert(out);
    }
    // Three distinct output names, so no two tasks wrote the same file.
    EXPECT_EQ(outputs.size(), 3);
    // b.avi's output does take b.mp4, replacing the stale file after the question.
    EXPECT_EQ(task(2).OutputFileName, media + QStringLiteral("b.mp4"));
    // All three converted, so the Finished message is shown.
    EXPECT_TRUE(claimedSuccess());
}

TEST_F(QuorvidRun, StartLowersWhatTheProfileAsksAboveTheSourcesAfterOneYesToAll)
{
    const QString a = clip("a.mp4", 1);
    const QString b = clip("b.mp4", 1);
    openWindow(1);
    queue({a, b});
    // A single queued YesToAll answer covers every later optimise question of this Start.
    modal.answersToAll = {platform::ui::YesNoToAll::YesToAll};
    w->btnStartClick();
    // No profile or preference changes under a running run.
    EXPECT_FALSE(w->btnSettings->isEnabled());
    EXPECT_FALSE(w->btnOptions->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_TRUE(w->btnSettings->isEnabled());
    // Asked once, on the first source; the answer is kept for the next start.
    const QStringList asked = optimiseQuestions();
    // Asked once, on the first source only; the question quotes the file name.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("a.mp4 \" "))) << asked[0].toStdString();
    // YesToAll is saved as AutoOpt 1 in Options.kts for later starts.
    EXPECT_EQ(common::IniFile(dataFolder + QStringLiteral("Options.kts")).readInteger("Options", "AutoOpt", 0), 1);
    // The 640x480 profile keeps the 160x120 sources' size.
    for (int i = 0; i < 2; ++i) {
        // The lowered profile has no resolution of its own, so each output keeps its source's
        // 160x120.
        EXPECT_EQ(converter::ParseProfileString(task(i).OutFileSet->ProfileStr.text()).V_Resolution, QString());
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0",
                                            task(i).OutputFileName});
        p.waitForFinished(30000);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("160,120"));
    }
}

TEST_F(QuorvidRun, ProfileSettingsAndPreferencesOpenFromTheMainWindowAndTakeEffect)
{
    const QString a = clip("a.mp4", 1);
    openWindow(1);
    queue({a});
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    QString chosenRate;
    // Answers the profile editor by picking its first bit rate, and the preferences by switching
    // ThreadMode and turning preview off; each is closed with OK.
    modal.onDialog = [&](QDialog& d) {
        if (auto* editor = qobject_cast<converter::editing::TfrmSettings*>(&d)) {
            editor->cbxVBitRate->setCurrentIndex(0);
            chosenRate = editor->cbxVBitRate->currentText();
            editor->btnOK->click();
        } else if (auto* prefs = qobject_cast<converter::editing::TfrmMainSet*>(&d)) {
            prefs->ThreadMode->setCurrentIndex(1);
            prefs->chbRealTimePreview->setChecked(false);
            prefs->btnOK->click();
        }
    };
    w->btnSettings->click();
    ASSERT_FALSE(chosenRate.isEmpty());
    // The task's profile takes the chosen bit rate, and the catalog's current line matches the
    // task's.
    EXPECT_EQ(task(0).OutFileSet->ProfileStr.options().V_BitRate, chosenRate.toInt());
    EXPECT_EQ(w->catalog()->currentProfileLine(), task(0).OutFileSet->ProfileStr.text());
    w->btnOptions->click();
    EXPECT_EQ(w->Options.ThreadCount, 2);
    EXPECT_FALSE(w->PreviewOn);
    EXPECT_EQ(common::IniFile(dataFolder + QStringLiteral("Options.kts")).readInteger("Options", "ThreadCount", 0), 2);
}

// A user profile made in the profile editor of the real window: sizes its encoder cannot take
// are refused once each with the size and the range, an even size and a typed bit rate are
// saved as given, and the output is written at them.
TEST_F(QuorvidRun, AUserProfileKeepsWhatItsEncoderTakesAndATypedBitRate)
{
    // Noise, so that the encoder spends the bit rate it is given.
    const QString a = media + QStringLiteral("noisy.mp4");
    // A noisy picture at -q:v 2, so the encoder has enough detail to reach the bit rate it is
    // given.
    QProcess make;
    make.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                          "testsrc2=size=640x480:rate=25,noise=alls=40:allf=t+u", "-t", "4",
                                          "-c:v", "mpeg4", "-q:v", "2", a});
    make.waitForFinished(60000);
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    openWindow(1);
    queue({a});
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    QStringList refusals;
    QString typedRate;
    // The previous handler runs first, so these dialogs are still recorded as in every other test.
    const auto previous = modal.onDialog;
    modal.onDialog = [&](QDialog& d) {
        previous(d);
        // Save As asks for a title in its own dialog; it is given "Mine" and confirmed.
        if (auto* title = qobject_cast<converter::editing::TfrmUserDefined*>(&d)) {
            title->edTitle->setText(QStringLiteral("Mine"));
            title->btnOK->click();
            return;
        }
        auto* editor = qobject_cast<converter::editing::TfrmSettings*>(&d);
        if (!editor)
            return;
        // Save As makes the resolution editable, which lets typed sizes be tried.
        editor->menuSaveAs->trigger();
        ASSERT_TRUE(editor->cbxResolution->isEditable());
        editor->cbxVEncoder->setCurrentIndex(editor->cbxVEncoder->findText(QStringLiteral("H264")));
        ASSERT_EQ(editor->cbxVEncoder->currentText(), QStringLiteral("H264"));
        // Each refused size: left for OK, said once.
        for (const char* size : {"99999*99999", "853*480"}) {
            // Cleared for each size, so exactly one message must belong to that size's OK.
            messages.clear();
            editor->cbxResolution->setEditText(QLatin1String(size));
            // Emitting editingFinished stands in for the user leaving the edit field.
            emit editor->cbxResolution->lineEdit()->editingFinished();
            editor->btnOK->click();
            QApplication::processEvents();
            EXPECT_EQ(messages.size(), 1) << size << ": " << messages.join('|').toStdString();
            refusals << messages.join('|');
        }
        editor->cbxResolution->setEditText(QStringLiteral("854*480"));
        // "300" typed where the list has "3000".
        editor->show();
        // The active window and focus let the key events reach the bit rate's line edit.
        QApplication::setActiveWindow(editor);
        QLineEdit* rate = editor->cbxVBitRate->lineEdit();
        rate->setFocus();
        // Selecting all makes the typed digits replace the listed value.
        rate->selectAll();
        for (const QChar c : QStringLiteral("300")) {
            // Turns each digit into its key: '3' gives Qt::Key_0 + 3, which is Qt::Key_3.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
            QApplication::sendEvent(rate, &press);
        }
        typedRate = editor->cbxVBitRate->currentText();
        messages.clear();
        editor->btnOK->click();
        // OK closes the editor this time, with 854*480 and the typed rate.
        EXPECT_TRUE(editor->closedWithOk()) << messages.join('|').toStdString();
    };
    w->btnSettings->click();
    ASSERT_EQ(refusals.size(), 2);
    for (const QString& r : refusals)
        std::printf("refused: %s\n", qPrintable(r));
    // The oversized entry is refused with a message that names it and the value 16384.
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("99999*99999")) && refusals[0].contains(QStringLiteral("16384")))
        << refusals[0].toStdString();
    // The odd width 853 is refused with a message naming the even widths 852 and 854.
    EXPECT_TRUE(refusals[1].contains(QStringLiteral("852*480")) && refusals[1].contains(QStringLiteral("854*480")))
        << refusals[1].toStdString();
    EXPECT_EQ(typedRate, QStringLiteral("300"));
    const converter::TOutputProfileOptions saved = task(0).OutFileSet->ProfileStr.options();
    EXPECT_EQ(saved.V_Resolution, QStringLiteral("854*480"));
    // The typed 300 is saved, not the listed 3000 it begins.
    EXPECT_EQ(saved.V_BitRate, 300);

    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    // If the run fails, its reason is printed with the assertion.
    ASSERT_EQ(task(0).Progress, 100) << task(0).FailReason.toStdString();
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=codec_name,width,height,bit_rate", "-of", "csv=p=0",
                                        task(0).OutputFileName});
    p.waitForFinished(30000);
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(',');
    std::printf("written: %s\n", qPrintable(f.join(',')));
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f.mid(0, 3), (QStringList{"h264", "854", "480"}));
    // ffprobe reports bit_rate in bits per second. Dividing by 1000 gives kbit/s, which must lie
    // within 60 of 300.
    EXPECT_NEAR(f[3].toDouble() / 1000, 300, 60);
}

TEST_F(QuorvidRun, AnOutputThatVanishesMidRunFailsTheTaskAndTheEndSaysSo)
{
    const QString folder = root.filePath(QStringLiteral("vanishing/"));
    QDir().mkpath(folder);
    const QString input = clip("long.mp4", 20, "320x240");
    openWindow(1, false, 1);
    queue({input});
    switchOutputFolder(folder);
    w->btnStartClick();
    // The scratch file in the folder shows writing has begun; finished guards against a run that
    // is already over.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(folder + QStringLiteral("long.unfinished.mp4")) || finished > 0; }));
    ASSERT_EQ(finished, 0) << "the conversion ended before its folder could be removed";
    // The whole output folder disappears while its task is writing.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));

    const QString reason = runText("OutputMissing", {QStringLiteral("long.mp4")});
    // The task ends with kProgressFailed and the OutputMissing reason, and it is the only line in
    // the summary.
    EXPECT_EQ(task(0).Progress, converter::kProgressFailed);
    EXPECT_EQ(task(0).FailReason, reason);
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("1. ") + reason});
    EXPECT_FALSE(claimedSuccess());
}

// The output folder made read-only during the conversion (and the window's thread holding no
// right to override that, as a user's): the finished output cannot take its name, so it is kept
// whole under its scratch name and the reason names it.
TEST_F(QuorvidRun, AnOutputFolderMadeReadOnlyMidRunKeepsTheWholeOutputAndNamesIt)
{
    const QString folder = root.filePath(QStringLiteral("readonly/"));
    QDir().mkpath(folder);
    const QString input = clip("long.mp4", 20, "320x240");
    openWindow(1, false, 1);
    queue({input});
    switchOutputFolder(folder);
    // For this scope the process works without a right to override file permissions, so the
    // folder's mode applies to it.
    const NoPermissionOverride asAUser;
    w->btnStartClick();
    const QString kept = folder + QStringLiteral("long.unfinished.mp4");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(kept) || finished > 0; }));
    ASSERT_EQ(finished, 0) << "the conversion ended before its folder could be made read-only";
    // Taking away write permission leaves the scratch file in place but blocks renaming it to its
    // final name.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    // Write permission is restored so the temporary folder can still be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The reason names the source, the kept scratch path, the intended name and the system's text
    // for EACCES.
    const QString reason = runText("NotRenamed", {QStringLiteral("long.mp4"), kept, QStringLiteral("long.mp4"),
                                                  QString::fromLocal8Bit(std::strerror(EACCES))});
    EXPECT_EQ(task(0).Progress, converter::kProgressFailed);
    EXPECT_EQ(task(0).FailReason, reason);
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("1. ") + reason});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("long.unfinished.mp4")});
    // The kept file holds the whole 20 s, not a cut-off part.
    EXPECT_NEAR(probe(kept).seconds, 20.0, 0.5);
    EXPECT_FALSE(claimedSuccess());
}

TEST_F(QuorvidRun, AFullDiskFailsTheTaskAndRemovesItsUnfinishedOutput)
{
    // A small file system of its own; only where the test may mount one.
    const QString folder = root.filePath(QStringLiteral("small/"));
    QDir().mkpath(folder);
    QProcess mount;
    // A 256 KB tmpfs, which a 6 s 320x240 output cannot fit into.
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=256k", "tmpfs", folder});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // Unmounts when it goes out of scope, also when an assertion returns early.
    struct Unmount {
        QString folder;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {folder}); }
    } unmount{folder};

    const QString input = clip("big.mp4", 6, "320x240");
    openWindow(1, false, 1);
    queue({input});
    switchOutputFolder(folder);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));

    const QString reason = runText("DiskFull", {QStringLiteral("big.mp4")});
    EXPECT_EQ(task(0).Progress, converter::kProgressFailed);
    EXPECT_EQ(task(0).FailReason, reason);
    // The scratch file of the failed task is removed, and the folder is left empty.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(dialogLines, QStringList{QStringLiteral("1. ") + reason});
    EXPECT_FALSE(claimedSuccess());
}

TEST_F(QuorvidRun, AnInputGoneAtStartIsListedAtTheEndWithTheRunsOtherFailures)
{
    const QString gone = clip("gone.mp4", 1);
    const QString running = clip("running.mp4", 20, "320x240");
    // Live preview is on and AfterDone is 0 for this run.
    openWindow(1, true, 0);
    queue({gone, running});
    // Removed after queueing, so the first task fails at set-up while the second converts.
    QFile::remove(gone);
    w->btnStartClick();
    // The profile's 640x480 is above both sources; only the one that is there is asked about.
    ASSERT_EQ(optimiseQuestions().size(), 1);
    EXPECT_TRUE(optimiseQuestions()[0].contains(QLatin1String("running.mp4"))) << optimiseQuestions()[0].toStdString();
    // Waits until the second task writes, or until the run ends.
    ASSERT_TRUE(waitUntil([&] { return task(1).Progress > 0 || finished > 0; }));
    ASSERT_EQ(finished, 0) << "the run ended before the second task converted";
    // Held, so that however fast the machine is the second task is still there to stop.
    w->btnPauseResumeClick();
    // Nothing of the gone file is shown while the run goes.
    spin(300);
    // No visible top-level window holds an error list while the run goes.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->findChild<QListWidget*>(QStringLiteral("lbxErrFile")))
            << top->objectName().toStdString();
    EXPECT_TRUE(dialogCaptions.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    // Stopping the held task gives the summary a second line, under a heading of its own.
    w->taskList()->selectNode(w->taskTree().topLevel(1));
    w->menuMainStopSelectedClick();
    w->btnPauseResumeClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    // One list at the end: the file that is gone under a heading that says so, then what
    // stopped.
    EXPECT_EQ(dialogCaptions, QStringList{converter::uiText("Finished", "Caption")});
    EXPECT_EQ(idleAtDialog, QList<bool>{true});
    // Two headings: NotOpened for the file that is gone, then Title for the task that stopped.
    EXPECT_EQ(dialogLabels, (QStringList{converter::uiText("AddFile", "NotOpened"), converter::uiText("Finished", "Title")}));
    ASSERT_EQ(dialogLines.size(), 2) << dialogLines.join('|').toStdString();
    EXPECT_TRUE(dialogLines[0].startsWith(QStringLiteral("1. ") + failureHead("gone.mp4"))) << dialogLines[0].toStdString();
    EXPECT_EQ(dialogLines[1], QStringLiteral("2. running.mp4 -- ") + converter::uiText("Finished", "UserStop"));
}

// Under AddressSanitizer: a trimmed DVD title whose clips are all deleted in the editing dialog
// goes from the list after OK, and nothing reads its freed node.
TEST_F(QuorvidRun, ATrimmedDvdTitleLeftWithoutClipsGoesAndIsNotReadAgain)
{
    openWindow(1);
    queue({clip("dvd.mp4", 1), clip("other.mp4", 1)});
    // A reference to the queued task, edited in place to look like a trimmed DVD title with one
    // clip range.
    converter::TMyRec& r = task(0);
    r.OutFileSet->IFP_FileIndex = converter::TaskKind::DvdTitle;
    r.ImageIndex = converter::TaskKind::TrimmedClips;
    r.InputFileNameList = {QStringLiteral("00:00:00.000 - 00:00:00.500")};
    w->taskList()->selectNode(w->taskTree().topLevel(0));
    int edited = 0;
    modal.onDialog = [&](QDialog& d) {
        // The editing dialog is answered by clearing every clip and pressing OK.
        if (auto* o = qobject_cast<converter::editing::TfrmOption*>(&d)) {
            ++edited;
            o->clearClipList();
            o->btnOk->click();
        }
    };
    w->btnEditClick();
    EXPECT_EQ(edited, 1);
    // After OK the title's row is gone, and the only remaining row is other.mp4's.
    ASSERT_EQ(w->taskTree().topLevelCount(), 1);
    EXPECT_EQ(task(0).InputFileName, media + "other.mp4");
}

TEST_F(QuorvidRun, PicturesOfOneAndTwoPixelsConvertToAValidVideo)
{
    QStringList files;
    // Pictures of 1x1 and 2x2 pixels, filled with one colour.
    for (int side : {1, 2}) {
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        files << media + QStringLiteral("dot%1.png").arg(side);
        ASSERT_TRUE(picture.save(files.back()));
    }
    openWindow(1, false, 1);
    queue(files);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_TRUE(dialogLines.isEmpty()) << dialogLines.join('\n').toStdString();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(task(i).OutputFileName.toStdString());
        EXPECT_EQ(task(i).Progress, 100);
        const Probe p = probe(task(i).OutputFileName);
        EXPECT_TRUE(p.streams.contains("video"));
        // Its one picture, red as the source.
        const QString still = root.filePath(QStringLiteral("still%1.png").arg(i));
        QProcess x;
        // The first frame of each output is written as a PNG to read its colour.
        x.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", task(i).OutputFileName, "-frames:v", "1", still});
        x.waitForFinished(30000);
        const QImage shown(still);
        ASSERT_FALSE(shown.isNull());
        // The centre pixel, within 30 of the source's red and green, allows for the colour shift
        // of encoding.
        const QColor c = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_NEAR(c.red(), 200, 30);
        EXPECT_NEAR(c.green(), 40, 30);
    }
}

TEST_F(QuorvidRun, KeepTheOriginalWritesEverySoundTrackOrIsRefusedWhereTheFileHoldsOne)
{
    // A film with an English and a French sound track.
    const QString film = media + QStringLiteral("film.mkv");
    // Two AC-3 tracks: English in 2 channels and French in 6. An empty result from run means
    // ffmpeg succeeded.
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"),
                    {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000",
                     "-t", "1", "-map", "0", "-map", "1", "-map", "2", "-c:v", "mpeg4", "-c:a", "ac3", "-ac:a:0", "2",
                     "-ac:a:1", "6", "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fre", film})
                    .isEmpty());
    openWindow(1, false, 1);
    queue({film});
    w->taskList()->selectAll();
    QApplication::processEvents();
    ASSERT_EQ(w->cboAudio->count(), 4);
    const int keep = 2;
    EXPECT_EQ(w->cboAudio->itemText(keep), converter::uiText("Main", "KeepOriginal"));
    const QString refusal = converter::uiText("Dialog", "NotSupMulAudio");
    // Sets the line and emits activated, as a user's pick would.
    const auto choose = [&](int line) {
        w->cboAudio->setCurrentIndex(line);
        emit w->cboAudio->activated(line);
        QApplication::processEvents();
    };
    const auto chooseProfile = [&](int index) {
        w->catalog()->setCategoryIndex(0);
        w->catalog()->setProfileIndex(index);
        w->cbxProfile2Change();
    };
    // Profile indices within category 0.
    const int mp4 = 2, flv = 10;

    // FLV holds one sound track: the choice is refused and the list goes back to its first line.
    chooseProfile(flv);
    choose(keep);
    // The refusal may arrive after the choice returns, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0], refusal);
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    EXPECT_TRUE(task(0).OutFileSet->MyExtOptions.isEmpty());

    // Chosen for MP4, then FLV chosen after it: said at once, and back on the first line as at
    // the choice.
    chooseProfile(mp4);
    choose(keep);
    // Keeping the original adds " -map 0" to the task's options.
    EXPECT_EQ(task(0).OutFileSet->MyExtOptions, QStringLiteral(" -map 0"));
    chooseProfile(flv);
    ASSERT_EQ(messages.size(), 2);
    // A refusal caused by a later profile change is prefixed with the file's name.
    EXPECT_TRUE(messages[1].contains(QStringLiteral("film.mkv: ") + refusal)) << messages[1].toStdString();
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    EXPECT_TRUE(task(0).OutFileSet->MyExtOptions.isEmpty());

    // Chosen again on MP4 it converts with both tracks, in the source's order and with their
    // languages.
    chooseProfile(mp4);
    choose(keep);
    EXPECT_EQ(messages.size(), 2);
    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    EXPECT_EQ(task(0).Progress, 100);
    QByteArray languages;
    run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries", "stream_tags=language",
                                    "-of", "csv=p=0", task(0).OutputFileName},
        &languages);
    // Both tracks are written, in the source's order and with their languages.
    EXPECT_EQ(QString::fromUtf8(languages).split('\n', Qt::SkipEmptyParts), (QStringList{"eng", "fre"}));
    EXPECT_NEAR(probe(task(0).OutputFileName).seconds, 1.0, 0.2);
}

// A film of an English track (440 Hz, 5.1, the widest) and a French one (880 Hz, stereo).
class QuorvidAudioList : public QuorvidRun {
protected:
    static constexpr int kFrench = 1, kDisable = 3;
    QString film(const QString& name)
    {
        const QString file = media + name;
        // English is the 6-channel 440 Hz track and French the stereo 880 Hz one.
        EXPECT_TRUE(run(QStringLiteral("ffmpeg"),
                        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i",
                         "sine=frequency=880:sample_rate=48000", "-t", "1", "-map", "0", "-map", "1", "-map", "2", "-c:v",
                         "mpeg4", "-c:a", "ac3", "-ac:a:0", "6", "-ac:a:1", "2", "-metadata:s:a:0", "language=eng",
                         "-metadata:s:a:1", "language=fre", file})
                        .isEmpty());
        return file;
    }
    void chooseProfile(int category, int index)
    {
        w->catalog()->setCategoryIndex(category);
        w->catalog()->setProfileIndex(index);
        w->cbxProfile2Change();
    }
    // Category and profile indices in the catalog.
    static constexpr int kVideo = 0, kMkv = 7, kAudio = 5, kM4a = 1;
};

TEST_F(QuorvidAudioList, AProfileChangeOverTwoRowsKeepsEachRowsOwnLineShown)
{
    openWindow(1, false, 1);
    queue({film("first.mkv"), film("second.mkv")});
    converter::TaskListView& list = *w->taskList();
    converter::TaskNode* first = w->taskTree().topLevel(0);
    clickRow(list, first);
    ASSERT_EQ(w->cboAudio->count(), 4);
    // French is chosen while only the first row is selected.
    chooseAudioLine(*w->cboAudio, kFrench);
    const QString french = w->cboAudio->itemText(kFrench);
    // Both rows, the first focused.
    list.selectAll();
    QApplication::processEvents();
    // Selecting all keeps the first row focused, so the list shows that row's choice.
    ASSERT_EQ(list.focusedNode(), first);
    chooseProfile(kVideo, kMkv);
    ASSERT_EQ(task(0).FileExt, ".mkv");
    EXPECT_EQ(w->cboAudio->currentText(), french);
    clickRow(list, first);
    EXPECT_EQ(w->cboAudio->currentText(), french);
    clickRow(list, w->taskTree().topLevel(1));
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    clickRow(list, first);
    EXPECT_EQ(w->cboAudio->currentText(), french);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    ASSERT_EQ(task(0).Progress, 100);
    EXPECT_EQ(audioLanguages(task(0).OutputFileName), QStringList{"fre"});
    // The output holds only the French track, whose 880 Hz tone proves which source track was
    // written.
    EXPECT_NEAR(toneOf(task(0).OutputFileName), 880, 20);
}

TEST_F(QuorvidAudioList, NoSoundThenASoundOnlyProfileIsRefusedAndTheFirstLineIsWritten)
{
    openWindow(1, false, 1);
    queue({film("film.mkv")});
    clickRow(*w->taskList(), w->taskTree().topLevel(0));
    chooseAudioLine(*w->cboAudio, kDisable);
    // Turning the sound off is stored as track index -2.
    EXPECT_EQ(task(0).OutFileSet->IFP_AudioTrackIndex, -2);
    chooseProfile(kAudio, kM4a);
    ASSERT_EQ(task(0).FileExt, ".m4a");
    const QString refusal = converter::uiText("Dialog", "CanNotDisAudio");
    // The choice's own words for the task, which converts on its first line: no failure is
    // announced.
    EXPECT_EQ(messages, QStringList{QStringLiteral("film.mkv: ") + refusal});
    // As at the choice: the list and the task back on the first line.
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);
    EXPECT_EQ(task(0).AudioIndex, 0);
    // Chosen again with M4A: refused at once.
    chooseAudioLine(*w->cboAudio, kDisable);
    // Choosing no sound again under M4A is refused at once, without a file-name prefix.
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 2; }));
    EXPECT_EQ(messages[1], refusal);
    EXPECT_EQ(w->cboAudio->currentIndex(), 0);

    w->btnStartClick();
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }));
    ASSERT_EQ(task(0).Progress, 100) << dialogLines.join('|').toStdString();
    EXPECT_EQ(audioLanguages(task(0).OutputFileName), QStringList{"eng"});
    // The first line, English at 440 Hz, is what gets written.
    EXPECT_NEAR(toneOf(task(0).OutputFileName), 440, 20);
}
