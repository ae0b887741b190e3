/*
 * Plays the album's pictures as a slide show in a fixed-size picture control, with the album's
 * music behind it. The loader decodes pictures ahead: each transition's start asks for the next
 * one. A timer, restarted when a transition starts or stops, triggers the next transition after
 * the display time. If the timer fires while a picture is still loading, the transition waits for
 * pictureLoaded, and tickets make every load but the latest ignored. The spin boxes change the
 * delays live and report them in microseconds. closeShow stops the timer, control, loader and
 * music once, whether it is reached from done or from the destructor.
 */
#include "album/dialogs/preview/PreviewFrm.h"

#include "album/dialogs/preview/SlidePictureLoader.h"
#include "album/dialogs/preview/SlideShowMusic.h"
#include "album/render/effects/Effect.h"
#include "album/dialogs/DialogControls.h"
#include "album/render/texts/AlbumTexts.h"
#include "platform/media/player/Player.h"
#include "platform/ui/PicShow.h"

#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace album::preview {

namespace {

using dialogs::named;

// Every text of this dialog comes from the Previewfrm section.
QString text(const char* key)
{
    return albumText(QStringLiteral("Previewfrm"), QLatin1String(key));
}

}  // namespace

TfrmPreview::TfrmPreview(SlideShowSetup setup, platform::ui::UiServices services, QString applicationTitle,
                         QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), services_(std::move(services)),
      applicationTitle_(std::move(applicationTitle)),
      sequence_(int(setup_.pictures.size()), setup_.transitions)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(applicationTitle_ + QStringLiteral(" - ") + text("Caption"));
    // The delays are converted once from the setup's microsecond values; later changes come only
    // from the spin boxes.
    pictureDelay_ = pictureDelayMs(setup_.PictureDelayTime);
    transitionDelay_ = transitionStepMs(setup_.TransitionDelayTime);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    PicShow = named(new platform::ui::TPicShow(this, album::effects::drawTransition), "PicShow");
    PicShow->setFixedSize(kShowWidth, kShowHeight);
    PicShow->SetStep(1);
    PicShow->SetCenter(true);
    PicShow->SetStretch(true);
    PicShow->SetProportional(true);
    PicShow->SetBgMode(platform::ui::TBgMode::Tile);
    PicShow->SetBgColor(Qt::black);
    PicShow->SetBgPicture(setup_.background);
    // Steps are drawn off the main thread, so a full-screen frame never delays the next step.
    PicShow->SetThreaded(true);
    PicShow->setToolTip(text("FullScreen"));
    PicShow->setFocusPolicy(Qt::StrongFocus);
    PicShow->installEventFilter(this);
    root->addWidget(PicShow);

    auto* status = named(new QWidget(this), "StatusBar");
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(6, 3, 6, 3);
    lblImagedisplaytime = named(new QLabel(text("Imagedisplaytime"), status), "lblImagedisplaytime");
    sePictureDelay = named(new QDoubleSpinBox(status), "sePictureDelay");
    sePictureDelay->setRange(0.2, 1000);
    lblImageTranTime = named(new QLabel(text("ImageTranTime"), status), "lblImageTranTime");
    seTransitionDelay = named(new QDoubleSpinBox(status), "seTransitionDelay");
    seTransitionDelay->setRange(0.2, 10);
    for (QDoubleSpinBox* s : {sePictureDelay, seTransitionDelay}) {
        s->setDecimals(1);
        s->setSingleStep(0.2);
    }
    row->addWidget(lblImagedisplaytime);
    row->addWidget(sePictureDelay);
    row->addWidget(new QLabel(text("Second"), status));
    row->addSpacing(16);
    row->addWidget(lblImageTranTime);
    row->addWidget(seTransitionDelay);
    row->addWidget(new QLabel(text("Second"), status));
    row->addStretch(1);
    root->addWidget(status);
    // The player's screen: the show's sound has no picture.
    Panel1 = named(new QWidget(this), "Panel1");
    Panel1->hide();
    // The fixed-size constraint makes the dialog fit the fixed picture control and the status row.
    root->setSizeConstraint(QLayout::SetFixedSize);

    Timer = named(new QTimer(this), "Timer");
    Timer->setSingleShot(true);
    // A coarse timer may be off by 5 % of a picture's display time.
    Timer->setTimerType(Qt::PreciseTimer);
    connect(Timer, &QTimer::timeout, this, &TfrmPreview::TimerTimer);
    // The timer is restarted both when a transition starts and when it stops; restartTimer decides
    // from the control's busy state whether it runs.
    connect(PicShow, &platform::ui::TPicShow::OnStart, this, [this] {
        RestartTimer();
        LoadPicture();  // the next picture loads while this transition plays
    });
    connect(PicShow, &platform::ui::TPicShow::OnStop, this, &TfrmPreview::RestartTimer);
    connect(PicShow, &platform::ui::TPicShow::OnDblClick, this, [this] { SetFullScreen(!fullScreen_); });

    // The player, music and loader are made before the first picture request, which needs loader_.
    FFPlayer = new media::TFFPlayer(this);
    music_ = std::make_unique<SlideShowMusic>(*FFPlayer);
    loader_ = std::make_unique<SlidePictureLoader>(this);
    loader_->onLoaded = [this](const LoadedSlide& slide) { pictureLoaded(slide); };

    // creating_ is set while the spins get their start values and the first picture is requested.
    creating_ = true;
    // Microseconds are shown as seconds, e.g. 3,000,000 gives 3.0; values below the spin range are
    // raised to 0.2.
    sePictureDelay->setValue(setup_.PictureDelayTime / 1000000.0);
    seTransitionDelay->setValue(setup_.TransitionDelayTime / 1000000.0);
    connect(sePictureDelay, &QDoubleSpinBox::valueChanged, this, &TfrmPreview::spinChanged);
    connect(seTransitionDelay, &QDoubleSpinBox::valueChanged, this, &TfrmPreview::spinChanged);
    // The first transition takes the time shown, like every later one.
    PicShow->SetDelay(transitionDelay_);
    // The first picture is requested before the timer starts, so the first timeout may find it
    // still loading and wait for it.
    LoadPicture();
    RestartTimer();
    creating_ = false;
}

