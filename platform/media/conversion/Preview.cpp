/*
 * Passes pictures from the encoder's thread to the main thread without waiting: PaintFrame
 * overwrites the one stored picture under the mutex and takeFrame empties it.
 */
#include "platform/media/conversion/Preview.h"

#include "common/MainThreadHandOff.h"

namespace media {

TPreviewMailbox::TPreviewMailbox(QObject* parent) : QObject(parent) {}

bool TPreviewMailbox::PaintFrame(const QImage& frame, int frameNumber, int64_t pts)
{
    if (closed_)
        return false;
    bool notify = false;
    {
        std::lock_guard lock(mutex_);
        latest_ = frame;
        frameNumber_ = frameNumber;
        pts_ = pts;
        // Only the first frame after a takeFrame posts a signal; later ones just replace the
        // stored picture.
        notify = !signalPending_;
        signalPending_ = true;
    }
    if (notify)
        common::postToMainThread(this, [this] { emit frameReady(); });
    return true;
}

QImage TPreviewMailbox::takeFrame(int* frameNumber, int64_t* pts)
{
    std::lock_guard lock(mutex_);
    signalPending_ = false;
    QImage f = std::move(latest_);
    latest_ = QImage();
    if (frameNumber)
        *frameNumber = frameNumber_;
    if (pts)
        *pts = pts_;
    return f;
}

}  // namespace media
