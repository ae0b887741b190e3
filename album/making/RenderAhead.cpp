#include "album/making/RenderAhead.h"

#include <stdexcept>

namespace album::making {

RenderAhead::RenderAhead(FrameRenderer& renderer, int rateNum, int rateDen, int depth)
    : renderer_(renderer), num_(rateNum > 0 ? rateNum : 25), den_(rateDen > 0 ? rateDen : 1),
      depth_(std::max(1, depth))
{
}

RenderAhead::~RenderAhead()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int64_t RenderAhead::timeStampOf(int64_t n, int rateNum, int rateDen)
{
    // n x 1 000 000 x den / num, to the nearest microsecond as the frame input counts it.
    const __int128 a = __int128(n) * 1000000 * rateDen;
    const __int128 r = (a + rateNum / 2) / rateNum;
    return int64_t(r);
}

void RenderAhead::run()
{
    for (int64_t n = 0;; ++n) {
        QImage buffer;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || int(ready_.size()) < depth_; });
            if (stop_)
                return;
            if (!spare_.empty()) {
                buffer = std::move(spare_.front());
                spare_.pop_front();
            }
        }
        if (buffer.size() != renderer_.frameSize())
            buffer = QImage(renderer_.frameSize(), QImage::Format_RGB32);
        Ready r;
        r.timeStamp = timeStampOf(n, num_, den_);
        try {
            r.result = renderer_.readFrameCanvas(buffer, r.timeStamp);
        } catch (...) {
            r.error = std::current_exception();
        }
        r.trailer = renderer_.trailerShowing();
        r.image = std::move(buffer);
        const bool last = r.result < 0 || r.error;
        {
            std::lock_guard lock(mutex_);
            ready_.push_back(std::move(r));
            ended_ = last;
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

int RenderAhead::read(QImage& canvas, int frameNumber, int64_t timeStamp)
{
    if (frameNumber != next_ || timeStamp != timeStampOf(frameNumber, num_, den_))
        throw std::runtime_error("The album's frames were asked for out of order.");
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    Ready r;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || !ready_.empty(); });
        if (ready_.empty())
            return -1;
        r = std::move(ready_.front());
        ready_.pop_front();
    }
    changed_.notify_all();
    if (r.error)
        std::rethrow_exception(r.error);
    if (r.result < 0)
        return -1;
    ++next_;
    if (r.trailer)
        trailerShowing_.store(true, std::memory_order_release);
    const int bytes = std::min(canvas.bytesPerLine(), r.image.bytesPerLine());
    if (canvas.size() == r.image.size()) {
        for (int y = 0; y < canvas.height(); ++y)
            std::memcpy(canvas.scanLine(y), r.image.constScanLine(y), size_t(bytes));
    }
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(r.image));
    return 0;
}

}  // namespace album::making
