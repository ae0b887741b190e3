#include "album/render/effects/Blit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace album::effects {
namespace {

bool usable(const QImage& img)
{
    return !img.isNull() && img.depth() == 32;
}

uint32_t* rowOf(uchar* bits, qsizetype stride, int y)
{
    return reinterpret_cast<uint32_t*>(bits + stride * y);
}

const uint32_t* rowOf(const uchar* bits, qsizetype stride, int y)
{
    return reinterpret_cast<const uint32_t*>(bits + stride * y);
}

// A copy after clipping: n pixels per row from source column sx to destination column dx.
struct CopySpan {
    int dx = 0, sx = 0, n = 0;
};

// Clips [d, d + n) against [0, dstLimit) and the matching [s, s + n) against [0, srcLimit).
CopySpan clipCopy(int d, int s, int n, int dstLimit, int srcLimit)
{
    if (n <= 0) return {};
    long long lo = std::max<long long>({0, d, (long long)d - s});
    long long hi = std::min<long long>({dstLimit, (long long)d + n, (long long)d - s + srcLimit});
    if (hi <= lo) return {};
    return {int(lo), int(lo - d + s), int(hi - lo)};
}

// One axis of a stretch after clipping: destination positions [first, first + map.size()) and
// the source position each of them samples.
struct StretchAxis {
    int first = 0;
    std::vector<int> map;
};

StretchAxis mapStretch(int d, int dn, int s, int sn, int dstLimit, int srcLimit)
{
    StretchAxis axis;
    if (dn == 0 || sn <= 0) return axis;
    const long long n = dn < 0 ? -(long long)dn : dn;
    // Covered destination positions; a mirrored block ends at d.
    long long lo = dn > 0 ? d : (long long)d + dn + 1;
    long long hi = dn > 0 ? (long long)d + dn : (long long)d + 1;
    lo = std::max<long long>(lo, 0);
    hi = std::min<long long>(hi, dstLimit);
    if (hi <= lo) return axis;
    auto sample = [&](long long c) {
        const long long i = dn > 0 ? c - d : d - c;
        return s + (2 * i + 1) * sn / (2 * n);
    };
    // The sample moves monotonically along the block, so the positions whose sample lies in the
    // source form one run: trim both ends.
    while (lo < hi) {
        const long long v = sample(lo);
        if (v >= 0 && v < srcLimit) break;
        ++lo;
    }
    while (hi > lo) {
        const long long v = sample(hi - 1);
        if (v >= 0 && v < srcLimit) break;
        --hi;
    }
    if (hi <= lo) return axis;
    axis.first = int(lo);
    axis.map.resize(size_t(hi - lo));
    for (long long c = lo; c < hi; ++c) axis.map[size_t(c - lo)] = int(sample(c));
    return axis;
}

void gatherRow(uint32_t* out, const uint32_t* in, const std::vector<int>& xs)
{
    const int n = int(xs.size());
    const int* map = xs.data();
    for (int i = 0; i < n; ++i) out[i] = in[map[i]];
}

// True when the column map is the plain shift of an unscaled, unmirrored block.
bool isShift(const std::vector<int>& xs)
{
    return std::adjacent_find(xs.begin(), xs.end(), [](int a, int b) { return b != a + 1; }) ==
           xs.end();
}

// Draws the rows of a stretch. rows lists the destination rows to draw in order; sourceRow(y)
// gives the source row. A row whose source row equals the previous drawn one is copied from
// that destination row instead of gathered again (magnified blocks repeat rows).
template <typename SourceRow, typename RowOrder>
void drawStretchRows(uchar* dbits, qsizetype dstride, const StretchAxis& ax, const StretchAxis& ay,
                     SourceRow&& sourceRow, RowOrder&& order)
{
    const int n = int(ax.map.size());
    const bool shift = isShift(ax.map);
    int lastSource = -1;
    uint32_t* lastOut = nullptr;
    order([&](int index) {
        const int y = ay.first + index;
        const int sy = ay.map[size_t(index)];
        uint32_t* out = rowOf(dbits, dstride, y) + ax.first;
        if (sy == lastSource && lastOut) {
            std::memcpy(out, lastOut, size_t(n) * 4);
        } else {
            const uint32_t* in = sourceRow(sy, y);
            if (shift)
                std::memmove(out, in + ax.map.front(), size_t(n) * 4);
            else
                gatherRow(out, in, ax.map);
        }
        lastSource = sy;
        lastOut = out;
    });
}

}  // namespace

