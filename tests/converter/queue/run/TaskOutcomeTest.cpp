// How a task's end is judged and shown: done only with a complete output, a failure named in
// the user's terms with its unfinished output removed, a stopped part kept.
#include "RunTestSupport.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/options/SourceFit.h"
#include "converter/queue/run/RunTasks.h"
#include "converter/queue/run/TaskOutcome.h"
#include "common/UnfinishedOutput.h"
#include "converter/queue/setup/TaskRefusal.h"
#include "converter/queue/view/TaskListLogic.h"
#include "platform/dvd/DvdInputText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace converter;

namespace {

QString write(const QString& path, qint64 bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
    return path;
}

const char* const kMp3 = "C||k||MP3||mp3||24&MP3@&&&0&44100&mp3&2&192+&&&&&&&";
const char* const kMp4 = "C||k||MP4||mp4||6&MP4@640*480&mpeg4&25&1200&44100&aac&2&128+&&&&&&&";

QString runText(const char* key, const common::FormatArgs& args)
{
    return uiTexts().format(QStringLiteral("RunResult"), QLatin1String(key), args);
}

TEST(TaskOutcome, OnlyAFinishedTaskKeepsItsOutputAndAStoppedOrFailedOneLeavesNone)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone/missing.mp4");
    const QString source = QStringLiteral("holiday.avi");
    const QString diskFull = QStringLiteral("Writing the output failed: No space left on device");
    const InputPaths noInputs;

    struct Case {
        const char* name;
        bool finished, userStopped;
        QString error;
        qint64 bytes;  // what is under the output's name at the end; -1: nothing
        bool engineTookIt;
        TaskOutcome outcome;
        QString reason;
        bool kept;  // the output is still there afterwards
    } cases[] = {
        {"finished", true, false, {}, 435200, true, TaskOutcome::Done, {}, true},
        // The folder went away during the run: the engine finished into nothing.
        {"finished into nothing", true, false, {}, -1, true, TaskOutcome::Failed, runText("OutputMissing", {source}), false},
        {"finished empty", true, false, {}, 0, true, TaskOutcome::Failed, runText("OutputMissing", {source}), false},
        {"failed", false, false, diskFull, 435200, true, TaskOutcome::Failed, runText("DiskFull", {source}), false},
        // A part of a film looks finished: stopped, whatever the engine said, it goes too.
        {"stopped", false, true, diskFull, 435200, true, TaskOutcome::Stopped, {}, false},
        // Stopped before the engine began it: what is under its name is not its work.
        {"stopped before it began", false, true, {}, 435200, false, TaskOutcome::Stopped, {}, true},
        // A finish counts even when the user had asked to stop too late.
        {"finished as it was stopped", true, true, {}, 435200, true, TaskOutcome::Done, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = c.bytes < 0 ? missing : write(dir.filePath(QStringLiteral("out.mp4")), c.bytes);
        const TaskConclusion r = EndTask({c.finished, c.userStopped, c.error, out, c.engineTookIt, {}}, source, noInputs);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(QFile::exists(out), c.kept);
        EXPECT_EQ(r.outputBytes, c.outcome == TaskOutcome::Done ? c.bytes : 0);
    }

    // Removal: a regular file only, never an input of the queue nor what a link points to.
    const QString full = write(dir.filePath("full.mp4"), 10);
    InputPaths inputs;
    const QString queued = write(dir.filePath("queued.mp4"), 10);
    inputs.add(queued);
    EXPECT_EQ(EndTask({false, true, {}, dir.path() + QStringLiteral("/./queued.mp4"), true, {}}, source, inputs).outcome,
              TaskOutcome::Stopped);
    EXPECT_TRUE(QFile::exists(queued));
    ASSERT_TRUE(QFile::link(full, dir.filePath("link.mp4")));
    EXPECT_FALSE(RemoveUnfinishedOutput(dir.filePath("link.mp4"), inputs));
    EXPECT_TRUE(QFile::exists(full));
}

// The engine writes beside the output: a finished task's file takes the output's name,
// replacing an old file only where the run was allowed to; any other end removes it.
TEST(TaskOutcome, OnlyAFinishedTaskGivesItsFileTheOutputsName)
{
    QTemporaryDir dir;
    const QString source = QStringLiteral("holiday.avi");
    const QString out = dir.filePath("holiday.mp4"), scratch = dir.filePath("holiday.unfinished.mp4");
    const InputPaths noInputs;
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.size() : -1;
    };
    struct Case {
        const char* name;
        bool finished, userStopped;
        qint64 old;        // an old file under the output's name; -1: none
        bool replacesOld;  // the run was allowed to write over it
        TaskOutcome outcome;
        QString finalName; // where the new file is afterwards; empty: nowhere
        qint64 oldAfter;   // what is under the output's name afterwards
    } cases[] = {
        {"finished", true, false, -1, false, TaskOutcome::Done, "holiday.mp4", 4096},
        {"finished over an allowed old file", true, false, 7, true, TaskOutcome::Done, "holiday.mp4", 4096},
        {"finished beside a file that appeared", true, false, 7, false, TaskOutcome::Done, "holiday_1.mp4", 7},
        {"stopped", false, true, 7, true, TaskOutcome::Stopped, {}, 7},
        {"failed", false, false, -1, true, TaskOutcome::Failed, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(out);
        QFile::remove(dir.filePath("holiday_1.mp4"));
        if (c.old >= 0)
            write(out, c.old);
        write(scratch, 4096);
        TaskEnd end{c.finished, c.userStopped, QStringLiteral("Could not write '%1'").arg(scratch), out, true, {}};
        end.unfinishedFile = scratch;
        end.replacesOldOutput = c.replacesOld;
        const TaskConclusion r = EndTask(end, source, noInputs);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_FALSE(QFile::exists(scratch));
        EXPECT_EQ(read(out), c.oldAfter);
        if (!c.finalName.isEmpty()) {
            EXPECT_EQ(r.outputFile, dir.filePath(c.finalName));
            EXPECT_EQ(read(r.outputFile), 4096);
            EXPECT_EQ(r.outputBytes, 4096);
        }
        // The user reads the output's name, never the scratch file's.
        EXPECT_FALSE(r.reason.contains(QLatin1String("unfinished"))) << r.reason.toStdString();
    }
}

// A finished output the system refuses its name (a folder with a file in it stands under that
// name) is kept whole under its scratch name; the reason names it and the system's words.
TEST(TaskOutcome, AFinishedOutputRefusedItsNameIsKeptAndNamed)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("holiday.mp4"), scratch = write(dir.filePath("holiday.unfinished.mp4"), 4096);
    ASSERT_TRUE(QDir().mkpath(out));
    write(out + "/inside", 1);
    TaskEnd end{true, false, {}, out, true, {}};
    end.unfinishedFile = scratch;
    end.replacesOldOutput = true;
    const TaskConclusion r = EndTask(end, QStringLiteral("holiday.avi"), InputPaths{});
    EXPECT_EQ(r.outcome, TaskOutcome::Failed);
    EXPECT_EQ(QFileInfo(scratch).size(), 4096);
    EXPECT_EQ(r.reason, runText("NotRenamed", {QStringLiteral("holiday.avi"), scratch, QStringLiteral("holiday.mp4"),
                                               QString::fromLocal8Bit(std::strerror(EISDIR))}));
}