TfrmPreview::~TfrmPreview()
{
    closeShow();
}

bool TfrmPreview::musicPlaying() const
{
    return FFPlayer->IsOpen();
}

QSize TfrmPreview::areaSize() const
{
    return PicShow->size();
}

void TfrmPreview::LoadPicture()
{
    // An empty picture list never requests anything, so the control keeps its background.
    if (closed_ || sequence_.count() == 0)
        return;
    fileLoading_ = true;
    // The sequence advances at request time. loadingPlace_ remembers the index so a full-screen
    // switch can decode the same picture again.
    loadingPlace_ = sequence_.advance();
    // The new ticket replaces the previous one, so any older pending result is ignored.
    ticket_ = loader_->request(setup_.pictures[loadingPlace_], areaSize());
}

void TfrmPreview::pictureLoaded(const LoadedSlide& slide)
{
    // A result for an older request, or one arriving after close, is dropped without touching the
    // loading flags.
    if (closed_ || slide.ticket != ticket_)
        return;
    // A file of another kind, or one that cannot be decoded, leaves the picture before it.
    if (!slide.picture.isNull())
        PicShow->SetPicture(slide.picture);
    fileLoading_ = false;
    // A timeout that came during loading set transitionWaiting_; the transition starts here
    // instead.
    if (transitionWaiting_) {
        transitionWaiting_ = false;
        PlayTransition();
    }
}

void TfrmPreview::RestartTimer()
{
    if (closed_)
        return;
    // restartTimer makes the decision; a disabled result also stops a pending timer.
    const TimerDecision d = restartTimer(PicShow->Busy(), sequence_.count(), timerStarted_, pictureDelay_);
    if (!d.enabled) {
        Timer->stop();
        return;
    }
    Timer->start(d.intervalMs);
}

void TfrmPreview::TimerTimer()
{
    if (fileLoading_) {
        transitionWaiting_ = true;  // starts as soon as the picture is there
        return;
    }
    PlayTransition();
}

