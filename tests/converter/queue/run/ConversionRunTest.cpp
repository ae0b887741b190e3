/*
 * Tests ConversionRun by driving it with a fake encoder engine and the Qt event loop. FakeEngine
 * keeps the state shared by all slots: which slots are alive, the start and stop order, how many
 * tasks run, and the set-up behaviour each task should have. FakeSlot reports the end of its task
 * through a queued timer call to slotTasksDone, so the run sees ends and stops arrive later.
 * RunFixture connects the run's callbacks to the fake with 1 ms timings, and its helpers add tasks
 * and finish the running ones. The last two tests check the end-of-run reset and the merge and
 * stop-selected enabling rules without starting a run.
 */
#include "RunTestSupport.h"
#include "converter/queue/run/ConversionRun.h"
#include "converter/queue/run/RunTasks.h"
#include "converter/queue/view/ControlRules.h"
#include "converter/queue/run/TaskOutcome.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <map>
#include <set>
#include <thread>

using namespace converter;

namespace {

// The stand-in engine: a slot holds at most one task, runs it until the test finishes it
// and reports the end as the real encoder does (all tasks done -> the run recycles).
struct FakeEngine;

// A slot holds one task at most: addedTask is 0 until a successful set-up stores the task's id in
// it. That is why tasksCount reports 0 after a failed set-up or after clearTasks.
class FakeSlot final : public SlotEncoder {
public:
    FakeSlot(FakeEngine& e, int index) : engine(e), slotIndex(index) {}
    ~FakeSlot() override;
    int taskId() const override { return id_; }
    void setTaskId(int id) override { id_ = id; }
    int tasksCount() const override { return addedTask > 0 ? 1 : 0; }
    bool working() const override { return working_; }
    bool terminated() const override { return terminated_; }
    bool start() override;
    void pause() override { paused = true; }
    void resume() override { paused = false; }
    void stop() override;
    void cancelSetUp() override { cancelled = true; }
    void clearTasks() override { addedTask = 0; }
    void end(bool finished);

    FakeEngine& engine;
    int slotIndex;
    int id_ = 0;
    // Atomic because the set-up runs on a worker thread and polls this flag while the main thread
    // cancels the slot.
    std::atomic<bool> cancelled{false};
    int addedTask = 0;
    bool working_ = false;
    bool terminated_ = false;
    bool paused = false;
    // Set when a stop has been asked for but the slot has not ended yet. runningSlots skips such
    // slots, and stop ignores repeated requests.
    bool stopping = false;
};

struct FakeEngine {
    TaskTree* tree = nullptr;
    // The list's record of a task (the set-up only sees its own copy).
    TMyRec& task(int id)
    {
        // Linear search of the list's records, not the set-up's copy. It throws when the id is
        // missing, so a slot with addedTask 0 cannot be looked up.
        for (TaskNode* n : tree->nodes())
            if (n->data().TaskID == id)
                return n->data();
        throw std::runtime_error("no such task");
    }
    ConversionRun* run = nullptr;
    // Holds the slots that are currently alive. The destructor removes each one, so queued
    // callbacks check membership before touching a slot.
    std::set<FakeSlot*> live;
    std::vector<int> started;       // task ids in start order
    std::vector<int> stopped;
    // Incremented in start and decremented in end; maxRunning keeps the highest value reached,
    // which lets tests check the slot limit.
    int running = 0;
    int maxRunning = 0;
    std::set<int> failAdd;          // task ids whose set-up fails
    std::set<int> throwAdd;         // task ids whose set-up throws after adding
    // Atomics because the worker's set-up reads them while the test thread sets them.
    std::atomic<int> blockTask{0};  // this task's set-up waits until released
    std::atomic<int> probeTask{0};  // this task's set-up waits until its slot is cancelled
    std::atomic<bool> probeCancelled{false};
    std::atomic<bool> release{false};
    std::atomic<int> concurrentBuilds{0};
    std::atomic<int> maxConcurrentBuilds{0};

