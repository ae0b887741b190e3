#include "converter/queue/preview/PreviewSubtitles.h"

#include "converter/queue/scripts/FinishedSubtitles.h"
#include "platform/avs/SubtitleClip.h"
#include "platform/dvd/DvdInputText.h"

namespace converter {

PreviewSubtitles::PreviewSubtitles() = default;

PreviewSubtitles::~PreviewSubtitles() = default;

QString PreviewSubtitles::setDocument(const QString& path, double framesPerSecond)
{
    std::lock_guard<std::mutex> hold(lock_);
    const bool handOver = dvd::isDvdInput(path.toStdString());
    if (handOver && path == path_ && handedOver_)
        return opened_;   // the reader opened again (a seek) keeps handing to the same painter
    path_ = path;
    framesPerSecond_ = framesPerSecond;
    ++version_;
    opened_.clear();
    painter_.reset();
    handedOver_.reset();
    if (handOver) {
        // Made here, before the preview opens the title, so that its reader finds the track.
        try {
            FinishedSubtitles f = PaintFinishedSubtitles(path);
            handedOver_ = std::move(f.painter);
            opened_ = f.source;
        } catch (const std::exception&) {
            // Without a DVD subtitle decoder the reader burns it in itself.
        }
    }
    return opened_;
}

bool PreviewSubtitles::wanted() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return !path_.isEmpty();
}

void PreviewSubtitles::paint(QImage& picture, int64_t pts)
{
    std::lock_guard<std::mutex> turn(paintLock_);
    QString path;
    double framesPerSecond = 0;
    int version = 0;
    bool read = false;
    std::shared_ptr<avs::SubtitlePainter> painter;
    {
        std::lock_guard<std::mutex> hold(lock_);
        path = path_;
        framesPerSecond = framesPerSecond_;
        version = version_;
        read = version == paintedVersion_ || dvd::isDvdInput(path.toStdString());
        painter = handedOver_ ? handedOver_ : painter_;
    }
    if (path.isEmpty())
        return;
    if (!read) {
        try {
            painter = PaintFinishedSubtitles(path, framesPerSecond).painter;
        } catch (const std::exception&) {
            painter.reset();   // a document that cannot be read shows nothing, as in the output's refusal
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (version_ == version) {
            paintedVersion_ = version;
            painter_ = painter;
        }
    }
    if (painter)
        painter->paint(picture, pts / 1000);
}

}  // namespace converter
