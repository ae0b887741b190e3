#pragma once
// Draws the album's frames a few frames ahead of the encoder, on a thread of its own, so the
// drawing overlaps the encoder's own work instead of holding it up.
//
// - Frame n is drawn for the time stamp the frame input gives it (n seconds x den / num,
//   rounded to the nearest microsecond); the encoder takes them in order.
// - The end of the stream and an exception of the renderer reach the encoder with the frame
//   they belong to: read() returns -1 or throws std::runtime_error with the same text.
// - At most `depth` frames wait; a paused encoder leaves the thread waiting for room.
// Threads: read() on the encoder's thread; the drawing thread starts with the first read()
// and ends at the end of the stream, on an error or when the object is destroyed (which
// wakes a read() that waits). trailerShowing() may be read from any thread.

#include "album/making/FrameRenderer.h"

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace album::making {

class RenderAhead {
public:
    RenderAhead(FrameRenderer& renderer, int rateNum, int rateDen, int depth = 3);
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // Frame frameNumber (requested in order from 0) copied onto canvas: 0, or -1 at the end.
    int read(QImage& canvas, int frameNumber, int64_t timeStamp);
    // Whether a frame handed over so far showed the trailer.
    bool trailerShowing() const { return trailerShowing_.load(std::memory_order_acquire); }

    static int64_t timeStampOf(int64_t frameNumber, int rateNum, int rateDen);

private:
    struct Ready {
        QImage image;
        int result = 0;
        bool trailer = false;
        std::exception_ptr error;
        int64_t timeStamp = 0;
    };
    void run();

    FrameRenderer& renderer_;
    const int num_, den_, depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Ready> ready_;      // guarded by mutex_
    std::deque<QImage> spare_;     // guarded by mutex_: buffers to draw into again
    bool stop_ = false;            // guarded by mutex_
    bool ended_ = false;           // guarded by mutex_: the thread has drawn its last frame
    int64_t next_ = 0;             // encoder's thread: the frame read() expects
    std::thread thread_;
    std::atomic<bool> trailerShowing_{false};
};

}  // namespace album::making
