/*
 * Builds one-byte-per-pixel coverage masks from rectangles, ellipses, rounded rectangles, polygons
 * and rectangle lists, and copies the new picture through them. Each shape fill normalises and
 * clamps its box, then hands a per-row span producer to apply, which clears the rows outside the
 * shape for And and Copy and lets applyRow merge each row's sorted, disjoint spans under the
 * combine mode. Ellipse rows come from an exact integer test in 128-bit arithmetic, and polygon
 * rows from sorted edge crossings with a winding count. TComplexRegion collects rectangles for
 * uniteRects, which sweeps row bands instead of filling each rectangle. copyMasked turns mask rows
 * into covered runs, scanning eight bytes at a time, and moves those pixels.
 */
#include "album/render/effects/Mask.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace album::effects {

// A negative divisor's sign is moved onto the dividend so only b > 0 remains; a negative dividend
// has its magnitude rounded up before negating, e.g. floorDiv(-7, 2) = -((7 + 1) / 2) = -4.
int64_t floorDiv(int64_t a, int64_t b)
{
    if (b < 0)
{ a = -a; b = -b; }
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

namespace {

using Wide = __int128;  // ellipse tests square products of box sizes

// The mirror of floorDiv: ceilDiv(7, 2) = (7 + 1) / 2 = 4, ceilDiv(-7, 2) = -(7 / 2) = -3.
int64_t ceilDiv(int64_t a, int64_t b) {
    if (b < 0) { a = -a; b = -b; }
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// GDI's coordinate space; keeps every product of the exact tests below in range.
constexpr int64_t kCoordinateLimit = int64_t(1) << 27;

int64_t limited(int64_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

struct Box { int64_t l, t, r, b; };

// Swaps so that l <= r and t <= b, then clamps each edge; a box lying wholly beyond the limit
// collapses to zero width or height and covers nothing.
Box normalised(int left, int top, int right, int bottom) {
    return {limited(std::min(left, right)), limited(std::min(top, bottom)),
            limited(std::max(left, right)), limited(std::max(top, bottom))};
}

// Columns [from, to) whose centres lie strictly inside the ellipse inscribed in the box, on
// row y; from >= to when none. With v = 2x + 1 - (l + r) and u = 2y + 1 - (t + b), a centre is
// inside when v^2 (b - t)^2 + u^2 (r - l)^2 < (r - l)^2 (b - t)^2.
bool ellipseRow(const Box& box, int64_t y, int64_t& from, int64_t& to) {
    // Full width and height rather than semi-axes, matching the doubled offsets v and u so the
    // whole test stays in integers.
    const int64_t a2 = box.r - box.l, b2 = box.b - box.t;
    if (a2 <= 0 || b2 <= 0) return false;
    // Twice the offset of the row centre from the box centre; for t = 0, b = 4, y = 0 it is 1 - 4
    // = -3, inside because |u| < 4.
    const int64_t u = 2 * y + 1 - (box.t + box.b);
    if (u <= -b2 || u >= b2) return false;
    // Box sides reach 2^28, so a2^2 x b2^2 can reach 2^112; only 128 bits hold it. Since |u| < b2
    // here, limit > 0 and v = 0 always passes the test.
    const Wide limit = Wide(a2) * a2 * (Wide(b2) * b2 - Wide(u) * u);
    const Wide bb = Wide(b2) * b2;
    auto inside = [&](int64_t v) { return Wide(v) * v * bb < limit; };
    // The floating square root is only a guess; the two loops correct it to the largest v >= 0
    // that passes the exact test. Example: box (0, 0, 4, 4), row 0: limit = 16 x 7 = 112, 16v^2 <
    // 112 gives v = 2.
    int64_t v = int64_t(std::sqrt(static_cast<long double>(limit)) / b2);
    while (inside(v + 1)) ++v;
    while (v > 0 && !inside(v)) --v;
    // Column x has doubled offset 2x + 1 - (l + r); solving -v <= that <= v for x gives the
    // rounded bounds. Continuing the example: from = ceil(1/2) = 1, to = floor(5/2) + 1 = 3, so
    // columns 1 and 2.
    from = ceilDiv(-v + box.l + box.r - 1, 2);
    to = floorDiv(v + box.l + box.r - 1, 2) + 1;
    return from < to;
}

// Mask bytes are 0 or 1; runs are found eight bytes at a time.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
// countr_zero over a little-endian load maps the lowest set bit to the byte first in memory, which
// the scans rely on.
static_assert(std::endian::native == std::endian::little, "byte scans assume little endian");

uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// First column >= x of [x, end) whose byte is not zero; end when none.
int nextCovered(const uint8_t* row, int x, int end) {
    // Any nonzero word holds a covered byte; its trailing-zero count divided by 8 is that byte's
    // index within the word. Fewer than eight bytes left are checked one at a time.
    for (; x + 8 <= end; x += 8)
        if (const uint64_t v = load8(row + x)) return x + std::countr_zero(v) / 8;
    while (x < end && !row[x]) ++x;
    return x;
}

// First column >= x of [x, end) whose byte is zero; end when none.
int nextUncovered(const uint8_t* row, int x, int end) {
    // Relies on mask bytes being only 0 or 1, so a flagged high bit can only come from a zero byte
    // or a borrow above one.
    for (; x + 8 <= end; x += 8) {
        const uint64_t v = load8(row + x);
        // The lowest flagged byte is the first zero byte (borrows only flag bytes above it).
        if (const uint64_t zeros = (v - kOnes) & ~v & kHighBits)
            return x + std::countr_zero(zeros) / 8;
    }
    while (x < end && row[x]) ++x;
    return x;
}

// dst[i] op= src[i] over n bytes, eight at a time.
template <typename Op>
void combineBytes(uint8_t* dst, const uint8_t* src, size_t n, Op op) {
    // The ops are bitwise, so the eight byte lanes of a word never mix; the tail applies the same
    // op to single bytes.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t v = op(load8(dst + i), load8(src + i));
        std::memcpy(dst + i, &v, 8);
    }
    for (; i < n; ++i) dst[i] = uint8_t(op(dst[i], src[i]));
}

// Xor with 1 toggles a 0/1 byte; any other byte value would not stay 0 or 1.
void flipBytes(uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t v = load8(p + i) ^ kOnes;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i) p[i] ^= 1;
}

}  // namespace

// Non-positive sizes leave width, height and bits at their defaults, so the mask stays null.
CoverageMask::CoverageMask(int width, int height) {
    if (width <= 0 || height <= 0) return;
    m_width = width;
    m_height = height;
    m_bits.assign(size_t(width) * size_t(height), 0);
}

// Pixels outside the frame are never covered.
bool CoverageMask::covers(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
    return row(y)[x] != 0;
}

int CoverageMask::coveredCount() const {
    return int(std::count(m_bits.begin(), m_bits.end(), uint8_t(1)));
}

// Copy clears the row and then sets the spans as Or does. And zeroes the gaps before, between and
// after the spans and keeps bytes inside them: width 10 with spans [2,4) and [6,7) zeroes 0-1, 4-5
// and 7-9.
void CoverageMask::applyRow(uint8_t* row, const std::vector<Span>& spans, CombineMode mode) const {
    switch (mode) {
    case CombineMode::Copy:
        std::memset(row, 0, size_t(m_width));
        [[fallthrough]];
    case CombineMode::Or:
        for (const Span& s : spans) std::memset(row + s.from, 1, size_t(s.to - s.from));
        break;
    case CombineMode::Xor:
        for (const Span& s : spans) flipBytes(row + s.from, size_t(s.to - s.from));
        break;
    case CombineMode::And: {
        int keptUpTo = 0;
        for (const Span& s : spans) {
            std::memset(row + keptUpTo, 0, size_t(s.from - keptUpTo));
            keptUpTo = s.to;
        }
        std::memset(row + keptUpTo, 0, size_t(m_width - keptUpTo));
        break;
    }
    }
}

template <typename RowSpans>
void CoverageMask::apply(int firstRow, int endRow, RowSpans&& spansOf, CombineMode mode) {
    if (isNull()) return;
    // Clamping endRow to at least y0 makes an inverted or empty row range process no rows.
    const int y0 = std::clamp(firstRow, 0, m_height);
    const int y1 = std::clamp(endRow, y0, m_height);
    // Or and Xor with an empty span list change nothing, so only And and Copy must clear the rows
    // the shape never reaches.
    const bool clearsOutside = mode == CombineMode::And || mode == CombineMode::Copy;
    if (clearsOutside) {
        std::memset(rowData(0), 0, size_t(y0) * size_t(m_width));
        std::memset(rowData(0) + size_t(y1) * size_t(m_width), 0,
                    size_t(m_height - y1) * size_t(m_width));
    }
    std::vector<Span> spans;
    for (int y = y0; y < y1; ++y) {
        spans.clear();
        spansOf(y, spans);
        applyRow(rowData(y), spans, mode);
    }
}

namespace {
// Clips the column range [from, to) to the frame and appends it when something is left.
template <typename SpanList>
void addClipped(SpanList& spans, int64_t from, int64_t to, int width) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, width);
    if (from < to) spans.push_back({int(from), int(to)});
}
}  // namespace

