// Threads of one playing session: a reader (pulls decoded frames from the input source,
// converts and hooks the sound, queues both), a video thread (filters, hooks, waits for the
// clock, hands the picture to the main thread) and the sound output (SDL's callback thread or
// our own clock thread), which moves the master clock. None of them ever waits for the main
// thread, so the main thread may stop and join them at any moment.

#include "platform/media/player/Player.h"

#include "common/FileNameBytes.h"
#include "common/MainThreadHandOff.h"
#include "platform/media/EncoderOptions.h"
#include "platform/media/filters/FilterChain.h"
#include "platform/media/input/InputSource.h"
#include "platform/media/input/PictureSpan.h"
#include "platform/media/player/PlayerScreen.h"

#include <QTimer>
#include <QWidget>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

namespace media {

namespace {

constexpr size_t kMaxQueuedPictures = 8;
// Sound read ahead of the pictures the source and the filters may still hold back.
constexpr int64_t kMaxBufferedSoundUs = 500000;
// The filters may hold a picture back (the deinterlacer hands one out when the next comes), and
// a picture may last a little longer than the frame rate says.
constexpr int kFilterPicturesHeldBack = 2;
// The clock waits this long for the first sound after an open or a seek, then runs anyway.
constexpr int64_t kClockHoldUs = 500000;
// After an open or a seek the sound waits, this long at most, for the first picture and a few
// decoded ones behind it, so both start together however slowly the decoder gets going.
constexpr int64_t kPictureHoldUs = 2000000;
constexpr size_t kStartPictures = kMaxQueuedPictures / 2;
// Decoding threads of a player: enough for HD and 4K pictures in real time.
constexpr int kDecoderThreads = 3;
constexpr const char* kDeinterlaceFilter = "yadif=mode=send_frame:parity=auto:deint=interlaced";

int64_t nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct SoundChunk {
    int64_t pts = 0;                // microseconds of the first sample
    std::vector<int16_t> samples;   // interleaved
    size_t offset = 0;              // samples already played
};

}  // namespace

namespace {

// The scaler's vector code may write a little past the end of a row and of the last row: its
// pictures get rows padded to 64 bytes and a spare row behind the last.
QImage scalerPicture(QSize size)
{
    const int stride = (size.width() * 4 + 63) & ~63;
    auto* store = new QImage(stride / 4, size.height() + 1, QImage::Format_RGB32);
    return QImage(
        store->bits(), size.width(), size.height(), store->bytesPerLine(), QImage::Format_RGB32,
        [](void* p) { delete static_cast<QImage*>(p); }, store);
}

}  // namespace

struct TFFPlayer::Engine {
    TFFPlayer* owner = nullptr;

    // Settings the video thread reads when their version changes (written on the main thread).
    std::mutex settingsMutex;
    std::string filters;
    bool verticalFlip = false;
    bool horizontalFlip = false;
    bool deinterlace = false;
    std::atomic<int> settingsVersion{0};
    std::atomic<double> aspect{0};
    std::atomic<int> screenWidth{0}, screenHeight{0};
    // Device pixels per widget pixel of the screen: pictures are scaled straight to the device
    // pixels they cover, so painting them is a plain copy.
    std::atomic<double> screenScale{1};
    std::atomic<bool> muted{false};
    bool hasScreen = false;

    // The session's source: replaced by the main thread while no thread runs, and by the
    // reader when it has to open it again for a seek.
    std::mutex sourceMutex;
    std::unique_ptr<InputSource> source;
    // How the session opened it (set before the threads start; the reader opens it again
    // with these when the source cannot move by itself).
    InputRequest request;
    int videoIndex = -1, audioIndex = -1;
    bool hasVideo = false, hasAudio = false;
    AVRational frameRate{25, 1};
    int soundRate = 0, soundChannels = 0;

    // Shared state of the session's threads, guarded by m.
    std::mutex m;
    std::condition_variable cv;
    bool quit = false;
    bool paused = false;
    bool readerDone = false;
    bool videoDone = false, audioDone = false, endPosted = false;
    bool failedPosted = false;
    // Asked by the main thread: the paused picture is filtered and shown again.
    bool redraw = false;
    // Seeks: the main thread raises seekWanted with the latest place, the reader moves the
    // source there and sets seekDone to it. While they differ nothing read is queued, so
    // requests that come faster than the source moves merge into the last. The video thread
    // starts its pictures afresh whenever seekWanted changes; seekSerial mirrors it for
    // checks without m.
    uint64_t seekWanted = 0, seekDone = 0;
    int64_t seekTo = 0;
    bool seekKeyFrame = false;
    std::atomic<uint64_t> seekSerial{0};
    bool seekPending() const { return seekWanted != seekDone; }
    std::deque<FramePtr> pictures;
    std::deque<SoundChunk> sound;
    int64_t bufferedSoundFrames = 0;
    // How much sound the reader queues before it waits for the sound to play (set by the
    // reader). The pictures held back inside the source and the filters come out only as more
    // is read behind them, sound included: a cap on the sound alone would hold them for ever
    // while paused, when nothing plays the sound away, and late while playing.
    int64_t soundCapUs = kMaxBufferedSoundUs;
    // Master clock: microseconds at clockWall, running unless paused or held. Between two
    // sound callbacks it runs on the system clock, but never past clockLimit, the end of the
    // sound the device has been given: an underrun holds it instead of letting it run ahead
    // and jump back at the next callback, whatever the device's buffer size.
    int64_t clockPts = 0, clockWall = 0;
    int64_t clockLimit = INT64_MAX;
    // The place of the last open or seek. The first sound from there may begin a little before
    // it and reaches the ear only after what the device holds, but the clock never goes back
    // behind it: the first picture is shown there already.
    int64_t clockFrom = 0;
    // The sound ran out under pictures that go on (it ended, or it has a gap): the clock is the
    // player's own from where the sound stopped until sound is played again.
    bool soundOut = false;
    int64_t soundReadEnd = 0;  // end of the sound read since the last open or seek
    // Where the session started: sources opened at a time count from 0 there (as -ss does),
    // the player's clock counts from the file's start. Set before the threads start.
    int64_t sessionStart = 0;
    bool clockHeld = true;
    int64_t heldSince = 0;
    bool pictureReady = true;  // the session's first picture is handed over (or there is none)
    bool soundStarted = true;  // the sound has begun after the wait above

