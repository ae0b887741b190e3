/*
 * Implements two pieces: a shared, mutex-guarded store of decoded pictures keyed by sequence
 * index, and a renderer that turns each step from its FrameSequence into pixels. readFrameCanvas
 * asks the sequence for the step, then repaints the source, prepares the next picture through the
 * store, composes a transition or draws a motion, and copies the chosen bitmap to the canvas. In
 * the store, each entry's started flag goes to whoever claims it first, a renderer's get or the
 * store's thread. Everyone else waits on the one condition variable until ready is set. The
 * store's thread starts on the first prefetch and is joined by the destructor.
 */
#include "album/making/FrameRenderer.h"

#include "album/render/effects/Effect.h"
#include "platform/media/pictures/PictureReader.h"

#include <QPainter>
#include <cstring>
#include <system_error>

namespace album::making {

namespace {

// What a picture is decoded at: twice its place in the frame covers every motion (a zoom
// reaches at most twice the picture area), so a photograph is never held larger. The place is
// that of the picture as seen.
QSize decodeTarget(const QString& file, QSize frame, bool tensile)
{
    // A tensile picture, or one whose size cannot be read, is decoded at twice the frame. For
    // example, a 1280x720 frame whose picture area is 960x720 gives a 1920x1440 target.
    const QSize original = media::PictureReader(file).size();
    if (!tensile && original.isValid()) {
        if (const std::optional<PictureArea> a = pictureArea(frame, original); a && a->PW > 0 && a->PH > 0)
            return QSize(a->PW, a->PH) * 2;
    }
    return frame * 2;
}

// A picture's motion runs over the frames its slot has at the run's rate.
MotionTiming motionTiming(const SlotFrames& slot)
{
    MotionTiming t;
    // A slot with zero frames still gets one repeat, so a motion's timing is never zero.
    t.PictureRepeats = std::max(1, slot.picture);
    t.EffectRepeats = std::max(1, slot.effect);
    return t;
}

FrameSequenceSetup withPictureCount(const RendererSetup& setup)
{
    // The sequence must see as many pictures as the list holds, whatever the caller put in
    // pictureCount. The constructor and loaderOf both rely on this to build the same sequence.
    FrameSequenceSetup q = setup.sequence;
    q.pictureCount = int(setup.pictures.size());
    return q;
}

QImage frameImage(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

}  // namespace

// stopping_ is set under the lock so runAhead's wait predicate sees it. The thread finishes the
// load under way, and queued prefetches are dropped unstarted.
PictureStore::~PictureStore()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    done_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// The caller holds mutex_. Only creating an entry prunes the map: creating 7 erases everything
// below 5. Entries still held by the queue or a waiter stay alive through their shared_ptr.
std::shared_ptr<PictureStore::Entry> PictureStore::entryLocked(int index, bool& created)
{
    auto it = entries_.find(index);
    created = it == entries_.end();
    if (created) {
        it = entries_.emplace(index, std::make_shared<Entry>()).first;
        // Renderers move through the sequence together: the pictures two behind are done.
        entries_.erase(entries_.begin(), entries_.lower_bound(index - 2));
    }
    return it->second;
}

void PictureStore::finish(const std::shared_ptr<Entry>& entry, const Loader& load)
{
    std::shared_ptr<const LoadedPicture> picture;
    std::exception_ptr error;
    // The load runs outside the lock, so other indices can be asked for meanwhile. A failure is
    // kept in the entry, so every waiter rethrows the same exception.
    try {
        picture = load();
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        entry->picture = picture;
        entry->error = error;
        entry->ready = true;
    }
    // The one condition variable wakes both get waiters and runAhead; each rechecks its own
    // predicate.
    done_.notify_all();
}

std::shared_ptr<const LoadedPicture> PictureStore::get(int index, const Loader& load)
{
    std::shared_ptr<Entry> entry;
    {
        std::unique_lock lock(mutex_);
        bool created = false;
        entry = entryLocked(index, created);
        // Started means a renderer or the store's thread has claimed the load, so this caller only
        // waits for ready.
        if (entry->started) {
            done_.wait(lock, [&] { return entry->ready; });
            if (entry->error)
                std::rethrow_exception(entry->error);
            return entry->picture;
        }
        // Claiming the entry and dropping its prefetch loader makes runAhead skip it when it
        // reaches the queue.
        entry->started = true;
        entry->ahead = nullptr;
    }
    finish(entry, load);
    if (entry->error)
        std::rethrow_exception(entry->error);
    return entry->picture;
}

void PictureStore::prefetch(int index, Loader load)
{
    {
        std::lock_guard lock(mutex_);
        bool created = false;
        const std::shared_ptr<Entry> entry = entryLocked(index, created);
        // Only an entry this call created is queued. One already asked for by get or an earlier
        // prefetch is left to whoever holds it.
        if (!created || stopping_)
            return;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { runAhead(); });
            } catch (const std::system_error&) {
                return;  // no thread to spare: the renderer that needs the picture decodes it
            }
        }
        // When the thread could not start, the entry stays unstarted with no loader, and the first
        // get loads it itself.
        entry->ahead = std::move(load);
        queue_.push_back(entry);
    }
    done_.notify_all();
}

