/*
 * Keeps a list of conversion tasks and runs them on a pool of worker threads, sending progress and
 * each task's end to the main thread as Qt signals. Tasks are built while idle with AddTask,
 * AddInput and SetOutput. Start launches workers that take task indexes in order under mutex_ and
 * call runTask. Each end is posted back as taskEnded, and the last worker's workerEnded sends a
 * final terminate event with TaskIndex -1. mutex_ guards the task list, the last error and the
 * pause wait. TaskData's atomics carry progress from workers to the progress timer.
 */
#include "platform/media/conversion/Encoder.h"

#include "common/FileNameBytes.h"

#include "common/MainThreadHandOff.h"
#include "platform/media/MainThreadCall.h"
#include "platform/media/NumericLocale.h"
#include "platform/media/conversion/OutputPlan.h"
#include "platform/media/conversion/TaskData.h"
#include "platform/media/conversion/TaskRun.h"
#include "platform/os/ThreadPriority.h"

#include <QCoreApplication>

namespace media {

TEncoderTask::TEncoderTask() : data(std::make_unique<TaskData>()) {}
TEncoderTask::~TEncoderTask() = default;

TFFEncoder::TFFEncoder(QObject* parent) : QObject(parent)
{
    // Registration lets these info types travel through queued signal connections between threads.
    qRegisterMetaType<media::TProgressInfo>("media::TProgressInfo");
    qRegisterMetaType<media::TTerminateInfo>("media::TTerminateInfo");
    connect(&progressTimer_, &QTimer::timeout, this, &TFFEncoder::emitProgress);
}

TFFEncoder::~TFFEncoder()
{
    // Waiting joins every worker before members are destroyed, since the workers use this object.
    Stop(true);
}

void TFFEncoder::setError(const QString& text)
{
    std::lock_guard lock(mutex_);
    lastError_ = text;
}

QString TFFEncoder::LastErrMsg() const
{
    std::lock_guard lock(mutex_);
    return lastError_;
}

int TFFEncoder::TasksCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(tasks_.size());
}

TEncoderTask* TFFEncoder::Task(int taskIndex)
{
    std::lock_guard lock(mutex_);
    if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()))
        return nullptr;
    return tasks_[taskIndex].get();
}

QString TFFEncoder::InputFormatName(int taskIndex, int inputIndex) const
{
    std::lock_guard lock(mutex_);
    if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()))
        return {};
    const auto& inputs = tasks_[taskIndex]->data->inputs;
    if (inputIndex < 0 || inputIndex >= static_cast<int>(inputs.size()))
        return {};
    return QString::fromStdString(inputs[inputIndex].facts.formatName);
}

int64_t TFFEncoder::InputDuration(int taskIndex, int inputIndex) const
{
    std::lock_guard lock(mutex_);
    if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()))
        return 0;
    const auto& inputs = tasks_[taskIndex]->data->inputs;
    if (inputIndex < 0 || inputIndex >= static_cast<int>(inputs.size()))
        return 0;
    return inputs[inputIndex].facts.durationUs;
}

bool TFFEncoder::TaskTaken(int taskIndex) const
{
    std::lock_guard lock(mutex_);
    return taskIndex >= 0 && taskIndex < static_cast<int>(tasks_.size()) && tasks_[taskIndex]->data->taken;
}

bool TFFEncoder::TaskFinished(int taskIndex) const
{
    std::lock_guard lock(mutex_);
    return taskIndex >= 0 && taskIndex < static_cast<int>(tasks_.size()) && tasks_[taskIndex]->data->finished;
}

// On any failure only error is set and in is left untouched. The facts are copied out of the
// source so that queries such as InputFormatName still work after the source is released.
static bool openInput(const QString& fileName, const TInputOptions& options, TaskInput& in, QString& error,
                      const std::atomic<bool>* cancel)
{
    std::string err;
    ParsedInputOptions parsed;
    if (!parseInputOptions(options.Options, parsed, err)) {
        error = QString::fromStdString(err);
        return false;
    }
    InputRequest req{common::fileNameBytes(fileName).toStdString(), parsed, cancel};
    auto source = openInputSource(req, err);
    if (!source) {
        error = QString::fromStdString(err);
        return false;
    }
    in.fileName = fileName;
    in.options = parsed;
    in.facts = source->facts();
    in.source = std::move(source);
    return true;
}

