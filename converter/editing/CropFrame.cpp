/*
 * Geometry and drawing for the crop and overlay rectangle of the editing preview. The picture is
 * shown in a display rectangle v, and the conversions scale amounts, positions and sizes between
 * frame pixels (w x h) and v. Crop amounts are turned through the rotation and flips for display,
 * and turned back after a drag. The mouse helpers map a point to one of nine zones and move or
 * resize the rectangle within v. DrawCropFrame shades the luma plane around and along the
 * rectangle through media::EqFilterPlaneInPlace.
 */
#include "converter/editing/CropFrame.h"

#include "platform/media/filters/ColourPlanes.h"

#include <algorithm>
#include <cmath>

namespace converter::editing {

namespace {

// Width of the band along each side that CropZone counts as border, in the units of the point it
// is given.
constexpr int kBorder = 6;
// Smallest side a drag leaves the rectangle with.
constexpr int kMinSide = 30;

// Rounds to the nearest integer in the current rounding mode. Under the default mode halves go to
// the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// Shades the part of [x0, x1) x [y0, y1) that lies inside the plane.
void shade(uint8_t* plane, int linesize, int width, int height, int x0, int y0, int x1, int y1, int brightness)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    if (x0 >= x1 || y0 >= y1)
        return;
    // The byte offset of (x0, y0) is computed in ptrdiff_t, so row times linesize is not limited
    // to int.
    media::EqFilterPlaneInPlace(plane + static_cast<ptrdiff_t>(y0) * linesize + x0, linesize, x1 - x0, y1 - y0,
                                brightness, 0);
}

}  // namespace

int CropToDisplay(int amount, int displayExtent, int frameExtent)
{
    // A zero or negative frame extent gives 0 instead of dividing by zero.
    if (frameExtent <= 0)
        return 0;
    // A 64-bit product, truncated: 10 pixels of a 1920 frame on a 640 display give 3.
    return static_cast<int>(int64_t(amount) * displayExtent / frameExtent);
}

int PositionToDisplay(int position, int displayExtent, int frameExtent)
{
    if (frameExtent <= 0)
        return 0;
    // Positions round instead of truncating: 20 of a 1920 frame on 640 gives 6.67, shown as 7.
    return roundEven(double(position) * displayExtent / frameExtent);
}

int SizeToDisplay(int size, int displayExtent, int frameExtent)
{
    return CropToDisplay(size, displayExtent, frameExtent);
}

int DisplayToFrame(int x, int edge, int displayExtent, int frameExtent)
{
    if (displayExtent <= 0)
        return 0;
    // Inverse mapping, taken from the display edge and rounded: x 110 with edge 100, display 640
    // and frame 1920 gives 30.
    return roundEven(double(x - edge) * frameExtent / displayExtent);
}

QSize TurnedSize(int w, int h, const PictureTurn& t)
{
    // Degrees 1 and 2 are quarter turns, which swap width and height. Any other degree keeps the
    // size.
    return t.degree == 1 || t.degree == 2 ? QSize(h, w) : QSize(w, h);
}

CropAmounts TurnCrop(const CropAmounts& c, const PictureTurn& t)
{
    CropAmounts r = c;
    if (t.degree == 1)        // clockwise: the left side comes to the top
        r = {c.left, c.right, c.bottom, c.top};
    else if (t.degree == 2)   // counter-clockwise: the right side comes to the top
        r = {c.right, c.left, c.top, c.bottom};
    // Flips act on the already turned picture, so UnturnCrop undoes them before the turn.
    if (t.vertFlip)
        std::swap(r.top, r.bottom);
    if (t.horiFlip)
        std::swap(r.left, r.right);
    return r;
}

