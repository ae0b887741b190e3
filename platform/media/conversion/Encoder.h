#pragma once
// The encoder component: a list of conversion tasks (inputs, one output, option strings in
// ffmpeg command-line syntax) run on worker threads, with progress and terminate events on
// the thread that owns the object (the main thread) and hooks on the worker threads.

#include "platform/media/conversion/HookInfo.h"
#include "platform/media/conversion/Preview.h"
#include "platform/media/input/Decoder.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace media {

// Fields the programs' makers added to the output options record and to the per-task object.
struct TMakerFields {
    bool EnableCliped = false;
    QString FinalFileName;
    bool WaterMarkEnabled = false;
    QString WaterMarkImageFileName;
    QImage FBitmapWM;
    bool AddImgEnabled = false;
    QString AddImageFileName;
    int AddImageLeft = 0, AddImageTop = 0;
    int AlphaBlendValue = 255;
    uint32_t TransparentColor = 0;  // Windows colour value: low byte red
    QImage FBitmapImg;
    bool AddTxetEnabled = false;
    QString AddTxet;
    int AddTextLeft = 0, AddTextTop = 0;
    QString AddTextFontDalogName;
    int AddTextFontDalogSize = 0;
    int AddTextFontDalogColor = 0;
    int AddTextFontDalogStyle = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int64_t AddTextStartTime = 0, AddTextEndTime = 0;
    int64_t AddImgStartTime = 0, AddImgEndTime = 0;
    // The picture the overlay positions and sizes are given on (the source's frame); the
    // overlays scale with the picture they are drawn on. 0: that picture's own size.
    int OverlayFrameWidth = 0, OverlayFrameHeight = 0;
    // Text subtitles drawn last, upright, on the finished frame (output time in microseconds);
    // empty when the task burns none this way.
    std::function<void(QImage& frame, int64_t pts)> PaintSubtitles;
    bool UseInterRealCodec = false;
    uint8_t AudioFilterChennls = 0;
    int64_t mTimeLength = 0;
    bool mDisableVideo = false;
    int mVideoBitrate = 0, mAudioBitrate = 0;
};

struct TInputOptions {
    QString FileName;
    std::string Options;  // ffmpeg command-line syntax
};

struct TOutputOptions : TMakerFields {
    QString FileName;
    std::string Options;  // ffmpeg command-line syntax
    std::string Presets;  // more options, appended after Options
    bool AudioInputHook = false;
    bool AudioOutputHook = false;
    bool VideoInputHook = false;
    bool VideoOutputHook = false;
    int VideoHookBitsPixel = 32;
    bool FrameInputHook = false;
    bool FrameOutputHook = false;
    bool Join = false;  // the task's inputs are joined one after the other
    int Tag = 0;
    void* Data = nullptr;
};

struct TProgressInfo {
    int TaskIndex = 0;
    int FileIndex = 0;          // input being read (joins)
    int64_t FrameNumber = 0;    // video frames encoded
    int fps = 0;                // frames encoded per second of wall time
    double Quality = 0;         // quantiser of the last video packet
    double BitRate = 0;         // kbit/s of the output so far
    int64_t CurrentSize = 0;    // bytes
    int64_t CurrentDuration = 0;  // microseconds of output written
    int64_t TotalDuration = 0;    // microseconds expected (after -ss, -t and joins)
};

struct TTerminateInfo {
    int TaskIndex = -1;  // -1: every task of the encoder has ended
    bool Finished = false;
    bool Exception = false;
    QString ExceptionMsg;
    // The library's or the system's own words inside ExceptionMsg ("No space left on device"),
    // for a program that tells the failure in its own words; empty when it has none.
    QString ExceptionCause;
    // A task that ended: microseconds of output written, and what was expected (after -ss, -t
    // and joins); a source that turned out shorter than it said is seen here.
    int64_t WrittenDuration = 0;
    int64_t ExpectedDuration = 0;
};

class TaskData;

// The per-task object: the maker fields (copied from the output options by SetOutput and
// again by the programs) and the live preview sink, which stands for the page control and
// tab-show handler the previewer was given on Windows. Hooks read only these fields.
class TEncoderTask : public TMakerFields {
public:
    std::shared_ptr<PreviewSink> Previewer;  // set before Start to preview this task
    QString FfileName;                       // the task's output file name
    std::unique_ptr<TaskData> data;          // engine state
    TEncoderTask();
    ~TEncoderTask();
};

