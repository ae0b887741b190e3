#pragma once
// The player component: plays a media file or any registered input (scripts, the wave and
// frame adapters) into a Qt widget, with its sound through SDL2.
//
// Contract:
// - Every method is called on the main thread. Events (file open, position, state, error)
//   are delivered there too, queued; Stop emits its stop state before it returns and nothing
//   of that session arrives afterwards. Stop, Close and the destructor may run at any moment,
//   also inside an event handler, and never wait for the main thread.
// - Sound is the master clock and the picture follows it: between the device's callbacks the
//   clock runs on the system clock up to the end of the sound the device holds. Without a
//   sound device (or with the SDL driver "dummy" failing to open) the player runs on a clock of
//   its own and sends the same events; a source without sound runs on the wall clock. Where the
//   sound has nothing to play under pictures that go on (before it starts, in a hole, after its
//   end), the clock of its own runs at the pictures' pace, and sound that comes joins it at its
//   own time, as if silence filled the gap.
// - Pictures are scaled once, straight from the decoded frame to the device pixels they cover.
// - Hooks run on the player's threads and touch only what they are given: the video hook gets
//   the 32-bit picture about to be shown (display size in device pixels, its device pixel ratio
//   set) and may draw on it, the frame hook the picture planes after the filters, the audio hook
//   each block of interleaved 16-bit samples before it is played. A hook that throws stops
//   playback with an error event.
// - Filter text (ffmpeg -vf syntax, our own "nativeeq"/"nativehue" stages included), the flips
//   (after the filter text) and deinterlacing are applied to the frames decoded after they
//   change; while paused, Redraw filters the picture on the screen again at once.

#include "platform/media/player/PlayerHooks.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace media {

enum class TPlayState { psPlay = 0, psPause = 1, psResume = 2, psStep = 3, psStop = 4, psEnd = 5 };

enum class TSeekMode {
    AnyFrame,   // the picture shown is the one at the position
    KeyFrame,   // the nearest key frame at or before the position (quicker)
};

struct TPlayerFileInfo {
    QString fileName;
    int64_t duration = 0;        // microseconds, 0 when unknown
    int videoStream = -1;        // stream numbers in use, -1 when none
    int audioStream = -1;
    int videoWidth = 0, videoHeight = 0;
    double frameRate = 0;
    int sampleRate = 0, channels = 0;
};

struct TPlayerStats {
    int64_t framesShown = 0;     // pictures painted on the screen
    int64_t framesDropped = 0;   // pictures skipped because they were late
    int64_t maxDriftUs = 0;      // largest |picture time - clock| when a picture was taken to be shown
    bool ownClock = false;       // no sound device: the player's own clock drove playback
};

class PlayerScreen;

// The hooks (PlayerHooks.h) are its public fields OnVideoHook, OnFrameHook, OnAudioHook and their
// switches: set before Open; switch them on and off at any time.
class TFFPlayer : public QObject, public PlayerHooks {
    Q_OBJECT
public:
    explicit TFFPlayer(QObject* parent = nullptr);
    ~TFFPlayer() override;

    // Opens url (a file, or an input named by "-f" in inputOptions, ffmpeg syntax) and starts
    // playing (or rests paused on the first picture). screen may be null (no picture shown).
    // False with LastErrMsg() when the input cannot be opened; the previous file is stopped
    // in any case.
    bool Open(const QString& url, QWidget* screen, bool paused = false, const QString& inputOptions = {});
    // Stops playing and frees the file; emits the stop state when something was open.
    void Stop(bool waitForStop = true);
    // As Stop, without any event.
    void Close();
    // Paused, the player rests on its picture: an end reached meanwhile is told once it plays on.
    void TogglePause();
    // Moves to a position (microseconds); also brings an ended player back to playing. A
    // place past the last picture (inside its time, at the end) shows that picture. Never
    // waits: the open source moves on the player's reader thread (one that cannot is opened
    // again there), and requests that come faster than it moves merge into the last: the way to
    // an older place is left as soon as a newer one is asked.
    void Seek(int64_t position, TSeekMode mode = TSeekMode::AnyFrame);

    bool IsOpen() const { return open_; }
    bool Paused() const;
    TPlayState State() const { return state_; }
    int64_t Duration() const { return info_.duration; }
    int64_t CurrentPosition() const;
    const TPlayerFileInfo& FileInfo() const { return info_; }
    QString LastErrMsg() const { return lastError_; }

    // The picture last shown, at the frame's own size (after the filters and the frame hook).
    bool CurrentFrame(QImage& out) const;
    // Where the picture sits inside the screen widget (empty until a file shows its first picture).
    QRect DisplayRect() const;

    // Settings. The filter text, flip and deinterlacing reach the frames decoded next; the
    // aspect ratio at once; audio stream and video disabling at the next Open.
    void SetVideoFilters(const QString& filters);
    void SetVerticalFlip(bool flip);
    void SetHorizontalFlip(bool flip);
    // While paused: the picture shown is filtered and hooked again with the settings of now
    // (nothing happens while playing; the next picture shows them).
    void Redraw();
    void SetDeinterlace(bool on);
    // Display aspect: 0 for the file's own, else width/height (4/3, 16/9, 1.85, 2.35).
    void SetAspectRatio(double aspect);
    // The audio stream played (-1: the file's best one). While open, playback moves to it at
    // the current position. Opening another file goes back to that file's best one, unmuted.
    void SetAudioStream(int streamIndex);
    int AudioStream() const { return audioStreamChoice_; }
    // Muted, the sound goes on silently in step with the picture.
    void SetMuted(bool muted);
    bool Muted() const;
    // Sound only: no picture is decoded or shown (the lyrics preview).
    void SetVideoDisabled(bool disabled) { videoDisabled_ = disabled; }
    // Interval of position events while playing (default 100 ms).
    void SetPositionInterval(int ms);

    TPlayerStats Stats() const;

    struct Engine;

signals:
    void OnFileOpen(const media::TPlayerFileInfo& info);
    void OnPosition(qint64 position);
    void OnState(media::TPlayState state);
    void OnError(const QString& message);

private:
    bool openSession(int64_t start, TSeekMode mode, bool paused);
    void shutdownSession();
    void post(std::function<void()> fn, bool fromThreads = false);
    void emitState(TPlayState s);
    void failed(const QString& message);
    void ended(uint64_t seekSerial);
    // Opens the source again at position (another audio stream needs other decoders).
    void restart(int64_t position);
    void presentFrame();
    void positionTick();
    void detachScreen();

    std::unique_ptr<Engine> engine_;
    QPointer<QWidget> target_;
    QPointer<PlayerScreen> screen_;
    QTimer* positionTimer_ = nullptr;
    QString url_;
    QString inputOptions_;
    TPlayerFileInfo info_;
    QString lastError_;
    TPlayState state_ = TPlayState::psStop;
    bool open_ = false;
    bool ended_ = false;
    bool stopping_ = false;
    int64_t lastPosition_ = -1;
    int audioStreamChoice_ = -1;
    bool videoDisabled_ = false;
    // Bumped on the main thread when the file closes (session_) and whenever the threads end
    // (generation_); queued events of an older value are dropped. Read by the threads.
    std::atomic<uint64_t> session_{0};
    std::atomic<uint64_t> generation_{0};
};

}  // namespace media

Q_DECLARE_METATYPE(media::TPlayState)
Q_DECLARE_METATYPE(media::TPlayerFileInfo)
