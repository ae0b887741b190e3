/*
 * Shows live preview frames of running conversions, one tab per output file, with a progress bar,
 * an after-done choice, pause and stop buttons and an optional banner. An encoder thread hands
 * frames to a TPreviewer, which keeps only the latest one in a PreviewFrameBox shared with the
 * tab. It posts at most one showFrame request to the main thread while one is pending. The tab
 * appears with the first frame and is freed when the previewer is destroyed; once a box is closed,
 * later frames are dropped. Every 500 ms, Timer1 shows the window and disables the main window
 * while any tab exists, and moves the progress bar for the shown tab's file.
 */
#include "converter/queue/windows/ProgressFrm.h"

#include "common/MainThreadHandOff.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/windows/PreviewFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace converter {

namespace {

// One preview tab: black, with the frame fitted inside.
class PreviewPage final : public QWidget {
public:
    // Scaled contents stretch the pixmap to the label's geometry, which place sets from
    // FitPreviewFrame. Before the first frame the stored size is invalid, so the label gets an
    // empty rectangle.
    PreviewPage(std::shared_ptr<PreviewFrameBox> box, QWidget* parent) : QWidget(parent), box_(std::move(box))
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
        image_ = new QLabel(this);
        image_->setObjectName(QStringLiteral("FImage"));
        image_->setScaledContents(true);
    }
    const PreviewFrameBox* box() const { return box_.get(); }
    void setFrame(const QImage& frame)
    {
        frameSize_ = frame.size();
        image_->setPixmap(QPixmap::fromImage(frame));
        place();
    }
    void place()
    {
        image_->setGeometry(FitPreviewFrame(frameSize_.width(), frameSize_.height(), width(), height()));
    }

protected:
    // Resizing the tab fits the last frame again.
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    std::shared_ptr<PreviewFrameBox> box_;
    QLabel* image_;
    QSize frameSize_;
};

// Both section and key are Latin-1 C strings.
QString ui(const char* section, const char* key)
{
    return uiText(QLatin1String(section), QLatin1String(key));
}

}  // namespace

// The box is shared between this previewer on the encoder side and the tab, and carries the output
// file name that becomes the tab's tooltip.
TPreviewer::TPreviewer(TfrmProgress* window, const QString& outputFileName)
    : box_(std::make_shared<PreviewFrameBox>()), window_(window)
{
    box_->fileName = outputFileName;
}

// closed is set at once, so a showFrame still queued drops its frame. freeTab then removes the tab
// on the main thread, if one was ever made.
TPreviewer::~TPreviewer()
{
    box_->closed = true;
    // May run on an encoder thread: the tab goes on the main thread.
    common::postToMainThread(qApp, [window = window_, box = box_] {
        if (window)
            window->freeTab(box);
    });
}

// The frame, its number and its pts replace any frame not yet shown. pending stays true from the
// first unshown frame until showFrame takes it, so frames 1, 2 and 3 arriving before the main
// thread runs give one request that shows frame 3. Returns false once the box is closed.
bool TPreviewer::PaintFrame(const QImage& frame, int frameNumber, int64_t pts)
{
    if (box_->closed)
        return false;
    bool post = false;
    {
        std::lock_guard lock(box_->mutex);
        box_->latest = frame;
        box_->frameNumber = frameNumber;
        box_->pts = pts;
        post = !box_->pending;
        box_->pending = true;
    }
    // Only a request is posted; the encoder thread never waits for the main thread.
    if (post)
        common::postToMainThread(qApp, [window = window_, box = box_] {
            if (window)
                window->showFrame(box);
        });
    return !box_->closed;
}