class TFFEncoder : public QObject {
    Q_OBJECT
public:
    using VideoHook = std::function<void(TFFEncoder* sender, THookInfo& info)>;
    using AudioHook = std::function<void(TFFEncoder* sender, int taskIndex, int64_t pts, uint8_t* buffer,
                                         int sizeBytes, int sampleRate, int channels, AVSampleFormat format)>;

    explicit TFFEncoder(QObject* parent = nullptr);
    ~TFFEncoder() override;

    // The FFmpeg libraries are linked in: there is nothing to load, so this always succeeds.
    bool LoadAVLib(const QString& libraryFolder = {}) { Q_UNUSED(libraryFolder); return true; }
    // The encoder's own decoder, which the programs use to probe files before adding them.
    Decoder& decoder() { return decoder_; }

    // Task set-up; may run on any one thread while the encoder is not working.
    int AddTask(const QString& fileName, const TInputOptions& options = {});
    int AddInput(int taskIndex, const QString& fileName, const TInputOptions& options = {});
    int SetOutput(int taskIndex, const QString& fileName, const TOutputOptions& options);
    bool RemoveTask(int taskIndex);
    void ClearTasks();
    int TasksCount() const;
    TEncoderTask* Task(int taskIndex);
    QString LastErrMsg() const;
    // Facts of a task's input, e.g. the container name ("image2" for picture sequences).
    QString InputFormatName(int taskIndex, int inputIndex = 0) const;
    int64_t InputDuration(int taskIndex, int inputIndex = 0) const;
    // Whether a worker took the task up (only then can it have written its output), and
    // whether it ran to its end; its terminate event, queued, says the same.
    bool TaskTaken(int taskIndex) const;
    bool TaskFinished(int taskIndex) const;

    // Runs the tasks, up to threads at the same time. Events arrive on this object's thread.
    bool Start(int threads = 1);
    void Pause();
    void Resume();
    bool Paused() const { return paused_; }
    // Stops every task. With wait the call returns after the workers have ended; it keeps
    // working while hooks, preview and main-thread callbacks are in flight.
    void Stop(bool wait);
    bool Working() const { return working_; }
    bool Terminated() const { return terminated_; }

    // From any thread: an AddTask or AddInput still opening its input gives up, and so does
    // every later one.
    void CancelOpen() { openCancel_ = true; }
    // Frees the encoder on its thread once none of its own code runs: at once when called
    // outside its events, else after the event that is on the stack has returned (a modal
    // box opened in a handler runs events under it).
    void DeleteLater();

    // For hooks and input callbacks: runs fn on the main thread and waits, unless the encoder
    // is stopped first. Returns whether fn ran.
    bool CallOnMainThread(const std::function<void()>& fn);

    int Tag = 0;
    int TimerID = 0;
    int ThreadPriority = 3;      // 0 idle .. 3 normal .. 6 time-critical
    int ProgressInterval = 1000; // milliseconds
    bool Preview = false;

    VideoHook OnVideoInputHook;
    VideoHook OnVideoOutputHook;
    AudioHook OnAudioOutputHook;

signals:
    void OnProgress(media::TFFEncoder* sender, const media::TProgressInfo& info);
    void OnTerminate(media::TFFEncoder* sender, const media::TTerminateInfo& info);

private:
    friend class TaskRun;
    void setError(const QString& text);
    void workerLoop();
    void taskEnded(int index, bool finished, const QString& error, const QString& cause = {}, int64_t written = 0,
                   int64_t expected = 0);
    void workerEnded();
    void emitProgress();
    bool waitWhilePaused();  // false when stopped meanwhile
    void joinWorkers();
    // Counts the encoder's own frames on its thread (its queued events).
    struct EventScope {
        explicit EventScope(TFFEncoder& e) : encoder(e) { ++encoder.eventDepth_; }
        ~EventScope();
        TFFEncoder& encoder;
    };

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TEncoderTask>> tasks_;
    QString lastError_;
    std::vector<std::thread> workers_;
    int nextTask_ = 0;
    int liveWorkers_ = 0;
    std::atomic<bool> working_{false};
    std::atomic<bool> terminated_{false};
    bool allEndedSent_ = true;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> openCancel_{false};
    int eventDepth_ = 0;          // this object's thread only
    bool deletePending_ = false;  // this object's thread only
    std::condition_variable pauseCv_;
    std::mutex hookMutex_;  // output hook calls never overlap
    QTimer progressTimer_;
    Decoder decoder_;
};

}  // namespace media
