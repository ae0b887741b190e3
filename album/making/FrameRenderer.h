#pragma once
// The drawing side of the album's frames: applies each step FrameSequence decides to the
// renderer's pictures and hands the chosen one to the encoder's canvas.
//
// - Pictures: source (the outgoing picture of a transition), destination (the incoming
//   picture, then the picture shown), target (the composed transition frame, made the first
//   time a frame is not drawn onto the canvas directly), all frame-sized Format_RGB32; header,
//   trailer and background come ready at the frame size.
// - A frame-sized RGB32 canvas is drawn on directly where the frame is a transition or a motion
//   that covers the whole frame (no copy); other canvases get a copy of the same picture.
// - A picture file is decoded once, no larger than its motion needs (MotionSource keeps the one
//   copy every motion frame is drawn from): on the store's own thread while the picture before
//   it is shown, or at the start of its transition by the first renderer that needs it, if that
//   comes first.
// - A picture file that cannot be decoded throws album::PictureError out of readFrameCanvas:
//   the frame input fails the encoder's task with its text. A file of an unknown kind shows
//   the previous picture again.
// - Several renderers of one run may share a PictureStore: each picture of the sequence is then
//   decoded and prepared for its motion once, whichever renderer needs it first.
// - A request with draw false moves the renderer through the frame without drawing it, so
//   renderers that take turns at the frames each draw only their own; what a later frame needs
//   of a skipped one (the picture last shown, where a transition starts) is drawn when needed.
// Threads: a FrameRenderer is used by one thread at a time; trailerShowing() may be read from
// any thread; a PictureStore from any number of renderers at once.

#include "album/job/JobTable.h"
#include "album/render/frames/FrameSequence.h"
#include "album/render/motion/Motion.h"
#include "album/render/pictures/PictureLoading.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace album::making {

// The renderer reads the job table's picture rows.
using RendererPicture = JobPicture;

struct RendererSetup {
    QSize frame;
    QList<RendererPicture> pictures;  // the checked pictures, once; the sequence repeats them
    FrameSequenceSetup sequence;      // pictureCount is taken from pictures
    QImage header, trailer, background;  // frame-sized; used when the sequence enables them
    bool tensile = false;            // stretch every picture over the whole frame
    bool stretchForAspect = false;   // the NTSC-DVD stretch of narrow pictures
};

// A picture of the sequence as decoded, and its motion's prepared copy.
struct LoadedPicture {
    std::optional<QImage> image;  // none: a file of an unknown kind
    MotionSource motion;          // of image, when there is one
};

// The pictures of one run, decoded once for all renderers that share it. Only the last few
// are kept: a renderer far behind decodes again rather than the run holding every picture.
// The store's thread decodes a picture asked for ahead (prefetch) so no renderer waits for
// it; it ends when the store is destroyed, after the load under way.
class PictureStore {
public:
    using Loader = std::function<std::shared_ptr<const LoadedPicture>()>;
    PictureStore() = default;
    ~PictureStore();
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    // The picture of sequence index, made by load when nobody has (or a prefetch has not begun
    // it yet); rethrows its failure.
    std::shared_ptr<const LoadedPicture> get(int index, const Loader& load);
    // Has the store's thread make the picture of index unless somebody has. load runs on that
    // thread and must not refer to a renderer: it may outlive it.
    void prefetch(int index, Loader load);

private:
    struct Entry {
        std::shared_ptr<const LoadedPicture> picture;
        std::exception_ptr error;
        Loader ahead;          // a prefetch's loader, until somebody begins the load
        bool started = false;  // somebody loads it
        bool ready = false;
    };
    std::shared_ptr<Entry> entryLocked(int index, bool& created);
    void finish(const std::shared_ptr<Entry>& entry, const Loader& load);
    void runAhead();

    std::mutex mutex_;
    std::condition_variable done_;
    std::map<int, std::shared_ptr<Entry>> entries_;  // guarded by mutex_
    std::deque<std::shared_ptr<Entry>> queue_;       // guarded by mutex_: prefetches not begun
    bool stopping_ = false;                          // guarded by mutex_
    std::thread thread_;                             // started by the first prefetch
};

class FrameRenderer {
public:
    explicit FrameRenderer(RendererSetup setup, std::shared_ptr<PictureStore> store = {});

    // Draws the frame at timeStamp onto canvas (32-bit, frame-sized): 0, or -1 at the end.
    // With draw false the frame is passed over and canvas is left alone.
    int readFrameCanvas(QImage& canvas, int64_t timeStamp, bool draw = true);

    bool trailerShowing() const { return trailerShowing_.load(std::memory_order_acquire); }
    QSize frameSize() const { return s_.frame; }

    // What decodes picture index of the sequence setup draws, for a PictureStore.
    static PictureStore::Loader loaderOf(const RendererSetup& setup, int index);

    // What the last request did, for tests: the bitmap sent and the percent composed.
    FrameStep lastStep() const { return last_; }
    // Bitmaps as they stand, for tests.
    const QImage& source() const { return source_; }
    const QImage& destination() const { return destination_; }
    const QImage& target() const { return target_; }

private:
    const RendererPicture& pictureAt(int sequenceIndex) const;
    void paintPlain(QImage& into, PlainPicture what) const;
    void prepareNextPicture(int index);
    void drawSkippedDisplay();
    void composeTransitionFrame(QImage& into, double percent, int number, uint32_t seed);
    QImage& bitmapFor(FrameBitmap which);
    QImage& targetBitmap();
    static void copyFrame(const QImage& from, QImage& to);

    RendererSetup s_;
    FrameSequence sequence_;
    QImage source_, destination_, target_;
    QImage loaded_;          // the last picture decoded, at the size its motion needs
    MotionSource motion_;    // the motion of the picture now in the destination
    int motionPicture_ = -1; // its sequence index
    std::shared_ptr<PictureStore> store_;
    int skippedDisplay_ = -1;  // display progress not drawn into the destination, -1 none
    FrameStep last_;
    std::atomic<bool> trailerShowing_{false};
};

}  // namespace album::making
