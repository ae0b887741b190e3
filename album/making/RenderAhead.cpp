/*
 * Renders the album's frames on a pool of drawing threads ahead of the encoder and hands them over
 * in frame order. Each thread steps through every frame number with its own FrameRenderer. It
 * draws into a pooled buffer only the frames it owns and calls readFrameCanvas with mine false for
 * the rest. Drawn frames wait in ready_ by number. take() waits for frame next_, then advances
 * next_ and notifies, which gives waiting threads room again. The end of the stream (end_) and the
 * first failing frame (failed_, error_) are kept as frame numbers, so take() reports each exactly
 * at its frame.
 */
#include "album/making/RenderAhead.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace album::making {

// Frame buffers that go back to a free list when the last copy of the picture over them is gone,
// on whichever thread that is; the free list keeps no more than the frames in flight need.
class RenderAhead::Buffers : public std::enable_shared_from_this<Buffers> {
public:
    Buffers(QSize frame, size_t keep) : frame_(frame), keep_(keep) {}
    ~Buffers()
    {
        for (uchar* b : free_)
            std::free(b);
    }

    // A picture of the frame size over a buffer of the list, or a new one.
    QImage picture()
    {
        const qsizetype line = qsizetype(frame_.width()) * 4;
        // Rounded up to a multiple of 64, as aligned_alloc needs the size to be a multiple of the
        // alignment: a 100-wide frame of 3 lines is 1200 bytes, allocated as 1216.
        const size_t bytes = (size_t(line) * size_t(frame_.height()) + 63) / 64 * 64;
        uchar* b = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                b = free_.back();
                free_.pop_back();
            }
        }
        if (!b)
            b = static_cast<uchar*>(std::aligned_alloc(64, std::max<size_t>(bytes, 64)));
        if (!b)
            throw std::bad_alloc();
        // The lease holds a shared pointer to this pool, so the pool outlives RenderAhead while
        // any picture over its buffers is alive; giveBack deletes the lease.
        auto* lease = new Lease{shared_from_this(), b};
        // The QImage wraps the buffer without copying it; Qt calls giveBack with the lease when
        // the last copy of the picture is destroyed.
        return QImage(b, frame_.width(), frame_.height(), line, QImage::Format_RGB32, &Buffers::giveBack, lease);
    }

private:
    struct Lease {
        std::shared_ptr<Buffers> owner;
        uchar* buffer;
    };
    static void giveBack(void* info)
    {
        std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
        Buffers& owner = *lease->owner;
        std::lock_guard lock(owner.mutex_);
        // Returned buffers beyond keep_ are freed, which bounds the memory the list holds.
        if (owner.free_.size() < owner.keep_)
            owner.free_.push_back(lease->buffer);
        else
            std::free(lease->buffer);
    }

    const QSize frame_;
    const size_t keep_;
    std::mutex mutex_;
    std::vector<uchar*> free_;  // guarded by mutex_
};

// A rate numerator of 0 or less falls back to 25/1. With 4 workers and depth 0, depth_ is 8 and
// the pool keeps up to 8 + 4 + 4 = 16 buffers.
RenderAhead::RenderAhead(const RendererSetup& setup, int workers, int depth)
    : setup_(setup), store_(std::make_shared<PictureStore>()), workers_(std::max(1, workers)),
      num_(setup.sequence.rateNum > 0 ? setup.sequence.rateNum : 25),
      den_(setup.sequence.rateNum > 0 && setup.sequence.rateDen > 0 ? setup.sequence.rateDen : 1),
      depth_(depth > 0 ? depth : 2 * workers_), frame_(setup.frame),
      // Drawn ahead, being drawn, and a few on their way through the encoder.
      buffers_(std::make_shared<Buffers>(setup.frame, size_t(depth_ + workers_ + 4)))
{
}

