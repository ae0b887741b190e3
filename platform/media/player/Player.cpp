// The player binds a session's objects: it opens the source, gives the reader, the picture
// output and the sound output their part, starts and stops their threads, and turns the public
// calls into requests to them (PlayerSession.h: the threads and what crosses between them).

#include "platform/media/player/Player.h"

#include "common/FileNameBytes.h"
#include "common/MainThreadHandOff.h"
#include "platform/media/EncoderOptions.h"
#include "platform/media/input/InputSource.h"
#include "platform/media/player/PictureOutput.h"
#include "platform/media/player/PlayerClock.h"
#include "platform/media/player/PlayerReader.h"
#include "platform/media/player/PlayerScreen.h"
#include "platform/media/player/PlayerSession.h"
#include "platform/media/player/SoundOutput.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace media {

namespace {

// Decoding threads of a player: enough for HD and 4K pictures in real time.
constexpr int kDecoderThreads = 3;

}  // namespace

struct TFFPlayer::Engine {
    explicit Engine(TFFPlayer& player)
        : clock(session), sound(session, clock), pictures(session, clock, player), reader(session, clock, player)
    {
    }

    PlayerSession session;
    PlayerClock clock;
    SoundOutput sound;
    PictureOutput pictures;
    PlayerReader reader;

    // An open or a seek at `at`: nothing read before stays queued, and the clock is held there
    // until the first picture and sound arrive. Session lock held.
    void restartAt(int64_t at, int64_t now)
    {
        session.restartAt(at);
        clock.restartAt(at, now);
    }

    void startThreads()
    {
        reader.start();
        pictures.start();
        sound.start();
    }

    void stopThreads()
    {
        {
            std::lock_guard lock(session.m);
            session.quit = true;
        }
        session.cv.notify_all();
        reader.interrupt();
        reader.join();
        pictures.join();
        sound.join();
        reader.closeSource();
    }
};

TFFPlayer::TFFPlayer(QObject* parent) : QObject(parent), engine_(std::make_unique<Engine>(*this))
{
    qRegisterMetaType<media::TPlayState>();
    qRegisterMetaType<media::TPlayerFileInfo>();
    engine_->session.postEnded = [this](uint64_t serial) { post([this, serial] { ended(serial); }, true); };
    engine_->session.postFailed = [this](QString message) { post([this, message] { failed(message); }, true); };
    engine_->pictures.postPicture = [this] { post([this] { presentFrame(); }, true); };
    positionTimer_ = new QTimer(this);
    positionTimer_->setInterval(100);
    connect(positionTimer_, &QTimer::timeout, this, &TFFPlayer::positionTick);
}

TFFPlayer::~TFFPlayer()
{
    Close();
    engine_->sound.closeDevice();
    if (screen_)
        delete screen_.data();
}

void TFFPlayer::post(std::function<void()> fn, bool fromThreads)
{
    // The threads' posts end with their threads (a seek starts new ones); the events the
    // main thread queues end with the file.
    const std::atomic<uint64_t>& counter = fromThreads ? generation_ : session_;
    const uint64_t mark = counter.load();
    common::postToMainThread(this, [&counter, mark, fn = std::move(fn)] {
        if (mark == counter.load())
            fn();
    });
}

bool TFFPlayer::Open(const QString& url, QWidget* screen, bool paused, const QString& inputOptions)
{
    Close();
    // A new source starts on its own default sound: a stream number chosen for the last
    // file means nothing in this one.
    if (url != url_) {
        audioStreamChoice_ = -1;
        engine_->sound.muted = false;
    }
    url_ = url;
    inputOptions_ = inputOptions;
    lastError_.clear();
    target_ = videoDisabled_ ? nullptr : screen;
    if (screen_ && screen_->parentWidget() != target_.data())
        detachScreen();
    if (!openSession(0, TSeekMode::AnyFrame, paused))
        return false;
    open_ = true;
    ended_ = false;
    state_ = paused ? TPlayState::psPause : TPlayState::psPlay;
    lastPosition_ = -1;
    positionTimer_->start();
    const TPlayerFileInfo info = info_;
    post([this, info] { emit OnFileOpen(info); });
    post([this, s = state_] { emit OnState(s); });
    return true;
}

