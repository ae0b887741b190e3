#pragma once
// The making run: turns the checked pictures and music into one video file.
//
// Use, all on the main thread (headless or under the windows alike):
//   MakingRun run;
//   MakingPrepared p = run.prepare(job);   // checks, plans, sets up the encoder task
//   if (!p.ok) { show p.message unless p.cancelled; }   // nothing has started
//   run.setPreview(sink, on);              // optional: the live preview of the progress window
//   run.start();                           // the progress window's first activation; once per prepare()
//   ... poll run.progress() (or on progressChanged), pause()/resume(), stop() ...
//   finished(outcome) arrives once, after the encoder has ended; the run can then be freed
//   (never inside the finished signal itself: queue the delete).
//
// What prepare() decides (MakingPlan.h): the length policy and AutoChangeVideoDuration, the
// frame size (at least one checked picture and 2 x 2 pixels), the exact frame rate,
// FOutputDuration for every run. The video ends where the plan ends: header, album and trailer
// (AlbumTimeLine); the frames keep their parts' times on it (FrameSequence) and the sound, or
// silence, runs to the same end (AudioSupply). It reports, and does
// not start, when a policy cannot be met, a ticked song cannot be read or the output folder
// takes no file. A run that has ended can be prepared again for the next video.
//
// The encoder gets one task: the frame input (FrameRenderer, drawing a few frames ahead on a
// thread of its own, RenderAhead), the wave input (AudioSupply, every song resampled to the profile's rate and
// channels, 44.1 kHz stereo unless it says otherwise) and the output with the profile's
// options and the output hook (album frame and lyrics, OutputHook).
//
// prepare() opens every ticked song again and refuses, naming them all, those that cannot be
// read or changed since they were measured; it refuses an output folder that takes no file.
// Failures end the run as a failure with a text from the text table and the engine's words as
// the detail: a picture that cannot be decoded, a song that cannot be decoded or ends before
// its measured length, an encoder error (a full disk). The video is written under a scratch
// name beside the output, "<name>.unfinished<.ext>" (common/UnfinishedOutput.h), and renamed to
// the output's name only when it is finished, so a kill or a power cut leaves nothing under
// that name. A failed run removes what it wrote and says so; a user stop ends it as stopped and
// removes it too. A finished video the system refuses its name is kept whole under the scratch
// name, and the failure names it with the system's words; one that is gone by then (its folder
// removed during the run) fails the run as not made, naming no file that is not there. The log() keeps the run's lines
// ("***..."), as the hidden log memo did.
//
// Threads: every member is called on the main thread; progress() may be called from any
// thread and gives one whole snapshot, its times read from the run's own clock at the call,
// so the elapsed time moves between the encoder's progress events. The renderer, the audio supply and the hook run on the
// encoder's threads and touch only the run's own objects made by prepare().

#include "album/job/JobTable.h"
#include "album/listfiles/ListFile.h"
#include "album/lists/AlbumItem.h"
#include "album/making/MakingPlan.h"
#include "album/render/settings/AlbumSettings.h"

#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace media {
class PreviewSink;
class TFFEncoder;
struct TProgressInfo;
struct TTerminateInfo;
}  // namespace media

namespace album {
class BackgroundListSave;
class AlbumSettings;
}  // namespace album

