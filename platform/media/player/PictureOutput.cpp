#include "platform/media/player/PictureOutput.h"

#include "platform/media/input/PictureSpan.h"
#include "platform/media/player/PlayerScreen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace media {

namespace {

constexpr const char* kDeinterlaceFilter = "yadif=mode=send_frame:parity=auto:deint=interlaced";

bool fits(const VideoFormat& f)
{
    return deinterlacerFits(f.width, f.height);
}

}  // namespace

// The scaler's vector code may write a little past the end of a row and of the last row.
QImage scalerPicture(QSize size)
{
    const int stride = (size.width() * 4 + 63) & ~63;
    auto* store = new QImage(stride / 4, size.height() + 1, QImage::Format_RGB32);
    return QImage(
        store->bits(), size.width(), size.height(), store->bytesPerLine(), QImage::Format_RGB32,
        [](void* p) { delete static_cast<QImage*>(p); }, store);
}

// --- settings (main thread) ---

void PictureOutput::setFilters(std::string filters)
{
    {
        std::lock_guard lock(settingsMutex_);
        filters_ = std::move(filters);
    }
    ++settingsVersion_;
}

void PictureOutput::setVerticalFlip(bool flip)
{
    {
        std::lock_guard lock(settingsMutex_);
        verticalFlip_ = flip;
    }
    ++settingsVersion_;
}

void PictureOutput::setHorizontalFlip(bool flip)
{
    {
        std::lock_guard lock(settingsMutex_);
        horizontalFlip_ = flip;
    }
    ++settingsVersion_;
}

void PictureOutput::setDeinterlace(bool on)
{
    {
        std::lock_guard lock(settingsMutex_);
        if (deinterlace_ == on)
            return;
        deinterlace_ = on;
    }
    ++settingsVersion_;
}

// deinterlaceFits: the picture has the three lines and columns the deinterlacer needs.
std::string PictureOutput::chainText(bool deinterlaceFits)
{
    std::lock_guard lock(settingsMutex_);
    std::string chain;
    const auto add = [&](const std::string& f) {
        if (f.empty())
            return;
        if (!chain.empty())
            chain += ',';
        chain += f;
    };
    if (deinterlace_ && deinterlaceFits)
        add(kDeinterlaceFilter);
    // The picture is turned first, then mirrored: the order the conversion uses.
    add(filters_);
    if (verticalFlip_)
        add("vflip");
    if (horizontalFlip_)
        add("hflip");
    return chain;
}

// --- the hand-over (main thread) ---

void PictureOutput::startEpoch(uint64_t serial)
{
    std::lock_guard lock(pictureMutex_);
    session_.seek.serial = serial;
    pendingSet_ = false;
    pending_ = QImage();
}

void PictureOutput::resetHandOff()
{
    {
        std::lock_guard lock(pictureMutex_);
        pendingSet_ = false;
        pending_ = QImage();
    }
    presentQueued_ = false;
}

void PictureOutput::closeHandOff()
{
    std::lock_guard lock(pictureMutex_);
    pendingSet_ = false;
    pending_ = QImage();
    displayRect_ = QRect();
}

bool PictureOutput::takePicture(QImage& picture, QRect& rect)
{
    presentQueued_ = false;
    int64_t pts = 0;
    bool timed = false;
    {
        std::lock_guard lock(pictureMutex_);
        if (!pendingSet_)
            return false;
        picture = std::move(pending_);
        rect = pendingRect_;
        pts = pendingPts_;
        timed = pendingTimed_;
        pendingSet_ = false;
    }
    {
        std::lock_guard lock(session_.m);
        if (timed && !session_.paused && !clock_.held()) {
            const int64_t drift = std::llabs(pts - clock_.now(nowUs()));
            if (drift > maxDrift.load())
                maxDrift = drift;
        }
    }
    ++shown;
    return true;
}

FramePtr PictureOutput::lastFrame() const
{
    std::lock_guard lock(pictureMutex_);
    return lastFrame_ ? cloneFrame(lastFrame_.get()) : nullptr;
}

QRect PictureOutput::displayRect() const
{
    std::lock_guard lock(pictureMutex_);
    return displayRect_;
}

// --- the picture thread ---

void PictureOutput::start()
{
    if (session_.streams.hasVideo)
        thread_ = std::thread([this] { videoLoop(); });
}

void PictureOutput::join()
{
    if (thread_.joinable())
        thread_.join();
}

void PictureOutput::keepInput(const AVFrame* f)
{
    if (FramePtr c = cloneFrame(f)) {
        recentInputs_.push_back(std::move(c));
        if (recentInputs_.size() > size_t(kFilterPicturesHeldBack) + 2)
            recentInputs_.pop_front();
    }
}