// Takes queued entries in order, each claimed under the lock before its load runs unlocked.
void PictureStore::runAhead()
{
    for (;;) {
        std::shared_ptr<Entry> entry;
        Loader load;
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            entry = queue_.front();
            queue_.pop_front();
            if (entry->started)
                continue;  // a renderer came first
            entry->started = true;
            load = std::move(entry->ahead);
            entry->ahead = nullptr;
        }
        finish(entry, load);
    }
}

FrameRenderer::FrameRenderer(RendererSetup setup, std::shared_ptr<PictureStore> store)
    : s_(std::move(setup)), sequence_(withPictureCount(s_)),
      store_(store ? std::move(store) : std::make_shared<PictureStore>())
{
    // loaderOf is later called with s_, so its own FrameSequence must see the same picture count.
    s_.sequence.pictureCount = int(s_.pictures.size());
    source_ = frameImage(s_.frame);
    destination_ = frameImage(s_.frame);
    // Only enabled pictures are normalized. A null image becomes a black frame, and a wrong size
    // is scaled with the aspect ignored. RGB32 lets copyFrame take its memcpy path.
    auto fitted = [&](QImage& img, bool on) {
        if (!on)
            return;
        if (img.size() != s_.frame || img.isNull())
            img = img.isNull() ? frameImage(s_.frame)
                               : img.scaled(s_.frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        img = img.convertToFormat(QImage::Format_RGB32);
    };
    fitted(s_.header, s_.sequence.headerEnabled);
    fitted(s_.trailer, s_.sequence.trailerEnabled);
    fitted(s_.background, s_.sequence.backgroundEnabled);
}

const RendererPicture& FrameRenderer::pictureAt(int sequenceIndex) const
{
    return s_.pictures[sequence_.rowOf(sequenceIndex)];
}

void FrameRenderer::paintPlain(QImage& into, PlainPicture what) const
{
    switch (what) {
    case PlainPicture::Header: copyFrame(s_.header, into); break;
    case PlainPicture::Trailer: copyFrame(s_.trailer, into); break;
    case PlainPicture::Background: copyFrame(s_.background, into); break;
    case PlainPicture::Black: into.fill(Qt::black); break;
    case PlainPicture::None: break;
    }
}

// With equal sizes and both images 32-bit, the rows are copied one by one, because the two strides
// may differ. Otherwise Source composition replaces the pixels rather than blending them.
void FrameRenderer::copyFrame(const QImage& from, QImage& to)
{
    if (from.size() == to.size() && from.depth() == 32 && to.depth() == 32) {
        const int bytes = std::min(from.bytesPerLine(), to.bytesPerLine());
        for (int y = 0; y < to.height(); ++y)
            std::memcpy(to.scanLine(y), from.constScanLine(y), size_t(bytes));
        return;
    }
    QPainter p(&to);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, from);
}