    // Unlike runningSlots, this also returns a slot that is already stopping.
    FakeSlot* runningSlotOf(int addedTask)
    {
        for (FakeSlot* s : live)
            if (s->addedTask == addedTask && s->working_ && !s->terminated_)
                return s;
        return nullptr;
    }
    std::vector<FakeSlot*> runningSlots()
    {
        std::vector<FakeSlot*> out;
        for (FakeSlot* s : live)
            if (s->working_ && !s->terminated_ && !s->stopping)
                out.push_back(s);
        return out;
    }
    void build(SlotEncoder& slot, TMyRec& rec)
    {
        // Raises the high-water mark without a lock. If another thread already raised it to 2
        // while now is 1, the loop exits because now is not above seen. A failed
        // compare_exchange_weak reloads seen and the loop tries again.
        const int now = ++concurrentBuilds;
        int seen = maxConcurrentBuilds;
        while (now > seen && !maxConcurrentBuilds.compare_exchange_weak(seen, now)) {
        }
        // Busy-waits until the test sets release; TearDown sets it so a blocked set-up cannot hang
        // the destructor.
        if (rec.TaskID == blockTask)
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The probe adds nothing: it returns only after the run cancels the slot, and it balances
        // the build counter itself.
        if (rec.TaskID == probeTask) {
            while (!static_cast<FakeSlot&>(slot).cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            probeCancelled = true;
            --concurrentBuilds;
            return;
        }
        // These fields are written to the copy the set-up receives. TheSetUpBuildsIntoItsOwnCopy
        // checks that they reach the list only after the main thread applies the copy.
        if (!failAdd.count(rec.TaskID)) {
            auto& s = static_cast<FakeSlot&>(slot);
            s.addedTask = rec.TaskID;
            rec.TaskIndex = 0;
            rec.BakupTaskInex = rec.TaskID;
        }
        // Decremented before the throw so the concurrency count stays balanced for later set-ups.
        --concurrentBuilds;
        // Thrown with the task already in the encoder: it must not run all the same.
        if (throwAdd.count(rec.TaskID))
            throw std::runtime_error("overlay picture unreadable");
    }
};

FakeSlot::~FakeSlot()
{
    engine.live.erase(this);
}

// Writes Progress on the list's record, not the copy, so a stopped task keeps the 0 it shows here.
bool FakeSlot::start()
{
    working_ = true;
    terminated_ = false;
    engine.started.push_back(addedTask);
    engine.maxRunning = std::max(engine.maxRunning, ++engine.running);
    engine.task(addedTask).Progress = 0;
    return true;
}

// A stopped task (finished false) keeps its last percent; only a finished one is set to 100.
void FakeSlot::end(bool finished)
{
    terminated_ = true;
    --engine.running;
    if (finished)
        engine.task(addedTask).Progress = 100;
    // The terminate event arrives queued, as the encoder's does.
    QTimer::singleShot(0, engine.run, [run = engine.run, i = slotIndex] { run->slotTasksDone(i); });
}

void FakeSlot::stop()
{
    // Told, not waited for: the end arrives later, as the encoder's does.
    if (working_ && !terminated_ && !stopping) {
        stopping = true;
        engine.stopped.push_back(addedTask);
        // The run is the timer's context object, so Qt drops this call if the run is destroyed
        // first. The membership check covers a slot destroyed before the timer fires.
        QTimer::singleShot(0, engine.run, [e = &engine, self = this] {
            if (e->live.count(self))
                self->end(false);
        });
    }
}

class RunFixture : public ::testing::Test {
protected:
    TaskTree tree;
    FakeEngine engine;
    int ended = 0;
    std::vector<std::pair<int, QString>> setupFailures;
    std::unique_ptr<ConversionRun> run;

