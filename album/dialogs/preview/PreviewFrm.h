#pragma once
// The slide-show preview: plays the album's checked pictures with their transitions and
// times, and its music, over and over in a 640 x 480 area, until it is closed. Double-clicking
// the show makes it full screen and back; Escape also brings it back (and does nothing else).
// The two spin edits change the picture and transition times while the show runs; each change
// is handed to the album at once (delaysChanged) and becomes its default.
//
// - The next picture is decoded on a thread of its own while the transition into the current
//   one plays, at the size the show's area needs (SlidePictureLoader); a transition waits for a
//   picture still loading.
// - The music plays through the player from an audio supply of the show's own (SlideShowMusic);
//   without songs, or without a sound device, the show runs silently or on the player's own
//   clock.
// - Closing at any moment stops the timer, the transition, the loader and the player; none of
//   them waits for the main thread.
// The rules live in SlideShowRules; this form applies them.

#include "album/dialogs/preview/SlideShowRules.h"
#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>
#include <QImage>
#include <memory>

class QDoubleSpinBox;
class QLabel;
class QTimer;

namespace media {
class TFFPlayer;
}

namespace platform::ui {
class TPicShow;
}

namespace album::preview {

class SlidePictureLoader;
struct LoadedSlide;
class SlideShowMusic;

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowWidth = 640;
    static constexpr int kShowHeight = 480;

    TfrmPreview(SlideShowSetup setup, platform::ui::UiServices services, QString applicationTitle,
                QWidget* parent = nullptr);
    ~TfrmPreview() override;

    int PictureDelay() const { return pictureDelay_; }        // milliseconds
    int TransitionDelay() const { return transitionDelay_; }  // milliseconds per 1 % step
    bool fullScreen() const { return fullScreen_; }
    // The show's picture list index loaded last (-1 before the first).
    int PictureIndex() const { return sequence_.PictureIndex(); }
    bool FileLoading() const { return fileLoading_; }
    bool musicPlaying() const;
    media::TFFPlayer* player() const { return FFPlayer; }
    void SetFullScreen(bool on);

    platform::ui::TPicShow* PicShow = nullptr;
    QTimer* Timer = nullptr;
    QLabel* lblImagedisplaytime = nullptr;
    QLabel* lblImageTranTime = nullptr;
    QDoubleSpinBox* sePictureDelay = nullptr;
    QDoubleSpinBox* seTransitionDelay = nullptr;
    QWidget* Panel1 = nullptr;

signals:
    // The album's new times in microseconds, as soon as a spin edit changes.
    void delaysChanged(double pictureDelayTime, double transitionDelayTime);
    // A transition has started: the picture's place in the list and its transition.
    void transitionStarted(int picture, int transition);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private:
    void LoadPicture();
    void pictureLoaded(const LoadedSlide& slide);
    void RestartTimer();
    void TimerTimer();
    void PlayTransition();
    void InitPlayer();
    void spinChanged();
    void closeShow();
    QSize areaSize() const;

    SlideShowSetup setup_;
    platform::ui::UiServices services_;
    QString applicationTitle_;
    SlideSequence sequence_;
    int pictureDelay_ = 3000;
    int transitionDelay_ = 10;
    bool creating_ = true;
    bool fileLoading_ = false;
    bool transitionWaiting_ = false;  // the timer fired while a picture was loading
    bool timerStarted_ = false;       // the timer's first (immediate) run is done
    bool playerStarted_ = false;
    bool fullScreen_ = false;
    bool closed_ = false;
    uint64_t ticket_ = 0;             // the load the show waits for
    int loadingPlace_ = -1;           // its place in the list
    media::TFFPlayer* FFPlayer = nullptr;
    std::unique_ptr<SlideShowMusic> music_;
    std::unique_ptr<SlidePictureLoader> loader_;
};

}  // namespace album::preview
