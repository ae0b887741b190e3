#pragma once
// Coverage masks: the exact regions that the region-clipped transitions copy the new picture
// through. A mask is one byte per pixel of a W x H frame (1 = covered).
//
// Pixel rules, used by every fill below and nowhere else restated:
//  - Pixel (x, y) is the unit square [x, x+1) x [y, y+1); a shape covers it when the shape
//    contains the pixel centre (x + 0.5, y + 0.5).
//  - Rectangles (l, t, r, b) cover columns l .. r-1 and rows t .. b-1: left and top inclusive,
//    right and bottom exclusive, as GDI rectangles (this is the centre rule on integer edges).
//  - Polygons use the nonzero winding rule. A centre lying exactly on an edge belongs to the
//    shape when the shape lies to the right of it along the row: every row is cut into half-open
//    spans [xa, xb) of centres. Vertices are integers, so centres never lie on a vertex row.
//  - Ellipses (l, t, r, b) are inscribed in the box; a centre must lie strictly inside
//    (a centre exactly on the curve is outside). An empty box gives nothing.
//  - Rounded rectangles (l, t, r, b; cw x ch) are the box with quarter-ellipse corners taken
//    from cw x ch ellipses sitting in the box corners, by the ellipse rule above; cw and ch
//    larger than the box are clamped to its width and height, and 0 gives square corners.
//  - Shapes given with l > r or t > b are normalised (swapped), as GDI does when it creates a
//    rectangle, ellipse or rounded-rectangle region. TComplexRegion is the exception: it
//    skips empty and inverted rectangles when building, like GDI's rectangle-list regions.
//  - Coordinates are limited to +-2^27 as in GDI; larger ones are clamped to that.
//  - Everything is clipped to the frame; coverage outside it does not exist, so combining
//    clipped shapes gives the same frame pixels as combining the unbounded ones.
//  - A null mask is "no region": combining into it does nothing, combining with it treats it
//    as empty, and a masked copy through it draws nothing.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <span>
#include <vector>

namespace album::effects {

// Integer division rounded down, for divisors and dividends of either sign.
int64_t floorDiv(int64_t a, int64_t b);
// Half of a length, rounded toward zero as the drawing routines measure it.
inline int half(int v) { return v / 2; }

// How a new shape combines into a mask, as the GDI region modes.
enum class CombineMode { Copy, And, Or, Xor };

// A rectangle as its four edges (left, top, right, bottom), stored as given.
struct RectEdges { int left, top, right, bottom; };

class CoverageMask {
public:
    CoverageMask() = default;            // null: no region at all
    CoverageMask(int width, int height); // a region of the frame with nothing covered

    bool isNull() const { return m_width <= 0 || m_height <= 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool covers(int x, int y) const;
    int coveredCount() const;
    const uint8_t* row(int y) const { return m_bits.data() + size_t(y) * size_t(m_width); }

    void fillRect(int left, int top, int right, int bottom, CombineMode mode = CombineMode::Or);
    void fillPolygon(std::span<const QPoint> points, CombineMode mode = CombineMode::Or);
    void fillEllipse(int left, int top, int right, int bottom, CombineMode mode = CombineMode::Or);
    void fillRoundedRect(int left, int top, int right, int bottom, int cornerWidth,
                         int cornerHeight, CombineMode mode = CombineMode::Or);
    void combine(const CoverageMask& other, CombineMode mode);
    // Or of many rectangles at once, the same as fillRect for each; empty and inverted ones
    // are skipped. Sweeps the rows once, so thousands of small rectangles stay cheap.
    void uniteRects(std::span<const RectEdges> rects);

    // Shapes on their own, as a new region of a width x height frame.
    static CoverageMask rect(int width, int height, int left, int top, int right, int bottom);
    static CoverageMask polygon(int width, int height, std::span<const QPoint> points);
    static CoverageMask ellipse(int width, int height, int left, int top, int right, int bottom);
    static CoverageMask roundedRect(int width, int height, int left, int top, int right,
                                    int bottom, int cornerWidth, int cornerHeight);

private:
    struct Span { int from; int to; };  // half-open [from, to) of columns
    // Applies a shape given row by row: spansOf(y, spans) fills the sorted, disjoint spans of
    // row y (already clipped) for firstRow <= y < endRow; the other rows are empty.
    template <typename RowSpans>
    void apply(int firstRow, int endRow, RowSpans&& spansOf, CombineMode mode);
    void applyRow(uint8_t* row, const std::vector<Span>& spans, CombineMode mode) const;
    uint8_t* rowData(int y) { return m_bits.data() + size_t(y) * size_t(m_width); }

    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_bits;
};

// Collects rectangles and turns them into one region. Rectangles are stored as given (an
// inverted one stays inverted); building skips empty and inverted ones.
class TComplexRegion {
public:
    TComplexRegion() { Clear(); }

    void Clear();
    void AddRect(int left, int top, int right, int bottom);
    // The region of every stored rectangle on a width x height frame; a null mask when no
    // rectangle was ever added.
    CoverageMask CreateRegion(int width, int height) const;

    int Count() const { return int(m_rects.size()); }
    int Capacity() const { return m_capacity; }
    // Union of the stored rectangles as (left, top, right, bottom), inverted ones included;
    // after Clear: left/top 2147483647, right/bottom -2147483647.
    using Edges = RectEdges;
    Edges Bounds() const { return m_bounds; }
    const Edges& rectAt(int i) const { return m_rects[size_t(i)]; }

private:
    static constexpr int kGrowth = 500;
    std::vector<Edges> m_rects;
    int m_capacity = 0;
    Edges m_bounds{};
};

// clip R: copies image into display where the mask is covered. A null mask draws nothing.
// Both pictures must be 32 bits per pixel; pixels are copied whole (all four bytes).
void copyMasked(QImage& display, const QImage& image, const CoverageMask& mask);

}  // namespace album::effects
