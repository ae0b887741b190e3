/*
 * Works out where the conversion's finished frame lies on the preview's seen picture. barsOf
 * derives the output's black bars from the crop. PreviewMargins adds black around the source
 * wherever those bars reach past what the crop removes. FinishedFrameOf then builds the seen size
 * (source plus margins, turned) and the area: the crop plus margins minus the bars, turned onto
 * the seen picture. SeenAspectFor, AreaOnPicture and AreaOnDisplay scale that area to a shape or a
 * screen rectangle, and the task overloads feed in the dialog's edits.
 */
#include "converter/editing/FinishedFrame.h"

#include "converter/editing/PreviewRules.h"
#include "converter/queue/options/OptionStrings.h"

#include <algorithm>
#include <cmath>

namespace converter::editing {

namespace {

// The output's bars of a crop: what it cut, padded back by half on each side, each half rounded
// down to even.
CropAmounts barsOf(const CropAmounts& crop, bool bars)
{
    if (!bars)
        return {};
    // Integer division twice and back up: crop left 10, right 15 gives 25 / 2 = 12, then 12 / 2 *
    // 2 = 12; top 7, bottom 0 gives 3, then 2. Both sides of an axis get the same bar.
    const int x = (crop.left + crop.right) / 2 / 2 * 2, y = (crop.top + crop.bottom) / 2 / 2 * 2;
    return {y, y, x, x};
}

}  // namespace

CropAmounts PreviewMargins(const CropAmounts& crop, bool bars)
{
    // Only bars wider than the crop on a side need a margin. With the bars {2, 2, 12, 12} of crop
    // {7, 0, 10, 15}, the margins are {0, 2, 2, 0}.
    const CropAmounts b = barsOf(crop, bars);
    return {std::max(0, b.top - crop.top), std::max(0, b.bottom - crop.bottom), std::max(0, b.left - crop.left),
            std::max(0, b.right - crop.right)};
}

CropAmounts AddMargins(const CropAmounts& c, const CropAmounts& m)
{
    return {c.top + m.top, c.bottom + m.bottom, c.left + m.left, c.right + m.right};
}

CropAmounts RemoveMargins(const CropAmounts& c, const CropAmounts& m)
{
    return {std::max(0, c.top - m.top), std::max(0, c.bottom - m.bottom), std::max(0, c.left - m.left),
            std::max(0, c.right - m.right)};
}

FinishedFrame FinishedFrameOf(int width, int height, const CropAmounts& crop, bool bars, const PictureTurn& turn,
                              const CropAmounts& m)
{
    FinishedFrame f;
    f.seen = TurnedSize(width + m.left + m.right, height + m.top + m.bottom, turn);
    const CropAmounts b = barsOf(crop, bars);
    // Each side's inset of the area from the seen picture's edge. It is never negative when m
    // comes from PreviewMargins; with smaller margins it goes negative and the area reaches beyond
    // the seen picture.
    const CropAmounts edges{crop.top + m.top - b.top, crop.bottom + m.bottom - b.bottom, crop.left + m.left - b.left,
                            crop.right + m.right - b.right};
    const CropAmounts seen = TurnCrop(edges, turn);
    f.area = QRectF(seen.left, seen.top, f.seen.width() - seen.left - seen.right,
                    f.seen.height() - seen.top - seen.bottom);
    return f;
}

double SeenAspectFor(const FinishedFrame& f, double outputAspect)
{
    // The negated comparison also turns a NaN aspect into 0. The whole-picture case returns 0 so
    // the picture keeps its own shape.
    if (!(outputAspect > 0) || f.area.width() <= 0 || f.area.height() <= 0 || f.seen.isEmpty() ||
        f.area == QRectF(QPointF(0, 0), QSizeF(f.seen)))
        return 0;
    // Undoes the area's share of the seen picture: seen 1000x500, area 800x500 and output 16/9
    // give 1.778 * 1000 / 800 * 500 / 500 = 2.22.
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
    // Each edge is rounded on its own rather than rounding a width, so two areas sharing an edge
    // land on the same display pixel.
    return {videoR.left + int(std::lround(a.left())), videoR.top + int(std::lround(a.top())),
            videoR.left + int(std::lround(a.right())), videoR.top + int(std::lround(a.bottom()))};
}

CropAmounts CropOf(const OptionEdits& e)
{
    // A box text that is not a number reads as 0.
    return e.crop ? CropAmounts{e.cropTop.toInt(), e.cropBottom.toInt(), e.cropLeft.toInt(), e.cropRight.toInt()}
                  : CropAmounts{};
}

FinishedFrame FinishedFrameOf(const TOutFileSet& task, const OptionEdits& e, const CropAmounts& margins)
{
    // The bars count only while the crop is on, as CropOf also gives all 0 then.
    return FinishedFrameOf(task.IFP_VideoWidth, task.IFP_VideoHeight, CropOf(e), e.crop && e.cropAddBar,
                           {e.rotateIndex, e.vertFlip, e.horiFlip}, margins);
}

double PreviewDisplayAspect(const TOutFileSet& task, const OptionEdits& e, const FinishedFrame& f)
{
    // task is const, so the dialog's aspect item and rotation go into its clone before asking for
    // the output's aspect text.
    const std::unique_ptr<TOutFileSet> shown = task.clone();
    shown->grpAspectRatioItemIndex = e.aspectRatio;
    shown->RotateDegree = e.rotateIndex;
    const double seen = SeenAspectFor(f, AspectValue(OutputAspectText(*shown)));
    // Falls back to the Norm page item's own aspect when the shape of the area gives none.
    return seen > 0 ? seen : PreviewAspect(e.aspectRatio);
}

}  // namespace converter::editing
