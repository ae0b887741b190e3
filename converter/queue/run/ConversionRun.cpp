#include "converter/queue/run/ConversionRun.h"

#include "converter/queue/UiTextTable.h"
#include "common/MainThreadHandOff.h"
#include "converter/queue/run/RunTasks.h"
#include "platform/os/FreedMemory.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <utility>

namespace converter {

ConversionRun::ConversionRun(TaskTree& tree, RunCallbacks callbacks, RunTimings timings, QObject* parent)
    : QObject(parent), tree_(tree), cb_(std::move(callbacks)), timings_(timings), doneTimer_(new QTimer(this))
{
    doneTimer_->setSingleShot(true);
    doneTimer_->setInterval(timings_.doneCheckMs);
    connect(doneTimer_, &QTimer::timeout, this, &ConversionRun::converterDoneCheck);
}

ConversionRun::~ConversionRun()
{
    userStoppedAll_ = true;
    freeSlots();
}

void ConversionRun::joinWorker(Slot& s)
{
    if (s.worker.joinable())
        s.worker.join();
}

SlotEncoder* ConversionRun::slot(int i) const
{
    return i >= 0 && i < slotCount() ? slots_[i]->encoder.get() : nullptr;
}

int ConversionRun::slotOfTask(int taskId) const
{
    if (taskId <= 0)
        return -1;
    for (int i = 0; i < slotCount(); ++i)
        if (slots_[i]->encoder && slots_[i]->taskId == taskId)
            return i;
    return -1;
}

void ConversionRun::freeSlots()
{
    ++generation_;
    // Every slot is told at once: workers waiting for the busy flag give up, one opening
    // its inputs is interrupted, every working encoder stops; then each is freed.
    cancel_ = true;
    for (auto& s : slots_) {
        if (s->encoder) {
            s->encoder->cancelSetUp();
            if (s->encoder->working() && !s->encoder->terminated())
                s->encoder->stop();
        }
    }
    for (auto& s : slots_) {
        joinWorker(*s);
        s->encoder.reset();
        delete s->recycleTimer;
    }
    slots_.clear();
    cancel_ = false;
    setupBusy_ = false;
    setupTurn_ = 0;
    nextTicket_ = 0;
}

bool ConversionRun::start(int n)
{
    if (converting_ || n < 1 || !cb_.createSlot)
        return false;
    freeSlots();
    platform::os::KeepFreeHeapEndsSmall();
    ReSetBakupTaskInex(tree_);
    userStoppedAll_ = false;
    paused_ = false;
    setupBusy_ = false;
    endLatched_ = false;
    converting_ = true;
    const int generation = generation_;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<Slot>();
        s->encoder = cb_.createSlot(i);
        s->recycleTimer = new QTimer(this);
        s->recycleTimer->setSingleShot(true);
        s->recycleTimer->setInterval(timings_.recycleMs);
        connect(s->recycleTimer, &QTimer::timeout, this, [this, i] { recycle(i); });
        slots_.push_back(std::move(s));
    }
    // The first set-ups are staggered; the slot's first choice counts as choosing already, so
    // an early end check never sees an idle run.
    for (int i = 0; i < n; ++i) {
        slots_[i]->phase = Phase::Choosing;
        QTimer::singleShot(i * timings_.staggerMs, this, [this, i, generation] {
            if (generation == generation_)
                launchWorker(i);
        });
    }
    return true;
}

void ConversionRun::launchWorker(int i)
{
    Slot& s = *slots_[i];
    joinWorker(s);
    s.phase = Phase::Choosing;
    // The choice is made here on the main thread, which owns the list; only the set-up runs
    // on the worker. Choices are made one at a time, so no task is taken twice.
    s.task = userStoppedAll_ ? nullptr : ChooseNextTask(tree_);
    s.taskId = s.task ? s.task->data().TaskID : 0;
    s.encoder->setTaskId(s.taskId);
    SlotEncoder* encoder = s.encoder.get();
    s.built = s.task ? CopyForSetUp(*s.task) : nullptr;
    TMyRec* rec = s.built.get();
    QString* setupError = &s.setupError;
    setupError->clear();
    QPointer<ConversionRun> self(this);
    const int generation = generation_;
    const int ticket = nextTicket_++;
    s.worker = std::thread([this, i, encoder, rec, setupError, generation, ticket] {
        // The busy flag is one atomic test-and-set: two waiting workers never both take it.
        // A worker takes it only in its turn, so tasks are built in the order they were taken.
        while (setupTurn_.load() != ticket || setupBusy_.exchange(true)) {
            if (cancel_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(timings_.busyPollMs));
        }
        if (rec && !userStoppedAll_ && !cancel_ && cb_.buildTask) {
            // A failed set-up is the task's failure: the main thread lists it.
            try {
                cb_.buildTask(*encoder, *rec, i);
            } catch (const std::exception& e) {
                *setupError = QString::fromUtf8(e.what());
                if (setupError->isEmpty())
                    *setupError = uiText(QStringLiteral("Messages"), QStringLiteral("UnknownError"));
            } catch (...) {
                *setupError = uiText(QStringLiteral("Messages"), QStringLiteral("UnknownError"));
            }
        }
        common::postToMainThread(this, [this, i, generation] {
            // A set-up of slots freed meanwhile has nothing left to start.
            if (generation == generation_)
                intiTasksDone(i);
        });
    });
}