void FrameRenderer::prepareNextPicture(int index)
{
    const RendererPicture& pic = pictureAt(index);
    // Any skipped display progress belonged to the previous picture, so it is dropped here. get
    // may block on another loader, and it rethrows a decode failure.
    destination_.fill(Qt::black);
    motionPicture_ = index;
    skippedDisplay_ = -1;
    const std::shared_ptr<const LoadedPicture> decoded = store_->get(index, loaderOf(s_, index));
    // The next picture is decoded while this one is shown.
    if (index + 1 < sequence_.sequenceLength())
        store_->prefetch(index + 1, loaderOf(s_, index + 1));
    if (decoded->image) {
        loaded_ = *decoded->image;
        motion_ = decoded->motion;
    } else if (!loaded_.isNull()) {
        // A file of an unknown kind shows the previous picture again, with this one's motion.
        motion_ = MotionSource(loaded_, s_.frame, pic.motion, motionTiming(sequence_.slot(index)));
    }
    // Reached only when no picture has ever decoded. The destination then stays black with no
    // motion.
    if (loaded_.isNull()) {
        motion_ = MotionSource();
        return;
    }
    motion_.setBackground(s_.sequence.backgroundEnabled ? &s_.background : nullptr);
    // When there is no motion, or the motion cannot draw the loaded picture, the picture is fitted
    // still.
    if (motion_.isNull() || !motion_.drawLoaded(destination_)) {
        FrameFit fit;
        fit.Tensile = s_.tensile;
        fit.StretchForAspect = s_.stretchForAspect;
        fit.Background = s_.sequence.backgroundEnabled ? &s_.background : nullptr;
        FitPictureToFrame(destination_, loaded_, fit);
    }
}

PictureStore::Loader FrameRenderer::loaderOf(const RendererSetup& setup, int index)
{
    const int count = int(setup.pictures.size());
    // With no pictures, the loader yields a LoadedPicture without an image, and prepareNextPicture
    // treats it as an unknown file.
    if (count == 0)
        return [] { return std::shared_ptr<const LoadedPicture>(std::make_shared<LoadedPicture>()); };
    // A throwaway sequence built like the renderer's gives the same slot for index.
    const MotionTiming timing = motionTiming(FrameSequence(withPictureCount(setup)).slot(index));
    // Everything by value: a prefetch may run after the renderer that asked is gone.
    return [pic = setup.pictures[FrameSequence::rowOf(index, count)], frame = setup.frame, tensile = setup.tensile, timing] {
        auto loaded = std::make_shared<LoadedPicture>();
        loaded->image = loadPicture(pic.file, decodeTarget(pic.file, frame, tensile));
        if (loaded->image && !loaded->image->isNull())
            loaded->motion = MotionSource(*loaded->image, frame, pic.motion, timing);
        return std::shared_ptr<const LoadedPicture>(std::move(loaded));
    };
}

void FrameRenderer::drawSkippedDisplay()
{
    // Brings the destination up to the display progress last passed over without drawing.
    if (skippedDisplay_ >= 0 && !motion_.isNull())
        motion_.drawDisplay(destination_, skippedDisplay_);
    skippedDisplay_ = -1;
}

void FrameRenderer::composeTransitionFrame(QImage& into, double percent, int number, uint32_t seed)
{
    // At 100 or more the frame is the destination. At 0 or less the frame is the source alone, and
    // in between the effect draws the destination over the source.
    if (percent >= 100) {
        copyFrame(destination_, into);
        return;
    }
    copyFrame(source_, into);
    if (percent > 0)
        effects::drawTransitionExact(number, into, destination_, percent, seed);
}