// Every row of the box gets the same clipped span; apply's half-open row range makes bottom
// exclusive.
void CoverageMask::fillRect(int left, int top, int right, int bottom, CombineMode mode) {
    const Box box = normalised(left, top, right, bottom);
    const int64_t l = box.l, r = box.r, w = m_width;
    apply(int(box.t), int(box.b), [&](int, std::vector<Span>& spans) { addClipped(spans, l, r, int(w)); }, mode);
}

void CoverageMask::fillEllipse(int left, int top, int right, int bottom, CombineMode mode) {
    const Box box = normalised(left, top, right, bottom);
    const int w = m_width;
    apply(int(box.t), int(box.b), [&](int y, std::vector<Span>& spans) {
        int64_t from, to;
        if (ellipseRow(box, y, from, to)) addClipped(spans, from, to, w);
    }, mode);
}

void CoverageMask::fillRoundedRect(int left, int top, int right, int bottom, int cornerWidth,
                                   int cornerHeight, CombineMode mode) {
    const Box box = normalised(left, top, right, bottom);
    // Corners larger than the box shrink to its width and height.
    const int64_t cw = std::clamp<int64_t>(cornerWidth, 0, box.r - box.l);
    const int64_t ch = std::clamp<int64_t>(cornerHeight, 0, box.b - box.t);
    // Passes the original arguments, which fillRect normalises and clamps the same way.
    if (cw == 0 || ch == 0) {
        fillRect(left, top, right, bottom, mode);
        return;
    }
    const Box topLeft{box.l, box.t, box.l + cw, box.t + ch};
    const Box topRight{box.r - cw, box.t, box.r, box.t + ch};
    const Box bottomLeft{box.l, box.b - ch, box.l + cw, box.b};
    const Box bottomRight{box.r - cw, box.b - ch, box.r, box.b};
    const int w = m_width;
    apply(int(box.t), int(box.b), [&](int y, std::vector<Span>& spans) {
        // Doubled row centre; rows whose centre lies in the top half of the top corner ellipses,
        // or the bottom half of the bottom ones, take corner spans, and the rest take the full box
        // width.
        const int64_t centre2 = 2 * int64_t(y) + 1;
        const Box* leftCorner = nullptr;
        const Box* rightCorner = nullptr;
        if (centre2 < 2 * box.t + ch) {
            leftCorner = &topLeft;
            rightCorner = &topRight;
        } else if (centre2 > 2 * box.b - ch) {
            leftCorner = &bottomLeft;
            rightCorner = &bottomRight;
        }
        if (!leftCorner) {
            addClipped(spans, box.l, box.r, w);
            return;
        }
        int64_t from, to, rightFrom, rightTo;
        if (!ellipseRow(*leftCorner, y, from, to) || !ellipseRow(*rightCorner, y, rightFrom, rightTo))
            return;
        // One span from the left corner's first column to the right corner's last, so the straight
        // middle of the row is filled too.
        addClipped(spans, from, rightTo, w);
    }, mode);
}

