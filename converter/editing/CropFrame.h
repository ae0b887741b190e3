#pragma once
// The crop rectangle of the editing dialog without its window: placing it over the shown
// picture from the four crop amounts, the drag zones and drag rules, the mapping back to
// frame pixels, and its drawing into a luma plane (the preview's frame hook).
//
// Rectangles here keep exclusive right and bottom edges (right = left + width).
// Display coordinates are pixels of the preview panel, frame coordinates pixels of the
// source picture. Every drawing is clipped to the plane it is given.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <cstdint>

namespace converter::editing {

struct EdgeRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const EdgeRect&) const = default;
    QRect toQRect() const { return QRect(left, top, width(), height()); }
    static EdgeRect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    static EdgeRect sized(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
};

// Crop amounts in frame pixels.
struct CropAmounts {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const CropAmounts&) const = default;
    bool any() const { return top != 0 || bottom != 0 || left != 0 || right != 0; }
};

// How the preview shows the source: turned (0 none, 1 clockwise, 2 counter-clockwise), then
// mirrored, as the conversion does after cropping. The crop amounts always belong to the
// source; the rectangle on the screen lies on the turned picture.
struct PictureTurn {
    int degree = 0;
    bool vertFlip = false, horiFlip = false;
};
QSize TurnedSize(int width, int height, const PictureTurn& t);
// The source's crop amounts as they lie on the turned picture, and back.
CropAmounts TurnCrop(const CropAmounts& source, const PictureTurn& t);
CropAmounts UnturnCrop(const CropAmounts& shown, const PictureTurn& t);
// The crop rectangle on the turned picture shown at videoR, and the source's crop amounts of a
// rectangle there (the source is width x height before it is turned).
EdgeRect PlaceTurnedCrop(const EdgeRect& videoR, int width, int height, const CropAmounts& source,
                         const PictureTurn& t);
CropAmounts SourceCropOfDisplay(const EdgeRect& display, const EdgeRect& videoR, int width, int height,
                                const PictureTurn& t);
// The source's crop amounts after the rectangle placed from `before` was dragged to display:
// an edge the drag left where it was keeps its amount, and a rectangle moved whole keeps its
// size, so screen rounding never changes what the user did not touch.
CropAmounts SourceCropAfterDrag(const CropAmounts& before, const EdgeRect& display, const EdgeRect& videoR,
                                int width, int height, const PictureTurn& t);

// Mappings per axis (halves round to even).
int CropToDisplay(int amount, int displayExtent, int frameExtent);      // (d * display) div frame
int PositionToDisplay(int position, int displayExtent, int frameExtent); // round(p * display / frame)
int SizeToDisplay(int size, int displayExtent, int frameExtent);         // (s * display) div frame
int DisplayToFrame(int x, int edge, int displayExtent, int frameExtent); // round((x - edge) * frame / display)

// The rectangle for the crop amounts; all amounts 0 cover videoR.
EdgeRect PlaceCropRect(const EdgeRect& videoR, int frameWidth, int frameHeight, const CropAmounts& crop);

// The rectangle in frame pixels (the player's display-to-frame mapping).
EdgeRect DisplayRectToFrame(const EdgeRect& display, const EdgeRect& videoR, int frameWidth, int frameHeight);
// The crop amounts the boxes show for a frame rectangle.
CropAmounts CropFromFrameRect(const EdgeRect& r, int frameWidth, int frameHeight);

// Zone 1..9 under a point inside a rectangle of width x height (6-pixel borders), 0 outside.
int CropZone(QPoint inside, int width, int height);
Qt::CursorShape ZoneCursor(int zone);

// Moves and shortens r so that it lies inside videoR.
EdgeRect KeepInside(EdgeRect r, const EdgeRect& videoR);

// A mouse move with the left button down over the crop rectangle (overPreview false) or over
// the preview around it (true), with p the point relative to the rectangle and old the press
// point relative to it. Never narrower or lower than 30 display pixels.
EdgeRect DragCrop(EdgeRect r, int zone, QPoint p, QPoint old, const EdgeRect& videoR, bool overPreview);
// A press on the preview outside the rectangle moves its top-left corner there.
EdgeRect PressOutsideCrop(EdgeRect r, QPoint p, const EdgeRect& videoR);

// An overlay placed at frame position (left, top) with a size in frame pixels, on the display.
EdgeRect OverlayRectOnDisplay(int left, int top, QSize frameSize, const EdgeRect& videoR, int frameWidth,
                              int frameHeight);
// The frame position of an overlay rectangle dropped at topLeft on the display.
QPoint OverlayPositionFromDisplay(QPoint topLeft, const EdgeRect& videoR, int frameWidth, int frameHeight);

// Side of the eight handles for a frame width.
int CropHandleSize(int frameWidth);

// Lightens the luma plane outside r, draws a 3-pixel frame inside it and eight handles
// (brightness 30, 60 and 70 of the eq filter). An empty r draws nothing.
void DrawCropFrame(uint8_t* luma, int linesize, int width, int height, const EdgeRect& r);

// Plane sizes of a frame: chroma planes of odd sizes round up.
struct PlaneSize {
    int width = 0, height = 0;
};
PlaneSize ChromaPlaneSize(int width, int height, int log2ChromaW, int log2ChromaH);

}  // namespace converter::editing