    // Whether the sound may start (m held).
    bool soundMayStart(int64_t now)
    {
        // The reader may be held up by a full sound buffer: then the pictures wait for the sound.
        const bool soundFull = soundRate > 0 && bufferedSoundFrames * 1000000 / soundRate >= soundCapUs / 2;
        if (!soundStarted)
            soundStarted = (pictureReady && (pictures.size() >= kStartPictures || readerDone || soundFull))
                           || now - heldSince >= kPictureHoldUs;
        return soundStarted;
    }
    int64_t soundLatencyUs = 0;

    // The picture handed to the main thread, and the last frame shown (for snapshots). Where
    // both locks are held (a seek), m is taken first.
    mutable std::mutex pictureMutex;
    QImage pending;
    int64_t pendingPts = 0;
    bool pendingTimed = false;  // shown at its time (the first picture of a session is not)
    QRect pendingRect;
    bool pendingSet = false;
    FramePtr lastFrame;
    QRect displayRect;
    std::atomic<bool> presentQueued{false};

    std::atomic<int64_t> shown{0}, dropped{0}, maxDrift{0};
    std::atomic<bool> ownClock{false};

    // Main thread. The device's callback reads the format without m: it is written only while
    // no device is open, before SDL starts the callback's thread.
    SDL_AudioDeviceID device = 0;
    int deviceRate = 0, deviceChannels = 0;
    std::thread reader, video, clockThread;

    // Set by the player: queues a call onto the main thread for the current session.
    std::function<void(std::function<void()>)> post;

    // --- clock (m held) ---
    int64_t clockNow(int64_t now) const
    {
        if (paused || clockHeld)
            return std::max(clockPts, clockFrom);
        return std::max({clockFrom, clockPts, std::min(clockPts + (now - clockWall), clockLimit)});
    }
    void clockSet(int64_t pts, int64_t now, int64_t limit = INT64_MAX)
    {
        clockPts = pts;
        clockWall = now;
        clockLimit = limit;
        clockHeld = false;
    }
    void releaseHeldClock(int64_t now)
    {
        if (clockHeld)
            clockSet(clockPts, now);
    }
    // An open or a seek at `at`: nothing read before stays queued, and the clock is held there
    // until the first picture and sound arrive. Under m.
    void restartAt(int64_t at, int64_t now)
    {
        pictures.clear();
        sound.clear();
        bufferedSoundFrames = 0;
        readerDone = false;
        videoDone = !hasVideo;
        audioDone = !hasAudio;
        endPosted = false;
        redraw = false;
        clockPts = at;
        clockFrom = at;
        clockWall = now;
        clockLimit = INT64_MAX;
        soundOut = false;
        soundReadEnd = at;
        clockHeld = true;
        heldSince = now;
        pictureReady = !hasVideo;
        soundStarted = !hasVideo;
    }
    // No sound waits while the pictures queued are all there is room for, or while they are
    // read well past the last sound: a sound device would hold the clock where the sound
    // stopped and the pictures would wait for it for ever (Matroska puts a short sound's end
    // far before the file's). Only once the first picture is up: the clock waits for the sound
    // at a start.
    void handOverIfSoundOut(int64_t now, int64_t picturePts = AV_NOPTS_VALUE)
    {
        if (soundOut || audioDone || !pictureReady || !sound.empty())
            return;
        const bool queueFull = pictures.size() >= kMaxQueuedPictures;
        const bool readPast = picturePts != AV_NOPTS_VALUE && picturePts - soundReadEnd > kMaxBufferedSoundUs;
        if (!queueFull && !readPast)
            return;
        soundOut = true;
        clockSet(clockNow(now), now);
        cv.notify_all();
    }
    // Told while playing: paused, the player rests on its last picture until it plays on.
    void checkEnd()
    {
        if (videoDone && audioDone && !endPosted && !quit && !paused && !seekPending()) {
            endPosted = true;
            post([o = owner, serial = seekWanted] { o->ended(serial); });
        }
    }
    void fail(const std::string& text)
    {
        std::lock_guard lock(m);
        if (failedPosted || quit)
            return;
        failedPosted = true;
        post([o = owner, t = QString::fromStdString(text)] { o->failed(t); });
    }