    void SetUp() override
    {
        runTestApp();
        RunCallbacks cb;
        // Each new slot is registered in live, so tests can find running slots and check that none
        // remain after the run.
        cb.createSlot = [this](int i) {
            auto s = std::make_unique<FakeSlot>(engine, i);
            engine.live.insert(s.get());
            return s;
        };
        cb.buildTask = [this](SlotEncoder& s, TMyRec& rec, int) { engine.build(s, rec); };
        cb.runEnded = [this] { ++ended; };
        // Records the id and message, then marks the task failed, which sets the Progress and
        // FailReason that the throwing-set-up test checks.
        cb.setupFailed = [this](TaskNode* node, const QString& message) {
            setupFailures.emplace_back(node->data().TaskID, message);
            MarkTaskFailed(node->data(), message);
        };
        // Millisecond timings keep every wait in the tests short.
        RunTimings t;
        t.staggerMs = 1;
        t.busyPollMs = 1;
        t.recycleMs = 1;
        t.doneCheckMs = 5;
        run = std::make_unique<ConversionRun>(tree, cb, t);
        engine.run = run.get();
        engine.tree = &tree;
    }
    void TearDown() override
    {
        // Releases any blocked set-up before the run is destroyed, so destroying the run does not
        // wait forever on it.
        engine.release = true;
        run.reset();
    }
    // Adds checked, Ready media tasks with fresh ids from the tree. Passing false gives unchecked
    // tasks, which leaves a run with nothing to do.
    std::vector<int> addTasks(int n, bool checked = true)
    {
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            TaskNode* node = tree.addChild(nullptr);
            TMyRec& r = node->data();
            r.ImageIndex = TaskKind::MediaFile;
            r.TaskID = tree.nextTaskId();
            r.Progress = kProgressReady;
            r.CheckType = TCheckType::ctCheckBox;
            r.CheckState = checked ? TCheckState::csCheckedNormal : TCheckState::csUncheckedNormal;
            r.OutFileSet = std::make_unique<TOutFileSet>();
            ids.push_back(r.TaskID);
        }
        return ids;
    }
    TMyRec& rec(int addedTask)
    {
        for (TaskNode* n : tree.nodes())
            if (n->data().TaskID == addedTask)
                return n->data();
        throw std::runtime_error("no such task");
    }
    // Finishes the running tasks one at a time until the run ends.
    void finishAll()
    {
        // Each pass waits for the run to end or for a slot to run, then ends the first running
        // slot as finished. A failing ASSERT returns from this helper only, not from the test.
        while (!ended) {
            ASSERT_TRUE(waitUntil([&] { return ended > 0 || !engine.runningSlots().empty(); }));
            if (ended)
                break;
            engine.runningSlots().front()->end(true);
        }
    }
};

// With five tasks and two slots, starts must follow tree order, at most two may run at once, and
// set-ups must never overlap.
TEST_F(RunFixture, FiveTasksOnTwoSlotsRunInTreeOrderAtMostTwoAtOnceEachOnce)
{
    const auto ids = addTasks(5);
    ASSERT_TRUE(run->start(2));
    EXPECT_TRUE(run->converting());
    // Let both slots start before anything finishes.
    ASSERT_TRUE(waitUntil([&] { return engine.running == 2; }));
    finishAll();
    spinEvents(30);

    EXPECT_EQ(engine.started, ids);
    EXPECT_EQ(engine.maxRunning, 2);
    EXPECT_EQ(engine.maxConcurrentBuilds, 1);  // set-ups never overlap
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(run->converting());
    // Nothing of the run stays with the idle program.
    EXPECT_TRUE(engine.live.empty());
    for (int id : ids) {
        EXPECT_EQ(rec(id).Progress, 100);
        // The end-of-run reset has cleared the encoder index and retry count of every task.
        EXPECT_EQ(rec(id).TaskIndex, -1);
        EXPECT_EQ(rec(id).RetryTimes, 0);
        EXPECT_EQ(rec(id).CheckState, TCheckState::csCheckedNormal);
    }
}

// Task ids[1] fails set-up, so its slot takes ids[2] and both slots stay busy.
TEST_F(RunFixture, AFailedSetUpSkipsOnlyItsTaskAndTheTaskIsNotTriedAgain)
{
    const auto ids = addTasks(5);
    engine.failAdd.insert(ids[1]);
    ASSERT_TRUE(run->start(2));
    ASSERT_TRUE(waitUntil([&] { return engine.running == 2; }));
    finishAll();
    spinEvents(30);

    // The slot whose task failed takes the next one: both slots keep working.
    EXPECT_EQ(engine.started, (std::vector<int>{ids[0], ids[2], ids[3], ids[4]}));
    EXPECT_EQ(engine.maxRunning, 2);
    EXPECT_EQ(ended, 1);
    // Taken but never added: "Ready" again after the run.
    EXPECT_EQ(rec(ids[1]).Progress, kProgressReady);
    EXPECT_EQ(rec(ids[4]).Progress, 100);
}

// The first run fails ids[0] with the thrown message. The second run, with no throw and ended
// reset, takes ids[0] again, finishes it and clears its FailReason.
TEST_F(RunFixture, ASetUpThatThrowsFailsItsTaskWithTheMessageAndTheRunGoesOn)
{
    const auto ids = addTasks(3);
    engine.throwAdd.insert(ids[0]);
    ASSERT_TRUE(run->start(1));
    finishAll();
    spinEvents(30);

    EXPECT_EQ(engine.started, (std::vector<int>{ids[1], ids[2]}));
    ASSERT_EQ(setupFailures.size(), 1u);
    EXPECT_EQ(setupFailures[0].first, ids[0]);
    EXPECT_EQ(setupFailures[0].second, QStringLiteral("overlay picture unreadable"));
    EXPECT_EQ(ended, 1);
    // The failure outlives the end-of-run reset; a later run may take the task again.
    EXPECT_EQ(rec(ids[0]).Progress, kProgressFailed);
    EXPECT_EQ(rec(ids[0]).FailReason, QStringLiteral("overlay picture unreadable"));
    EXPECT_EQ(rec(ids[2]).Progress, 100);

    engine.throwAdd.clear();
    ended = 0;
    ASSERT_TRUE(run->start(1));
    finishAll();
    EXPECT_EQ(rec(ids[0]).Progress, 100);
    EXPECT_TRUE(rec(ids[0]).FailReason.isEmpty());
}

TEST_F(RunFixture, StopAllStopsEveryWorkingSlotAndStartsNothingMore)
{
    const auto ids = addTasks(5);
    ASSERT_TRUE(run->start(2));
    ASSERT_TRUE(waitUntil([&] { return engine.running == 2; }));
    run->stopAll();
    // Both told at once; neither waited for.
    EXPECT_EQ(engine.stopped.size(), 2u);
    EXPECT_EQ(engine.running, 2);
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }));
    spinEvents(30);

    EXPECT_EQ(engine.started, (std::vector<int>{ids[0], ids[1]}));
    EXPECT_EQ(engine.stopped, (std::vector<int>{ids[0], ids[1]}));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(engine.live.empty());
    EXPECT_TRUE(run->userStoppedAll());
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(rec(ids[i]).Progress, kProgressReady);
    // Stopped part-way: the percent stays.
    EXPECT_EQ(rec(ids[0]).Progress, 0);
}