// A finished output whose folder went before its rename is not kept anywhere: the rename says
// it is lost, never refused with the whole output kept.
TEST(TaskOutcome, AnOutputWhoseFolderWentBeforeItsRenameIsLostNotKept)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString scratch = write(folder + "/holiday.unfinished.mp4", 4096);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QString error;
    EXPECT_EQ(common::PublishOutput(scratch, folder + "/holiday.mp4", false, &error), common::Publish::Lost);
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(common::PublishOutput(scratch, folder + "/holiday.mp4", true, &error), common::Publish::Lost);
}

TEST(TaskOutcome, EngineErrorsNameTheSourceNotOurScratchFiles)
{
    const QString text = DescribeEngineError(QStringLiteral("clip.avi"),
                                             QStringLiteral("Output file '/data/Temp/~temp3.mp3' would have no stream."),
                                             QStringLiteral("/out/clip.mp3"));
    EXPECT_FALSE(text.contains(QLatin1String("~temp")));
    EXPECT_EQ(text, runText("Failure", {QStringLiteral("clip.avi"),
                                        QStringLiteral("Output file 'clip.avi' would have no stream")}));
    EXPECT_EQ(DescribeEngineError(QStringLiteral("a.avi"), QStringLiteral("Could not open '/out/a.mp4'"),
                                  QStringLiteral("/out/a.mp4")),
              runText("Failure", {QStringLiteral("a.avi"), QStringLiteral("Could not open 'a.mp4'")}));
}