void TfrmPreview::PlayTransition()
{
    // The timer is stopped first, so a transition started from pictureLoaded gets no later timeout
    // from the old interval.
    Timer->stop();
    if (closed_ || sequence_.count() == 0)
        return;
    // A transition still running is stopped before the new one starts.
    if (PicShow->Busy())
        PicShow->Stop();
    const int transition = sequence_.transition();
    PicShow->SetStyle(transition);
    // The index is reduced modulo the count, e.g. index 7 of 5 pictures reports picture 2.
    emit transitionStarted(sequence_.PictureIndex() % sequence_.count(), transition);
    PicShow->Execute();
}

void TfrmPreview::spinChanged()
{
    if (creating_)
        return;
    // Both delays are recomputed even when only one spin changed. The emitted values are
    // microseconds, e.g. 2.4 s gives 2,400,000.
    pictureDelay_ = pictureDelayMsForSeconds(sePictureDelay->value());
    transitionDelay_ = transitionStepMsForSeconds(seTransitionDelay->value());
    PicShow->SetDelay(transitionDelay_);
    emit delaysChanged(sePictureDelay->value() * 1000000, seTransitionDelay->value() * 1000000);
}

void TfrmPreview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Music starts on the first show only, not in the constructor and not on later shows.
    if (!playerStarted_) {
        playerStarted_ = true;
        InitPlayer();
    }
}

void TfrmPreview::InitPlayer()
{
    const SlideShowMusic::Start started = music_->start(setup_.music, Panel1);
    // Only a player failure is reported; a silent show is not an error.
    if (started != SlideShowMusic::Start::PlayerFailed)
        return;  // playing, or a silent show (no songs, or the first one unreadable)
    const QString message = albumText(QStringLiteral("Dialog"), QStringLiteral("Error")) + QLatin1Char('\n') +
                            music_->problem();
    // The message text is copied into the queued call; services_ and the title are read from this
    // dialog when the call runs.
    platform::ui::showQueued(this, [this, message] {
        if (services_.showMessage)
            services_.showMessage(message, applicationTitle_, true);
    });
}

void TfrmPreview::SetFullScreen(bool on)
{
    // Repeated requests, such as Escape while windowed, and any call after close do nothing.
    if (on == fullScreen_ || closed_)
        return;
    fullScreen_ = on;
    if (on) {
        PicShow->setToolTip(QString());
        // With no parent, the control becomes its own frameless top-level window covering the
        // dialog's screen, or the primary screen if the dialog has none.
        PicShow->setParent(nullptr);
        PicShow->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        PicShow->setMinimumSize(0, 0);
        PicShow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen)
            PicShow->setGeometry(screen->geometry());
        PicShow->showFullScreen();
        PicShow->setCursor(Qt::BlankCursor);
    } else {
        PicShow->setParent(this);
        PicShow->setFixedSize(kShowWidth, kShowHeight);
        // Back in the window, the control goes to the top of the layout, above the status row.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, PicShow);
        PicShow->setToolTip(text("FullScreen"));
        PicShow->unsetCursor();
        PicShow->show();
    }
    PicShow->activateWindow();
    PicShow->setFocus();
    // The picture waiting for the next transition is decoded again for the new size.
    if (sequence_.count() > 0 && sequence_.PictureIndex() >= 0) {
        fileLoading_ = true;
        ticket_ = loader_->request(setup_.pictures[loadingPlace_], areaSize());
    }
}

void TfrmPreview::keyPressEvent(QKeyEvent* e)
{
    // Escape leaves full screen and nothing else: the show is closed with its window button.
    if (e->key() == Qt::Key_Escape) {
        SetFullScreen(false);
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* e)
{
    // The control holds focus in full screen, so Escape is caught here as well as in
    // keyPressEvent.
    if (watched == PicShow && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        SetFullScreen(false);
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmPreview::closeShow()
{
    // closeShow runs from done and again from the destructor; the second call returns here.
    if (closed_)
        return;
    closed_ = true;
    Timer->stop();
    // The control's stop event must not start anything any more.
    PicShow->disconnect(this);
    PicShow->Stop();
    if (fullScreen_) {
        // A top-level window of its own: it goes with the dialog.
        PicShow->hide();
        PicShow->setParent(this);
    }
    // The loader and music are released last, once the timer and control can no longer call into
    // them.
    loader_.reset();
    music_.reset();
}

void TfrmPreview::done(int r)
{
    closeShow();
    QDialog::done(r);
}

}  // namespace album::preview
