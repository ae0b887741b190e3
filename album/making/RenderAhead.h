#pragma once
// Draws the album's frames ahead of the encoder, on threads of their own that take turns at
// the frames, so the drawing runs on the cores the encoder leaves idle instead of holding it up.
//
// - Every drawing thread has its own FrameRenderer, made on that thread (its frame-sized
//   pictures are not paid for before the run starts), and moves through every frame of the
//   album; thread k draws frames k, k + n, k + 2n, ... and passes over the others. The pictures
//   are decoded once for all of them (PictureStore).
// - Frame n is drawn for the time stamp the frame input gives it (n seconds x den / num at the
//   sequence's rate, rounded to the nearest microsecond); the encoder takes them in order.
// - The end of the stream and an exception of a renderer reach the encoder with the frame
//   they belong to: read() returns -1 or rethrows the exception at that frame.
// - At most `depth` frames past the one the encoder takes next are drawn; a paused encoder
//   leaves the threads waiting for room.
// - take() hands a drawn frame over whole, without a copy; its pixels are drawn into again once
//   the last copy of that picture is gone, wherever that happens (they may outlive this object).
// Threads: read() on the encoder's thread; the drawing threads start with start() or the first read()
// and end at the end of the stream, on an error or when the object is destroyed (which wakes
// a read() that waits). trailerShowing() may be read from any thread.

#include "album/making/FrameRenderer.h"

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace album::making {

class RenderAhead {
public:
    // workers: drawing threads (at least 1); depth: frames drawn ahead, 0 for twice workers.
    explicit RenderAhead(const RendererSetup& setup, int workers = 1, int depth = 0);
    ~RenderAhead();
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // Starts the drawing threads now, so the first frames are drawn while the encoder opens;
    // the first read() starts them otherwise.
    void start();
    // Frame frameNumber (requested in order from 0) copied onto canvas: 0, or -1 at the end.
    int read(QImage& canvas, int frameNumber, int64_t timeStamp);
    // The same frame handed over as it was drawn (RGB32 of the frame size): 0, or -1 at the end.
    int take(QImage& frame, int frameNumber, int64_t timeStamp);
    // Whether a frame handed over so far showed the trailer.
    bool trailerShowing() const { return trailerShowing_.load(std::memory_order_acquire); }
    int workers() const { return workers_; }

    static int64_t timeStampOf(int64_t frameNumber, int rateNum, int rateDen);

private:
    struct Ready {
        QImage image;
        bool trailer = false;
    };
    class Buffers;
    void run(int worker);

    const RendererSetup setup_;
    const std::shared_ptr<PictureStore> store_;
    const int workers_, num_, den_, depth_;
    const QSize frame_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int64_t, Ready> ready_;  // guarded by mutex_: frames drawn, by number
    std::shared_ptr<Buffers> buffers_;  // the pixels of the frames, drawn into again
    int64_t next_ = 0;                // guarded by mutex_: the frame read() hands over next
    int64_t end_ = INT64_MAX;         // guarded by mutex_: the first frame past the stream
    int64_t failed_ = INT64_MAX;      // guarded by mutex_: the frame whose drawing failed
    std::exception_ptr error_;        // guarded by mutex_: its exception
    bool stop_ = false;               // guarded by mutex_
    void startLocked();
    std::vector<std::thread> threads_;  // guarded by mutex_: started once
    std::atomic<bool> trailerShowing_{false};
};

}  // namespace album::making