TEST(TaskOutcome, TheRowShowsFailedWithItsReasonAndADoneRowItsRealSize)
{
    TaskTree tree;
    TaskNode* node = tree.addChild(nullptr);
    TMyRec& r = node->data();
    r.ImageIndex = TaskKind::MediaFile;
    r.CheckType = TCheckType::ctCheckBox;
    r.CheckState = TCheckState::csCheckedNormal;
    r.OutFileSet = std::make_unique<TOutFileSet>();
    r.OutFileSet->FileName = QStringLiteral("/media/holiday.avi");
    r.OutputSize = QStringLiteral("0.00MB");  // the estimate

    TaskConclusion done;
    done.outcome = TaskOutcome::Done;
    done.outputBytes = 435200;
    ApplyConclusion(r, done);
    EXPECT_EQ(CellText(node, TaskColumn::Size), QStringLiteral("0.42MB"));
    EXPECT_EQ(r.Progress, 100);

    TaskConclusion failed;
    failed.reason = QStringLiteral("holiday.avi: the disk is full");
    ApplyConclusion(r, failed);
    EXPECT_EQ(CellText(node, TaskColumn::Progress), uiText("RunResult", "Failed"));
    EXPECT_EQ(CellHint(node, TaskColumn::Progress), failed.reason);
    EXPECT_TRUE(CellHint(node, TaskColumn::Input).endsWith(failed.reason));
    // The end-of-run reset keeps the mark; the next run's choice clears it.
    ReSetTaskNode(tree);
    EXPECT_EQ(CellText(node, TaskColumn::Progress), uiText("RunResult", "Failed"));
    ReSetBakupTaskInex(tree);
    ASSERT_EQ(ChooseNextTask(tree), node);
    EXPECT_TRUE(r.FailReason.isEmpty());
    EXPECT_EQ(CellText(node, TaskColumn::Progress), uiText("Main", "initializing"));
}

TEST(SourceFit, ASoundProfileNeedsSoundAndAPictureOnlyProfileNeedsPictures)
{
    const QString mp3 = QStringLiteral("C||k||T||mp3||24&MP3@&&&0&44100&mp3&2&192+&&&&&&&");
    const QString mp4 = QStringLiteral("C||k||T||mp4||6&MP4@640*480&mpeg4&25&1200&44100&aac&2&128+&&&&&&&");
    TMyRec r;
    r.ImageIndex = TaskKind::MediaFile;
    r.OutFileSet = std::make_unique<TOutFileSet>();
    TOutFileSet& s = *r.OutFileSet;
    s.FileName = QStringLiteral("/media/silent.mp4");
    s.IFP_FirstAudioStreamIndex = -1;
    s.IFP_AudioCount = 0;

    s.ProfileStr = mp3;
    EXPECT_EQ(ProfileMismatch(r), runText("NoSound", {QStringLiteral("silent.mp4")}));
    s.ProfileStr = mp4;
    EXPECT_TRUE(ProfileMismatch(r).isEmpty());
    s.MyExtOptions = QStringLiteral(" -vn");
    EXPECT_FALSE(ProfileMismatch(r).isEmpty());

    // A sound-only source: a video profile keeps its sound; a picture-only one has nothing.
    s.MyExtOptions.clear();
    s.FileName = QStringLiteral("/media/song.wav");
    s.IFP_FirstAudioStreamIndex = 0;
    s.IFP_FirstVideoStreamIndex = -1;
    EXPECT_TRUE(ProfileMismatch(r).isEmpty());
    s.MyExtOptions = QStringLiteral("-an");
    EXPECT_EQ(ProfileMismatch(r), runText("NoPicture", {QStringLiteral("song.wav")}));
}

TEST(TaskRefusal, StartNamesMismatchedAndUnavailableProfilesAndPassesTheRest)
{
    const auto task = [](const char* file, const char* line, bool sound) {
        auto r = std::make_unique<TMyRec>();
        r->ImageIndex = TaskKind::MediaFile;
        r->OutFileSet = std::make_unique<TOutFileSet>();
        r->OutFileSet->FileName = QLatin1String(file);
        r->OutFileSet->IFP_FirstVideoStreamIndex = 0;
        r->OutFileSet->IFP_FirstAudioStreamIndex = sound ? 0 : -1;
        r->OutFileSet->IFP_AudioCount = sound ? 1 : 0;
        r->OutFileSet->ProfileStr = QString::fromUtf8(line);
        return r;
    };
    // AMR-NB has no encoder in Debian's FFmpeg.
    const char* amr = "C||k||3GP AMR||3gp||20&3GP@176*144&h263&15&256&8000&amr_nb&1&12+&&&&&&&";
    const auto phone = task("/m/phone.mp4", amr, true);
    const auto silent = task("/m/silent.mp4", kMp3, false);
    const auto fine = task("/m/fine.mp4", kMp4, true);

    const QString unavailable =
        runText("Unavailable", {QStringLiteral("phone.mp4"), QStringLiteral("3GP AMR"), QStringLiteral("an encoder (libopencore_amrnb)")});
    EXPECT_EQ(TaskRefusal(*phone), unavailable);
    EXPECT_EQ(TaskRefusal(*silent), runText("NoSound", {QStringLiteral("silent.mp4")}));
    EXPECT_TRUE(TaskRefusal(*fine).isEmpty());

    const StartRefusals d = DecideStartRefusals({fine.get(), phone.get(), silent.get()});
    EXPECT_EQ(d.reasons, QStringList({unavailable, runText("NoSound", {QStringLiteral("silent.mp4")})}));
    EXPECT_EQ(d.message, RefusalMessage(d.reasons));
    EXPECT_TRUE(d.message.contains(unavailable));
    EXPECT_TRUE(DecideStartRefusals({fine.get()}).message.isEmpty());
}