bool TFFPlayer::openSession(int64_t start, TSeekMode mode, bool paused)
{
    Engine& e = *engine_;
    std::string error;
    InputRequest req;
    req.url = common::fileNameBytes(url_).toStdString();
    // A place sought past the last picture shows that picture, as a viewer expects.
    req.lastPictureStays = true;
    if (!inputOptions_.isEmpty() && !parseInputOptions(inputOptions_.toStdString(), req.options, error)) {
        lastError_ = QString::fromStdString(error);
        return false;
    }
    // Playing needs real time, not the decoder's full speed. Every frame thread holds pictures
    // and tables of its own, each new one costing fresh memory: with one per core a 10-bit HD
    // film took seconds to show its first picture on a busy machine.
    const bool threadsGiven = std::any_of(req.options.avOptions.begin(), req.options.avOptions.end(),
                                          [](const AVOptionValue& o) { return o.name == "threads"; });
    if (!threadsGiven)
        req.options.avOptions.push_back({"threads", std::to_string(kDecoderThreads), 0, OptionTarget::Codec});
    if (start > 0) {
        req.options.startUs = start;
        req.options.startAtKeyFrame = mode == TSeekMode::KeyFrame;
    }
    std::unique_ptr<InputSource> source = openInputSource(req, error);
    if (!source) {
        lastError_ = QString::fromStdString(error.empty() ? "Cannot open " + req.url : error);
        return false;
    }
    const SourceFacts& facts = source->facts();
    const StreamFacts* v = videoDisabled_ ? nullptr : facts.defaultStream(AVMEDIA_TYPE_VIDEO);
    const StreamFacts* a = nullptr;
    if (audioStreamChoice_ >= 0) {
        a = facts.stream(audioStreamChoice_);
        if (a && a->type != AVMEDIA_TYPE_AUDIO)
            a = nullptr;
    }
    if (!a)
        a = facts.defaultStream(AVMEDIA_TYPE_AUDIO);
    if (!v && !a) {
        lastError_ = url_ + QStringLiteral(": nothing to play");
        return false;
    }
    if (int r = source->selectStreams(v ? v->index : -1, a ? a->index : -1); r < 0) {
        lastError_ = QString::fromStdString(source->error().empty() ? avErrorText(r) : source->error());
        return false;
    }
    if (start <= 0) {
        info_ = {};
        info_.fileName = url_;
        info_.duration = facts.durationUs;
        info_.videoStream = v ? v->index : -1;
        info_.audioStream = a ? a->index : -1;
        if (v) {
            info_.videoWidth = v->width;
            info_.videoHeight = v->height;
            info_.frameRate = v->frameRate.num > 0 ? av_q2d(v->frameRate) : 0;
        }
        if (a) {
            info_.sampleRate = a->sampleRate;
            info_.channels = a->channels;
        }
    }
    SessionStreams& streams = e.session.streams;
    streams.hasVideo = v != nullptr;
    streams.hasAudio = a != nullptr;
    streams.frameRate = v && v->frameRate.num > 0 ? v->frameRate : AVRational{25, 1};
    e.pictures.setHasScreen(target_ != nullptr);
    if (streams.hasVideo && target_) {
        if (!screen_) {
            screen_ = new PlayerScreen(target_);
            screen_->onResized = [this](QSize s) {
                engine_->pictures.setScreen(s.width(), s.height(), screen_ ? screen_->devicePixelRatioF() : 1.0);
            };
            screen_->show();
        }
        e.pictures.setScreen(target_->width(), target_->height(), target_->devicePixelRatioF());
    }
    {
        // The sound device's callback may run meanwhile: its format changes under the lock.
        std::lock_guard lock(e.session.m);
        if (a) {
            streams.soundRate = std::clamp(a->sampleRate, 8000, 192000);
            const int c = a->channels;
            streams.soundChannels = (c == 1 || c == 2 || c == 4 || c == 6 || c == 8) ? c : 2;
        }
        e.session.quit = false;
        e.session.paused = paused;
        e.session.failedPosted = false;
        e.restartAt(std::max<int64_t>(start, 0), nowUs());
        e.session.seek.done = e.session.seek.wanted;
    }
    e.pictures.resetHandOff();
    if (streams.hasAudio) {
        const bool device = e.sound.openDevice(streams.soundRate, streams.soundChannels);
        e.sound.ownClock = !device;
        if (device)
            e.sound.pauseDevice(paused);
    } else {
        e.sound.closeDevice();
    }
    e.reader.setSource(std::move(source), req, v ? v->index : -1, a ? a->index : -1, start);
    e.startThreads();
    return true;
}