void ConversionRun::intiTasksDone(int i)
{
    Slot& s = *slots_[i];
    joinWorker(s);
    ++setupTurn_;
    setupBusy_ = false;
    if (s.task && s.built)
        ApplySetUp(s.task->data(), *s.built);
    s.built.reset();
    if (s.task && s.task->data().OutFileSet)
        s.task->data().OutputFileName = s.task->data().OutFileSet->OutputFileName;
    SlotEncoder& e = *s.encoder;
    const QString setupError = std::exchange(s.setupError, QString());
    if (!setupError.isEmpty()) {
        // Whatever a failed set-up left in the encoder never runs.
        e.clearTasks();
        if (s.task && cb_.setupFailed)
            cb_.setupFailed(s.task, setupError);
    }
    if (s.task)
        tree_.notifyChanged(s.task);
    if (e.tasksCount() > 0 && !userStoppedAll_) {
        if (cb_.beforeStart)
            cb_.beforeStart(i, e);
        if (e.start()) {
            if (paused_)
                e.pause();
            s.phase = Phase::Running;
            if (cb_.slotStarted)
                cb_.slotStarted(i);
        } else {
            // An encoder that cannot start would never hand its slot back.
            e.clearTasks();
            s.phase = Phase::Finished;
        }
    } else if (s.task && e.tasksCount() == 0 && !userStoppedAll_ && !cancel_) {
        // The chosen task could not be set up: it failed alone, and the slot goes on with the
        // next task on a fresh encoder (otherwise one bad file would end a one-slot run).
        s.encoder.reset();
        s.task = nullptr;
        s.encoder = cb_.createSlot(i);
        launchWorker(i);
        return;
    } else {
        if (e.tasksCount() > 0)
            s.recycleTimer->stop();
        s.phase = Phase::Finished;
    }
    doneTimer_->start();
}

void ConversionRun::slotTasksDone(int i)
{
    if (i >= 0 && i < slotCount() && slots_[i]->phase == Phase::Running)
        slots_[i]->recycleTimer->start();
}

void ConversionRun::recycle(int i)
{
    Slot& s = *slots_[i];
    if (!s.encoder || !(s.encoder->working() && s.encoder->terminated()))
        return;
    try {
        s.encoder->clearTasks();
    } catch (...) {
    }
    // The old encoder is freed once its own event (if one is on the stack) has returned.
    s.encoder.reset();
    s.task = nullptr;
    s.taskId = 0;
    s.encoder = cb_.createSlot(i);
    launchWorker(i);
}

bool ConversionRun::anySlotBusy() const
{
    for (const auto& s : slots_)
        if (s->phase != Phase::Finished)
            return true;
    return false;
}

void ConversionRun::converterDoneCheck()
{
    if (anySlotBusy() || endLatched_)
        return;
    endLatched_ = true;
    converting_ = false;
    paused_ = false;
    // Nothing of the run is kept for the next one: its slots are made anew at its start.
    freeSlots();
    ReSetTaskNode(tree_);
    if (cb_.runEnded)
        cb_.runEnded();
    // The encoders, their threads and the preview are gone: what they freed goes back to the
    // system, so the idle program is as small after a run as before it.
    platform::os::ReturnFreedMemory();
}

void ConversionRun::pause()
{
    paused_ = true;
    for (auto& s : slots_)
        if (s->encoder)
            s->encoder->pause();
}

void ConversionRun::resume()
{
    paused_ = false;
    for (auto& s : slots_)
        if (s->encoder)
            s->encoder->resume();
}

void ConversionRun::stopAll()
{
    userStoppedAll_ = true;
    if (paused_)
        resume();
    // Every encoder is told at once and none is waited for: their terminate events end the
    // slots, and the run, on their own.
    for (auto& s : slots_) {
        if (!s->encoder)
            continue;
        s->encoder->cancelSetUp();
        if (s->encoder->working() && !s->encoder->terminated())
            s->encoder->stop();
    }
}

bool ConversionRun::stopTask(int taskId)
{
    const int i = slotOfTask(taskId);
    if (i < 0)
        return false;
    Slot& s = *slots_[i];
    // A task whose encoder has already ended (or not started) is not stopped.
    if (s.phase != Phase::Running || !s.encoder->working() || s.encoder->terminated())
        return false;
    s.encoder->stop();
    return true;
}

}  // namespace converter