// start still succeeds with three slots and no checked task; every slot ends and runEnded is
// called once.
TEST_F(RunFixture, WithoutACheckedTaskEverySlotEndsAndTheEndRunsOnce)
{
    addTasks(3, false);
    ASSERT_TRUE(run->start(3));
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }));
    spinEvents(30);
    EXPECT_TRUE(engine.started.empty());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(run->anySlotBusy());
}

TEST_F(RunFixture, ASlotStillBuildingATaskKeepsTheRunGoing)
{
    // Slot 1's set-up fails (the slot ends and the end check runs) while slot 0, recycled,
    // is still building the third task.
    const auto ids = addTasks(3);
    engine.failAdd.insert(ids[1]);
    engine.blockTask = ids[2];
    ASSERT_TRUE(run->start(2));
    // The failed set-up leaves one slot running ids[0]. Ending it lets that slot build ids[2],
    // which blocks. The run must not end during the 60 ms spin.
    ASSERT_TRUE(waitUntil([&] { return engine.running == 1; }));
    engine.runningSlotOf(ids[0])->end(true);
    ASSERT_TRUE(waitUntil([&] { return engine.concurrentBuilds == 1; }));
    spinEvents(60);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(run->converting());

    engine.release = true;
    finishAll();
    EXPECT_EQ(engine.started, (std::vector<int>{ids[0], ids[2]}));
    EXPECT_EQ(ended, 1);
}