RenderAhead::~RenderAhead()
{
    {
        // stop_ is set under the lock, then every waiter is woken, so threads in run() and a
        // waiting take() both see it before the joins.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

int64_t RenderAhead::timeStampOf(int64_t n, int rateNum, int rateDen)
{
    // n x 1 000 000 x den / num, to the nearest microsecond as the frame input counts it.
    const __int128 a = __int128(n) * 1000000 * rateDen;
    // Adding half the numerator before dividing rounds to the nearest microsecond: frame 1 at
    // 30000/1001 gives (1001000000 + 15000) / 30000 = 33367. The 128-bit product keeps n x 1000000
    // x den from overflowing.
    const __int128 r = (a + rateNum / 2) / rateNum;
    return int64_t(r);
}

void RenderAhead::run(int worker)
{
    std::unique_ptr<FrameRenderer> renderer;
    const int workers = workers_;
    for (int64_t n = 0;; ++n) {
        // Thread k owns the frames with n % workers == k; the other frames still pass through its
        // renderer, unowned.
        const bool mine = n % workers == worker;
        QImage buffer;
        if (mine) {
            std::unique_lock lock(mutex_);
            // An owned frame waits for room: with depth 8 and next_ 3, frames up to 10 may be
            // drawn.
            changed_.wait(lock, [&] { return stop_ || n < next_ + depth_ || n >= end_ || n >= failed_; });
            if (stop_ || n >= end_ || n >= failed_)
                return;
        } else {
            std::lock_guard lock(mutex_);
            // Frames the thread does not own never wait for room; they only check for stop, end or
            // failure.
            if (stop_ || n >= end_ || n >= failed_)
                return;
        }
        int result = 0;
        try {
            // The renderer is made lazily on this thread and inside the try, so a failure to
            // construct it is reported as a failure at frame n.
            if (!renderer)
                renderer = std::make_unique<FrameRenderer>(setup_, store_);
            if (mine)
                buffer = buffers_->picture();
            result = renderer->readFrameCanvas(buffer, timeStampOf(n, num_, den_), mine);
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                // Only the lowest failing frame is kept, since threads may fail at different
                // frames in any order.
                if (n < failed_) {
                    failed_ = n;
                    error_ = std::current_exception();
                }
            }
            changed_.notify_all();
            return;
        }
        if (result < 0) {
            {
                std::lock_guard lock(mutex_);
                // end_ likewise keeps the lowest frame at which any thread saw the end.
                end_ = std::min(end_, n);
            }
            changed_.notify_all();
            return;
        }
        if (mine) {
            {
                std::lock_guard lock(mutex_);
                ready_[n] = Ready{std::move(buffer), renderer->lastStep().trailerShowing};
            }
            changed_.notify_all();
        }
    }
}

void RenderAhead::start()
{
    std::lock_guard lock(mutex_);
    startLocked();
}

void RenderAhead::startLocked()
{
    // Calls after the first do nothing; the caller holds mutex_, which guards threads_.
    if (!threads_.empty())
        return;
    // The first picture is decoded while the drawing threads make their renderers.
    if (!setup_.pictures.isEmpty())
        store_->prefetch(0, FrameRenderer::loaderOf(setup_, 0));
    for (int k = 0; k < workers_; ++k)
        threads_.emplace_back([this, k] { run(k); });
}

int RenderAhead::read(QImage& canvas, int frameNumber, int64_t timeStamp)
{
    QImage frame;
    if (take(frame, frameNumber, timeStamp) < 0)
        return -1;
    // Copied line by line because the two images may have different strides; a canvas of another
    // size is left as it is.
    if (canvas.size() == frame.size()) {
        const int bytes = std::min(canvas.bytesPerLine(), frame.bytesPerLine());
        for (int y = 0; y < canvas.height(); ++y)
            std::memcpy(canvas.scanLine(y), frame.constScanLine(y), size_t(bytes));
    }
    return 0;
}

int RenderAhead::take(QImage& frame, int frameNumber, int64_t timeStamp)
{
    // The time stamp must equal the one computed for this frame number at the sequence's rate.
    if (timeStamp != timeStampOf(frameNumber, num_, den_))
        throw std::runtime_error("The album's frames were asked for out of order.");
    Ready r;
    {
        std::unique_lock lock(mutex_);
        if (frameNumber != next_)
            throw std::runtime_error("The album's frames were asked for out of order.");
        startLocked();
        changed_.wait(lock, [&] {
            return stop_ || ready_.count(frameNumber) || frameNumber >= end_ || frameNumber >= failed_;
        });
        const auto it = ready_.find(frameNumber);
        if (it == ready_.end()) {
            // The exception is rethrown only at or past the failed frame; frames before it are
            // still handed over, and frames past the end give -1.
            if (frameNumber >= failed_ && error_)
                std::rethrow_exception(error_);
            return -1;
        }
        r = std::move(it->second);
        ready_.erase(it);
        // Advancing next_ frees room for one more frame; the notify after the unlock wakes the
        // threads waiting for it.
        ++next_;
    }
    changed_.notify_all();
    // The flag is only ever set, never cleared.
    if (r.trailer)
        trailerShowing_.store(true, std::memory_order_release);
    frame = std::move(r.image);
    return 0;
}

}  // namespace album::making
