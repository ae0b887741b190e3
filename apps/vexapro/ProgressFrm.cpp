/*
 * Builds the progress window at fixed pixel positions and leaves every run action to Hooks. After
 * the first show or activation, event() queues FormActivate, which starts the polling timer and
 * the run. updateProgress then reads the snapshot every 250 ms, and the preview mailbox's
 * frameReady brings frames to showPreviewFrame. Closing goes through stopConverter and userStopped
 * while UseCloseWindow is set; both closeEvent and the destructor enable the main window again.
 */
#include "apps/vexapro/ProgressFrm.h"

#include "album/lists/DurationText.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/WindowText.h"

#include <QCloseEvent>
#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace vexapro {

namespace {

// The preview area is 640 by 360; kAdHeight is the height of the hidden boxes.
constexpr int kAreaWidth = 640;
constexpr int kAreaHeight = 360;
constexpr int kAdHeight = 166;
constexpr int kPollMs = 250;

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

// Worked examples: a size of 0 or below gets the 4:3 panel. 1280x720 passes 1280*9 == 720*16 and
// fills the area. For 2560x1080, the width 2560*360/1080 = 853 rounds to 852, which exceeds 640,
// so the height is 1080*640/2560 = 270 and the panel is {0, 45, 640, 270}. The products use
// int64_t so w*9 cannot overflow int.
QRect previewPanelRect(int frameWidth, int frameHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return {80, 0, 480, kAreaHeight};
    const int64_t w = frameWidth, h = frameHeight;
    if (w * 9 == h * 16)
        return {0, 0, kAreaWidth, kAreaHeight};
    if (w * 3 == h * 4)
        return {80, 0, 480, kAreaHeight};
    // Masking with ~1 rounds the width down to an even number; for 1000x1000 it gives 360, centred
    // at x = 140.
    const int64_t width = (w * kAreaHeight / h) & ~int64_t(1);
    if (width <= kAreaWidth)
        return {int((kAreaWidth - width) / 2), 0, int(width), kAreaHeight};
    const int height = int(h * kAreaWidth / w);
    return {0, (kAreaHeight - height) / 2, kAreaWidth, height};
}

// The byte count is divided by 1048576 to give MiB, and the four values follow the order of the
// "Converting" text's placeholders.
QString progressGaugeText(double percent, int64_t timeLength, const QString& timePair, int64_t bytes)
{
    return album::albumTexts().format(QStringLiteral("Status"), QStringLiteral("Converting"),
                                      {percent, album::FormatDuration(2, timeLength), timePair,
                                       double(bytes) / 1048576.0});
}

// The dialog has no parent, so it is a top-level window; the owner is used only to centre it. The
// caller owns it because WA_DeleteOnClose is off.
TPregressFrm::TPregressFrm(Hooks hooks, int64_t timeLength, QWidget* owner)
    : QDialog(nullptr), hooks_(std::move(hooks)), preview_(std::make_shared<media::TPreviewMailbox>())
{
    setObjectName(QStringLiteral("PregressFrm"));
    // No caption buttons; the window stays in front of the disabled main window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose, false);

    spSkinPanel1 = named(new QWidget(this), "spSkinPanel1");
    spSkinPanel1->setGeometry(10, 10, kAreaWidth, kAreaHeight);
    Panel1 = named(new QWidget(spSkinPanel1), "Panel1");
    Panel1->setGeometry(0, 0, kAreaWidth, kAreaHeight);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: black; }"));
    Panel1->setAttribute(Qt::WA_StyledBackground, true);
    Panel2 = named(new QWidget(Panel1), "Panel2");
    Panel2->setGeometry(80, 0, 480, kAreaHeight);
    PageControlFPreview = named(new QTabWidget(Panel2), "PageControlFPreview");
    PageControlFPreview->setTabPosition(QTabWidget::South);
    // The tab bar is hidden, so the single page only holds the preview label.
    PageControlFPreview->tabBar()->hide();
    PageControlFPreview->setDocumentMode(true);
    auto* page = new QWidget;
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    PreviewFrame = named(new QLabel(page), "PreviewFrame");
    PreviewFrame->setAlignment(Qt::AlignCenter);
    PreviewFrame->setStyleSheet(QStringLiteral("background: black;"));
    pageLayout->addWidget(PreviewFrame);
    PageControlFPreview->addTab(page, QString());
    auto* panelLayout = new QHBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(PageControlFPreview);

    spSkinGauge1 = named(new QProgressBar(this), "spSkinGauge1");
    spSkinGauge1->setRange(0, 100);
    spSkinGauge1->setTextVisible(true);
    spSkinGauge1->setAlignment(Qt::AlignCenter);
    spSkinGauge1->setGeometry(10, kAreaHeight + 20, kAreaWidth, 24);

    // The recommendation boxes are never shown; the window is made shorter by their height.
    gbAD = named(new QGroupBox(this), "gbAD");
    ImageAD = named(new QLabel(gbAD), "ImageAD");
    gbFree = named(new QGroupBox(this), "gbFree");
    Image1 = named(new QLabel(gbFree), "Image1");
    spSkinButton2 = named(new QPushButton(gbFree), "spSkinButton2");
    gbAD->setGeometry(10, kAreaHeight + 54, kAreaWidth, kAdHeight);
    gbFree->setGeometry(10, kAreaHeight + 54, kAreaWidth, kAdHeight);
    gbAD->hide();
    gbFree->hide();