void TFFPlayer::shutdownSession()
{
    engine_->stopThreads();
    ++generation_;
}

void TFFPlayer::Close()
{
    if (stopping_)
        return;
    stopping_ = true;
    positionTimer_->stop();
    shutdownSession();
    ++session_;
    engine_->sound.closeDevice();
    // The next file's picture may sit elsewhere (another shape, turned).
    engine_->pictures.closeHandOff();
    if (screen_)
        screen_->clearPicture();
    open_ = false;
    ended_ = false;
    state_ = TPlayState::psStop;
    stopping_ = false;
}

void TFFPlayer::Stop(bool)
{
    if (stopping_)
        return;
    const bool wasOpen = open_;
    Close();
    if (wasOpen)
        emit OnState(TPlayState::psStop);
}

void TFFPlayer::detachScreen()
{
    if (screen_)
        delete screen_.data();
    screen_ = nullptr;
}

bool TFFPlayer::Paused() const
{
    std::lock_guard lock(engine_->session.m);
    return open_ && engine_->session.paused;
}

void TFFPlayer::TogglePause()
{
    if (!open_ || ended_)
        return;
    Engine& e = *engine_;
    bool paused;
    {
        std::lock_guard lock(e.session.m);
        const int64_t now = nowUs();
        if (e.session.paused) {
            e.clock.resumeAt(now);
            e.session.paused = false;
        } else {
            e.clock.pauseAt(now);
            e.session.paused = true;
        }
        paused = e.session.paused;
    }
    e.session.cv.notify_all();
    e.sound.pauseDevice(paused);
    state_ = paused ? TPlayState::psPause : TPlayState::psResume;
    post([this, s = state_] { emit OnState(s); });
    if (!paused) {
        // An end reached while paused comes after the resume.
        std::lock_guard lock(e.session.m);
        e.session.checkEnd();
    }
}

void TFFPlayer::Seek(int64_t position, TSeekMode mode)
{
    if (!open_ || stopping_)
        return;
    if (info_.duration > 0)
        position = std::min(position, info_.duration);
    position = std::max<int64_t>(position, 0);
    // A request to the session's reader: the source moves on its thread, the main thread only
    // empties the queues and holds the clock at the new place.
    Engine& e = *engine_;
    {
        std::lock_guard lock(e.session.m);
        SeekRequest& seek = e.session.seek;
        ++seek.wanted;
        // In one step with the raise: a picture of an older place is refused from now on, and
        // one of this place, handed over as soon as the threads see the raise, stays.
        e.pictures.startEpoch(seek.wanted);
        seek.to = position;
        seek.keyFrame = mode == TSeekMode::KeyFrame;
        if (ended_)
            e.session.paused = false;
        e.restartAt(position, nowUs());
    }
    e.session.cv.notify_all();
    // After the raise, which the reader reads when it gives up its way to an older place.
    e.reader.supersede();
    lastPosition_ = -1;
    if (ended_) {
        ended_ = false;
        state_ = TPlayState::psPlay;
        e.sound.pauseDevice(false);
        post([this] { emit OnState(TPlayState::psPlay); });
    }
}

void TFFPlayer::restart(int64_t position)
{
    const bool paused = Paused();
    shutdownSession();
    if (!openSession(position, TSeekMode::AnyFrame, paused)) {
        failed(lastError_);
        return;
    }
    lastPosition_ = -1;
}