void CoverageMask::fillPolygon(std::span<const QPoint> points, CombineMode mode) {
    if (points.size() < 3) {
        // No area; only the modes that clear outside the shape change anything.
        if (mode == CombineMode::And || mode == CombineMode::Copy) fillRect(0, 0, 0, 0, mode);
        return;
    }
    // Each edge keeps its start, its deltas, the row range it spans and +1 or -1 for downward or
    // upward.
    struct Edge { int64_t x1, y1, dx, dy; int64_t low, high; int dir; };
    std::vector<Edge> edges;
    edges.reserve(points.size());
    int64_t minY = INT64_MAX, maxY = INT64_MIN;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPoint& p = points[i];
        const QPoint& q = points[(i + 1) % points.size()];
        const int64_t ax = limited(p.x()), ay = limited(p.y());
        const int64_t bx = limited(q.x()), by = limited(q.y());
        minY = std::min(minY, ay);
        maxY = std::max(maxY, ay);
        if (ay == by) continue;  // horizontal edges never cross a row of centres
        edges.push_back({ax, ay, bx - ax, by - ay, std::min(ay, by), std::max(ay, by),
                         by > ay ? 1 : -1});
    }
    struct Crossing { int64_t at; int dir; };
    std::vector<Crossing> crossings;
    const int w = m_width;
    // Rows minY .. maxY-1: no row centre below maxY reaches an edge.
    apply(int(minY), int(maxY), [&](int y, std::vector<Span>& spans) {
        const int64_t centre2 = 2 * int64_t(y) + 1;
        crossings.clear();
        for (const Edge& e : edges) {
            // Edges crossing the centre line only strictly between their end rows count; integer
            // vertices keep centres off the end rows.
            if (centre2 <= 2 * e.low || centre2 >= 2 * e.high) continue;
            // First column whose centre is at or right of the edge's crossing of this row.
            const int64_t at = ceilDiv(2 * e.x1 * e.dy + (centre2 - 2 * e.y1) * e.dx - e.dy,
                                       2 * e.dy);
            // at solves 2x + 1 >= 2 x-crossing for the smallest column x, in doubled coordinates
            // over the denominator 2dy; ceilDiv keeps it right when dy is negative.
            crossings.push_back({at, e.dir});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.at < b.at; });
        int winding = 0;
        // Winding is summed left to right; between crossings i and i+1 the run is inside when it
        // is nonzero. A crossing at 2 with dir -1 and one at 8 with dir +1 give the span [2, 8).
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].dir;
            if (winding == 0) continue;
            // Runs between consecutive crossings never overlap, so the spans stay disjoint.
            if (!spans.empty() && spans.back().to == crossings[i].at)
                spans.back().to = int(std::clamp<int64_t>(crossings[i + 1].at, spans.back().to, w));
            else
                addClipped(spans, crossings[i].at, crossings[i + 1].at, w);
        }
    }, mode);
}