    // The buttons take the place where the hidden boxes would start (360 + 54 = 414).
    const int buttonsTop = kAreaHeight + 54;
    btnPause = named(new QPushButton(this), "btnPause");
    btnOK = named(new QPushButton(this), "btnOK");
    btnOK->setGeometry(kAreaWidth + 10 - 100, buttonsTop, 100, 28);
    btnPause->setGeometry(kAreaWidth + 10 - 208, buttonsTop, 100, 28);
    btnOK->setAutoDefault(false);
    btnPause->setAutoDefault(false);
    // The kAdHeight terms cancel, giving a fixed size of 660 by 452 (414 + 28 + 10).
    setFixedSize(kAreaWidth + 20, buttonsTop + 28 + kAdHeight + 10 - kAdHeight);

    // Before the first snapshot the gauge shows zeros with the output length.
    spSkinGauge1->setFormat(progressGaugeText(0.0, timeLength, QStringLiteral("00:00 / 00:00"), 0));
    UseCloseWindow = true;
    GetLanguage();

    connect(btnPause, &QPushButton::clicked, this, &TPregressFrm::btnPauseClick);
    connect(btnOK, &QPushButton::clicked, this, &TPregressFrm::btnOKClick);
    connect(preview_.get(), &media::TPreviewMailbox::frameReady, this, &TPregressFrm::showPreviewFrame);
    TimerProgress = named(new QTimer(this), "TimerProgress");
    TimerProgress->setInterval(kPollMs);
    connect(TimerProgress, &QTimer::timeout, this, &TPregressFrm::updateProgress);

    if (owner) {
        const QRect o = owner->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
}

// The mailbox is closed and the main window enabled even when closeEvent never ran.
TPregressFrm::~TPregressFrm()
{
    preview_->Close();
    if (hooks_.enableMainWindow)
        hooks_.enableMainWindow(true);
}

void TPregressFrm::GetLanguage()
{
    setWindowTitle(text("Progress", "Caption"));
    btnOK->setText(text("ToolBar", "StopConvert"));
    btnPause->setText(text("Menu", "Pause"));
    gbFree->setTitle(text("Progress", "Product"));
    spSkinButton2->setText(text("Progress", "MoreAbout"));
}

void TPregressFrm::sizePreview(int frameWidth, int frameHeight)
{
    Panel2->setGeometry(previewPanelRect(frameWidth, frameHeight));
    seenAs_ = QSize(std::max(0, frameWidth), std::max(0, frameHeight));
}

// Both Show and WindowActivate may queue FormActivate before it runs; the Tag check there makes
// the second call do nothing. Queuing lets the event finish first.
bool TPregressFrm::event(QEvent* e)
{
    // The run starts once the window is up: at its first activation, or its first showing
    // where no window manager activates it.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && Tag == 0)
        QMetaObject::invokeMethod(this, &TPregressFrm::FormActivate, Qt::QueuedConnection);
    return QDialog::event(e);
}

void TPregressFrm::FormActivate()
{
    if (Tag != 0)
        return;
    // Tag is set before start, so an activation during start cannot start the run twice.
    Tag = 1;
    TimerProgress->start();
    if (hooks_.start)
        hooks_.start();
}

void TPregressFrm::btnPauseClick()
{
    // Without a paused hook, a click always takes the pause branch.
    if (hooks_.paused && hooks_.paused()) {
        if (hooks_.resume)
            hooks_.resume();
        btnPause->setText(text("Menu", "Pause"));
    } else {
        if (hooks_.pause)
            hooks_.pause();
        btnPause->setText(text("Menu", "Resume"));
    }
}

void TPregressFrm::btnOKClick()
{
    if (hooks_.stopConverter)
        hooks_.stopConverter();
}

void TPregressFrm::updateProgress()
{
    if (!hooks_.progress)
        return;
    const View v = hooks_.progress();
    // Until the run reports progress, the gauge keeps its initial text and value.
    if (!v.converting)
        return;
    spSkinGauge1->setValue(std::clamp(v.gauge, 0, 100));
    spSkinGauge1->setFormat(v.text);
    // A stop asked elsewhere may have paused and resumed the run.
    if (hooks_.paused)
        btnPause->setText(text("Menu", hooks_.paused() ? "Resume" : "Pause"));
}

void TPregressFrm::showPreviewFrame()
{
    // Only the newest frame is taken, and frames are dropped while the label is hidden.
    const QImage frame = preview_->takeFrame();
    if (frame.isNull() || !PreviewFrame->isVisible())
        return;
    // A disc's frame has pixels that are not square: it is shown at the shape it is seen at.
    const QSize shape = seenAs_.isEmpty() ? frame.size() : seenAs_;
    // The frame is drawn at the seen shape scaled into the label, ignoring its own pixel size. For
    // example, a seen shape of 640x480 in a 480x360 label gives a 480x360 picture.
    PreviewFrame->setPixmap(QPixmap::fromImage(frame.scaled(shape.scaled(PreviewFrame->size(), Qt::KeepAspectRatio),
                                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TPregressFrm::closeEvent(QCloseEvent* e)
{
    // On a declined stop, canClose is false, the main window stays disabled and the close is
    // refused. When UseCloseWindow is cleared, the window closes without asking.
    if (UseCloseWindow) {
        if (hooks_.stopConverter)
            hooks_.stopConverter();
        const bool canClose = hooks_.userStopped && hooks_.userStopped();
        if (hooks_.enableMainWindow)
            hooks_.enableMainWindow(canClose);
        if (!canClose) {
            e->ignore();
            return;
        }
    }
    TimerProgress->stop();
    preview_->Close();
    if (hooks_.enableMainWindow)
        hooks_.enableMainWindow(true);
    e->accept();
}

// Routing Escape through close() sends it to closeEvent instead of QDialog's plain hide.
void TPregressFrm::reject()
{
    // Escape asks as the close does.
    close();
}

}  // namespace vexapro
