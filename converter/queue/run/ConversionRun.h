#pragma once
// The conversion run: the checked tasks convert on parallel encoder slots. Each slot takes
// one task at a time; a short-lived set-up worker (TIntiTasks) builds the task into the
// slot's encoder off the main thread, one set-up at a time under an atomic busy flag; the
// slot starts on the main thread; when its encoder has done its task the slot is recycled
// (a fresh encoder, the next task). The worker never touches the task list: it builds into its
// own copy of the task's record, which the main thread applies when the set-up has ended.
// The run ends once every slot has finished for the rest
// of the run; a slot still choosing or building a task keeps it going. At its end the slots
// are freed and what their encoders' threads freed goes back to the system: the idle program
// keeps nothing of a run.

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/run/SlotEncoder.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QTimer;

namespace converter {

struct RunTimings {
    int staggerMs = 100;     // between the first set-ups of the slots
    int busyPollMs = 20;     // a worker waiting for the busy flag looks again after this
    int recycleMs = 10;      // a slot whose encoder is done is recycled after this
    int doneCheckMs = 100;   // the end check after a slot has ended
};

struct RunCallbacks {
    // Main thread: a new slot encoder for slot i (handlers, preview, interval set).
    std::function<std::unique_ptr<SlotEncoder>(int slot)> createSlot;
    // Set-up worker, while it holds the busy flag: builds the task into the slot; the record
    // is the worker's own copy, applied to the list afterwards on the main thread. The task is
    // left in the encoder only when it can run. A set-up that fails throws; the run catches
    // it, clears the slot and reports the task through setupFailed.
    std::function<void(SlotEncoder& slot, TMyRec& task, int slotIndex)> buildTask;
    // Main thread: the set-up of this task threw (message: the exception's text); the task
    // is not converted in this run.
    std::function<void(TaskNode* task, const QString& message)> setupFailed;
    // Main thread, right before a slot starts (the preview target goes here).
    std::function<void(int slot, SlotEncoder& encoder)> beforeStart;
    // Main thread, after a slot started (run-time enabling, the rejected list).
    std::function<void(int slot)> slotStarted;
    // Main thread, once per run, after the tasks were reset.
    std::function<void()> runEnded;
};

class ConversionRun : public QObject {
    Q_OBJECT
public:
    ConversionRun(TaskTree& tree, RunCallbacks callbacks, RunTimings timings = {}, QObject* parent = nullptr);
    // Stops what still runs (every slot told at once) and waits for the set-up workers, whose
    // input opening is interrupted.
    ~ConversionRun() override;

    // StartConvertList after the window's checks: n slots, the tasks reset, the set-ups
    // staggered. False when a run is already going or n is below 1.
    bool start(int slotCount);
    bool converting() const { return converting_; }

    const std::atomic<bool>& userStoppedAllFlag() const { return userStoppedAll_; }
    bool userStoppedAll() const { return userStoppedAll_; }

    void pause();
    void resume();
    bool paused() const { return paused_; }

    // Stop All: no further task is taken, a set-up opening its inputs gives up, every working
    // slot encoder is told to stop at once; nothing is waited for. The slots end through their
    // terminate events.
    void stopAll();
    // Stops the slot whose task is taskId while that task still runs; true when it did.
    bool stopTask(int taskId);

    // The slot's encoder reported that all its tasks are done (its terminate event).
    void slotTasksDone(int slot);

    // FreeFFVCLS: every slot encoder is stopped and freed (at a run's start and end, at close).
    void freeSlots();

    int slotCount() const { return static_cast<int>(slots_.size()); }
    SlotEncoder* slot(int i) const;
    // The slot holding the task taskId (ids start at 1), -1 when none.
    int slotOfTask(int taskId) const;
    // Whether any slot still has work (choosing, building or converting).
    bool anySlotBusy() const;
    // Whether the end sequence already ran for this run.
    bool endLatched() const { return endLatched_; }

private:
    enum class Phase { Idle, Choosing, Running, Finished };
    struct Slot {
        std::unique_ptr<SlotEncoder> encoder;
        QTimer* recycleTimer = nullptr;
        std::thread worker;
        Phase phase = Phase::Idle;
        TaskNode* task = nullptr;  // main thread
        int taskId = 0;            // main thread: the task's TaskID while the slot holds it
        // The set-up's copy of the task: made on the main thread, the worker's alone until it
        // has posted its end, then applied and dropped on the main thread.
        std::unique_ptr<TMyRec> built;
        // Written by the set-up worker before it hands back, read on the main thread after
        // the worker was joined.
        QString setupError;
    };

    void launchWorker(int i);
    void intiTasksDone(int i);
    void recycle(int i);
    void converterDoneCheck();
    void joinWorker(Slot& s);

    TaskTree& tree_;
    RunCallbacks cb_;
    RunTimings timings_;
    std::vector<std::unique_ptr<Slot>> slots_;
    QTimer* doneTimer_;
    std::atomic<bool> setupBusy_{false};
    // Set-ups go in the order the tasks were chosen: each worker waits for its turn.
    std::atomic<int> setupTurn_{0};
    int nextTicket_ = 0;
    std::atomic<bool> userStoppedAll_{false};
    std::atomic<bool> cancel_{false};
    bool converting_ = false;
    bool paused_ = false;
    bool endLatched_ = true;
    int generation_ = 0;
};

}  // namespace converter