// Filters the input of the picture on the screen again with the settings of now and shows it at
// once (hooks included), as a picture of the seek epoch whose pictures those are: a seek that
// came meanwhile refuses it. The session's lock is not held.
void PictureOutput::redrawShown(uint64_t epoch)
{
    const AVFrame* in = nullptr;
    for (const FramePtr& f : recentInputs_)
        if (!in || f->pts <= shownPts_ || shownPts_ == AV_NOPTS_VALUE)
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
        show(std::move(last), true, redrawSws_, epoch, false);
}

VideoFormat PictureOutput::formatOf(const AVFrame* f) const
{
    VideoFormat v;
    v.width = f->width;
    v.height = f->height;
    v.pixelFormat = AVPixelFormat(f->format);
    v.sampleAspect = f->sample_aspect_ratio;
    v.frameRate = session_.streams.frameRate;
    return v;
}

QRect PictureOutput::fitFor(const AVFrame* f) const
{
    double a = aspect_.load();
    if (a <= 0) {
        const AVRational sar = f->sample_aspect_ratio.num > 0 ? f->sample_aspect_ratio : AVRational{1, 1};
        a = double(f->width) * sar.num / sar.den / std::max(1, f->height);
    }
    if (!hasScreen_)
        return QRect(0, 0, f->width & ~1, f->height & ~1);
    return fitDisplayRect(screenWidth_.load(), screenHeight_.load(), a);
}

