#pragma once
// The editing dialog's preview: its own player `FFPlayer1` drawing into `ScreenPreview`, the
// time track `trcPreview` with the trim markers under it, play and stop, and the time label.
//
// Contract:
// - Every method is called on the UI thread; the player's events arrive there.
// - The colour values are live: the filter text names the four live values (the dialog's, see
//   setLiveValues, or the preview's own), so a change reaches the next frame without reopening.
//   Rotation reopens the preview at the same position (RePlay); the flips, aspect and the
//   hooks' switches take effect at the next frame, the audio track at once. While paused,
//   redraw() shows the picture again with every setting of now.
// - The three hooks (videoHook on the 32-bit display picture, frameHook on the filtered frame,
//   audioHook on interleaved 16-bit samples) are the dialog's; they run on the player's
//   threads, are set before the first play and never replaced while a preview is open. A hook
//   with something for the controls hands it over with postToUi, which queues it for the UI
//   thread (dropped once the preview is gone), never a direct call.
// - Opening goes Loading -> Ready or Failed. A file that cannot be opened leaves its reason on
//   the panel and the dialog usable (readinessChanged), never stuck loading; Play tries again.
// - The control bar (track, play, stop, time) is laid under the panel; the dialog may move it
//   into a layout of its own.
// - Hiding the preview stops the player.

#include "converter/editing/PreviewRules.h"
#include "platform/media/filters/LiveValues.h"
#include "platform/media/player/Player.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>

class QLabel;
class QMovie;
class QTimer;
class QToolButton;

namespace converter::editing {

class TrimTrack;

// The file the preview plays: the task's source, or a preview script ("-f avs").
struct PreviewSource {
    QString fileName;
    QString inputOptions;
    QString error;   // no file: why (shown on the panel)
    int barRows = 0; // black bars the player adds above and below, after the colour
};

class OptionPreview : public QWidget {
    Q_OBJECT
public:
    explicit OptionPreview(QWidget* parent = nullptr);
    ~OptionPreview() override;

    media::TFFPlayer* player() const { return FFPlayer1; }
    TrimTrack* track() const { return track_; }
    // The track with play, stop and the time, under the panel unless laid elsewhere.
    QWidget* controlBar() const { return bar_; }
    QWidget* screen() const { return ScreenPreview; }
    PreviewPhase phase() const { return phase_; }
    QString failureText() const { return failure_; }
    int64_t duration() const { return FDuration; }
    int64_t currentPts() const { return FCurrentPTS; }
    // Where the picture sits in the panel (VideoR), known from the first position after an open.
    QRect videoRect() const { return VideoR; }

    // GetPreviewFileName: asked at every open; without one the file set here is played.
    std::function<PreviewSource()> previewFile;
    void setSource(const PreviewSource& source) { source_ = source; }

    // The dialog's hooks, on the player's threads (see the contract).
    std::function<void(QImage& picture, int64_t pts)> videoHook;
    std::function<void(AVFrame* frame, int64_t pts)> frameHook;
    std::function<void(int16_t* samples, int frames, int channels)> audioHook;
    void setHooksOn(bool video, bool frame, bool audio);

    // The live colour values the filters read: the dialog's own (they must outlive the
    // preview), else the preview's.
    void setLiveValues(media::LiveValue* brightness, media::LiveValue* contrast,
                       media::LiveValue* hue, media::LiveValue* saturation);
    void setBrightness(int v) { live_.brightness->set(v); }
    void setContrast(int v) { live_.contrast->set(v); }
    void setSaturation(int v) { live_.saturation->set(v); }
    void setHue(int v) { live_.hue->set(v); }

    void setRotation(int degree);           // 0, 1 clockwise, 2 counter-clockwise; replays
    int rotation() const { return Degree; }
    void setVerticalFlip(bool on);
    void setHorizontalFlip(bool on);
    // The paused picture is filtered and hooked again at once (the next frame does it while
    // playing).
    void redraw();
    // The display aspect of the whole picture (0: its own); a changed shape places the
    // rectangles over the picture again (pictureMoved).
    void setAspect(double aspect);
    // Black margins around the source (source pixels), after the colour and before the turn;
    // the picture's new size places the rectangles again (pictureMoved).
    void setMargins(const CropAmounts& margins);
    // The task's sound: a stream number (-1 the file's own choice), or none at all. Kept
    // over every open.
    void setAudioStream(int streamIndex, bool muted = false);

    // btnPlayClick, btnStopClick, RePlay.
    void play();
    void stop();
    void replay();
    void seek(int64_t position);
    // After the dialog is shown: the wait picture, then play after 500 ms and go to startAt
    // (the trim start when trimming is on, else where the player is: pass -1).
    void startAfterShow(int64_t startAt);
    // The dialog could not load the file itself: the same state as a failed open.
    void fail(const QString& message);
    // ClearFrameView: no length, no position, markers home.
    void clearFrameView();

    // Queues fn onto the UI thread; safe from any thread.
    void postToUi(std::function<void()> fn);

signals:
    // SetPreviewReady: the dialog enables its buttons as the readiness says.
    void readinessChanged(const converter::editing::Readiness& readiness);
    void fileOpened(qint64 duration);
    // The picture was placed in the panel (first position after an open) or moved there (a new
    // shape): the rectangles over it are placed again.
    void pictureMoved(const QRect& videoR);
    void positionChanged(qint64 pts);

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void openPreview(int64_t seekTo);
    void setPhase(PreviewPhase phase);
    void FFPlayer1FileOpen(const media::TPlayerFileInfo& info);
    void FFPlayer1Position(qint64 position);
    void FFPlayer1State(media::TPlayState state);
    void showPlayPicture(bool pause, const QString& hintKey);
    // Announces where the player now shows the picture when that changed.
    void checkPlacement();
    void checkPlacementSoon();
    QString filterText() const;

    // UI-thread state.
    media::TFFPlayer* FFPlayer1 = nullptr;
    QWidget* ScreenPreview = nullptr;
    QLabel* waitPicture_ = nullptr;
    QLabel* message_ = nullptr;
    QMovie* waitMovie_ = nullptr;
    QWidget* bar_ = nullptr;
    TrimTrack* track_ = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnStop = nullptr;
    QLabel* lblTime = nullptr;
    QTimer* TimerPlay = nullptr;
    PreviewSource source_;
    PreviewPhase phase_ = PreviewPhase::Closed;
    QString failure_;
    int64_t FDuration = 0;
    int64_t FCurrentPTS = 0;
    int64_t startAt_ = -1;
    QRect VideoR;
    bool placed_ = false;       // the rectangles were placed since the open
    bool playingBefore_ = false;
    int Degree = 0;
    bool vertFlip_ = false;
    bool horiFlip_ = false;
    double aspect_ = 0;
    CropAmounts margins_;
    int barRows_ = 0;
    int audioStream_ = -1;
    bool audioMuted_ = false;

    // Read by the filters at every frame.
    media::LiveValue ownBrightness_, ownContrast_, ownHue_, ownSaturation_;
    struct Live {
        media::LiveValue* brightness;
        media::LiveValue* contrast;
        media::LiveValue* hue;
        media::LiveValue* saturation;
    } live_{&ownBrightness_, &ownContrast_, &ownHue_, &ownSaturation_};
};

}  // namespace converter::editing

Q_DECLARE_METATYPE(converter::editing::Readiness)