int TFFEncoder::AddTask(const QString& fileName, const TInputOptions& options)
{
    // Option texts are parsed under the same CNumericScope that worker threads use.
    CNumericScope numeric;
    // Tasks can change only when no run is active, or once a run has terminated.
    if (working_ && !terminated_) {
        setError(QStringLiteral("The encoder is working"));
        return -1;
    }
    auto task = std::make_unique<TEncoderTask>();
    TaskInput in;
    QString error;
    // An empty fileName falls back to the name carried in options.
    if (!openInput(fileName.isEmpty() ? options.FileName : fileName, options, in, error, &openCancel_)) {
        setError(error);
        return -1;
    }
    task->data->inputs.push_back(std::move(in));
    // The input is opened before the lock is taken, so a slow open does not hold mutex_.
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    return static_cast<int>(tasks_.size()) - 1;
}

int TFFEncoder::AddInput(int taskIndex, const QString& fileName, const TInputOptions& options)
{
    CNumericScope numeric;
    TEncoderTask* task = Task(taskIndex);
    if (!task) {
        setError(QStringLiteral("Invalid task index %1").arg(taskIndex));
        return -1;
    }
    if (working_ && !terminated_) {
        setError(QStringLiteral("The encoder is working"));
        return -1;
    }
    TaskInput in;
    QString error;
    if (!openInput(fileName.isEmpty() ? options.FileName : fileName, options, in, error, &openCancel_)) {
        setError(error);
        return -1;
    }
    task->data->inputs.push_back(std::move(in));
    return static_cast<int>(task->data->inputs.size()) - 1;
}

int TFFEncoder::SetOutput(int taskIndex, const QString& fileName, const TOutputOptions& options)
{
    CNumericScope numeric;
    TEncoderTask* task = Task(taskIndex);
    if (!task) {
        setError(QStringLiteral("Invalid task index %1").arg(taskIndex));
        return -1;
    }
    TaskData& d = *task->data;
    InputHint hint;
    // The first input's default video frame rate is passed to option parsing as a hint.
    if (!d.inputs.empty())
        if (const StreamFacts* v = d.inputs[0].facts.defaultStream(AVMEDIA_TYPE_VIDEO))
            hint.frameRate = v->frameRate;
    std::string text = options.Options;
    if (!options.Presets.empty())
        text += " " + options.Presets;
    ParsedOutputOptions parsed;
    std::string err;
    const QString file = fileName.isEmpty() ? options.FileName : fileName;
    if (file.isEmpty()) {
        setError(QStringLiteral("No output file name"));
        return -1;
    }
    // join is stored before validateOutput, which receives the whole task; it stays set even if
    // validation fails.
    d.join = options.Join;
    if (!parseOutputOptions(text, hint, parsed, err) || !validateOutput(d, file.toStdString(), parsed, err)) {
        setError(QString::fromStdString(err));
        return -1;
    }
    d.output = parsed;
    d.outputFile = file;
    d.hasOutput = true;
    d.videoInputHook = options.VideoInputHook;
    d.videoOutputHook = options.VideoOutputHook;
    d.audioOutputHook = options.AudioOutputHook;
    // Copies the TMakerFields base of the options into the task's own TMakerFields base.
    static_cast<TMakerFields&>(*task) = static_cast<const TMakerFields&>(options);
    task->FfileName = file;
    // TotalDuration in progress events reads this value.
    d.totalUs = expectedDuration(d);
    return 0;
}

bool TFFEncoder::RemoveTask(int taskIndex)
{
    if (working_ && !terminated_)
        return false;
    // Threads left from a finished run are joined before any task is erased.
    joinWorkers();
    std::lock_guard lock(mutex_);
    if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()))
        return false;
    tasks_.erase(tasks_.begin() + taskIndex);
    return true;
}