void PictureOutput::videoLoop()
{
    PlayerSession& s = session_;
    FilterChain chain;
    VideoFormat configuredFor;
    int configuredVersion = -1;
    bool configured = false;
    bool first = true;
    bool flushed = false;   // the end of the pictures read has gone through the filters
    uint64_t epoch = s.seek.serial.load();   // the seek these pictures belong to
    SwsContext* sws = nullptr;
    try {
        while (true) {
            FramePtr f;
            {
                std::unique_lock lock(s.m);
                s.cv.wait(lock, [&] {
                    return s.quit || !s.pictures.frames.empty() || (s.readerDone && !flushed) || s.redraw
                           || s.seek.wanted != epoch;
                });
                if (s.quit)
                    break;
                if (s.seek.wanted != epoch) {
                    // Pictures still in the filters belong before the seek; the first one
                    // after it shows at once, also while paused.
                    epoch = s.seek.wanted;
                    configured = false;
                    first = true;
                    flushed = false;
                    recentInputs_.clear();
                    shownPts_ = AV_NOPTS_VALUE;
                    continue;
                }
                if (s.redraw) {
                    const bool wanted = s.paused;
                    s.redraw = false;
                    if (wanted) {
                        lock.unlock();
                        redrawShown(epoch);
                        continue;
                    }
                }
                if (!s.pictures.frames.empty()) {
                    f = std::move(s.pictures.frames.front());
                    s.pictures.frames.pop_front();
                    s.cv.notify_all();
                    // Skipped before any work is spent on it when the next would be due
                    // by the time it is ready.
                    if (!first && nextDueBy(nowUs(), workUs_)) {
                        ++dropped;
                        continue;
                    }
                }
            }
            if (f) {
                workStart_ = nowUs();
                const VideoFormat in = formatOf(f.get());
                const int version = settingsVersion_.load();
                if (!configured || version != configuredVersion || !(in == configuredFor)) {
                    std::string error;
                    if (!chain.configure(chainText(fits(in)), in, 2, error)) {
                        s.fail(error);
                        break;
                    }
                    configured = true;
                    configuredVersion = version;
                    configuredFor = in;
                }
                keepInput(f.get());
                if (chain.push(f.get()) < 0) {
                    s.fail(chain.error());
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
                std::lock_guard lock(s.m);
                flushed = true;
                if (s.seek.wanted == epoch) {
                    s.videoDone = true;
                    clock_.releaseHeld(nowUs());
                    s.checkEnd();
                }
            }
        }
    } catch (const std::exception& e) {
        s.fail(std::string("Picture hook failed: ") + e.what());
    } catch (...) {
        s.fail("Picture hook failed");
    }
    sws_freeContext(sws);
    sws_freeContext(redrawSws_);
    redrawSws_ = nullptr;
    recentInputs_.clear();
}

// --- the wait-and-show rule ---

// Whether the picture waiting next is due within `ahead` of now. A picture whose successor is due
// by the time it could be ready is not worth its work: skipping it lets a slow picture path catch
// up with the clock instead of working on pictures nobody would see. The session's lock held.
bool PictureOutput::nextDueBy(int64_t now, int64_t ahead) const
{
    const std::deque<FramePtr>& queued = session_.pictures.frames;
    return !session_.paused && !clock_.held() && !queued.empty() && queued.front()->pts != AV_NOPTS_VALUE
           && queued.front()->pts <= clock_.now(now) + ahead;
}

// Hooks, timing and hand-over of one filtered picture of the seek epoch. Quit: the session ends;
// Stale: a seek came meanwhile and the picture is not shown.
// timed: a picture of the stream (a redrawn one is not counted again).
PictureOutput::Shown PictureOutput::show(FramePtr frame, bool first, SwsContext*& sws, uint64_t epoch, bool timed)
{
    const int64_t pts = frame->pts;
    if (timed && workStart_ > 0) {
        const int64_t took = nowUs() - workStart_;
        workUs_ = workUs_ == 0 ? took : (3 * workUs_ + took) / 4;
    }
    {
        // A picture late by more than its own length gives way to the next when that one is due too.
        std::lock_guard lock(session_.m);
        if (session_.seek.wanted != epoch)
            return Shown::Stale;
        const int64_t now = nowUs();
        if (!first && nextDueBy(now, 0)
            && clock_.now(now) - pts
                   > std::max<int64_t>(pictureSpan(frame.get(), session_.streams.frameUs()).lengthUs, 40000)) {
            ++dropped;
            return Shown::Done;
        }
    }
    if (hooks_.OnFrameHook && hooks_.FrameHookEnabled.load()) {
        if (av_frame_make_writable(frame.get()) < 0)
            throw std::runtime_error("out of memory");
        TFrameHookInfo info;
        info.frame = frame.get();
        info.pts = pts;
        hooks_.OnFrameHook(info);
    }
    const QRect rect = fitFor(frame.get());
    if (rect.isEmpty()) {
        if (const Shown w = waitFor(pts, first, epoch); w != Shown::Done)
            return w;
        std::lock_guard lock(pictureMutex_);
        lastFrame_ = std::move(frame);
        return Shown::Done;
    }
    const double scale = std::clamp(screenScale_.load(), 1.0, 4.0);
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
    if (hooks_.OnVideoHook && hooks_.VideoHookEnabled.load()) {
        TVideoHookInfo info;
        info.picture = &picture;
        info.pts = pts;
        hooks_.OnVideoHook(info);
    }
    if (const Shown w = waitFor(pts, first, epoch); w != Shown::Done)
        return w;
    if (timed)
        shownPts_ = pts;
    keepBuffer(picture);
    bool replaced = false;
    {
        std::lock_guard lock(pictureMutex_);
        // A seek raises the serial and clears the picture waiting here under this lock.
        if (session_.seek.serial.load() != epoch)
            return Shown::Stale;
        replaced = pendingSet_;
        pending_ = std::move(picture);
        pendingPts_ = pts;
        pendingTimed_ = !first;
        pendingRect_ = rect;
        pendingSet_ = true;
        lastFrame_ = std::move(frame);
        displayRect_ = rect;
    }
    if (replaced)
        ++dropped;  // the main thread never painted the one before
    if (!presentQueued_.exchange(true))
        postPicture();
    return Shown::Done;
}

// Waits until the clock reaches pts; the first picture of a session or a seek shows at once.
PictureOutput::Shown PictureOutput::waitFor(int64_t pts, bool first, uint64_t epoch)
{
    PlayerSession& s = session_;
    std::unique_lock lock(s.m);
    while (true) {
        if (s.quit)
            return Shown::Quit;
        if (s.seek.wanted != epoch)
            return Shown::Stale;
        const int64_t now = nowUs();
        if (first)
            break;
        if (s.paused) {
            if (s.redraw) {
                s.redraw = false;
                lock.unlock();
                redrawShown(epoch);
                lock.lock();
                continue;
            }
            s.cv.wait(lock);
            continue;
        }
        const int64_t delay = clock_.untilDue(pts, now);
        if (delay <= 0)
            break;
        s.cv.wait_for(lock, std::chrono::microseconds(std::min<int64_t>(delay, 20000)));
    }
    if (first)
        clock_.firstPictureShown(pts);
    return Shown::Done;
}

QImage PictureOutput::takeBuffer(QSize size)
{
    for (QImage& b : buffers_)
        if (b.size() == size && b.isDetached()) {
            // Pairs with the release of the last other holder dropping it.
            std::atomic_thread_fence(std::memory_order_acquire);
            QImage picture = b;  // shared with the pool entry: detach the pool's copy instead
            b = QImage();
            return picture;
        }
    return scalerPicture(size);
}

void PictureOutput::keepBuffer(const QImage& picture)
{
    buffers_.erase(std::remove_if(buffers_.begin(), buffers_.end(), [](const QImage& b) { return b.isNull(); }),
                   buffers_.end());
    if (buffers_.size() < 4)
        buffers_.push_back(picture);
}

}  // namespace media
