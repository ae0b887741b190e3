#include "converter/editing/FinishedFrame.h"

#include "converter/editing/PreviewRules.h"
#include "converter/queue/options/OptionStrings.h"

#include <cmath>

namespace converter::editing {

FinishedFrame FinishedFrameOf(int width, int height, const CropAmounts& crop, bool bars, const PictureTurn& turn)
{
    FinishedFrame f;
    f.seen = TurnedSize(width, height, turn);
    CropAmounts edges = crop;
    if (bars) {
        // The conversion pads what it cut back by half on each side, each rounded down to even.
        const int x = (crop.left + crop.right) / 2 / 2 * 2, y = (crop.top + crop.bottom) / 2 / 2 * 2;
        edges = {crop.top - y, crop.bottom - y, crop.left - x, crop.right - x};
    }
    const CropAmounts seen = TurnCrop(edges, turn);
    f.area = QRectF(seen.left, seen.top, f.seen.width() - seen.left - seen.right,
                    f.seen.height() - seen.top - seen.bottom);
    return f;
}

double SeenAspectFor(const FinishedFrame& f, double outputAspect)
{
    if (!(outputAspect > 0) || f.area.width() <= 0 || f.area.height() <= 0 || f.seen.isEmpty() ||
        f.area == QRectF(QPointF(0, 0), QSizeF(f.seen)))
        return 0;
    return outputAspect * f.seen.width() / f.area.width() * f.area.height() / f.seen.height();
}

QRectF AreaOnPicture(const FinishedFrame& f, QSize pictureSize)
{
    if (f.seen.isEmpty())
        return QRectF(QPointF(0, 0), QSizeF(pictureSize));
    const double sx = double(pictureSize.width()) / f.seen.width(), sy = double(pictureSize.height()) / f.seen.height();
    return QRectF(f.area.left() * sx, f.area.top() * sy, f.area.width() * sx, f.area.height() * sy);
}

EdgeRect AreaOnDisplay(const FinishedFrame& f, const EdgeRect& videoR)
{
    const QRectF a = AreaOnPicture(f, QSize(videoR.width(), videoR.height()));
    return {videoR.left + int(std::lround(a.left())), videoR.top + int(std::lround(a.top())),
            videoR.left + int(std::lround(a.right())), videoR.top + int(std::lround(a.bottom()))};
}

FinishedFrame FinishedFrameOf(const TOutFileSet& task, const OptionEdits& e)
{
    const CropAmounts crop = e.crop ? CropAmounts{e.cropTop.toInt(), e.cropBottom.toInt(), e.cropLeft.toInt(),
                                                  e.cropRight.toInt()}
                                    : CropAmounts{};
    return FinishedFrameOf(task.IFP_VideoWidth, task.IFP_VideoHeight, crop, e.crop && e.cropAddBar,
                           {e.rotateIndex, e.vertFlip, e.horiFlip});
}

double PreviewDisplayAspect(const TOutFileSet& task, const OptionEdits& e)
{
    const std::unique_ptr<TOutFileSet> shown = task.clone();
    shown->grpAspectRatioItemIndex = e.aspectRatio;
    shown->RotateDegree = e.rotateIndex;
    const double seen = SeenAspectFor(FinishedFrameOf(task, e), AspectValue(OutputAspectText(*shown)));
    return seen > 0 ? seen : PreviewAspect(e.aspectRatio);
}

}  // namespace converter::editing