CropAmounts UnturnCrop(const CropAmounts& shown, const PictureTurn& t)
{
    CropAmounts r = shown;
    if (t.vertFlip)
        std::swap(r.top, r.bottom);
    if (t.horiFlip)
        std::swap(r.left, r.right);
    // Reverses the turn. For degree 1 the source top is the shown right, and the source left is
    // the shown top.
    if (t.degree == 1)
        return {r.right, r.left, r.top, r.bottom};
    if (t.degree == 2)
        return {r.left, r.right, r.bottom, r.top};
    return r;
}

EdgeRect PlaceTurnedCrop(const EdgeRect& v, int w, int h, const CropAmounts& source, const PictureTurn& t)
{
    const QSize s = TurnedSize(w, h, t);
    return PlaceCropRect(v, s.width(), s.height(), TurnCrop(source, t));
}

CropAmounts SourceCropOfDisplay(const EdgeRect& display, const EdgeRect& v, int w, int h, const PictureTurn& t)
{
    const QSize s = TurnedSize(w, h, t);
    const EdgeRect f = DisplayRectToFrame(display, v, s.width(), s.height());
    // The display rectangle is mapped into the turned frame's pixels, read as amounts cut from
    // each side, and turned back to the source picture.
    return UnturnCrop(CropFromFrameRect(f, s.width(), s.height()), t);
}

namespace {

// One axis of a dragged rectangle, as amounts on the shown picture.
void keepUndragged(int shownLo, int shownHi, int placedLo, int placedHi, int oldLo, int oldHi, int& lo, int& hi)
{
    // An edge still where the old amounts place it was not dragged, so its exact old amount
    // replaces the rounded one read back. When both edges moved but the span is unchanged, the
    // rectangle was moved whole and the sum of the amounts is kept. Old 10 and 30 with lo read as
    // 25 give 25 and 15.
    const bool loStays = shownLo == placedLo, hiStays = shownHi == placedHi;
    if (loStays)
        lo = oldLo;
    if (hiStays)
        hi = oldHi;
    if (!loStays && !hiStays && shownHi - shownLo == placedHi - placedLo) {
        const int total = oldLo + oldHi;
        lo = std::clamp(lo, 0, total);
        hi = total - lo;
    }
}

}  // namespace

CropAmounts SourceCropAfterDrag(const CropAmounts& before, const EdgeRect& display, const EdgeRect& v, int w, int h,
                                const PictureTurn& t)
{
    const QSize s = TurnedSize(w, h, t);
    // The old amounts on the turned picture, placed as they were shown, so keepUndragged can tell
    // which edges the drag moved.
    const CropAmounts old = TurnCrop(before, t);
    const EdgeRect placed = PlaceCropRect(v, s.width(), s.height(), old);
    CropAmounts now = CropFromFrameRect(DisplayRectToFrame(display, v, s.width(), s.height()), s.width(), s.height());
    keepUndragged(display.left, display.right, placed.left, placed.right, old.left, old.right, now.left, now.right);
    keepUndragged(display.top, display.bottom, placed.top, placed.bottom, old.top, old.bottom, now.top, now.bottom);
    return UnturnCrop(now, t);
}

EdgeRect PlaceCropRect(const EdgeRect& v, int w, int h, const CropAmounts& c)
{
    // Without a crop the whole display rectangle is returned, with no rounding.
    if (!c.any())
        return v;
    const int dw = v.width(), dh = v.height();
    // Left and top move by the scaled amounts, and width and height are the scaled kept extents.
    // With w 1920 on a 640 display, crops of 30 left and 30 right give left +10 and width 620.
    return EdgeRect::sized(v.left + CropToDisplay(c.left, dw, w), v.top + CropToDisplay(c.top, dh, h),
                           CropToDisplay(w - c.left - c.right, dw, w), CropToDisplay(h - c.top - c.bottom, dh, h));
}

EdgeRect DisplayRectToFrame(const EdgeRect& d, const EdgeRect& v, int w, int h)
{
    return {DisplayToFrame(d.left, v.left, v.width(), w), DisplayToFrame(d.top, v.top, v.height(), h),
            DisplayToFrame(d.right, v.left, v.width(), w), DisplayToFrame(d.bottom, v.top, v.height(), h)};
}

