/*
 * Covers progress bookkeeping for the conversion queue. FormatElapsedTime turns elapsed time and a
 * done fraction into "elapsed / remaining", and ApplyProgress fills a TMyRec's percent, size and
 * elapsed text from encoder progress. The Events fixture builds a two-node TaskTree through which
 * GetTaskNode, FFVCLProgress and FFVCLTerminate find a task by ID or backup index.
 * ApplySourceTurnedOut's length correction and RejectedList's numbered lines are checked by table.
 */
#include "converter/queue/setup/RejectedList.h"
#include "converter/queue/setup/TaskProgress.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace converter;

namespace {

// Builds a progress event; size defaults to 0.
media::TProgressInfo at(int64_t current, int64_t total, int64_t size = 0)
{
    media::TProgressInfo p;
    p.CurrentDuration = current;
    p.TotalDuration = total;
    p.CurrentSize = size;
    return p;
}

TEST(FormatElapsedTime, ElapsedAndRemaining)
{
    // 5 s at 25000000 of 100000000 is a quarter done, so the whole run takes 20 s and 15 s remain.
    EXPECT_EQ(FormatElapsedTime(5, 25000000, 100000000), QStringLiteral("00:05 / 00:15"));
    // With nothing done both halves read 00:00, elapsed included.
    EXPECT_EQ(FormatElapsedTime(5, 0, 100000000), QStringLiteral("00:00 / 00:00"));
    // Current beyond total leaves no remaining time, not a negative one.
    EXPECT_EQ(FormatElapsedTime(5, 200, 100), QStringLiteral("00:05 / 00:00"));
    // Elapsed past an hour gains an hour field: 3725 s is 1:02:05.
    EXPECT_EQ(FormatElapsedTime(3725, 1, 1), QStringLiteral("1:02:05 / 00:00"));
    // Long runs on long files: no overflow, no wrap to a negative time.
    EXPECT_EQ(FormatElapsedTime(36000, 3600000000LL * 10, 3600000000LL * 20), QStringLiteral("10:00:00 / 10:00:00"));
}

TEST(ApplyProgress, PercentSizeAndElapsedTimeWithPauses)
{
    TMyRec r;
    // First event at 10 % after 4 s of wall time: counting starts here.
    ASSERT_TRUE(ApplyProgress(r, at(10, 100, 1572864), 4000));
    EXPECT_DOUBLE_EQ(r.Progress, 10);
    EXPECT_EQ(r.CurSecond, 0);
    EXPECT_EQ(r.elespTime, QStringLiteral("00:00 / 00:00"));
    EXPECT_EQ(r.OutputSize, QStringLiteral("1.50MB"));
    ApplyProgress(r, at(20, 100), 5000);
    ApplyProgress(r, at(30, 100), 6010);
    // Events at 4000, 5000 and 6010 ms of wall time add up to 2010 ms.
    EXPECT_EQ(r.CurSecond, 2010);
    // A ten-second pause counts as one second.
    ApplyProgress(r, at(40, 100), 16010);
    // The 10000 ms gap adds only 1000.
    EXPECT_EQ(r.CurSecond, 3010);
    // 3.01 s at 40 % makes a whole of about 7.5 s, so about 4.5 s remain, shown as 00:04.
    EXPECT_EQ(r.elespTime, QStringLiteral("00:03 / 00:04"));
    ApplyProgress(r, at(130, 100), 17010);
    // 130 of 100 is capped at 100 %.
    EXPECT_DOUBLE_EQ(r.Progress, 100);

    TMyRec untouched;
    untouched.Progress = 42;
    // A total of 0 is refused, and the record, its TimeBegin included, stays as it was.
    EXPECT_FALSE(ApplyProgress(untouched, at(10, 0), 1000));
    EXPECT_DOUBLE_EQ(untouched.Progress, 42);
    EXPECT_EQ(untouched.TimeBegin, 0);
}

class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "progress";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // Task 3 at the root with task 8 below it. Task 8 names 3 as its backup, and its starting
        // 37.5 % shows which events reach it.
        first = tree.addChild(nullptr);
        first->data().TaskID = 3;
        second = tree.addChild(first);
        second->data().TaskID = 8;
        second->data().BakupTaskInex = 3;
        second->data().Progress = 37.5;
    }
    TaskTree tree;
    TaskNode* first = nullptr;
    TaskNode* second = nullptr;
    media::TFFEncoder encoder;
};

TEST_F(Events, TaskNodesByIdOrBackup)
{
    // Plain lookup matches TaskID, so 3 finds the parent; with the third argument true, 3 matches
    // task 8's backup index instead.
    EXPECT_EQ(GetTaskNode(tree, 8), second);
    EXPECT_EQ(GetTaskNode(tree, 3), first);
    EXPECT_EQ(GetTaskNode(tree, 3, true), second);
    EXPECT_EQ(GetTaskNode(tree, 99), nullptr);
}