TEST_F(RunFixture, StopSelectedStopsOnlyARunningTaskAndTheSlotGoesOn)
{
    const auto ids = addTasks(4);
    ASSERT_TRUE(run->start(2));
    ASSERT_TRUE(waitUntil([&] { return engine.running == 2; }));
    // Slot 0 finishes ids[0] and goes on to ids[2]. Stopping ids[1] frees slot 1 for ids[3], so
    // starts still follow tree order.
    engine.runningSlotOf(ids[0])->end(true);
    // Finished, or only queued: nothing is stopped.
    EXPECT_FALSE(run->stopTask(ids[0]));
    EXPECT_FALSE(run->stopTask(ids[3]));
    EXPECT_TRUE(run->stopTask(ids[1]));
    EXPECT_EQ(engine.stopped, (std::vector<int>{ids[1]}));
    finishAll();
    EXPECT_EQ(engine.started, ids);
    EXPECT_EQ(rec(ids[1]).Progress, 0);
    EXPECT_EQ(rec(ids[3]).Progress, 100);
}

TEST_F(RunFixture, TheFirstTaskIsStoppedByItsIdWhateverTheOtherSlotsDo)
{
    // Task ids start at 1; the other slot is still choosing, building or already done.
    const auto ids = addTasks(3);
    // The assertion pins the first id at 1. Slot 0 runs task 1 while slot 1 is blocked building
    // ids[1].
    ASSERT_EQ(ids[0], 1);
    engine.blockTask = ids[1];
    ASSERT_TRUE(run->start(3));
    ASSERT_TRUE(waitUntil([&] { return engine.running == 1 && engine.concurrentBuilds == 1; }));
    EXPECT_EQ(run->slotOfTask(1), 0);
    EXPECT_EQ(run->slot(0)->taskId(), 1);
    EXPECT_EQ(run->slot(1)->taskId(), ids[1]);
    EXPECT_TRUE(run->stopTask(1));
    EXPECT_EQ(engine.stopped, (std::vector<int>{1}));
    engine.release = true;
    finishAll();
    EXPECT_EQ(rec(1).Progress, 0);
    EXPECT_EQ(rec(ids[2]).Progress, 100);
}

TEST_F(RunFixture, FreeingTheRunCancelsASetUpStillProbing)
{
    const auto ids = addTasks(2);
    engine.probeTask = ids[0];
    ASSERT_TRUE(run->start(1));
    // Waiting on concurrentBuilds ensures the probe is inside its set-up before the run is freed.
    ASSERT_TRUE(waitUntil([&] { return engine.concurrentBuilds == 1; }));
    // Returns because the probe heard the cancel, not because it ended by itself.
    run.reset();
    EXPECT_TRUE(engine.probeCancelled);
    EXPECT_TRUE(engine.started.empty());
}

TEST_F(RunFixture, TheSetUpBuildsIntoItsOwnCopyAndTheMainThreadAppliesIt)
{
    const auto ids = addTasks(1);
    engine.blockTask = ids[0];
    ASSERT_TRUE(run->start(1));
    ASSERT_TRUE(waitUntil([&] { return engine.concurrentBuilds == 1; }));
    // Built on the worker, not yet applied: the list still shows the task as not added.
    EXPECT_EQ(rec(ids[0]).TaskIndex, -1);
    engine.release = true;
    ASSERT_TRUE(waitUntil([&] { return engine.running == 1; }));
    EXPECT_EQ(rec(ids[0]).TaskIndex, 0);
    EXPECT_EQ(rec(ids[0]).BakupTaskInex, ids[0]);
    finishAll();
}