CropAmounts CropFromFrameRect(const EdgeRect& r, int w, int h)
{
    // Amounts are in top, bottom, left, right order. A rectangle from 30 to 1890 in a 1920 frame
    // gives left 30 and right 30.
    return {r.top, h - r.bottom, r.left, w - r.right};
}

int CropZone(QPoint p, int w, int h)
{
    const int x = p.x(), y = p.y();
    // A point outside the w x h area is zone 0.
    if (x < 0 || y < 0 || x > w || y > h)
        return 0;
    const bool top = y <= kBorder, bottom = y >= h - kBorder;
    const bool left = x <= kBorder, right = x >= w - kBorder;
    // Left is tested first, then right. Zones are 1 top-left, 2 top, 3 top-right, 4 right, 5
    // bottom-right, 6 bottom, 7 bottom-left, 8 left and 9 inside.
    if (left)
        return top ? 1 : bottom ? 7 : 8;
    if (right)
        return top ? 3 : bottom ? 5 : 4;
    return top ? 2 : bottom ? 6 : 9;
}

Qt::CursorShape ZoneCursor(int zone)
{
    // Opposite corners share a cursor shape, as do opposite edges. Zone 0 and any unknown number
    // give the arrow.
    switch (zone) {
    case 1: case 5: return Qt::SizeFDiagCursor;
    case 3: case 7: return Qt::SizeBDiagCursor;
    case 4: case 8: return Qt::SizeHorCursor;
    case 2: case 6: return Qt::SizeVerCursor;
    case 9: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

EdgeRect KeepInside(EdgeRect r, const EdgeRect& v)
{
    const int w = r.width(), h = r.height();
    // Moves r back inside v at the left and top while keeping its size, then cuts what still
    // sticks out to the right or below. So a rectangle larger than v shrinks.
    if (r.left < v.left) {
        r.left = v.left;
        r.right = r.left + w;
    }
    if (r.top < v.top) {
        r.top = v.top;
        r.bottom = r.top + h;
    }
    r.right = std::min(r.right, v.right);
    r.bottom = std::min(r.bottom, v.bottom);
    return r;
}

EdgeRect DragCrop(EdgeRect r, int zone, QPoint p, QPoint old, const EdgeRect& v, bool overPreview)
{
    const int x = p.x(), y = p.y();
    // Zone 9 moves the whole rectangle by the mouse delta. Off a preview it is kept in v, and one
    // wider than v sticks to v's left.
    if (zone == 9) {
        const int w = r.width(), h = r.height();
        int left = r.left + x - old.x(), top = r.top + y - old.y();
        if (!overPreview) {
            left = std::clamp(left, v.left, std::max(v.left, v.right - w));
            top = std::clamp(top, v.top, std::max(v.top, v.bottom - h));
        }
        return EdgeRect::sized(left, top, w, h);
    }
    r = KeepInside(r, v);
    // Here p is relative to the rectangle's top-left corner. Top and left move by y and x only
    // while more than kMinSide would remain. Right and bottom are set at x and y from the corner,
    // at least kMinSide.
    if ((zone == 1 || zone == 2 || zone == 3) && r.height() - y > kMinSide)
        r.top += y;
    if ((zone == 1 || zone == 7) && r.width() - x > kMinSide)
        r.left += x;
    if (zone == 3 || zone == 4 || zone == 5)
        r.right = r.left + std::max(x, kMinSide);
    if (zone == 5 || zone == 6 || zone == 7)
        r.bottom = r.top + std::max(y, kMinSide);
    if (zone == 8 && r.width() - x > kMinSide) {
        const int left = r.left + x;
        // Over a preview the left edge must stay strictly right of v's left. Otherwise it may sit
        // on it.
        const bool allowed = overPreview ? left > v.left : left >= v.left;
        if (allowed && left <= v.right)
            r.left = left;
    }
    return r;
}

EdgeRect PressOutsideCrop(EdgeRect r, QPoint p, const EdgeRect& v)
{
    const int w = r.width(), h = r.height();
    // The rectangle's corner goes to the point, at most kMinSide short of v's right and bottom,
    // and keeps its size until KeepInside trims it.
    const int left = std::min(p.x(), v.right - kMinSide);
    const int top = std::min(p.y(), v.bottom - kMinSide);
    return KeepInside(EdgeRect::sized(left, top, w, h), v);
}

EdgeRect OverlayRectOnDisplay(int left, int top, QSize size, const EdgeRect& v, int w, int h)
{
    // Each axis is scaled on its own. Positions round while sizes truncate.
    return EdgeRect::sized(v.left + PositionToDisplay(left, v.width(), w), v.top + PositionToDisplay(top, v.height(), h),
                           SizeToDisplay(size.width(), v.width(), w), SizeToDisplay(size.height(), v.height(), h));
}

QPoint OverlayPositionFromDisplay(QPoint p, const EdgeRect& v, int w, int h)
{
    return {DisplayToFrame(p.x(), v.left, v.width(), w), DisplayToFrame(p.y(), v.top, v.height(), h)};
}

int CropHandleSize(int w)
{
    // Above 1000 gives 10, 800 to 1000 gives 8, 601 to 799 gives 6, and anything smaller gives 4.
    if (w > 1000)
        return 10;
    if (w >= 800)
        return 8;
    if (w > 600)
        return 6;
    return 4;
}

void DrawCropFrame(uint8_t* luma, int ls, int W, int H, const EdgeRect& R)
{
    // Nothing is drawn without a plane, a positive size and a non-empty rectangle.
    if (!luma || W <= 0 || H <= 0 || R.empty())
        return;
    // Outside the rectangle.
    shade(luma, ls, W, H, 0, 0, W, R.top, 30);
    // The four bands do not overlap: the full width above, the left column from the top down, the
    // part below right of the left column, and the part right of the rectangle beside it.
    shade(luma, ls, W, H, 0, R.top, R.left, H, 30);
    shade(luma, ls, W, H, R.left, R.bottom, W, H, 30);
    shade(luma, ls, W, H, R.right, R.top, W, R.bottom, 30);
    // The frame just inside it.
    shade(luma, ls, W, H, R.left, R.top, R.right, R.top + 3, 60);
    // The 3-pixel border pieces are cut so that each border pixel is shaded once.
    shade(luma, ls, W, H, R.left, R.top + 3, R.left + 3, R.bottom, 60);
    shade(luma, ls, W, H, R.left + 3, R.bottom - 3, R.right, R.bottom, 60);
    shade(luma, ls, W, H, R.right - 3, R.top + 3, R.right, R.bottom - 3, 60);
    // The handles.
    const int m = CropHandleSize(W);
    // The middle handles start 6 pixels before the centre, whatever the handle size m.
    const int cx = R.left + R.width() / 2 - 6, cy = R.top + R.height() / 2 - 6;
    // Handles sit just inside the 3-pixel border: the four corners and the four edge middles.
    const QPoint corners[] = {{R.left + 3, R.top + 3},         {cx, R.top + 3},         {R.right - m - 3, R.top + 3},
                              {R.left + 3, cy},                {R.right - m - 3, cy},   {R.left + 3, R.bottom - m - 3},
                              {cx, R.bottom - m - 3},          {R.right - m - 3, R.bottom - m - 3}};
    for (const QPoint& c : corners)
        shade(luma, ls, W, H, c.x(), c.y(), c.x() + m, c.y() + m, 70);
}

// Width 1921 with log2W 1 gives 961 chroma columns, where a plain shift would give 960.
PlaneSize ChromaPlaneSize(int w, int h, int log2W, int log2H)
{
    // -((-x) >> s) rounds up, as the libraries size their chroma planes.
    return {-((-w) >> log2W), -((-h) >> log2H)};
}

}  // namespace converter::editing