QImage& FrameRenderer::targetBitmap()
{
    // Made when first needed: a transition drawn straight onto the encoder's canvas never is.
    if (target_.isNull())
        target_ = frameImage(s_.frame);
    return target_;
}

QImage& FrameRenderer::bitmapFor(FrameBitmap which)
{
    switch (which) {
    case FrameBitmap::Header: return s_.header;
    case FrameBitmap::Trailer: return s_.trailer;
    case FrameBitmap::Target: return targetBitmap();
    case FrameBitmap::Destination: break;
    }
    return destination_;
}

// The order matters. The source is repainted or copied from the destination before
// prepareNextPicture clears the destination, and an end picture then replaces whatever was
// prepared.
int FrameRenderer::readFrameCanvas(QImage& canvas, int64_t timeStamp, bool draw)
{
    const FrameStep step = sequence_.next(timeStamp);
    last_ = step;
    if (step.result < 0)
        return -1;

    if (step.startSource != PlainPicture::None)
        paintPlain(source_, step.startSource);
    if (step.sourceFromDestination) {
        drawSkippedDisplay();  // the transition starts from the picture as last shown
        copyFrame(destination_, source_);
    }
    if (step.preparePicture >= 0)
        prepareNextPicture(step.preparePicture);
    if (step.endPicture != PlainPicture::None) {
        destination_.fill(Qt::black);
        paintPlain(destination_, step.endPicture);
        motion_ = MotionSource();
        motionPicture_ = -1;
        skippedDisplay_ = -1;
    }

    // The encoder's canvas (frame-sized RGB32) is drawn on directly: a frame-sized copy less per frame.
    const bool direct = canvas.format() == QImage::Format_RGB32 && canvas.size() == s_.frame;
    bool composed = false;
    // A transition redraws the destination itself, so a pending skipped display is discarded.
    if (step.composePercent >= 0 && draw) {
        skippedDisplay_ = -1;
        // The motion is drawn only when it belongs to the transition's picture; otherwise the
        // destination is used as it stands.
        if (step.transitionMotion && step.transitionPicture == motionPicture_ && !motion_.isNull())
            motion_.drawTransition(destination_, step.effectProgress);
        // With an empty picture list, effect 1 is used.
        const int number = s_.pictures.isEmpty() ? 1 : pictureAt(step.transitionPicture).transition;
        // One pattern per transition, the same for each of its percents.
        const uint32_t seed = 0x9E3779B9u * uint32_t(step.transitionPicture + 1);
        // Only a fitting canvas with output Target is composed onto directly; otherwise target_
        // receives the frame and is copied below.
        composed = direct && step.output == FrameBitmap::Target;
        composeTransitionFrame(composed ? canvas : targetBitmap(), step.composeExact, number, seed);
    }
    if (step.trailerShowing)
        trailerShowing_.store(true, std::memory_order_release);

    const bool displayMotion = step.displayMotion && step.displayPicture == motionPicture_ && !motion_.isNull();
    if (!draw) {
        // The progress is remembered so that drawSkippedDisplay can bring the destination up to
        // date when a later transition starts from it.
        if (displayMotion)
            skippedDisplay_ = step.pictureProgress;
        return 0;
    }
    // The canvas already holds the frame.
    if (composed)
        return 0;
    QImage& out = bitmapFor(step.output);
    if (displayMotion && direct && &out == &destination_ && motion_.displayCoversFrame()) {
        // The destination gets this frame when a transition needs it.
        motion_.drawDisplay(canvas, step.pictureProgress);
        skippedDisplay_ = step.pictureProgress;
        return 0;
    }
    // The output bitmap here is destination_, header, trailer or target, and the motion is drawn
    // into it only when displayMotion holds.
    if (displayMotion) {
        motion_.drawDisplay(out, step.pictureProgress);
        skippedDisplay_ = -1;
    }
    copyFrame(out, canvas);
    return 0;
}

}  // namespace album::making