    // --- sound output: SDL callback thread or our own clock thread ---
    // latencyUs: how long the sound handed over now takes to be heard (the device's queued
    // amount); a device clock stops at the end of what it was given.
    void consume(uint8_t* out, int bytes, int64_t latencyUs, bool device)
    {
        std::lock_guard lock(m);
        const int64_t now = nowUs();
        if (paused || quit || soundChannels <= 0 || !soundMayStart(now)) {
            std::memset(out, 0, size_t(bytes));
            return;
        }
        auto* dst = reinterpret_cast<int16_t*>(out);
        size_t want = size_t(bytes) / sizeof(int16_t);
        size_t copied = 0;
        int64_t endPts = 0;
        while (copied < want && !sound.empty()) {
            SoundChunk& c = sound.front();
            const size_t n = std::min(want - copied, c.samples.size() - c.offset);
            std::memcpy(dst + copied, c.samples.data() + c.offset, n * sizeof(int16_t));
            copied += n;
            c.offset += n;
            endPts = c.pts + int64_t(c.offset / size_t(soundChannels)) * 1000000 / soundRate;
            bufferedSoundFrames -= int64_t(n / size_t(soundChannels));
            if (c.offset >= c.samples.size())
                sound.pop_front();
        }
        if (copied < want)
            std::memset(dst + copied, 0, (want - copied) * sizeof(int16_t));
        if (muted.load())
            std::memset(out, 0, size_t(bytes));
        if (copied > 0) {
            soundOut = false;
            clockSet(endPts - latencyUs, now, device ? endPts : INT64_MAX);
            cv.notify_all();
        } else if (!readerDone) {
            handOverIfSoundOut(now);
        } else if (readerDone && sound.empty() && !audioDone) {
            audioDone = true;
            releaseHeldClock(now);
            // A picture track longer than the sound goes on by the system clock.
            clockSet(clockNow(now), now);
            cv.notify_all();
            checkEnd();
        }
    }

    static void sdlCallback(void* self, Uint8* stream, int len)
    {
        auto* e = static_cast<Engine*>(self);
        // What SDL asks for now is heard after this block and the one playing.
        const int64_t blockUs = int64_t(len) / (2 * e->deviceChannels) * 1000000 / e->deviceRate;
        e->consume(stream, len, 2 * blockUs, true);
    }

    void clockLoop()
    {
        std::vector<uint8_t> buffer;
        int64_t last = nowUs();
        double carry = 0;
        while (true) {
            {
                std::unique_lock lock(m);
                cv.wait_for(lock, std::chrono::milliseconds(10), [&] { return quit; });
                if (quit)
                    return;
            }
            const int64_t now = nowUs();
            carry += double(now - last) * soundRate / 1e6;
            last = now;
            const int frames = int(carry);
            carry -= frames;
            if (frames <= 0)
                continue;
            buffer.resize(size_t(frames) * size_t(soundChannels) * sizeof(int16_t));
            consume(buffer.data(), int(buffer.size()), 0, false);
        }
    }

    // --- reader ---
    void readerLoop()
    {
        SwrPtr swr;
        AVChannelLayout inLayout{};
        int inRate = 0, inFormat = -1;
        std::vector<int16_t> converted;
        try {
            while (true) {
                if (!moveIfAsked())
                    break;
                MediaFrame mf;
                const int r = source->read(mf);
                if (r == AVERROR_EXIT)
                    break;
                if (r == AVERROR_EOF) {
                    std::unique_lock lock(m);
                    if (seekPending())
                        continue;
                    readerDone = true;
                    if (!hasVideo)
                        videoDone = true;
                    cv.notify_all();
                    checkEnd();
                    // The session stays: a seek takes the reading up again.
                    cv.wait(lock, [&] { return quit || seekPending(); });
                    if (quit)
                        break;
                    continue;
                }
                if (r < 0) {
                    fail(source->error().empty() ? avErrorText(r) : source->error());
                    break;
                }
                AVFrame* f = mf.frame.get();
                if (f->pts != AV_NOPTS_VALUE)
                    f->pts += sessionStart;
                if (mf.type == AVMEDIA_TYPE_VIDEO && hasVideo) {
                    std::unique_lock lock(m);
                    // Sound behind these pictures comes only once they are shown: meanwhile
                    // the clock is handed over.
                    if (!seekPending())
                        handOverIfSoundOut(nowUs(), f->pts);
                    cv.wait(lock, [&] {
                        return quit || seekPending() || pictures.size() < kMaxQueuedPictures;
                    });
                    if (quit)
                        break;
                    if (seekPending())
                        continue;   // read before the seek
                    pictures.push_back(std::move(mf.frame));
                    cv.notify_all();
                } else if (mf.type == AVMEDIA_TYPE_AUDIO && hasAudio) {
                    if (!swr || f->sample_rate != inRate || f->format != inFormat
                        || av_channel_layout_compare(&f->ch_layout, &inLayout) != 0) {
                        av_channel_layout_uninit(&inLayout);
                        av_channel_layout_copy(&inLayout, &f->ch_layout);
                        inRate = f->sample_rate;
                        inFormat = f->format;
                        AVChannelLayout outLayout{};
                        av_channel_layout_default(&outLayout, soundChannels);
                        SwrContext* s = nullptr;
                        int e = swr_alloc_set_opts2(&s, &outLayout, AV_SAMPLE_FMT_S16, soundRate, &inLayout,
                                                    AVSampleFormat(inFormat), inRate, 0, nullptr);
                        av_channel_layout_uninit(&outLayout);
                        if (e < 0 || swr_init(s) < 0) {
                            swr_free(&s);
                            fail("Cannot convert the sound for playing");
                            break;
                        }
                        swr.reset(s);
                    }
                    const int cap = swr_get_out_samples(swr.get(), f->nb_samples);
                    converted.resize(size_t(std::max(cap, 0)) * size_t(soundChannels));
                    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
                    const int n = swr_convert(swr.get(), outPlanes, cap, const_cast<const uint8_t**>(f->extended_data),
                                              f->nb_samples);
                    if (n <= 0)
                        continue;
                    SoundChunk c;
                    c.pts = f->pts;
                    c.samples.assign(converted.begin(), converted.begin() + ptrdiff_t(n) * soundChannels);
                    if (owner->OnAudioHook && owner->AudioHookEnabled.load()) {
                        TAudioHookInfo info;
                        info.samples = c.samples.data();
                        info.frames = n;
                        info.channels = soundChannels;
                        info.sampleRate = soundRate;
                        info.pts = c.pts;
                        owner->OnAudioHook(info);
                    }
                    std::unique_lock lock(m);
                    soundCapUs = soundCap();
                    cv.wait(lock, [&] {
                        return quit || seekPending() || bufferedSoundFrames * 1000000 / soundRate < soundCapUs;
                    });
                    if (quit)
                        break;
                    if (seekPending())
                        continue;
                    bufferedSoundFrames += n;
                    soundReadEnd = std::max(soundReadEnd, c.pts + int64_t(n) * 1000000 / soundRate);
                    sound.push_back(std::move(c));
                    cv.notify_all();
                }
            }
        } catch (const std::exception& e) {
            fail(std::string("Sound hook failed: ") + e.what());
        } catch (...) {
            fail("Sound hook failed");
        }
        av_channel_layout_uninit(&inLayout);
    }