void CoverageMask::combine(const CoverageMask& other, CombineMode mode) {
    if (isNull()) return;
    const bool sameSize = other.m_width == m_width && other.m_height == m_height;
    if (!sameSize) {
        // Only frame-sized masks meet here; anything else counts as an empty region.
        if (mode == CombineMode::And || mode == CombineMode::Copy)
            std::fill(m_bits.begin(), m_bits.end(), uint8_t(0));
        return;
    }
    uint8_t* dst = m_bits.data();
    const uint8_t* src = other.m_bits.data();
    const size_t n = m_bits.size();
    switch (mode) {
    // Copy with a same-size mask replaces every byte.
    case CombineMode::Copy: std::memcpy(dst, src, n); break;
    case CombineMode::And: combineBytes(dst, src, n, [](uint64_t a, uint64_t b) { return a & b; }); break;
    case CombineMode::Or: combineBytes(dst, src, n, [](uint64_t a, uint64_t b) { return a | b; }); break;
    case CombineMode::Xor: combineBytes(dst, src, n, [](uint64_t a, uint64_t b) { return a ^ b; }); break;
    }
}

void CoverageMask::uniteRects(std::span<const RectEdges> rects) {
    if (isNull()) return;
    // Row sweep: every rectangle starts and ends a run of rows. Between two such rows the
    // covered columns stay the same, so a row is built once from per-column counts and copied
    // down its band.
    struct Event { int y; int from; int to; int delta; };
    std::vector<Event> events;
    events.reserve(rects.size() * 2);
    for (const RectEdges& r : rects) {
        // Empty and inverted rectangles are dropped before clamping, as they are stored as given.
        if (r.left >= r.right || r.top >= r.bottom) continue;
        const int l = int(std::max<int64_t>(limited(r.left), 0));
        const int rt = int(std::min<int64_t>(limited(r.right), m_width));
        const int t = int(std::max<int64_t>(limited(r.top), 0));
        const int b = int(std::min<int64_t>(limited(r.bottom), m_height));
        if (l >= rt || t >= b) continue;
        events.push_back({t, l, rt, 1});
        // A rectangle reaching the frame bottom needs no closing event, since the last band ends
        // at m_height anyway.
        if (b < m_height) events.push_back({b, l, rt, -1});
    }
    if (events.empty()) return;
    // Sorting by row alone is enough: every event of a row is applied before that row's band is
    // written.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.y < b.y; });
    std::vector<uint32_t> counts(size_t(m_width), 0);
    // Columns covered by the rectangles of the current band, or-ed into each of its rows.
    std::vector<uint8_t> covered(size_t(m_width), 0);
    // Count of open rectangles; a band with none is skipped.
    int active = 0;
    size_t i = 0;
    while (i < events.size()) {
        const int y = events[i].y;
        for (; i < events.size() && events[i].y == y; ++i) {
            const Event& e = events[i];
            active += e.delta;
            for (int x = e.from; x < e.to; ++x) {
                // A delta of -1 converts to the largest uint32_t, and the addition wraps to
                // subtract one.
                counts[size_t(x)] += uint32_t(e.delta);
                covered[size_t(x)] = counts[size_t(x)] != 0;
            }
        }
        const int end = i < events.size() ? events[i].y : m_height;
        if (active == 0) continue;
        // Or-ed in, so coverage already in the mask is kept, matching fillRect with Or.
        for (int row = y; row < end; ++row)
            combineBytes(rowData(row), covered.data(), size_t(m_width),
                         [](uint64_t a, uint64_t b) { return a | b; });
    }
}

