#pragma once
// Where the conversion's finished frame lies on the editing dialog's preview, without a window.
// The preview shows the whole source turned, then mirrored (the seen picture), with the crop
// rectangle over it. The conversion crops the source, adds the black bars, turns and mirrors what
// is left, stretches it to the frame it writes and draws the picture and text overlays on that.
// So that the preview shows what the output gets, it draws the overlays with the conversion's
// routine into the part of the seen picture the finished frame shows (the area), and shows the
// seen picture at the shape that gives the area the finished frame's shape. Overlay positions
// and sizes are pixels of a seen-size picture laid over the area, for both.

#include "converter/editing/CropFrame.h"
#include "converter/editing/OptionEdits.h"
#include "converter/queue/model/OutFileSet.h"

#include <QRectF>
#include <QSize>

namespace converter::editing {

struct FinishedFrame {
    QSize seen;     // the source turned
    QRectF area;    // in seen pixels; black bars reach beyond the seen picture
    bool operator==(const FinishedFrame&) const = default;
};

// crop: the source's crop amounts (all 0 without a crop); bars: the crop's black bars, half the
// cropped amount on each side rounded down to even, as the conversion adds them; margins: the
// black the preview adds around the source (PreviewMargins), part of the seen picture.
FinishedFrame FinishedFrameOf(int width, int height, const CropAmounts& crop, bool bars, const PictureTurn& turn,
                              const CropAmounts& margins = {});

// The black the preview adds around the source (source pixels) so that the finished frame lies
// inside its picture: where the output's bars reach beyond what the crop takes away.
CropAmounts PreviewMargins(const CropAmounts& crop, bool bars);
// A source's crop amounts on the picture with the margins around it, and back (never below 0).
CropAmounts AddMargins(const CropAmounts& crop, const CropAmounts& margins);
CropAmounts RemoveMargins(const CropAmounts& shown, const CropAmounts& margins);

// The display aspect the whole seen picture is shown at so that the area shows at outputAspect
// (width / height); 0, the picture's own, where the output's shape is not known or the area is
// the whole picture.
double SeenAspectFor(const FinishedFrame& f, double outputAspect);

// The area on a picture of pictureSize showing the whole seen picture, and on the display.
QRectF AreaOnPicture(const FinishedFrame& f, QSize pictureSize);
EdgeRect AreaOnDisplay(const FinishedFrame& f, const EdgeRect& videoR);

// The crop amounts of the dialog's edits e (all 0 with the crop off).
CropAmounts CropOf(const OptionEdits& e);

// The finished frame of the dialog's edits e on task (its source size), on a preview showing the
// margins.
FinishedFrame FinishedFrameOf(const TOutFileSet& task, const OptionEdits& e, const CropAmounts& margins);

// The display aspect the preview shows its whole picture (the finished frame f on it) at for the
// edits e on task: the one that gives the area the shape the output is written at ("-aspect");
// else the Norm page's item, 0 for the picture's own.
double PreviewDisplayAspect(const TOutFileSet& task, const OptionEdits& e, const FinishedFrame& f);

}  // namespace converter::editing
