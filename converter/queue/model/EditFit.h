#pragma once
// Edits made on one picture and handed to a task with another ("Apply to All", the defaults a
// new task starts from) fitted to that task's picture, so that what its dialog shows is what
// converts and Start never meets a crop that leaves nothing:
// - a crop whose two margins of one axis leave no picture is shrunk, both margins in the same
//   proportion: to the share of the picture they took where they were made, or, when that
//   picture is unknown, to half the task's picture; margins stay even (4:2:0 pictures);
// - a text or picture overlay that does not lie whole inside the task's frame (the turned
//   source, where the dialog places them) is moved the least that brings it inside, or to
//   the frame's left or top edge when it is larger than the frame.
// Edits that fit are left as they are. Window-free; the text is measured as the conversion
// draws it, which needs the application's fonts (a QGuiApplication).

#include "converter/queue/model/EditDefaults.h"

#include <QPoint>
#include <QSize>
#include <QString>

namespace converter {

class TOutFileSet;

// The two margins of one axis.
struct CropMargins {
    int first = 0, second = 0;
    bool operator==(const CropMargins&) const = default;
};

// The margins a crop of extent pixels takes on that axis; madeOnExtent is the extent of the
// picture they were set on (0: unknown).
CropMargins FitCropMargins(CropMargins margins, int extent, int madeOnExtent);

// The position of an overlay of size pixels on an axis of extent pixels.
int FitOverlayPosition(int position, int size, int extent);

// The text overlay's size in source pixels, as the conversion draws it (points of a 96 dpi
// screen).
QSize OverlayTextSize(const OverlayFont& font, const QString& text);

struct CopiedEditFit {
    CropMargins cropLeftRight, cropTopBottom;
    QPoint text, image;
    bool cropShrunk = false, textMoved = false, imageMoved = false;
};

// The task's copied edits fitted to its picture (IFP_VideoWidth x IFP_VideoHeight); madeOn is
// the picture the edits were made on (empty: unknown). A task without a known picture keeps
// them as they are.
CopiedEditFit FitCopiedEdits(const TOutFileSet& task, QSize madeOn);
void ApplyCopiedEditFit(TOutFileSet& task, const CopiedEditFit& fit);

// Both in one: the task takes its fitted edits.
void FitCopiedEditsInto(TOutFileSet& task, QSize madeOn);

}  // namespace converter