TEST_F(Events, ProgressFindsTheSendersTask)
{
    encoder.Tag = 8;
    // The encoder's Tag names task 8, so 50 of 200 sets its percent to 25; the lambda supplies the
    // wall clock.
    FFVCLProgress(tree, &encoder, at(50, 200, 0), [] { return int64_t(1000); });
    EXPECT_DOUBLE_EQ(second->data().Progress, 25);
    encoder.Tag = 42;  // no such task: nothing happens
    FFVCLProgress(tree, &encoder, at(150, 200, 0));
    EXPECT_DOUBLE_EQ(second->data().Progress, 25);
}

// Terminate events for one task change only that task's row, and only the event for the whole
// encoder, TaskIndex -1, hands the encoder's TimerID back.
TEST_F(Events, TerminateMarksFinishedTasksAndHandsTheSlotBack)
{
    int recycled = -1;
    TerminateActions actions{[&](int id) { recycled = id; }};
    encoder.Tag = 8;
    encoder.TimerID = 4;
    // 65000 ms, shown as 01:05 once the task finishes.
    second->data().CurSecond = 65000;

    media::TTerminateInfo stopped;
    stopped.TaskIndex = 0;
    stopped.Finished = false;
    FFVCLTerminate(tree, &encoder, stopped, actions);
    EXPECT_DOUBLE_EQ(second->data().Progress, 37.5);  // an unfinished task keeps its percent

    media::TTerminateInfo done;
    done.TaskIndex = 0;
    done.Finished = true;
    FFVCLTerminate(tree, &encoder, done, actions);
    EXPECT_DOUBLE_EQ(second->data().Progress, 100);
    EXPECT_EQ(second->data().elespTime, QStringLiteral("01:05 / 00:00"));
    EXPECT_EQ(recycled, -1);

    media::TTerminateInfo all;
    all.TaskIndex = -1;
    all.Exception = true;
    all.ExceptionMsg = QStringLiteral("disk full");
    FFVCLTerminate(tree, &encoder, all, actions);
    // The TimerID 4 reaches the recycling callback only now.
    EXPECT_EQ(recycled, 4);
}

// A file converted whole whose output ended far before its stated length (a download cut off
// that only reading it through shows): the finished row says how long the source was. A source
// that ends about where it said, a join, a clip and a picture keep their lengths.
TEST(SourceTurnedOut, TheFinishedRowSaysHowLongTheSourceWas)
{
    // The cut-off case is the only one changed: 29.7 of a stated 60 s, whole-file, not merged or
    // trimmed, with InputLength equal to Length. 59.3 s is close enough to keep 60, and nothing
    // written keeps it as well. A 40 s InputLength against a 60 s Length marks a clip and is kept,
    // and so is a DVD title.
    const struct {
        const char* what;
        int kind;
        bool merged, trimmed;
        double inputLength;
        int64_t written;
        double listed;  // after the task finished
    } cases[] = {{"cut off", TaskKind::MediaFile, false, false, 60e6, 29700000, 29.7e6},
                 {"about whole", TaskKind::MediaFile, false, false, 60e6, 59300000, 60e6},
                 {"nothing written", TaskKind::MediaFile, false, false, 60e6, 0, 60e6},
                 {"joined", TaskKind::MediaFile, true, false, 60e6, 29700000, 60e6},
                 {"trimmed", TaskKind::MediaFile, false, true, 60e6, 29700000, 60e6},
                 {"a clip of it", TaskKind::MediaFile, false, false, 40e6, 29700000, 40e6},
                 {"a DVD title", TaskKind::DvdTitle, false, false, 60e6, 29700000, 60e6}};
    for (const auto& c : cases) {
        TMyRec r;
        r.ImageIndex = c.kind;
        r.Merged = c.merged;
        r.Trimed = c.trimmed;
        r.Length = 60e6;
        r.InputLength = c.inputLength;
        // The return value says whether InputLength changed.
        EXPECT_EQ(ApplySourceTurnedOut(r, c.written, int64_t(c.inputLength)), c.listed != c.inputLength) << c.what;
        EXPECT_DOUBLE_EQ(r.InputLength, c.listed) << c.what;
    }
}

TEST(RejectedList, TwoLinesPerEntryNumberedInOrder)
{
    RejectedList list;
    list.add(QStringLiteral("/a/one.avi"), QStringLiteral("    File open error! gone"));
    // A "%1" in a path stays as written, not read as a placeholder, and entries are numbered from
    // 1 in the order added.
    list.add(QStringLiteral("/a/100%1.avi"), QStringLiteral("    Cannot convert, error: x"));
    EXPECT_EQ(list.lines(), (QStringList{QStringLiteral("1. /a/one.avi"), QStringLiteral("    File open error! gone"),
                                         QStringLiteral("2. /a/100%1.avi"),
                                         QStringLiteral("    Cannot convert, error: x")}));
}

}  // namespace
