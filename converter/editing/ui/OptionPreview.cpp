/*
 * A preview widget that owns a player drawing into a black panel that grows with its space. A wait
 * picture and a failure message share one cell over the panel, and a bar below holds the trim
 * track, play, stop and the time label. Opening takes the source from previewFile when set, else
 * from source_, then pushes the filter text, flips, aspect and sound choices into the player. The
 * phase goes Loading, then Ready or Failed, and setPhase turns each phase into a Readiness that
 * enables the controls and is emitted. The player's open, position and state events drive the
 * track and label through ReactToPosition and ReactToState.
 */
#include "converter/editing/ui/OptionPreview.h"

#include "common/MainThreadHandOff.h"
#include "converter/editing/ui/TrimTrack.h"
#include "converter/queue/UiTextTable.h"
#include "platform/ui/CoalescedSeek.h"
#include "platform/ui/SkinPictures.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace converter::editing {

namespace {

// The panel's minimum width reaches one marker width and 2 pixels past the end marker's resting
// place.
constexpr int kPanelWidth = kEndMarkerHome + kMarkerWidth + 2;
constexpr int kPanelHeight = 270;

// showPlayPicture shows one of these glyphs and stores pictureIndex 0 or 1 beside it; play() reads
// that index to know which glyph is up.
const QString kPlayText = QStringLiteral("▶");
const QString kPauseText = QStringLiteral("❚❚");

}  // namespace