    // Reader thread: it owns the source. A picture is taken for a frame of the nominal rate, no
    // longer than a few seconds, so that a rate guessed wrong cannot let the sound run away.
    int64_t soundCap() const
    {
        if (!hasVideo)
            return kMaxBufferedSoundUs;
        const int64_t pictureUs = std::clamp<int64_t>(frameUs(), 1000, 5000000);
        return kMaxBufferedSoundUs + (source->picturesHeldBack() + kFilterPicturesHeldBack) * pictureUs;
    }

    int64_t frameUs() const
    {
        return frameRate.num > 0 ? int64_t(1000000.0 * frameRate.den / frameRate.num) : 40000;
    }

    // Moves the source to the place last asked for, until no newer request waits (reader
    // thread). False: the session ends (stopped, or failed with its event sent).
    bool moveIfAsked()
    {
        while (true) {
            uint64_t serial;
            int64_t to;
            bool keyFrame;
            {
                std::lock_guard lock(m);
                if (quit)
                    return false;
                if (!seekPending())
                    return true;
                serial = seekWanted;
                to = seekTo;
                keyFrame = seekKeyFrame;
            }
            int r = source->seek(to - sessionStart, keyFrame);
            if (r == AVERROR(ENOSYS))
                r = reopenAt(to, keyFrame);
            if (r == AVERROR_EXIT)
                return false;
            if (r < 0) {
                fail(source->error().empty() ? avErrorText(r) : source->error());
                return false;
            }
            std::lock_guard lock(m);
            seekDone = serial;
            cv.notify_all();
        }
    }

    // A source that cannot move is opened again at the time, here on the reader thread.
    int reopenAt(int64_t to, bool keyFrame)
    {
        InputRequest req = request;
        req.options.startUs = to > 0 ? to : AV_NOPTS_VALUE;
        req.options.startAtKeyFrame = keyFrame;
        std::string error;
        std::unique_ptr<InputSource> fresh = openInputSource(req, error);
        int r = fresh ? fresh->selectStreams(videoIndex, audioIndex) : AVERROR(EIO);
        if (fresh && r < 0)
            error = fresh->error().empty() ? avErrorText(r) : fresh->error();
        if (!fresh || r < 0) {
            fail(error.empty() ? "Cannot open " + req.url : error);
            return AVERROR_EXIT;
        }
        std::unique_ptr<InputSource> old;
        {
            std::lock_guard lock(sourceMutex);
            old = std::move(source);
            source = std::move(fresh);
        }
        {
            // A stop that came meanwhile interrupted the old source only.
            std::lock_guard lock(m);
            if (quit)
                source->interrupt();
        }
        sessionStart = std::max<int64_t>(to, 0);
        return 0;
    }

    // --- video ---
    // The last decoded pictures before the filters, and the time of the one shown, so that a
    // paused picture can be filtered again: the one shown and those the filters hold behind it,
    // no more, since each holds a buffer the decoder must then make anew. Video thread only.
    std::deque<FramePtr> recentInputs;
    int64_t shownPts = AV_NOPTS_VALUE;
    SwsContext* redrawSws = nullptr;

