#pragma once
// The progress window of a making run, in front of the disabled main window: the encoder's
// live preview, a gauge with the progress text, Pause/Resume and Stop. Its first activation
// starts the run; a timer on the main thread polls the run's progress snapshot. Stopping, by
// the button or by closing the window, goes through the main window's StopConverter, which
// asks first; when the run has ended the main window clears UseCloseWindow and closes it
// without a question.

#include "platform/media/conversion/Preview.h"

#include <QDialog>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vexapro {

// Where the preview panel sits in its 640 x 360 area for a frame size: 16:9 fills it, 4:3
// keeps the designed 480 x 360 at left 80, other shapes are centred at full height (or full
// width when the picture would be wider than the area).
QRect previewPanelRect(int frameWidth, int frameHeight);

// The gauge's text: percent, output length, "elapsed / remaining", size in MiB.
QString progressGaugeText(double percent, int64_t timeLength, const QString& timePair, int64_t bytes);

class TPregressFrm : public QDialog {
    Q_OBJECT
public:
    // What the window shows of the run, read from its snapshot on the main thread.
    struct View {
        bool converting = false;  // from the first progress on; before it the text stays
        int gauge = 0;            // 0..100
        QString text;
    };
    struct Hooks {
        std::function<void()> start;           // the run's encoder, started once
        std::function<bool()> paused;
        std::function<void()> pause;
        std::function<void()> resume;
        std::function<void()> stopConverter;   // asks, and stops on Yes
        std::function<bool()> userStopped;     // the stop was confirmed
        std::function<View()> progress;        // the latest snapshot
        std::function<void(bool)> enableMainWindow;
    };

    TPregressFrm(Hooks hooks, int64_t timeLength, QWidget* owner = nullptr);
    ~TPregressFrm() override;

    void GetLanguage();
    // Sizes and centres the preview panel for the frame as it is seen (a disc's 720 x 576 is
    // seen at 4:3); the frames are shown at that shape.
    void sizePreview(int frameWidth, int frameHeight);
    // The live preview sink to hand the run; shows the newest frame on the main thread.
    std::shared_ptr<media::TPreviewMailbox> previewSink() const { return preview_; }
    void FormActivate();
    void btnPauseClick();
    void btnOKClick();
    // Polled by TimerProgress.
    void updateProgress();

    bool UseCloseWindow = true;  // cleared by the main window once the run has ended
    int Tag = 0;                 // 1 after the first activation

    QWidget* spSkinPanel1 = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QTabWidget* PageControlFPreview = nullptr;
    QLabel* PreviewFrame = nullptr;
    QProgressBar* spSkinGauge1 = nullptr;
    QGroupBox* gbAD = nullptr;
    QLabel* ImageAD = nullptr;
    QGroupBox* gbFree = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* spSkinButton2 = nullptr;
    QPushButton* btnPause = nullptr;
    QPushButton* btnOK = nullptr;
    QTimer* TimerProgress = nullptr;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void showPreviewFrame();

    Hooks hooks_;
    std::shared_ptr<media::TPreviewMailbox> preview_;
    QSize seenAs_;  // the shape frames are shown at; empty: their own
};

}  // namespace vexapro