namespace album::making {

// Everything a run reads; the lists are copied, the run never touches the live ones.
struct MakingJob {
    QList<TMyRec> pictures;  // the picture list; its checked items are used, in order
    QList<TMyRec> music;     // the music list; likewise
    int outputMode = ModeNoChoice;     // the start dialog's choice (0: cancelled)
    double pictureDelayTime = 3e6;     // microseconds, as the start dialog stored them
    double transitionDelayTime = 1e6;
    QString profileLine;     // the album profile line chosen
    QString outputFile;      // OutputPath + OutputFileName, checked by the start dialog
    AlbumExtras extras;      // header, trailer, album frame, background, music start offset
    QSize screen;            // the primary screen's size (frame size of automatic profiles)
    bool tensile = false;    // Options.Tensile
    LyricStyleSettings lrcStyle;  // [LRC] and [KSC] of the settings
    LyricStyleSettings kscStyle;
    int cpuCount = 1;
};

struct MakingPrepared {
    bool ok = false;
    bool cancelled = false;  // the start dialog was cancelled: say nothing
    QString message;         // when !ok and !cancelled: what to tell the user
};

// What prepare() computed, for the windows (progress texts, preview panel size).
struct MakingFigures {
    int frameWidth = 0, frameHeight = 0;
    int seenWidth = 0, seenHeight = 0;  // the frame's shape on screen: a disc's aspect, else the frame's
    int fitMode = 0;
    FrameRateFraction rate;        // the frames' exact rate
    int vrTimes = 1, arTimes = 1;
    bool loopMusic = false;
    int64_t timeLength = 0;        // the whole video: header + album + trailer
    int64_t outputDuration = 0;    // FOutputDuration
    double pictureDelayTime = 0, transitionDelayTime = 0;  // after the policy
    int picCount = 0, musicCount = 0;
    int sampleRate = 44100, channels = 2;
    QString inputOptions, audioOptions, outputOptions;     // as given to the encoder
};

enum class MakingState { Idle, Prepared, Running, Paused, Ended };

// One whole progress snapshot.
struct MakingProgress {
    MakingState state = MakingState::Idle;
    bool converting = false;      // from the first progress event to the end
    double percent = 0;           // 0..100 of timeLength
    int gauge = 0;                // Trunc(percent)
    int64_t currentDuration = 0;  // microseconds written
    int64_t timeLength = 0;
    int64_t elapsedMs = 0;        // the run's own clock, pauses left out
    int64_t currentSize = 0;      // bytes
    QString timePair;             // "elapsed / remaining" (FormatProgressPair)
};

struct MakingOutcome {
    bool succeeded = false;
    bool userStopped = false;
    QString message;  // the failure's text; empty on success and after a user stop
    QString outputFile;
};

class MakingRun : public QObject {
    Q_OBJECT
public:
    explicit MakingRun(QObject* parent = nullptr);
    ~MakingRun() override;

    MakingPrepared prepare(const MakingJob& job);
    // The live preview of the task; call between prepare() and start().
    void setPreview(std::shared_ptr<media::PreviewSink> sink, bool on);
    // Starts the encoder with one thread; false when not prepared or already started, and
    // when the encoder cannot start (finished() then follows with its text).
    bool start();
    void pause();
    void resume();
    bool paused() const;
    // The user's stop: the run ends as stopped. wait: return after the encoder has ended.
    void stop(bool wait = true);

    MakingProgress progress() const;
    const MakingFigures& figures() const { return figures_; }
    // The job table as the run filled it (display times after AutoChangeVideoDuration).
    const JobTable& jobTable() const { return table_; }
    QStringList log() const { return log_; }
    bool running() const;

signals:
    void progressChanged();
    void finished(const album::making::MakingOutcome& outcome);

private:
    struct Engine;
    struct Setup;
    MakingPrepared fail(const QString& logLine, const QString& message);
    // The steps of prepare(), in order; a step that returns false has set the failure.
    bool failStep(Setup& s, const QString& logLine, const QString& message, bool cancelled = false);
    bool fillTable(Setup& s);
    bool checkSources(Setup& s);
    bool planFigures(Setup& s);
    bool addVideoInput(Setup& s);
    bool addAudioInput(Setup& s);
    bool setOutput(Setup& s);
    void buildRenderer(Setup& s);
    void buildHook(Setup& s);
    void connectEngine(Setup& s);
    void adopt(Setup& s);
    void onProgress(const media::TProgressInfo& info);
    void onTerminate(const media::TTerminateInfo& info);
    void audioFailed(const QString& file, const QString& text);
    void taskFailed(const QString& engineText, const QString& cause);
    bool publishOutput();
    void setProgress(const std::function<void(MakingProgress&)>& change);

    std::unique_ptr<Engine> e_;  // the prepared run; replaced by the next prepare()
    JobTable table_;
    MakingFigures figures_;
    QStringList log_;
    QString outputFile_;
    QString unfinishedFile_;  // what the encoder writes, renamed to outputFile_ when finished
    bool replacesOldOutput_ = false;  // a file was under the output's name at the start: the video replaces it
    bool keptOutput_ = false;  // the finished video was refused its name: it stays under unfinishedFile_
    bool started_ = false;
    bool userStop_ = false;
    QString failure_;  // main thread
    RunClock clock_;  // guarded by progressMutex_
    mutable std::mutex progressMutex_;
    MakingProgress progress_;  // guarded by progressMutex_
};

// The first step of every Start: the abnormal-exit mark and the background save of both
// lists. When either list has items, NonNormalExit 1 is stored and both lists are written
// again on a thread of their own (each list file is replaced whole, so an old file is never
// lost before the new one is complete). Main thread.
void markRunStart(const AlbumSettings& settings, AlbumOptions& options, BackgroundListSave& save,
                  const QList<TMyRec>& pictures, const QList<TMyRec>& music, const AlbumExtras& extras,
                  const QString& pictureListFile, const QString& musicListFile);

}  // namespace album::making