// A new mask is empty, so the Or fill leaves exactly the shape's coverage.
CoverageMask CoverageMask::rect(int width, int height, int left, int top, int right, int bottom) {
    CoverageMask m(width, height);
    m.fillRect(left, top, right, bottom);
    return m;
}

CoverageMask CoverageMask::polygon(int width, int height, std::span<const QPoint> points) {
    CoverageMask m(width, height);
    m.fillPolygon(points);
    return m;
}

CoverageMask CoverageMask::ellipse(int width, int height, int left, int top, int right, int bottom) {
    CoverageMask m(width, height);
    m.fillEllipse(left, top, right, bottom);
    return m;
}

CoverageMask CoverageMask::roundedRect(int width, int height, int left, int top, int right,
                                       int bottom, int cornerWidth, int cornerHeight) {
    CoverageMask m(width, height);
    m.fillRoundedRect(left, top, right, bottom, cornerWidth, cornerHeight);
    return m;
}

// Bounds start inverted at the int extremes so the first AddRect's min and max take its edges.
void TComplexRegion::Clear() {
    m_rects = {};
    m_capacity = 0;
    m_bounds = {INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
}

// Reserves in steps of kGrowth (500): the 1st rectangle reserves 500 and the 501st 1000. Bounds
// take every rectangle, inverted ones included.
void TComplexRegion::AddRect(int left, int top, int right, int bottom) {
    if (int(m_rects.size()) == m_capacity) {
        m_capacity += kGrowth;
        m_rects.reserve(size_t(m_capacity));
    }
    m_rects.push_back({left, top, right, bottom});
    m_bounds.left = std::min(m_bounds.left, left);
    m_bounds.top = std::min(m_bounds.top, top);
    m_bounds.right = std::max(m_bounds.right, right);
    m_bounds.bottom = std::max(m_bounds.bottom, bottom);
}

// No rectangles gives a null mask rather than an empty frame mask, so a masked copy through it
// draws nothing.
CoverageMask TComplexRegion::CreateRegion(int width, int height) const {
    if (m_rects.empty()) return {};
    CoverageMask mask(width, height);
    mask.uniteRects(m_rects);
    return mask;
}

void copyMasked(QImage& display, const QImage& image, const CoverageMask& mask) {
    if (mask.isNull() || display.depth() != 32 || image.depth() != 32) return;
    // Only the area common to both pictures and the mask is copied.
    const int w = std::min({display.width(), image.width(), mask.width()});
    const int h = std::min({display.height(), image.height(), mask.height()});
    if (w <= 0 || h <= 0) return;
    int y = 0;
    while (y < h && nextCovered(mask.row(y), 0, w) == w) ++y;
    if (y == h) return;
    // Touch the display only once something is covered (writing detaches a shared picture).
    uchar* dstBits = display.bits();
    const uchar* srcBits = image.constBits();
    const qsizetype dstStride = display.bytesPerLine(), srcStride = image.bytesPerLine();
    // Covered runs of the last row scanned; a row equal to it reuses them.
    std::vector<std::pair<int, int>> runs;
    const uint8_t* runsRow = nullptr;
    for (; y < h; ++y) {
        const uint8_t* covered = mask.row(y);
        // Rows often repeat in bands; a row byte-equal to the one last scanned reuses its run list
        // instead of scanning again.
        if (!runsRow || std::memcmp(covered, runsRow, size_t(w)) != 0) {
            runs.clear();
            for (int x = nextCovered(covered, 0, w); x < w;) {
                const int end = nextUncovered(covered, x, w);
                runs.emplace_back(x, end);
                x = nextCovered(covered, end, w);
            }
            runsRow = covered;
        }
        if (runs.empty()) continue;
        // Rows are addressed through bytesPerLine, since a scan line can be longer than w x 4
        // bytes.
        auto* dst = reinterpret_cast<uint32_t*>(dstBits + y * dstStride);
        const auto* src = reinterpret_cast<const uint32_t*>(srcBits + y * srcStride);
        // memmove: display and image may be the very same picture.
        for (const auto& [from, to] : runs)
            std::memmove(dst + from, src + from, size_t(to - from) * sizeof(uint32_t));
    }
}

}  // namespace album::effects