TEST_F(RunFixture, PauseReachesSlotsStartedWhilePaused)
{
    addTasks(3);
    ASSERT_TRUE(run->start(1));
    ASSERT_TRUE(waitUntil([&] { return engine.running == 1; }));
    // The pause comes while the first task runs; ending that task makes the slot start the second,
    // which must arrive paused. Resume must then reach it.
    run->pause();
    engine.runningSlots().front()->end(true);
    ASSERT_TRUE(waitUntil([&] { return engine.started.size() == 2; }));
    EXPECT_TRUE(engine.runningSlots().front()->paused);
    run->resume();
    EXPECT_FALSE(engine.runningSlots().front()->paused);
    finishAll();
}

TEST(RunTasks, ResetsAfterARun)
{
    TaskTree tree;
    auto add = [&](int kind, double progress, int taskIndex) {
        TaskNode* n = tree.addChild(nullptr);
        TMyRec& r = n->data();
        r.ImageIndex = kind;
        r.CheckType = TCheckType::ctCheckBox;
        r.CheckState = TCheckState::csUncheckedNormal;
        r.Progress = progress;
        r.TaskIndex = taskIndex;
        r.CurSecond = 65000;
        r.RetryTimes = 1;
        r.UseStoped = true;
        return &r;
    };
    // Three cases: a finished task, a task stopped at 42.5 percent, and a task that was preparing
    // but never added. Each starts unchecked with retry and stop flags set.
    TMyRec* done = add(TaskKind::MediaFile, 100, 0);
    TMyRec* stopped = add(TaskKind::MediaFile, 42.5, 0);
    TMyRec* notAdded = add(TaskKind::MediaFile, kProgressPreparing, -1);
    ReSetTaskNode(tree);
    EXPECT_EQ(done->CheckState, TCheckState::csCheckedNormal);
    EXPECT_FALSE(done->elespTime.isEmpty());
    EXPECT_EQ(stopped->Progress, 42.5);
    EXPECT_EQ(stopped->CheckState, TCheckState::csCheckedNormal);
    // Only the task that was never added goes back to Ready and stays unchecked. The finished and
    // stopped ones are checked again, and the stopped one keeps its percent.
    EXPECT_EQ(notAdded->Progress, kProgressReady);
    EXPECT_EQ(notAdded->CheckState, TCheckState::csUncheckedNormal);
    for (TMyRec* r : {done, stopped, notAdded}) {
        EXPECT_EQ(r->TaskIndex, -1);
        EXPECT_EQ(r->RetryTimes, 0);
        EXPECT_FALSE(r->UseStoped);
    }
}

TEST(RunTasks, MergeAndStopSelectedEnabling)
{
    TaskTree tree;
    std::vector<TaskNode*> n;
    for (int kind : {TaskKind::MediaFile, TaskKind::MediaFile, TaskKind::MergedItem}) {
        n.push_back(tree.addChild(nullptr));
        n.back()->data().ImageIndex = kind;
        n.back()->data().TaskIndex = -1;
    }
    // Two unadded media files can be merged only with the flag false. A single item, or a media
    // file paired with a merged item, cannot be merged.
    EXPECT_TRUE(CanMergeSelection({n[0], n[1]}, false));
    EXPECT_FALSE(CanMergeSelection({n[0], n[1]}, true));
    EXPECT_FALSE(CanMergeSelection({n[0]}, false));
    EXPECT_FALSE(CanMergeSelection({n[0], n[2]}, false));

    n[0]->data().TaskIndex = 0;
    // Enabled only with the flag true and every selected task holding an encoder index. n[1] still
    // has -1, so the pair fails.
    EXPECT_TRUE(StopSelectedEnabled({n[0]}, true));
    EXPECT_FALSE(StopSelectedEnabled({n[0], n[1]}, true));  // one only queued
    EXPECT_FALSE(StopSelectedEnabled({n[0]}, false));
}

}  // namespace