// Created without a Qt parent; Timer1Timer centres it over mainWindow when it shows it.
TfrmProgress::TfrmProgress(Hooks hooks, QWidget* mainWindow)
    : QDialog(nullptr), hooks_(std::move(hooks)), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("frmProgress"));
    resize(660, 520);
    auto* root = new QVBoxLayout(this);

    gbRealtimePreview = new QGroupBox(this);
    gbRealtimePreview->setObjectName(QStringLiteral("gbRealtimePreview"));
    auto* previewLayout = new QVBoxLayout(gbRealtimePreview);
    PageControlFPreview = new QTabWidget(gbRealtimePreview);
    PageControlFPreview->setObjectName(QStringLiteral("PageControlFPreview"));
    PageControlFPreview->setTabPosition(QTabWidget::South);
    PageControlFPreview->setTabsClosable(true);
    PageControlFPreview->setMinimumSize(640, 360);
    PageControlFPreview->hide();
    previewLayout->addWidget(PageControlFPreview);
    root->addWidget(gbRealtimePreview, 1);

    spSkinGauge1 = new QProgressBar(this);
    spSkinGauge1->setObjectName(QStringLiteral("spSkinGauge1"));
    spSkinGauge1->setRange(0, 100);
    spSkinGauge1->setValue(0);
    spSkinGauge1->setTextVisible(true);
    spSkinGauge1->setFormat(QString());
    root->addWidget(spSkinGauge1);

    auto* row = new QHBoxLayout;
    lblAfterDone = new QLabel(this);
    lblAfterDone->setObjectName(QStringLiteral("lblAfterDone"));
    cmbAfterConversionDone = new QComboBox(this);
    cmbAfterConversionDone->setObjectName(QStringLiteral("cmbAfterConversionDone"));
    row->addWidget(lblAfterDone);
    row->addSpacing(2);
    row->addWidget(cmbAfterConversionDone);
    row->addStretch(1);
    btnPauseResume = new QPushButton(this);
    btnPauseResume->setObjectName(QStringLiteral("btnPauseResume"));
    btnStop = new QPushButton(this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnMin = new QPushButton(this);
    btnMin->setObjectName(QStringLiteral("btnMin"));
    btnMin->hide();
    row->addWidget(btnPauseResume);
    row->addWidget(btnStop);
    row->addWidget(btnMin);
    root->addLayout(row);

    gbAD = new QGroupBox(this);
    gbAD->setObjectName(QStringLiteral("gbAD"));
    auto* adLayout = new QVBoxLayout(gbAD);
    Image1 = new QLabel(gbAD);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    adLayout->addWidget(Image1);
    root->addWidget(gbAD);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    // UpdateLanguage fills the combo before afterDoneMode selects an entry in it.
    UpdateLanguage();
    cmbAfterConversionDone->setCurrentIndex(hooks_.afterDoneMode);
    cmbAfterConversionDone->setMinimumWidth(100);
    // The banner is hidden when it is switched off or when there is neither a picture nor an
    // animation; an animation is preferred over a still picture.
    if (hooks_.noBanner || (hooks_.banner.isNull() && hooks_.bannerAnimation.isEmpty())) {
        gbAD->hide();
    } else if (!hooks_.bannerAnimation.isEmpty()) {
        auto* movie = new QMovie(hooks_.bannerAnimation, QByteArray(), Image1);
        Image1->setMovie(movie);
        movie->start();
    } else {
        Image1->setPixmap(hooks_.banner);
    }
    // The event filter is installed only when a click hook exists.
    if (hooks_.bannerClicked) {
        Image1->setCursor(Qt::PointingHandCursor);
        Image1->installEventFilter(this);
    }

    connect(PageControlFPreview, &QTabWidget::currentChanged, this, &TfrmProgress::TabSheetShow);
    connect(PageControlFPreview, &QTabWidget::tabCloseRequested, this, &TfrmProgress::PageControlFPreviewClose);
    connect(btnPauseResume, &QPushButton::clicked, this, &TfrmProgress::btnPauseResumeClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmProgress::stopAllRequested);
    connect(btnMin, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(cmbAfterConversionDone, &QComboBox::activated, this, &TfrmProgress::afterDoneChanged);
    connect(Timer1, &QTimer::timeout, this, &TfrmProgress::Timer1Timer);
    Timer1->start();
}

TfrmProgress::~TfrmProgress()
{
    // Previewers still held by encoders find the window gone and drop their frames.
    for (int i = 0; i < PageControlFPreview->count(); ++i)
        if (auto* page = static_cast<PreviewPage*>(PageControlFPreview->widget(i)))
            const_cast<PreviewFrameBox*>(page->box())->closed = true;
    // Re-enables the main window that Timer1Timer may have disabled.
    setMainEnabled(true);
}

// A mouse release on the banner calls the hook and is consumed.
bool TfrmProgress::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Image1 && e->type() == QEvent::MouseButtonRelease && hooks_.bannerClicked) {
        hooks_.bannerClicked();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmProgress::UpdateLanguage()
{
    setWindowTitle(ui("ProgressTexts", "Title"));
    gbAD->setTitle(hooks_.bannerCaption.isEmpty() ? ui("ProgressTexts", "Product") : hooks_.bannerCaption);
    btnPauseResume->setText(ui("Main", "Menu_Actions_Pause"));
    btnMin->setText(ui("ProgressTexts", "Min"));
    btnStop->setText(ui("ProgressTexts", "Stop"));
    lblAfterDone->setText(ui("Options", "AfterConDone") + QStringLiteral(" : "));
    // The selection is kept across the refill; on the first call the combo is empty and current is
    // -1.
    const int current = cmbAfterConversionDone->currentIndex();
    cmbAfterConversionDone->clear();
    for (const char* key : {"NoAction", "OpenFolder", "Exit", "Shutdown", "Hibernate", "Standby"})
        cmbAfterConversionDone->addItem(ui("Options", key));
    cmbAfterConversionDone->setCurrentIndex(current);
}

// Each previewer gets its own box; no tab exists until the first non-null frame reaches showFrame.
std::shared_ptr<TPreviewer> TfrmProgress::createPreviewer(const QString& outputFileName)
{
    return std::make_shared<TPreviewer>(this, outputFileName);
}

int TfrmProgress::tabCount() const
{
    return PageControlFPreview->count();
}

// Searches the tabs for the page holding this box; returns -1 when there is none.
int TfrmProgress::tabOf(const PreviewFrameBox* box) const
{
    for (int i = 0; i < PageControlFPreview->count(); ++i)
        if (static_cast<PreviewPage*>(PageControlFPreview->widget(i))->box() == box)
            return i;
    return -1;
}

// pending is cleared and the image is taken under the mutex, so the next PaintFrame posts a new
// request. A closed box or a missing image changes nothing. The explicit TabSheetShow call makes
// the title, file and progress follow the tooltip set after addTab, even when setCurrentIndex
// emits nothing because the tab is already current.
void TfrmProgress::showFrame(const std::shared_ptr<PreviewFrameBox>& box)
{
    QImage frame;
    {
        std::lock_guard lock(box->mutex);
        box->pending = false;
        frame = std::move(box->latest);
        box->latest = QImage();
    }
    if (box->closed || frame.isNull())
        return;
    int index = tabOf(box.get());
    if (index < 0) {
        auto* page = new PreviewPage(box, PageControlFPreview);
        index = PageControlFPreview->addTab(page, QString());
        PageControlFPreview->setTabToolTip(index, box->fileName);
        PageControlFPreview->show();
        PageControlFPreview->setCurrentIndex(index);
        TabSheetShow(index);
    }
    static_cast<PreviewPage*>(PageControlFPreview->widget(index))->setFrame(frame);
}

// removeTab does not delete the page, so it is deleted here; the tab control hides when its last
// tab goes.
void TfrmProgress::freeTab(const std::shared_ptr<PreviewFrameBox>& box)
{
    const int index = tabOf(box.get());
    if (index < 0)
        return;
    QWidget* page = PageControlFPreview->widget(index);
    PageControlFPreview->removeTab(index);
    delete page;
    PageControlFPreview->setVisible(PageControlFPreview->count() > 0);
}

// A tab is named "Task N" the first time it is shown, with N counting up across this window, so
// numbers follow the order of first showing. The tab's tooltip becomes the file the progress bar
// follows, and the bar is updated at once.
void TfrmProgress::TabSheetShow(int index)
{
    if (index < 0 || index >= PageControlFPreview->count())
        return;
    if (PageControlFPreview->tabText(index).isEmpty()) {
        ++CurentIndex;
        PageControlFPreview->setTabText(index, ui("ProgressTexts", "Task") + QLatin1Char(' ')
                                                   + QString::number(CurentIndex));
    }
    CurentProgressFile = PageControlFPreview->tabToolTip(index);
    gbRealtimePreview->setTitle(QFileInfo(CurentProgressFile).fileName());
    Timer1Timer();
}

void TfrmProgress::setMainEnabled(bool enabled)
{
    if (mainWindow_)
        mainWindow_->setEnabled(enabled);
}

// While tabs exist, the window is centred on the main window, shown, and the main window disabled,
// whenever the window is hidden or the main window is enabled again. Without tabs, a visible
// window hides and enables the main window. The bar moves only for a percentage above 0, clamped
// to 100 and rounded: 57.6 gives 58, 130 gives 100.
void TfrmProgress::Timer1Timer()
{
    if (PageControlFPreview->count() > 0) {
        if (!isVisible() || (mainWindow_ && mainWindow_->isEnabled())) {
            setMainEnabled(false);
            if (mainWindow_) {
                const QRect m = mainWindow_->frameGeometry();
                move(m.left() + (m.width() - width()) / 2, m.top() + (m.height() - height()) / 2);
            }
            show();
            raise();
        }
    } else if (isVisible()) {
        hide();
        setMainEnabled(true);
    }
    if (hooks_.taskProgress && !CurentProgressFile.isEmpty()) {
        QString text;
        const double percent = hooks_.taskProgress(CurentProgressFile, text);
        if (percent > 0) {
            spSkinGauge1->setFormat(text);
            spSkinGauge1->setValue(static_cast<int>(std::lround(std::min(percent, 100.0))));
        }
    }
}

// Without an askYesNo hook, or on a No answer, nothing happens. The tab stays until its previewer
// is destroyed and freeTab removes it.
void TfrmProgress::PageControlFPreviewClose(int index)
{
    if (index < 0 || index >= PageControlFPreview->count())
        return;
    // The tab's own task is stopped, whichever tab is shown at the moment.
    const QString file = PageControlFPreview->tabToolTip(index);
    const QString caption = QApplication::applicationDisplayName() + QStringLiteral(" - ") + ui("Dialog", "Stop");
    if (!hooks_.askYesNo || !hooks_.askYesNo(ui("Dialog", "StopSelect"), caption))
        return;
    emit stopTaskRequested(file);
}

// The paused hook is read after the signal; with a direct connection the handlers have already
// run, so the button names the next action: Resume when paused, Pause otherwise.
void TfrmProgress::btnPauseResumeClick()
{
    emit pauseResumeRequested();
    const bool paused = hooks_.paused && hooks_.paused();
    btnPauseResume->setText(ui("Main", paused ? "Menu_Actions_Resume" : "Menu_Actions_Pause"));
}

// While UserClosed is set, a close becomes stopAllRequested and the close itself is refused.
// Otherwise the main window is enabled again and the window closes.
void TfrmProgress::closeEvent(QCloseEvent* e)
{
    if (UserClosed) {
        // Closing means Stop All; the main window asks and the window stays when it is refused.
        e->ignore();
        emit stopAllRequested();
        return;
    }
    setMainEnabled(true);
    QDialog::closeEvent(e);
}

// Escape is routed through close, so the closeEvent rule applies to it too.
void TfrmProgress::reject()
{
    close();
}

}  // namespace converter
