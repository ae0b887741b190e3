#include "album/making/RenderAhead.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace album::making {

RenderAhead::RenderAhead(const RendererSetup& setup, int rateNum, int rateDen, int workers, int depth)
    : num_(rateNum > 0 ? rateNum : 25), den_(rateDen > 0 ? rateDen : 1),
      depth_(depth > 0 ? depth : 2 * std::max(1, workers)), frame_(setup.frame)
{
    const auto store = std::make_shared<PictureStore>();
    for (int k = 0; k < std::max(1, workers); ++k)
        renderers_.push_back(std::make_unique<FrameRenderer>(setup, store));
}

RenderAhead::~RenderAhead()
{
    {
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
    const __int128 r = (a + rateNum / 2) / rateNum;
    return int64_t(r);
}

void RenderAhead::run(int worker)
{
    FrameRenderer& renderer = *renderers_[size_t(worker)];
    const int workers = int(renderers_.size());
    for (int64_t n = 0;; ++n) {
        const bool mine = n % workers == worker;
        QImage buffer;
        if (mine) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || n < next_ + depth_ || n >= end_ || n >= failed_; });
            if (stop_ || n >= end_ || n >= failed_)
                return;
            if (!spare_.empty()) {
                buffer = std::move(spare_.front());
                spare_.pop_front();
            }
        } else {
            std::lock_guard lock(mutex_);
            if (stop_ || n >= end_ || n >= failed_)
                return;
        }
        if (mine && buffer.size() != frame_)
            buffer = QImage(frame_, QImage::Format_RGB32);
        int result = 0;
        try {
            result = renderer.readFrameCanvas(buffer, timeStampOf(n, num_, den_), mine);
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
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
                end_ = std::min(end_, n);
            }
            changed_.notify_all();
            return;
        }
        if (mine) {
            {
                std::lock_guard lock(mutex_);
                ready_[n] = Ready{std::move(buffer), renderer.lastStep().trailerShowing};
            }
            changed_.notify_all();
        }
    }
}

int RenderAhead::read(QImage& canvas, int frameNumber, int64_t timeStamp)
{
    if (timeStamp != timeStampOf(frameNumber, num_, den_))
        throw std::runtime_error("The album's frames were asked for out of order.");
    Ready r;
    {
        std::unique_lock lock(mutex_);
        if (frameNumber != next_)
            throw std::runtime_error("The album's frames were asked for out of order.");
        if (threads_.empty())
            for (int k = 0; k < int(renderers_.size()); ++k)
                threads_.emplace_back([this, k] { run(k); });
        changed_.wait(lock, [&] {
            return stop_ || ready_.count(frameNumber) || frameNumber >= end_ || frameNumber >= failed_;
        });
        const auto it = ready_.find(frameNumber);
        if (it == ready_.end()) {
            if (frameNumber >= failed_ && error_)
                std::rethrow_exception(error_);
            return -1;
        }
        r = std::move(it->second);
        ready_.erase(it);
        ++next_;
    }
    changed_.notify_all();
    if (r.trailer)
        trailerShowing_.store(true, std::memory_order_release);
    if (canvas.size() == r.image.size()) {
        const int bytes = std::min(canvas.bytesPerLine(), r.image.bytesPerLine());
        for (int y = 0; y < canvas.height(); ++y)
            std::memcpy(canvas.scanLine(y), r.image.constScanLine(y), size_t(bytes));
    }
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(r.image));
    return 0;
}

}  // namespace album::making