int64_t TFFPlayer::CurrentPosition() const
{
    if (!open_)
        return 0;
    std::lock_guard lock(engine_->session.m);
    int64_t p = engine_->clock.now(nowUs());
    if (info_.duration > 0)
        p = std::min(p, info_.duration);
    return std::max<int64_t>(p, 0);
}

bool TFFPlayer::CurrentFrame(QImage& out) const
{
    const FramePtr frame = engine_->pictures.lastFrame();
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return false;
    QImage picture = scalerPicture(QSize(frame->width, frame->height));
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    uint8_t* dst[4] = {picture.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    out = picture.copy();
    return true;
}

QRect TFFPlayer::DisplayRect() const
{
    return engine_->pictures.displayRect();
}

void TFFPlayer::SetVideoFilters(const QString& filters)
{
    engine_->pictures.setFilters(filters.toStdString());
}

void TFFPlayer::SetVerticalFlip(bool flip)
{
    engine_->pictures.setVerticalFlip(flip);
}

void TFFPlayer::SetHorizontalFlip(bool flip)
{
    engine_->pictures.setHorizontalFlip(flip);
}

void TFFPlayer::Redraw()
{
    if (!open_)
        return;
    {
        std::lock_guard lock(engine_->session.m);
        engine_->session.redraw = true;
    }
    engine_->session.cv.notify_all();
}

void TFFPlayer::SetDeinterlace(bool on)
{
    engine_->pictures.setDeinterlace(on);
}

void TFFPlayer::SetAspectRatio(double aspect)
{
    engine_->pictures.setAspect(aspect);
}

void TFFPlayer::SetAudioStream(int streamIndex)
{
    if (streamIndex == audioStreamChoice_)
        return;
    audioStreamChoice_ = streamIndex;
    // Another stream means other decoders: the source opens again where playing is.
    if (open_ && !ended_ && !stopping_)
        restart(CurrentPosition());
}

void TFFPlayer::SetMuted(bool muted)
{
    engine_->sound.muted = muted;
}

bool TFFPlayer::Muted() const
{
    return engine_->sound.muted.load();
}

void TFFPlayer::SetPositionInterval(int ms)
{
    positionTimer_->setInterval(std::max(10, ms));
}

TPlayerStats TFFPlayer::Stats() const
{
    TPlayerStats s;
    s.framesShown = engine_->pictures.shown.load();
    s.framesDropped = engine_->pictures.dropped.load();
    s.maxDriftUs = engine_->pictures.maxDrift.load();
    s.ownClock = engine_->sound.ownClock.load();
    return s;
}

void TFFPlayer::presentFrame()
{
    QImage picture;
    QRect rect;
    if (!engine_->pictures.takePicture(picture, rect))
        return;
    if (screen_)
        screen_->setPicture(std::move(picture), rect);
}

void TFFPlayer::positionTick()
{
    if (!open_ || ended_)
        return;
    // The sound clock may step back by a few milliseconds when the device reports in; the
    // position shown does not (a seek starts again from -1).
    const int64_t p = CurrentPosition();
    if (p <= lastPosition_)
        return;
    lastPosition_ = p;
    emit OnPosition(p);
}

void TFFPlayer::ended(uint64_t seekSerial)
{
    // An end reached before the last seek is no end.
    if (!open_ || seekSerial != engine_->session.seek.serial.load())
        return;
    ended_ = true;
    state_ = TPlayState::psEnd;
    engine_->sound.pauseDevice(true);
    QPointer<TFFPlayer> self(this);
    if (info_.duration > 0) {
        lastPosition_ = info_.duration;
        emit OnPosition(info_.duration);
        if (!self || !open_ || state_ != TPlayState::psEnd)
            return;
    }
    emit OnState(TPlayState::psEnd);
}

void TFFPlayer::failed(const QString& message)
{
    QPointer<TFFPlayer> self(this);
    lastError_ = message;
    const bool wasOpen = open_;
    Close();
    emit OnError(message);
    if (self && wasOpen)
        emit OnState(TPlayState::psStop);
}

}  // namespace media