OptionPreview::OptionPreview(QWidget* parent) : QWidget(parent)
{
    // Registering Readiness lets readinessChanged carry it over queued connections.
    qRegisterMetaType<Readiness>();
    setObjectName(QStringLiteral("OptionPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The panel grows with the room it is given; the player fits the picture into it.
    ScreenPreview = new QWidget(this);
    ScreenPreview->setObjectName(QStringLiteral("ScreenPreview"));
    ScreenPreview->setMinimumSize(kPanelWidth, kPanelHeight);
    ScreenPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ScreenPreview->setAttribute(Qt::WA_StyledBackground);
    ScreenPreview->setStyleSheet(QStringLiteral("#ScreenPreview { background: black; }"));
    layout->addWidget(ScreenPreview, 1);
    // The wait picture and the message both sit in cell (0,0), so they overlap in the panel's
    // centre; setPhase raises whichever one it shows.
    auto* over = new QGridLayout(ScreenPreview);
    over->setContentsMargins(0, 0, 0, 0);

    waitPicture_ = new QLabel(ScreenPreview);
    waitPicture_->setObjectName(QStringLiteral("PreviewWait"));
    waitPicture_->setAlignment(Qt::AlignCenter);
    waitPicture_->hide();
    over->addWidget(waitPicture_, 0, 0);
    message_ = new QLabel(ScreenPreview);
    message_->setObjectName(QStringLiteral("PreviewMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: white; background: black; padding: 12px;"));
    message_->hide();
    over->addWidget(message_, 0, 0);

    // The bar under the picture: the time track, play, stop and the time.
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("PreviewBar"));
    auto* buttons = new QHBoxLayout(bar_);
    buttons->setContentsMargins(0, 2, 0, 2);
    track_ = new TrimTrack(bar_);
    btnPlay = new QToolButton(bar_);
    btnPlay->setObjectName(QStringLiteral("btnPlay"));
    btnStop = new QToolButton(bar_);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setText(QStringLiteral("■"));
    btnStop->setToolTip(converter::uiText(QStringLiteral("Hint"), QStringLiteral("StopPreHint")));
    lblTime = new QLabel(QStringLiteral("0:00:00/0:00:00"), bar_);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    buttons->addWidget(track_);
    buttons->addWidget(btnPlay);
    buttons->addWidget(btnStop);
    buttons->addWidget(lblTime);
    buttons->addStretch();
    layout->addWidget(bar_);
    // The button starts with the play glyph and the PlayHint tooltip.
    showPlayPicture(false, QStringLiteral("PlayHint"));

    FFPlayer1 = new media::TFFPlayer(this);
    FFPlayer1->setObjectName(QStringLiteral("FFPlayer1"));
    connect(FFPlayer1, &media::TFFPlayer::OnFileOpen, this, &OptionPreview::FFPlayer1FileOpen);
    connect(FFPlayer1, &media::TFFPlayer::OnPosition, this, &OptionPreview::FFPlayer1Position);
    connect(FFPlayer1, &media::TFFPlayer::OnState, this, &OptionPreview::FFPlayer1State);
    // A player error takes the same path as a failed open: the player is closed and the message is
    // shown in the Failed phase.
    connect(FFPlayer1, &media::TFFPlayer::OnError, this, [this](const QString& message) { fail(message); });

    // The dialog's hooks, read on the player's threads; set before the first play.
    FFPlayer1->OnVideoHook = [this](const media::TVideoHookInfo& info) {
        // Each hook is tested on every call, so an unset hook is skipped even while its switch is
        // on.
        if (videoHook)
            videoHook(*info.picture, info.pts);
    };
    FFPlayer1->OnFrameHook = [this](const media::TFrameHookInfo& info) {
        if (frameHook)
            frameHook(info.frame, info.pts);
    };
    FFPlayer1->OnAudioHook = [this](const media::TAudioHookInfo& info) {
        if (audioHook)
            audioHook(info.samples, info.frames, info.channels);
    };
    // All three hooks start switched off; the dialog turns on only those it needs.
    setHooksOn(false, false, false);

    TimerPlay = new QTimer(this);
    TimerPlay->setObjectName(QStringLiteral("TimerPlay"));
    TimerPlay->setSingleShot(true);
    TimerPlay->setInterval(500);
    connect(TimerPlay, &QTimer::timeout, this, [this] {
        // The timer is started by startAfterShow. It seeks only if play() reached Ready: a
        // positive startAt_ goes there, and -1 goes to the player's current position. A failed
        // open leaves the phase Failed, so no seek is made.
        const int64_t at = startAt_;
        play();
        if (phase_ == PreviewPhase::Ready)
            seek(at > 0 ? at : FFPlayer1->CurrentPosition());
    });

    connect(btnPlay, &QToolButton::clicked, this, &OptionPreview::play);
    connect(btnStop, &QToolButton::clicked, this, &OptionPreview::stop);
    // The slider's moves are merged: the player is not reopened for every step of a drag.
    auto* seeks = new platform::ui::CoalescedSeek(
        [this](int64_t position) {
            // Unlike seek(), the merged position is passed on unclamped, and it is dropped while
            // nothing is open.
            if (FFPlayer1->IsOpen())
                FFPlayer1->Seek(position);
        },
        150, this);
    connect(track_, &TrimTrack::seekRequested, seeks, &platform::ui::CoalescedSeek::request);
    // Holding the slider or a marker pauses; the slider and the position marker resume after.
    auto pauseForDrag = [this] {
        // playingBefore_ remembers whether this hold paused a playing preview, so the release
        // resumes only what the hold stopped.
        playingBefore_ = FFPlayer1->IsOpen() && !FFPlayer1->Paused();
        if (playingBefore_)
            FFPlayer1->TogglePause();
    };
    connect(track_, &TrimTrack::sliderHeld, this, [this, pauseForDrag](bool held) {
        if (held)
            pauseForDrag();
        else if (playingBefore_ && FFPlayer1->Paused())
            FFPlayer1->TogglePause();
    });
    connect(track_, &TrimTrack::markerDragStarted, this, [pauseForDrag](MarkerKind) { pauseForDrag(); });
    connect(track_, &TrimTrack::markerDragFinished, this, [this](MarkerKind kind) {
        // For markers, PlaybackAroundDrag decides by kind whether playback resumes when the drag
        // ends.
        if (PlaybackAroundDrag(kind, playingBefore_).resumeAtEnd && FFPlayer1->Paused())
            FFPlayer1->TogglePause();
    });
    // Starting in Closed makes the controls match a Readiness before any open.
    setPhase(PreviewPhase::Closed);
}

OptionPreview::~OptionPreview()
{
    // The hooks read this object: the player's threads end first.
    FFPlayer1->Close();
}

void OptionPreview::postToUi(std::function<void()> fn)
{
    common::postToMainThread(this, std::move(fn));
}

void OptionPreview::showPlayPicture(bool pause, const QString& hintKey)
{
    // Index 1 means the pause glyph is showing. An empty hintKey keeps the current tooltip.
    btnPlay->setText(pause ? kPauseText : kPlayText);
    btnPlay->setProperty("pictureIndex", pause ? 1 : 0);
    if (!hintKey.isEmpty())
        btnPlay->setToolTip(converter::uiText(QStringLiteral("Hint"), hintKey));
}

void OptionPreview::setPhase(PreviewPhase phase)
{
    phase_ = phase;
    const Readiness r = ReadinessOf(phase);
    // The panel is enabled when the readiness allows the preview area, and also while Closed.
    ScreenPreview->setEnabled(r.previewArea || phase == PreviewPhase::Closed);
    track_->setEnabled(r.previewArea);
    btnPlay->setEnabled(r.playStop);
    btnStop->setEnabled(r.playStop);
    if (r.waitPicture) {
        // The movie is built on the first wait and reused afterwards. An invalid movie still
        // leaves the label shown, without animation.
        if (!waitMovie_) {
            platform::ui::skinPicture(QStringLiteral("Previewimage"));   // the skin's resources
            waitMovie_ = new QMovie(QStringLiteral(":/skin/PreviewWait.gif"), QByteArray(), this);
        }
        if (waitMovie_->isValid()) {
            waitPicture_->setMovie(waitMovie_);
            waitMovie_->start();
        }
        waitPicture_->show();
        waitPicture_->raise();
    } else {
        if (waitMovie_)
            waitMovie_->stop();
        waitPicture_->hide();
    }
    message_->setVisible(r.message);
    // The message shows failure_, set by fail() and cleared at each open or startAfterShow, and is
    // raised above the wait picture.
    if (r.message) {
        message_->setText(failure_);
        message_->raise();
    }
    emit readinessChanged(r);
}

void OptionPreview::setHooksOn(bool video, bool frame, bool audio)
{
    FFPlayer1->VideoHookEnabled = video;
    FFPlayer1->FrameHookEnabled = frame;
    FFPlayer1->AudioHookEnabled = audio;
}

void OptionPreview::setLiveValues(media::LiveValue* brightness, media::LiveValue* contrast,
                                  media::LiveValue* hue, media::LiveValue* saturation)
{
    // A null argument falls back to the preview's own value, so none of the four live_ pointers is
    // ever null and filterText can read them all.
    live_ = {brightness ? brightness : &ownBrightness_, contrast ? contrast : &ownContrast_,
             hue ? hue : &ownHue_, saturation ? saturation : &ownSaturation_};
}

void OptionPreview::setRotation(int degree)
{
    // Only 0, 1 and 2 are accepted, and an unchanged value returns at once. For example, 0 to 1
    // while open replays at the current position; while closed it is only stored for the next
    // open.
    if (degree < 0 || degree > 2 || degree == Degree)
        return;
    Degree = degree;
    if (FFPlayer1->IsOpen())
        replay();
}

void OptionPreview::setVerticalFlip(bool on)
{
    vertFlip_ = on;
    FFPlayer1->SetVerticalFlip(on);
}

void OptionPreview::setHorizontalFlip(bool on)
{
    horiFlip_ = on;
    FFPlayer1->SetHorizontalFlip(on);
}

void OptionPreview::redraw()
{
    if (FFPlayer1->IsOpen() && FFPlayer1->Paused())
        FFPlayer1->Redraw();
}

void OptionPreview::setAspect(double aspect)
{
    // The doubles are compared exactly; the same aspect does nothing.
    if (aspect == aspect_)
        return;
    aspect_ = aspect;
    FFPlayer1->SetAspectRatio(aspect_);
    // The picture takes its new shape with the next one shown; a resting one is shown again.
    redraw();
    checkPlacementSoon();
}

void OptionPreview::setMargins(const CropAmounts& margins)
{
    if (margins == margins_)
        return;
    margins_ = margins;
    // While closed, the margins are only stored; the next openPreview reads them through
    // filterText.
    if (!FFPlayer1->IsOpen())
        return;
    FFPlayer1->SetVideoFilters(filterText());
    redraw();
    checkPlacementSoon();
}

void OptionPreview::checkPlacementSoon()
{
    // Two checks, at 100 and 400 ms, give the player time to show the new shape before its
    // rectangle is read.
    for (int ms : {100, 400})
        QTimer::singleShot(ms, this, &OptionPreview::checkPlacement);
}

QString OptionPreview::filterText() const
{
    // The filter text is built from the live values and their tokens, the rotation, barRows_ from
    // the last opened source, and the margins.
    return PreviewFilterText(
        live_.brightness->get(), live_.contrast->get(), live_.hue->get(), live_.saturation->get(),
        {live_.brightness->token(), live_.contrast->token(), live_.hue->token(), live_.saturation->token()}, Degree,
        barRows_, margins_);
}

void OptionPreview::checkPlacement()
{
    if (!placed_)
        return;   // the first position after the open places it
    const QRect r = FFPlayer1->DisplayRect();
    // Empty rectangles are ignored, and pictureMoved is emitted only when the rectangle actually
    // changes.
    if (!r.isEmpty() && r != VideoR) {
        VideoR = r;
        emit pictureMoved(VideoR);
    }
}

void OptionPreview::setAudioStream(int streamIndex, bool muted)
{
    audioStream_ = streamIndex;
    audioMuted_ = muted;
    // While closed, the choice is kept; openPreview applies it right after Open.
    if (FFPlayer1->IsOpen()) {
        FFPlayer1->SetAudioStream(streamIndex);
        FFPlayer1->SetMuted(muted);
    }
}

void OptionPreview::play()
{
    // DecidePlay weighs the glyph shown, whether a file is open and whether it is paused. Open
    // passes -1, so the new preview starts from the beginning; any other action does nothing here.
    switch (DecidePlay(btnPlay->property("pictureIndex").toInt() == 1, FFPlayer1->IsOpen(), FFPlayer1->Paused())) {
    case PlayAction::TogglePause:
        FFPlayer1->TogglePause();
        return;
    case PlayAction::Open:
        openPreview(-1);
        return;
    }
}

void OptionPreview::stop()
{
    // Stopping the timer also cancels a play still pending from startAfterShow.
    TimerPlay->stop();
    FFPlayer1->Stop(true);
}

void OptionPreview::replay()
{
    // When the player is closed, the preview reopens at the last reported position FCurrentPTS.
    // For example, 5000 reopens and seeks to 5000, while 0 reopens at the start without a seek.
    const int64_t at = FFPlayer1->IsOpen() ? FFPlayer1->CurrentPosition() : FCurrentPTS;
    FFPlayer1->Stop(true);
    openPreview(at);
}

void OptionPreview::seek(int64_t position)
{
    // A negative position is clamped to 0.
    if (FFPlayer1->IsOpen())
        FFPlayer1->Seek(position < 0 ? 0 : position);
}

void OptionPreview::openPreview(int64_t seekTo)
{
    const PreviewSource src = previewFile ? previewFile() : source_;
    // barRows_ is taken before filterText so the filter adds this source's bars.
    barRows_ = src.barRows;
    FFPlayer1->SetVideoFilters(filterText());
    FFPlayer1->SetDeinterlace(true);
    FFPlayer1->SetVerticalFlip(vertFlip_);
    FFPlayer1->SetHorizontalFlip(horiFlip_);
    FFPlayer1->SetAspectRatio(aspect_);
    failure_.clear();
    setPhase(PreviewPhase::Loading);
    // placed_ is cleared so the first position event of this open places the picture again.
    placed_ = false;
    if (src.fileName.isEmpty()) {
        fail(src.error.isEmpty() ? QStringLiteral("There is no file to preview.") : src.error);
        return;
    }
    if (!FFPlayer1->Open(src.fileName, ScreenPreview, false, src.inputOptions)) {
        fail(QStringLiteral("The preview cannot play \"%1\": %2").arg(src.fileName, FFPlayer1->LastErrMsg()));
        return;
    }
    // Opening a file starts on its own default sound: the task's track is chosen after it.
    FFPlayer1->SetAudioStream(audioStream_);
    FFPlayer1->SetMuted(audioMuted_);
    setPhase(PreviewPhase::Ready);
    // Only a positive seekTo seeks; both -1 and 0 start at the beginning.
    if (seekTo > 0)
        FFPlayer1->Seek(seekTo);
}

void OptionPreview::fail(const QString& message)
{
    TimerPlay->stop();
    FFPlayer1->Close();
    failure_ = message;
    showPlayPicture(false, QStringLiteral("PlayHint"));
    setPhase(PreviewPhase::Failed);
}

void OptionPreview::startAfterShow(int64_t startAt)
{
    // startAt_ waits for the timer. Clearing failure_ keeps an earlier message from returning with
    // a later failure.
    startAt_ = startAt;
    failure_.clear();
    setPhase(PreviewPhase::Loading);
    TimerPlay->start();
}

void OptionPreview::clearFrameView()
{
    FDuration = 0;
    FCurrentPTS = 0;
    VideoR = QRect();
    // With placed_ cleared, the next position event announces the picture's place again.
    placed_ = false;
    track_->setLength(0);
    track_->reset();
    lblTime->setText(QStringLiteral("0:00:00/0:00:00"));
}

void OptionPreview::hideEvent(QHideEvent* e)
{
    // stop() also stops TimerPlay, so a hidden preview does not start later.
    stop();
    QWidget::hideEvent(e);
}

void OptionPreview::FFPlayer1FileOpen(const media::TPlayerFileInfo& info)
{
    FDuration = info.duration;
    lblTime->setText(QStringLiteral("0:00:00/0:00:00"));
    // The track gets the file's length, and the thumb goes back to value 0.
    track_->setLength(FDuration);
    track_->showPosition(0, ThumbLeftForValue(0, track_->sliderMaximum()));
    emit fileOpened(FDuration);
}

void OptionPreview::FFPlayer1Position(qint64 position)
{
    // Until a non-empty display rectangle arrives, each position event tries again. After that,
    // checkPlacement reports only changes.
    if (!placed_) {
        VideoR = FFPlayer1->DisplayRect();
        if (!VideoR.isEmpty()) {
            placed_ = true;
            emit pictureMoved(VideoR);
        }
    } else {
        checkPlacement();
    }
    // Whether the left button is down is passed, with the track's changing state, to
    // ReactToPosition, which picks the slider value, thumb place and label.
    const bool mouseDown = QGuiApplication::mouseButtons() & Qt::LeftButton;
    const PositionView v = ReactToPosition(position, FDuration, track_->sliderMaximum(), track_->slider()->value(),
                                           track_->trackChanging(), mouseDown);
    lblTime->setText(v.label);
    track_->showPosition(v.sliderValue, v.thumbLeft);
    // FCurrentPTS is where replay() restarts when the player is closed.
    FCurrentPTS = position;
    emit positionChanged(position);
}

void OptionPreview::FFPlayer1State(media::TPlayState state)
{
    // Every state event enables play again, whatever the phase had set.
    btnPlay->setEnabled(true);
    const StateView v = ReactToState(state);
    showPlayPicture(v.showPause, v.hintKey);
    if (v.repaint)
        ScreenPreview->update();
    // For a rewindAndPause state, the thumb returns to 0, the player seeks to 0 on any frame and
    // then toggles pause.
    if (v.rewindAndPause) {
        track_->showPosition(0, ThumbLeftForValue(0, track_->sliderMaximum()));
        FFPlayer1->Seek(0, media::TSeekMode::AnyFrame);
        FFPlayer1->TogglePause();
    }
}

}  // namespace converter::editing
