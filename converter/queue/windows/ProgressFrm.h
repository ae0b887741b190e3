#pragma once
// The progress window of a run with realtime preview: one tab per previewed task showing
// its output frames live, a gauge with the percent and times of the shown task, Pause /
// Resume and Stop, and the after-conversion action.
//
// TPreviewer is the sink the encoder hands frames on its own thread: it keeps the newest
// frame and asks the main thread to show it, never waiting for the main thread itself.

#include "platform/media/conversion/Preview.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace converter {

class TfrmProgress;

// The frame hand-over between one encoder thread and the window.
struct PreviewFrameBox {
    std::mutex mutex;
    QImage latest;
    int frameNumber = 0;
    int64_t pts = 0;
    bool pending = false;          // a show request is on its way to the main thread
    std::atomic<bool> closed{false};
    QString fileName;              // the task's output file (the tab's hint)
};

class TPreviewer final : public media::PreviewSink {
public:
    TPreviewer(TfrmProgress* window, const QString& outputFileName);
    // Frees the tab on the main thread.
    ~TPreviewer() override;
    bool PaintFrame(const QImage& frame, int frameNumber, int64_t pts) override;

    const std::shared_ptr<PreviewFrameBox>& box() const { return box_; }

private:
    std::shared_ptr<PreviewFrameBox> box_;
    QPointer<TfrmProgress> window_;
};

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // GetTaskProgress of the main window: percent and text of the task writing a file.
        std::function<double(const QString& outputFile, QString& text)> taskProgress;
        std::function<bool()> paused;
        // A Yes/No question (caption, text); true for Yes.
        std::function<bool(const QString& text, const QString& caption)> askYesNo;
        int afterDoneMode = 1;
        QPixmap banner;
        QString bannerAnimation;  // a GIF file shown animated in place of banner
        QString bannerCaption;    // the advertisement's caption; empty: the group's own title
        bool noBanner = false;    // the advertisement service asked for none
        std::function<void()> bannerClicked;
    };

    explicit TfrmProgress(Hooks hooks, QWidget* mainWindow = nullptr);
    ~TfrmProgress() override;

    // A previewer for a task about to start.
    std::shared_ptr<TPreviewer> createPreviewer(const QString& outputFileName);

    void UpdateLanguage();
    // Shows or hides the window by whether tabs exist and updates the gauge.
    void Timer1Timer();
    void TabSheetShow(int index);
    // A tab's close button: asks, then requests the stop of that tab's task.
    void PageControlFPreviewClose(int index);
    void btnPauseResumeClick();
    int tabCount() const;

    bool UserClosed = true;
    bool Showed = false;
    QString CurentProgressFile;
    int CurentIndex = 0;

    QGroupBox* gbRealtimePreview = nullptr;
    QTabWidget* PageControlFPreview = nullptr;
    QProgressBar* spSkinGauge1 = nullptr;
    QPushButton* btnPauseResume = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnMin = nullptr;
    QLabel* lblAfterDone = nullptr;
    QComboBox* cmbAfterConversionDone = nullptr;
    QGroupBox* gbAD = nullptr;
    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;

signals:
    void pauseResumeRequested();
    // Stop All; the main window asks first. Closing the window while UserClosed asks too.
    void stopAllRequested();
    void stopTaskRequested(const QString& outputFileName);
    void afterDoneChanged(int mode);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    friend class TPreviewer;
    void showFrame(const std::shared_ptr<PreviewFrameBox>& box);
    void freeTab(const std::shared_ptr<PreviewFrameBox>& box);
    int tabOf(const PreviewFrameBox* box) const;
    void placeFrame(QWidget* page);
    void setMainEnabled(bool enabled);

    Hooks hooks_;
    QPointer<QWidget> mainWindow_;
};

}  // namespace converter