    void keepInput(const AVFrame* f)
    {
        if (FramePtr c = cloneFrame(f)) {
            recentInputs.push_back(std::move(c));
            if (recentInputs.size() > size_t(kFilterPicturesHeldBack) + 2)
                recentInputs.pop_front();
        }
    }

    // Filters the input of the picture on the screen again with the settings of now and shows
    // it at once (hooks included), as a picture of the seek epoch whose pictures those are: a
    // seek that came meanwhile refuses it. m is not held.
    void redrawShown(uint64_t epoch)
    {
        const AVFrame* in = nullptr;
        for (const FramePtr& f : recentInputs)
            if (!in || f->pts <= shownPts || shownPts == AV_NOPTS_VALUE)
                in = f.get();
        if (!in)
            return;
        const VideoFormat fmt = formatOf(in);
        FilterChain chain;
        std::string error;
        if (!chain.configure(chainText(fits(fmt)), fmt, 1, error) || chain.push(in) < 0 || chain.push(nullptr) < 0)
            return;
        FramePtr last;
        while (FramePtr out = chain.pull())
            last = std::move(out);
        if (last)
            show(std::move(last), true, redrawSws, epoch, false);
    }

    // deinterlaceFits: the picture has the three lines and columns the deinterlacer needs.
    std::string chainText(bool deinterlaceFits = true)
    {
        std::lock_guard lock(settingsMutex);
        std::string chain;
        const auto add = [&](const std::string& f) {
            if (f.empty())
                return;
            if (!chain.empty())
                chain += ',';
            chain += f;
        };
        if (deinterlace && deinterlaceFits)
            add(kDeinterlaceFilter);
        // The picture is turned first, then mirrored: the order the conversion uses.
        add(filters);
        if (verticalFlip)
            add("vflip");
        if (horizontalFlip)
            add("hflip");
        return chain;
    }

    static bool fits(const VideoFormat& f) { return deinterlacerFits(f.width, f.height); }

    VideoFormat formatOf(const AVFrame* f) const
    {
        VideoFormat v;
        v.width = f->width;
        v.height = f->height;
        v.pixelFormat = AVPixelFormat(f->format);
        v.sampleAspect = f->sample_aspect_ratio;
        v.frameRate = frameRate;
        return v;
    }

    QRect fitFor(const AVFrame* f) const
    {
        double a = aspect.load();
        if (a <= 0) {
            const AVRational sar = f->sample_aspect_ratio.num > 0 ? f->sample_aspect_ratio : AVRational{1, 1};
            a = double(f->width) * sar.num / sar.den / std::max(1, f->height);
        }
        if (!hasScreen)
            return QRect(0, 0, f->width & ~1, f->height & ~1);
        return fitDisplayRect(screenWidth.load(), screenHeight.load(), a);
    }

    void videoLoop()
    {
        FilterChain chain;
        VideoFormat configuredFor;
        int configuredVersion = -1;
        bool configured = false;
        bool first = true;
        bool flushed = false;   // the end of the pictures read has gone through the filters
        uint64_t epoch = seekSerial.load();   // the seek these pictures belong to
        SwsContext* sws = nullptr;
        try {
            while (true) {
                FramePtr f;
                {
                    std::unique_lock lock(m);
                    cv.wait(lock, [&] {
                        return quit || !pictures.empty() || (readerDone && !flushed) || redraw || seekWanted != epoch;
                    });
                    if (quit)
                        break;
                    if (seekWanted != epoch) {
                        // Pictures still in the filters belong before the seek; the first one
                        // after it shows at once, also while paused.
                        epoch = seekWanted;
                        configured = false;
                        first = true;
                        flushed = false;
                        recentInputs.clear();
                        shownPts = AV_NOPTS_VALUE;
                        continue;
                    }
                    if (redraw) {
                        const bool wanted = paused;
                        redraw = false;
                        if (wanted) {
                            lock.unlock();
                            redrawShown(epoch);
                            continue;
                        }
                    }
                    if (!pictures.empty()) {
                        f = std::move(pictures.front());
                        pictures.pop_front();
                        cv.notify_all();
                        // Skipped before any work is spent on it when the next would be due
                        // by the time it is ready.
                        if (!first && nextDueBy(nowUs(), workUs)) {
                            ++dropped;
                            continue;
                        }
                    }
                }
                if (f) {
                    workStart = nowUs();
                    const VideoFormat in = formatOf(f.get());
                    const int version = settingsVersion.load();
                    if (!configured || version != configuredVersion || !(in == configuredFor)) {
                        std::string error;
                        if (!chain.configure(chainText(fits(in)), in, 2, error)) {
                            fail(error);
                            break;
                        }
                        configured = true;
                        configuredVersion = version;
                        configuredFor = in;
                    }
                    keepInput(f.get());
                    if (chain.push(f.get()) < 0) {
                        fail(chain.error());
                        break;
                    }
                } else if (configured) {
                    chain.push(nullptr);
                }
                bool stop = false;
                while (FramePtr out = chain.pull()) {
                    const Shown r = show(std::move(out), first, sws, epoch);
                    if (r == Shown::Quit) {
                        stop = true;
                        break;
                    }
                    if (r == Shown::Stale)
                        break;
                    first = false;
                }
                if (stop)
                    break;
                if (!f) {
                    std::lock_guard lock(m);
                    flushed = true;
                    if (seekWanted == epoch) {
                        videoDone = true;
                        releaseHeldClock(nowUs());
                        checkEnd();
                    }
                }
            }
        } catch (const std::exception& e) {
            fail(std::string("Picture hook failed: ") + e.what());
        } catch (...) {
            fail("Picture hook failed");
        }
        sws_freeContext(sws);
        sws_freeContext(redrawSws);
        redrawSws = nullptr;
        recentInputs.clear();
    }