void copyRect(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy)
{
    if (&dst == &src) {
        selfCopyRect(dst, dx, dy, w, h, sx, sy);
        return;
    }
    if (!usable(dst) || !usable(src)) return;
    const CopySpan cx = clipCopy(dx, sx, w, dst.width(), src.width());
    const CopySpan cy = clipCopy(dy, sy, h, dst.height(), src.height());
    if (cx.n <= 0 || cy.n <= 0) return;
    uchar* dbits = dst.bits();
    const uchar* sbits = src.constBits();
    const qsizetype ds = dst.bytesPerLine(), ss = src.bytesPerLine();
    for (int i = 0; i < cy.n; ++i)
        std::memcpy(rowOf(dbits, ds, cy.dx + i) + cx.dx, rowOf(sbits, ss, cy.sx + i) + cx.sx,
                    size_t(cx.n) * 4);
}

void selfCopyRect(QImage& img, int dx, int dy, int w, int h, int sx, int sy)
{
    if (!usable(img)) return;
    const CopySpan cx = clipCopy(dx, sx, w, img.width(), img.width());
    const CopySpan cy = clipCopy(dy, sy, h, img.height(), img.height());
    if (cx.n <= 0 || cy.n <= 0) return;
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    // Moving down reads rows the move has not reached yet only when walking bottom-up; memmove
    // handles the overlap within one row.
    auto move = [&](int i) {
        std::memmove(rowOf(bits, stride, cy.dx + i) + cx.dx,
                     rowOf(bits, stride, cy.sx + i) + cx.sx, size_t(cx.n) * 4);
    };
    if (cy.dx > cy.sx)
        for (int i = cy.n - 1; i >= 0; --i) move(i);
    else
        for (int i = 0; i < cy.n; ++i) move(i);
}

void stretchRect(QImage& dst, int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy,
                 int sw, int sh)
{
    if (&dst == &src) {
        selfStretchRect(dst, dx, dy, dw, dh, sx, sy, sw, sh);
        return;
    }
    if (!usable(dst) || !usable(src)) return;
    const StretchAxis ax = mapStretch(dx, dw, sx, sw, dst.width(), src.width());
    if (ax.map.empty()) return;
    const StretchAxis ay = mapStretch(dy, dh, sy, sh, dst.height(), src.height());
    if (ay.map.empty()) return;
    const uchar* sbits = src.constBits();
    const qsizetype ss = src.bytesPerLine();
    drawStretchRows(
        dst.bits(), dst.bytesPerLine(), ax, ay,
        [&](int srcY, int) { return rowOf(sbits, ss, srcY); },
        [&](auto&& draw) {
            for (int i = 0; i < int(ay.map.size()); ++i) draw(i);
        });
}

