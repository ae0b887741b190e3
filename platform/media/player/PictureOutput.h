#pragma once
// The picture output of the player: its own thread takes the decoded pictures the reader
// queued, filters them, runs the frame hook, scales them to the screen's device pixels, runs the
// video hook, waits for the clock and hands each picture to the main thread to paint.
//
// Contract:
// - Owns the picture thread and all it works with: the filter chain, the scalers, the picture
//   buffers, the decoded pictures kept for a redraw, and the timing of the pictures' work; the
//   settings of the picture, the screen's size, the picture handed over and the counts.
// - Called by the main thread (settings, start and join, the hand-over); the rest runs on its
//   own thread.
// - The wait-and-show rule (show, waitFor): a picture is shown when the clock reaches it; the
//   first of an open or a seek at once, also while paused. One late by more than a frame gives
//   way to the next when that one is due too, and one whose successor is due by the time it could
//   be ready is skipped before any work is spent on it. A seek makes every picture of the place
//   before it stale.
// - Hand-offs, each declared below with its owner: the settings (main thread to the picture
//   thread, a versioned snapshot under their own lock), the screen's size (atomics), and the
//   picture to paint with the last frame shown (picture thread to the main thread, under the
//   hand-over lock; where it and the session's lock are both held, the session's is taken first).
// - Hands on: postPicture (set by the player) queues the paint onto the main thread; the
//   session's videoDone and end; the clock's start once the first picture is up.

#include "platform/media/FFmpegUtil.h"
#include "platform/media/filters/FilterChain.h"
#include "platform/media/player/PlayerClock.h"
#include "platform/media/player/PlayerHooks.h"
#include "platform/media/player/PlayerSession.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace media {

class PictureOutput {
public:
    // hooks: the frame and video hooks, run on the picture thread.
    PictureOutput(PlayerSession& session, PlayerClock& clock, PlayerHooks& hooks)
        : session_(session), clock_(clock), hooks_(hooks)
    {
    }
    PictureOutput(const PictureOutput&) = delete;
    PictureOutput& operator=(const PictureOutput&) = delete;

    // --- main thread: settings, read by the picture thread ---
    void setFilters(std::string filters);
    void setVerticalFlip(bool flip);
    void setHorizontalFlip(bool flip);
    void setDeinterlace(bool on);
    void setAspect(double aspect) { aspect_ = aspect > 0 ? aspect : 0; }
    // Device pixels per widget pixel: pictures are scaled straight to the device pixels they
    // cover, so painting them is a plain copy.
    void setScreen(int width, int height, double scale)
    {
        screenWidth_ = width;
        screenHeight_ = height;
        screenScale_ = scale;
    }
    // Before the threads start: whether pictures go to a screen at all.
    void setHasScreen(bool hasScreen) { hasScreen_ = hasScreen; }

    // --- main thread: the threads ---
    void start();
    void join();
    // Queues the paint of a picture handed over (set by the player before start).
    std::function<void()> postPicture;

    // --- main thread: the hand-over ---
    // A seek raises the session's serial (session lock held): the picture waiting to be painted
    // is of the place before, and one of an older place is refused from now on.
    void startEpoch(uint64_t serial);
    // A new session: nothing waits to be painted.
    void resetHandOff();
    // A file closes: nothing waits, and the next file's picture may sit elsewhere.
    void closeHandOff();
    // The picture to paint and where; false when none waits (it was taken or refused).
    bool takePicture(QImage& picture, QRect& rect);
    // A copy of the last frame shown (after the filters and the frame hook), or null.
    FramePtr lastFrame() const;
    QRect displayRect() const;

    std::atomic<int64_t> shown{0}, dropped{0}, maxDrift{0};

private:
    enum class Shown { Done, Stale, Quit };

    void videoLoop();
    Shown show(FramePtr frame, bool first, SwsContext*& sws, uint64_t epoch, bool timed = true);
    Shown waitFor(int64_t pts, bool first, uint64_t epoch);
    bool nextDueBy(int64_t now, int64_t ahead) const;
    void keepInput(const AVFrame* f);
    void redrawShown(uint64_t epoch);
    std::string chainText(bool deinterlaceFits = true);
    VideoFormat formatOf(const AVFrame* f) const;
    QRect fitFor(const AVFrame* f) const;
    QImage takeBuffer(QSize size);
    void keepBuffer(const QImage& picture);

    PlayerSession& session_;
    PlayerClock& clock_;
    PlayerHooks& hooks_;
    std::thread thread_;

    // Settings: written on the main thread, read by the picture thread when their version changes.
    std::mutex settingsMutex_;
    std::string filters_;
    bool verticalFlip_ = false;
    bool horizontalFlip_ = false;
    bool deinterlace_ = false;
    std::atomic<int> settingsVersion_{0};
    // Written on the main thread (the aspect at once, the screen as it changes size).
    std::atomic<double> aspect_{0};
    std::atomic<int> screenWidth_{0}, screenHeight_{0};
    std::atomic<double> screenScale_{1};
    bool hasScreen_ = false;

    // The hand-over: the picture to paint, written by the picture thread and taken by the main
    // thread, and the last frame shown (for snapshots), all under pictureMutex_.
    mutable std::mutex pictureMutex_;
    QImage pending_;
    int64_t pendingPts_ = 0;
    bool pendingTimed_ = false;  // shown at its time (the first picture of a session is not)
    QRect pendingRect_;
    bool pendingSet_ = false;
    FramePtr lastFrame_;
    QRect displayRect_;
    // Raised by the picture thread when it queues a paint, lowered by the paint: one at a time.
    std::atomic<bool> presentQueued_{false};

    // Picture thread only. The last decoded pictures before the filters, and the time of the one
    // shown, so that a paused picture can be filtered again: the one shown and those the filters
    // hold behind it, no more, since each holds a buffer the decoder must then make anew.
    std::deque<FramePtr> recentInputs_;
    int64_t shownPts_ = AV_NOPTS_VALUE;
    SwsContext* redrawSws_ = nullptr;
    // Wall time from taking a picture off the queue to its coming out of the filters, smoothed,
    // and when the picture in work was taken.
    int64_t workUs_ = 0;
    int64_t workStart_ = 0;
    // Picture buffers nobody else holds any more (the screen keeps the one it shows), so that
    // large pictures are not allocated anew for every frame.
    std::vector<QImage> buffers_;
};

// A picture the scaler may write into: rows padded to 64 bytes and a spare row behind the last.
QImage scalerPicture(QSize size);

}  // namespace media