    // Wall time from taking a picture off the queue to its coming out of the filters, smoothed,
    // and when the picture in work was taken. Video thread only.
    int64_t workUs = 0;
    int64_t workStart = 0;

    // Whether the picture waiting next is due within `ahead` of now. A picture whose successor
    // is due by the time it could be ready is not worth its work: skipping it lets a slow picture
    // path catch up with the clock instead of working on pictures nobody would see. m held.
    bool nextDueBy(int64_t now, int64_t ahead) const
    {
        return !paused && !clockHeld && !pictures.empty() && pictures.front()->pts != AV_NOPTS_VALUE
               && pictures.front()->pts <= clockNow(now) + ahead;
    }

    enum class Shown { Done, Stale, Quit };

    // Hooks, timing and hand-over of one filtered picture of the seek epoch. Quit: the session
    // ends; Stale: a seek came meanwhile and the picture is not shown.
    // timed: a picture of the stream (a redrawn one is not counted again).
    Shown show(FramePtr frame, bool first, SwsContext*& sws, uint64_t epoch, bool timed = true)
    {
        const int64_t pts = frame->pts;
        if (timed && workStart > 0) {
            const int64_t took = nowUs() - workStart;
            workUs = workUs == 0 ? took : (3 * workUs + took) / 4;
        }
        {
            // A picture late by more than its own length gives way to the next when that one is due too.
            std::lock_guard lock(m);
            if (seekWanted != epoch)
                return Shown::Stale;
            const int64_t now = nowUs();
            if (!first && nextDueBy(now, 0) &&
                clockNow(now) - pts > std::max<int64_t>(pictureSpan(frame.get(), frameUs()).lengthUs, 40000)) {
                ++dropped;
                return Shown::Done;
            }
        }
        if (owner->OnFrameHook && owner->FrameHookEnabled.load()) {
            if (av_frame_make_writable(frame.get()) < 0)
                throw std::runtime_error("out of memory");
            TFrameHookInfo info;
            info.frame = frame.get();
            info.pts = pts;
            owner->OnFrameHook(info);
        }
        const QRect rect = fitFor(frame.get());
        if (rect.isEmpty()) {
            if (const Shown w = waitFor(pts, first, epoch); w != Shown::Done)
                return w;
            std::lock_guard lock(pictureMutex);
            lastFrame = std::move(frame);
            return Shown::Done;
        }
        const double scale = std::clamp(screenScale.load(), 1.0, 4.0);
        const QSize pixels(std::max(2, int(std::lround(rect.width() * scale)) & ~1),
                           std::max(2, int(std::lround(rect.height() * scale)) & ~1));
        QImage picture = takeBuffer(pixels);
        picture.setDevicePixelRatio(scale);
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), pixels.width(),
                                   pixels.height(), AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws)
            throw std::runtime_error("cannot scale the picture");
        uint8_t* dst[4] = {picture.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {int(picture.bytesPerLine()), 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        if (owner->OnVideoHook && owner->VideoHookEnabled.load()) {
            TVideoHookInfo info;
            info.picture = &picture;
            info.pts = pts;
            owner->OnVideoHook(info);
        }
        if (const Shown w = waitFor(pts, first, epoch); w != Shown::Done)
            return w;
        if (timed)
            shownPts = pts;
        keepBuffer(picture);
        bool replaced = false;
        {
            std::lock_guard lock(pictureMutex);
            // A seek raises the serial and clears the picture waiting here under this lock.
            if (seekSerial.load() != epoch)
                return Shown::Stale;
            replaced = pendingSet;
            pending = std::move(picture);
            pendingPts = pts;
            pendingTimed = !first;
            pendingRect = rect;
            pendingSet = true;
            lastFrame = std::move(frame);
            displayRect = rect;
        }
        if (replaced)
            ++dropped;  // the main thread never painted the one before
        if (!presentQueued.exchange(true))
            post([o = owner] { o->presentFrame(); });
        return Shown::Done;
    }

    // A picture buffer nobody else holds any more (the screen keeps the one it shows), so that
    // large pictures are not allocated anew for every frame. Video thread only.
    std::vector<QImage> buffers;
    QImage takeBuffer(QSize size)
    {
        for (QImage& b : buffers)
            if (b.size() == size && b.isDetached()) {
                // Pairs with the release of the last other holder dropping it.
                std::atomic_thread_fence(std::memory_order_acquire);
                QImage picture = b;  // shared with the pool entry: detach the pool's copy instead
                b = QImage();
                return picture;
            }
        return scalerPicture(size);
    }
    void keepBuffer(const QImage& picture)
    {
        buffers.erase(std::remove_if(buffers.begin(), buffers.end(), [](const QImage& b) { return b.isNull(); }),
                      buffers.end());
        if (buffers.size() < 4)
            buffers.push_back(picture);
    }

    // Waits until the clock reaches pts; the first picture of a session or a seek shows at once.
    Shown waitFor(int64_t pts, bool first, uint64_t epoch)
    {
        std::unique_lock lock(m);
        while (true) {
            if (quit)
                return Shown::Quit;
            if (seekWanted != epoch)
                return Shown::Stale;
            const int64_t now = nowUs();
            if (first)
                break;
            if (paused) {
                if (redraw) {
                    redraw = false;
                    lock.unlock();
                    redrawShown(epoch);
                    lock.lock();
                    continue;
                }
                cv.wait(lock);
                continue;
            }
            if (clockHeld && now - heldSince > kClockHoldUs)
                releaseHeldClock(now);
            const int64_t delay = clockHeld ? kClockHoldUs : pts - clockNow(now);
            if (delay <= 0)
                break;
            cv.wait_for(lock, std::chrono::microseconds(std::min<int64_t>(delay, 20000)));
        }
        if (first && !hasAudio && !paused)
            clockSet(pts, nowUs());  // without sound the wall clock starts with the first picture
        if (first && !pictureReady) {
            // The sound starts now: the clock's wait for it starts again.
            pictureReady = true;
            heldSince = nowUs();
        }
        return Shown::Done;
    }

    void startThreads()
    {
        reader = std::thread([this] { readerLoop(); });
        if (hasVideo)
            video = std::thread([this] { videoLoop(); });
        if (hasAudio && !device)
            clockThread = std::thread([this] { clockLoop(); });
    }

    void stopThreads()
    {
        {
            std::lock_guard lock(m);
            quit = true;
        }
        cv.notify_all();
        {
            std::lock_guard lock(sourceMutex);
            if (source)
                source->interrupt();
        }
        for (std::thread* t : {&reader, &video, &clockThread})
            if (t->joinable())
                t->join();
        std::lock_guard lock(sourceMutex);
        source.reset();
    }

    bool openDevice(int rate, int channels)
    {
        if (device && deviceRate == rate && deviceChannels == channels)
            return true;
        closeDevice();
        // Initialised per device, so that a driver chosen through SDL_AUDIODRIVER takes effect
        // for the next file. Main thread only.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = Uint8(channels);
        want.samples = 1024;
        want.callback = &Engine::sdlCallback;
        want.userdata = this;
        // Before the device's thread starts: SDL converts from this format, whatever the device's.
        deviceRate = rate;
        deviceChannels = channels;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    void closeDevice()
    {
        if (!device)
            return;
        SDL_CloseAudioDevice(device);  // waits for a callback that is running
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = 0;
    }
};

TFFPlayer::TFFPlayer(QObject* parent) : QObject(parent), engine_(std::make_unique<Engine>())
{
    qRegisterMetaType<media::TPlayState>();
    qRegisterMetaType<media::TPlayerFileInfo>();
    engine_->owner = this;
    engine_->post = [this](std::function<void()> fn) { post(std::move(fn), true); };
    positionTimer_ = new QTimer(this);
    positionTimer_->setInterval(100);
    connect(positionTimer_, &QTimer::timeout, this, &TFFPlayer::positionTick);
}

TFFPlayer::~TFFPlayer()
{
    Close();
    engine_->closeDevice();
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
        engine_->muted = false;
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
    e.hasVideo = v != nullptr;
    e.hasAudio = a != nullptr;
    e.frameRate = v && v->frameRate.num > 0 ? v->frameRate : AVRational{25, 1};
    e.hasScreen = target_ != nullptr;
    if (e.hasVideo && target_) {
        if (!screen_) {
            screen_ = new PlayerScreen(target_);
            screen_->onResized = [this](QSize s) {
                engine_->screenWidth = s.width();
                engine_->screenHeight = s.height();
                engine_->screenScale = screen_ ? screen_->devicePixelRatioF() : 1.0;
            };
            screen_->show();
        }
        e.screenWidth = target_->width();
        e.screenHeight = target_->height();
        e.screenScale = target_->devicePixelRatioF();
    }
    {
        // The sound device's callback may run meanwhile: its format changes under the lock.
        std::lock_guard lock(e.m);
        if (a) {
            e.soundRate = std::clamp(a->sampleRate, 8000, 192000);
            const int c = a->channels;
            e.soundChannels = (c == 1 || c == 2 || c == 4 || c == 6 || c == 8) ? c : 2;
        }
        e.quit = false;
        e.paused = paused;
        e.failedPosted = false;
        e.sessionStart = std::max<int64_t>(start, 0);
        e.restartAt(e.sessionStart, nowUs());
        e.seekDone = e.seekWanted;
    }
    {
        std::lock_guard lock(e.pictureMutex);
        e.pendingSet = false;
        e.pending = QImage();
    }
    e.presentQueued = false;
    bool device = false;
    if (e.hasAudio) {
        device = e.openDevice(e.soundRate, e.soundChannels);
        e.ownClock = !device;
        if (device) {
            SDL_PauseAudioDevice(e.device, paused ? 1 : 0);
        }
    } else {
        e.closeDevice();
    }
    {
        std::lock_guard lock(e.sourceMutex);
        e.source = std::move(source);
    }
    e.request = req;
    e.videoIndex = v ? v->index : -1;
    e.audioIndex = a ? a->index : -1;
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
    engine_->closeDevice();
    {
        std::lock_guard lock(engine_->pictureMutex);
        engine_->pendingSet = false;
        engine_->pending = QImage();
        // The next file's picture may sit elsewhere (another shape, turned).
        engine_->displayRect = QRect();
    }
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
    std::lock_guard lock(engine_->m);
    return open_ && engine_->paused;
}

void TFFPlayer::TogglePause()
{
    if (!open_ || ended_)
        return;
    Engine& e = *engine_;
    bool paused;
    {
        std::lock_guard lock(e.m);
        const int64_t now = nowUs();
        if (e.paused) {
            e.clockWall = now;
            e.paused = false;
        } else {
            e.clockPts = e.clockNow(now);
            e.paused = true;
        }
        paused = e.paused;
    }
    e.cv.notify_all();
    if (e.device)
        SDL_PauseAudioDevice(e.device, paused ? 1 : 0);
    state_ = paused ? TPlayState::psPause : TPlayState::psResume;
    post([this, s = state_] { emit OnState(s); });
    if (!paused) {
        // An end reached while paused comes after the resume.
        std::lock_guard lock(e.m);
        e.checkEnd();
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
        std::lock_guard lock(e.m);
        ++e.seekWanted;
        {
            // In one step with the raise: a picture of an older place is refused from now on,
            // and one of this place, handed over as soon as the threads see the raise, stays.
            std::lock_guard pictureLock(e.pictureMutex);
            e.seekSerial = e.seekWanted;
            e.pendingSet = false;
            e.pending = QImage();
        }
        e.seekTo = position;
        e.seekKeyFrame = mode == TSeekMode::KeyFrame;
        if (ended_)
            e.paused = false;
        e.restartAt(position, nowUs());
    }
    e.cv.notify_all();
    lastPosition_ = -1;
    if (ended_) {
        ended_ = false;
        state_ = TPlayState::psPlay;
        if (e.device)
            SDL_PauseAudioDevice(e.device, 0);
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
    std::lock_guard lock(engine_->m);
    int64_t p = engine_->clockNow(nowUs());
    if (info_.duration > 0)
        p = std::min(p, info_.duration);
    return std::max<int64_t>(p, 0);
}

bool TFFPlayer::CurrentFrame(QImage& out) const
{
    FramePtr frame;
    {
        std::lock_guard lock(engine_->pictureMutex);
        if (!engine_->lastFrame)
            return false;
        frame = cloneFrame(engine_->lastFrame.get());
    }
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
    std::lock_guard lock(engine_->pictureMutex);
    return engine_->displayRect;
}

void TFFPlayer::SetVideoFilters(const QString& filters)
{
    {
        std::lock_guard lock(engine_->settingsMutex);
        engine_->filters = filters.toStdString();
    }
    ++engine_->settingsVersion;
}

void TFFPlayer::SetVerticalFlip(bool flip)
{
    {
        std::lock_guard lock(engine_->settingsMutex);
        engine_->verticalFlip = flip;
    }
    ++engine_->settingsVersion;
}

void TFFPlayer::SetHorizontalFlip(bool flip)
{
    {
        std::lock_guard lock(engine_->settingsMutex);
        engine_->horizontalFlip = flip;
    }
    ++engine_->settingsVersion;
}

void TFFPlayer::Redraw()
{
    if (!open_)
        return;
    {
        std::lock_guard lock(engine_->m);
        engine_->redraw = true;
    }
    engine_->cv.notify_all();
}

void TFFPlayer::SetDeinterlace(bool on)
{
    {
        std::lock_guard lock(engine_->settingsMutex);
        if (engine_->deinterlace == on)
            return;
        engine_->deinterlace = on;
    }
    ++engine_->settingsVersion;
}

void TFFPlayer::SetAspectRatio(double aspect)
{
    engine_->aspect = aspect > 0 ? aspect : 0;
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
    engine_->muted = muted;
}

bool TFFPlayer::Muted() const
{
    return engine_->muted.load();
}

void TFFPlayer::SetPositionInterval(int ms)
{
    positionTimer_->setInterval(std::max(10, ms));
}

TPlayerStats TFFPlayer::Stats() const
{
    TPlayerStats s;
    s.framesShown = engine_->shown.load();
    s.framesDropped = engine_->dropped.load();
    s.maxDriftUs = engine_->maxDrift.load();
    s.ownClock = engine_->ownClock.load();
    return s;
}

void TFFPlayer::presentFrame()
{
    Engine& e = *engine_;
    e.presentQueued = false;
    QImage picture;
    QRect rect;
    int64_t pts = 0;
    bool timed = false;
    {
        std::lock_guard lock(e.pictureMutex);
        if (!e.pendingSet)
            return;
        picture = std::move(e.pending);
        rect = e.pendingRect;
        pts = e.pendingPts;
        timed = e.pendingTimed;
        e.pendingSet = false;
    }
    {
        std::lock_guard lock(e.m);
        if (timed && !e.paused && !e.clockHeld) {
            const int64_t drift = std::llabs(pts - e.clockNow(nowUs()));
            if (drift > e.maxDrift.load())
                e.maxDrift = drift;
        }
    }
    ++e.shown;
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
    if (!open_ || seekSerial != engine_->seekSerial.load())
        return;
    ended_ = true;
    state_ = TPlayState::psEnd;
    if (engine_->device)
        SDL_PauseAudioDevice(engine_->device, 1);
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