void selfStretchRect(QImage& img, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh)
{
    if (!usable(img)) return;
    const StretchAxis ax = mapStretch(dx, dw, sx, sw, img.width(), img.width());
    if (ax.map.empty()) return;
    const StretchAxis ay = mapStretch(dy, dh, sy, sh, img.height(), img.height());
    if (ay.map.empty()) return;
    const int rows = int(ay.map.size());
    bool sourceAtOrAbove = true, sourceAtOrBelow = true;
    for (int i = 0; i < rows; ++i) {
        const int y = ay.first + i;
        sourceAtOrAbove = sourceAtOrAbove && ay.map[size_t(i)] <= y;
        sourceAtOrBelow = sourceAtOrBelow && ay.map[size_t(i)] >= y;
    }
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();

    if (sourceAtOrAbove || sourceAtOrBelow) {
        // Every row reads a row not yet drawn over when the rows go in the right order; a row
        // that reads itself is read into a buffer first.
        const int lo = *std::min_element(ax.map.begin(), ax.map.end());
        const int hi = *std::max_element(ax.map.begin(), ax.map.end());
        std::vector<uint32_t> buffer(size_t(hi + 1));
        auto sourceRow = [&](int srcY, int y) -> const uint32_t* {
            const uint32_t* in = rowOf(bits, stride, srcY);
            if (srcY != y) return in;
            std::memcpy(buffer.data() + lo, in + lo, size_t(hi - lo + 1) * 4);
            return buffer.data();
        };
        drawStretchRows(bits, stride, ax, ay, sourceRow, [&](auto&& draw) {
            if (sourceAtOrAbove)
                for (int i = rows - 1; i >= 0; --i) draw(i);
            else
                for (int i = 0; i < rows; ++i) draw(i);
        });
        return;
    }

    // Rows read from both sides (a magnified centre): snapshot the source block first.
    const auto [xlo, xhi] = std::minmax_element(ax.map.begin(), ax.map.end());
    const auto [ylo, yhi] = std::minmax_element(ay.map.begin(), ay.map.end());
    const QImage snapshot = img.copy(*xlo, *ylo, *xhi - *xlo + 1, *yhi - *ylo + 1);
    StretchAxis sx2 = ax, sy2 = ay;
    for (int& v : sx2.map) v -= *xlo;
    for (int& v : sy2.map) v -= *ylo;
    const uchar* sbits = snapshot.constBits();
    const qsizetype ss = snapshot.bytesPerLine();
    drawStretchRows(
        bits, stride, sx2, sy2, [&](int srcY, int) { return rowOf(sbits, ss, srcY); },
        [&](auto&& draw) {
            for (int i = 0; i < rows; ++i) draw(i);
        });
}

namespace {

// Four pixels at once where the compiler has vector registers; the same arithmetic as one.
using Pixels4 = uint32_t __attribute__((vector_size(16)));

// d + floor((s - d) * a / 256) = (d * (256 - a) + s * a) / 256, never negative: every blended
// byte is one lane of 16 bits in its product (red with blue, green alone), so none carries into
// the next.
template <typename T>
T mixed(T d, T s, uint32_t a, uint32_t rbMask, uint32_t gMask, uint32_t copyMask,
        uint32_t keepMask)
{
    const uint32_t ia = 256u - a;
    const T rb = (((d & rbMask) * ia + (s & rbMask) * a) >> 8) & rbMask;
    const T g = (((d & gMask) * ia + (s & gMask) * a) >> 8) & gMask;
    return (d & keepMask) | (s & copyMask) | rb | g;
}

}  // namespace

void mixPixels(uint32_t* d, const uint32_t* s, int n, int a, uint32_t blendMask, uint32_t copyMask)
{
    const uint32_t factor = uint32_t(std::clamp(a, 0, 256));
    // The fourth byte is never blended: its product would not fit.
    const uint32_t rbMask = blendMask & 0x00ff00ffu, gMask = blendMask & 0x0000ff00u;
    copyMask &= ~(rbMask | gMask);
    const uint32_t keepMask = ~(rbMask | gMask | copyMask);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Pixels4 dv, sv;
        std::memcpy(&dv, d + i, sizeof dv);
        std::memcpy(&sv, s + i, sizeof sv);
        dv = mixed(dv, sv, factor, rbMask, gMask, copyMask, keepMask);
        std::memcpy(d + i, &dv, sizeof dv);
    }
    for (; i < n; ++i) d[i] = mixed(d[i], s[i], factor, rbMask, gMask, copyMask, keepMask);
}

void blendRect(QImage& dst, const QImage& src, int factor, int left, int top, int width,
               int height)
{
    if (!usable(dst) || !usable(src) || width <= 0 || height <= 0) return;
    const CopySpan cx = clipCopy(left, left, width, dst.width(), src.width());
    const CopySpan cy = clipCopy(top, top, height, dst.height(), src.height());
    if (cx.n <= 0 || cy.n <= 0) return;
    uchar* dbits = dst.bits();
    const uchar* sbits = src.constBits();
    const qsizetype ds = dst.bytesPerLine(), ss = src.bytesPerLine();
    for (int y = cy.dx; y < cy.dx + cy.n; ++y)
        mixPixels(rowOf(dbits, ds, y) + cx.dx, rowOf(sbits, ss, y) + cx.dx, cx.n, factor,
                  0x00ffffffu, 0);
}

}  // namespace album::effects