void TFFEncoder::ClearTasks()
{
    if (working_ && !terminated_)
        Stop(true);
    joinWorkers();
    std::lock_guard lock(mutex_);
    tasks_.clear();
    working_ = false;
}

bool TFFEncoder::Start(int threads)
{
    if (working_ && !terminated_)
        return false;
    joinWorkers();
    stop_ = false;
    paused_ = false;
    working_ = true;
    terminated_ = false;
    allEndedSent_ = false;
    int count;
    {
        std::lock_guard lock(mutex_);
        nextTask_ = 0;
        count = static_cast<int>(tasks_.size());
        // Resetting these flags lets a repeated Start run every task again, and lets workerEnded
        // find the tasks no worker took.
        for (auto& t : tasks_) {
            t->data->taken = false;
            t->data->finished = false;
        }
    }
    // The worker count is clamped to 1..64 and to the task count, with at least one worker.
    // Start(8) with 3 tasks gives 3 workers; with no tasks, one worker that ends at once.
    int n = std::clamp(threads, 1, 64);
    n = std::min(n, std::max(count, 1));
    // Each worker's workerEnded counts this down, and the last one sends the final event.
    liveWorkers_ = n;
    for (int i = 0; i < n; ++i)
        workers_.emplace_back([this] { workerLoop(); });
    if (ProgressInterval > 0) {
        progressTimer_.setInterval(ProgressInterval);
        progressTimer_.start();
    }
    return true;
}

void TFFEncoder::workerLoop()
{
    CNumericScope numeric;  // FFmpeg parses option and filter texts on this thread
    // Higher than normal only where the system allows it; otherwise the thread stays normal.
    platform::os::ApplyThreadPriority(ThreadPriority);
    // Indexes are handed out under mutex_, so each task runs on exactly one worker. A stop ends
    // the loop before the next task.
    while (!stop_) {
        int index;
        TEncoderTask* task;
        {
            std::lock_guard lock(mutex_);
            if (nextTask_ >= static_cast<int>(tasks_.size()))
                break;
            index = nextTask_++;
            task = tasks_[index].get();
        }
        TaskData& d = *task->data;
        d.taken = true;
        d.startedAt = std::chrono::steady_clock::now();
        d.running = true;
        QString error, cause;
        try {
            runTask(*this, *task, index);
        } catch (const TaskFailure& e) {
            error = QString::fromStdString(e.what());
            cause = QString::fromStdString(e.cause);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error");
        }
        d.running = false;
        // A task that returns without error still counts as unfinished if a stop was requested
        // meanwhile.
        const bool finished = error.isEmpty() && !stop_;
        d.finished = finished;
        // Values are read now, because the posted call runs later on the main thread.
        const int64_t written = d.currentUs, expected = d.totalUs;
        common::postToMainThread(this, [this, index, finished, error, cause, written, expected] {
            taskEnded(index, finished, error, cause, written, expected);
        });
    }
    common::postToMainThread(this, [this] { workerEnded(); });
}

void TFFEncoder::taskEnded(int index, bool finished, const QString& error, const QString& cause, int64_t written,
                           int64_t expected)
{
    EventScope scope(*this);
    TTerminateInfo info;
    info.TaskIndex = index;
    info.Finished = finished;
    info.Exception = !error.isEmpty();
    info.ExceptionMsg = error;
    info.ExceptionCause = cause;
    info.WrittenDuration = written;
    info.ExpectedDuration = expected;
    emit OnTerminate(this, info);
}

void TFFEncoder::workerEnded()
{
    EventScope scope(*this);
    // Only the last worker's call goes on; allEndedSent_ stops a second final event.
    if (--liveWorkers_ > 0 || allEndedSent_)
        return;
    allEndedSent_ = true;
    progressTimer_.stop();
    joinWorkers();
    terminated_ = true;
    // Tasks a stop kept from starting still get their own terminate event.
    std::vector<int> untaken;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < tasks_.size(); ++i)
            if (!tasks_[i]->data->taken)
                untaken.push_back(static_cast<int>(i));
    }
    // These tasks end with Finished false and no error.
    for (int i : untaken)
        taskEnded(i, false, {});
    TTerminateInfo info;
    info.TaskIndex = -1;
    // A stopped run reports Finished false.
    info.Finished = !stop_;
    emit OnTerminate(this, info);
}