// A task runs when what it reads is there and it is not refused: a DVD title reads its disc
// folder, a merged item every input it joins; a trimmed file's clip lines are no inputs.
TEST(TaskRefusal, ATaskWillRunOnlyWithItsInputsThereAndNoRefusal)
{
    QTemporaryDir dir;
    const QString there = write(dir.filePath("there.mp4"), 10), gone = dir.filePath("gone.mp4");
    const auto dvdText = [](const QString& folder) {
        dvd::DvdInputSpec spec;
        spec.path = folder.toStdString();
        return QString::fromStdString(dvd::formatDvdInput(spec));
    };
    struct Case {
        const char* name;
        int kind;
        QString input;
        QStringList list;
        bool sound;
        const char* profile;
        bool gone, runs;
    } cases[] = {
        {"file there", TaskKind::MediaFile, there, {}, true, kMp4, false, true},
        {"file gone", TaskKind::MediaFile, gone, {}, true, kMp4, true, false},
        {"silent file to MP3", TaskKind::MediaFile, there, {}, false, kMp3, false, false},
        {"trimmed file", TaskKind::TrimmedClips, there, {QStringLiteral("00:00:01.000-00:00:02.000")}, true, kMp4, false, true},
        {"DVD title", TaskKind::DvdTitle, dvdText(dir.path()), {}, true, kMp4, false, true},
        {"DVD title of a gone disc", TaskKind::DvdTitle, dvdText(dir.filePath("VIDEO_TS")), {}, true, kMp4, true, false},
        {"merged", TaskKind::MergedItem, there, {there, dvdText(dir.path())}, true, kMp4, false, true},
        {"merged with a gone input", TaskKind::MergedItem, there, {there, gone}, true, kMp4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyRec r;
        r.ImageIndex = c.kind;
        r.InputFileNameList = c.list;
        r.OutFileSet = std::make_unique<TOutFileSet>();
        r.OutFileSet->FileName = c.input;
        r.OutFileSet->IFP_FirstVideoStreamIndex = 0;
        r.OutFileSet->IFP_FirstAudioStreamIndex = c.sound ? 0 : -1;
        r.OutFileSet->IFP_AudioCount = c.sound ? 1 : 0;
        r.OutFileSet->ProfileStr = QString::fromUtf8(c.profile);
        EXPECT_EQ(TaskInputGone(r), c.gone);
        EXPECT_EQ(TaskWillRun(r), c.runs);
    }
}

TEST(QueueInputs, EveryFileATaskReadsAndOnlyOutputsThatAreNotInputsAskToOverwrite)
{
    QTemporaryDir dir;
    const QString avi = write(dir.filePath("a.avi"), 10);
    const QString mp4 = write(dir.filePath("a.mp4"), 10);
    TaskTree tree;
    for (const QString& in : {avi, mp4}) {
        TMyRec& r = tree.addChild(nullptr)->data();
        r.ImageIndex = TaskKind::MediaFile;
        r.CheckType = TCheckType::ctCheckBox;
        r.CheckState = TCheckState::csCheckedNormal;
        r.InputFileName = in;
        r.OutputFileName = QStringLiteral("/elsewhere/a.mp4");
        r.OutFileSet = std::make_unique<TOutFileSet>();
        r.OutFileSet->FileName = in;
        r.OutFileSet->SubtitleFile = dir.filePath("a.srt");
    }
    const InputPaths inputs = QueueInputPaths(tree);
    EXPECT_TRUE(inputs.contains(mp4));
    EXPECT_TRUE(inputs.contains(dir.filePath("sub/../a.avi")));
    EXPECT_TRUE(inputs.contains(dir.filePath("a.srt")));
    EXPECT_FALSE(inputs.contains(dir.filePath("a_1.mp4")));
    // Both outputs land on a.mp4, an input: no overwrite question for it.
    EXPECT_FALSE(OutputFilesExist(tree, dir.path()));
    write(dir.filePath("b.mp4"), 3);
    tree.topLevel(1)->data().OutputFileName = QStringLiteral("b.mp4");
    EXPECT_TRUE(OutputFilesExist(tree, dir.path()));
}

}  // namespace