void TFFEncoder::joinWorkers()
{
    for (auto& t : workers_)
        if (t.joinable())
            t.join();
    workers_.clear();
}

// Running tasks are gathered under mutex_, then signals are emitted after it is released, so slots
// run without the lock held.
void TFFEncoder::emitProgress()
{
    EventScope scope(*this);
    std::vector<std::pair<int, TaskData*>> running;
    {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < tasks_.size(); ++i)
            if (tasks_[i]->data->running)
                running.emplace_back(static_cast<int>(i), tasks_[i]->data.get());
    }
    for (auto [index, d] : running) {
        TProgressInfo info;
        info.TaskIndex = index;
        info.FileIndex = d->fileIndex;
        info.FrameNumber = d->frames;
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - d->startedAt).count();
        // fps is the average over the task's whole run, rounded: 300 frames in 12 s gives 25.
        info.fps = secs > 0 ? static_cast<int>(info.FrameNumber / secs + 0.5) : 0;
        info.Quality = d->qualityX100 / 100.0;
        info.CurrentSize = d->sizeBytes;
        info.CurrentDuration = d->currentUs;
        info.TotalDuration = d->totalUs;
        // Kilobits per second of output so far: 1,000,000 bytes over 10 s of media gives 800.
        info.BitRate = info.CurrentDuration > 0 ? info.CurrentSize * 8.0 / 1000.0 / (info.CurrentDuration / 1e6) : 0;
        emit OnProgress(this, info);
    }
}

void TFFEncoder::Pause()
{
    if (working_ && !terminated_) {
        paused_ = true;
        // No progress while paused: the programs count a long gap between events as a pause.
        progressTimer_.stop();
    }
}

void TFFEncoder::Resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    pauseCv_.notify_all();
    if (working_ && !terminated_ && ProgressInterval > 0 && !progressTimer_.isActive())
        progressTimer_.start(ProgressInterval);
}

// Called from the running task. It reads paused_ without the lock first, then waits on pauseCv_
// until Resume or Stop. It returns false once stopped.
bool TFFEncoder::waitWhilePaused()
{
    if (!paused_)
        return !stop_;
    std::unique_lock lock(mutex_);
    pauseCv_.wait(lock, [this] { return !paused_ || stop_; });
    return !stop_;
}

void TFFEncoder::Stop(bool wait)
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Interrupting the sources lets workers blocked in reads return and see stop_.
        for (auto& t : tasks_)
            t->data->interruptSources();
    }
    pauseCv_.notify_all();
    if (wait) {
        // Workers never wait for this thread once stop_ is set (main-thread calls give up),
        // so joining here cannot deadlock.
        joinWorkers();
        // Marking the run terminated here lets tasks be changed at once, before the posted
        // workerEnded events run.
        if (working_) {
            terminated_ = true;
            progressTimer_.stop();
        }
    }
}

// eventDepth_ counts nested event handlers, and deletion waits until the outermost one ends.
TFFEncoder::EventScope::~EventScope()
{
    if (--encoder.eventDepth_ == 0 && encoder.deletePending_)
        encoder.deleteLater();  // posted now: it runs after this event has returned
}

// Disconnects the signals and asks workers to stop without waiting. The object is then deleted at
// once, or after the current event handler. Repeated calls do nothing.
void TFFEncoder::DeleteLater()
{
    if (deletePending_)
        return;
    disconnect();
    Stop(false);
    if (eventDepth_ > 0) {
        deletePending_ = true;
        return;
    }
    delete this;
}

bool TFFEncoder::CallOnMainThread(const std::function<void()>& fn)
{
    // Passing stop_ lets a worker's main-thread call give up once a stop is requested.
    return runOnMainThread(fn, stop_);
}

}  // namespace media
