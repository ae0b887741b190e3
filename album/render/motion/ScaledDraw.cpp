#include "album/render/motion/ScaledDraw.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <vector>

#include <libyuv/cpu_id.h>
#include <libyuv/row.h>

namespace album {

namespace {

using BlendRows = void (*)(uint8_t*, const uint8_t*, ptrdiff_t, int, int);

// libyuv's row blend for this processor: out = (a x (256 - f) + b x f + 128) / 256 per byte.
BlendRows rowBlender()
{
    if (libyuv::TestCpuFlag(libyuv::kCpuHasAVX2))
        return libyuv::InterpolateRow_Any_AVX2;
    if (libyuv::TestCpuFlag(libyuv::kCpuHasSSSE3))
        return libyuv::InterpolateRow_Any_SSSE3;
    return libyuv::InterpolateRow_C;
}

// Columns of one frame: where each output pixel takes its two neighbours in the blended row and
// the weight of the right one in 1/128, the same for every row.
struct Columns {
    std::vector<int32_t> left;
    std::vector<int16_t> weight;  // four copies per pixel, one per channel
};

// out[j] = row[left[j]] + (row[left[j] + 1] - row[left[j]]) x w / 128, two pixels at a time with
// SSE2 (every x86-64 processor has it).
void blendColumns(uint32_t* out, const uint32_t* row, const Columns& c, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(64);
    int j = 0;
    for (; j + 2 <= count; j += 2) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c.left[size_t(j)]));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c.left[size_t(j) + 1]));
        const __m128i pairs = _mm_unpacklo_epi32(a, b);  // left a, left b, right a, right b
        const __m128i l = _mm_unpacklo_epi8(pairs, zero);
        const __m128i r = _mm_unpackhi_epi8(pairs, zero);
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.weight.data() + 4 * size_t(j)));
        const __m128i d = _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(r, l), w), half), 7);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(_mm_add_epi16(l, d), zero));
    }
    for (; j < count; ++j) {
        const uint32_t p = row[c.left[size_t(j)]], q = row[c.left[size_t(j)] + 1];
        const int w = c.weight[4 * size_t(j)];
        uint32_t v = 0;
        for (int s = 0; s < 32; s += 8) {
            const int a = int(p >> s & 0xff), b = int(q >> s & 0xff);
            v |= uint32_t(a + (((b - a) * w + 64) >> 7)) << s;
        }
        out[j] = v;
    }
}

void drawWithPainter(QImage& into, const QRectF& target, const QImage& picture)
{
    QPainter painter(&into);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, picture);
}

}  // namespace

void drawScaledPicture(QImage& into, const QRectF& target, const QImage& picture)
{
    const int sw = picture.width(), sh = picture.height();
    if (sw < 1 || sh < 1 || !(target.width() > 0) || !(target.height() > 0))
        return;
    if (into.format() != QImage::Format_RGB32 || picture.format() != QImage::Format_RGB32) {
        drawWithPainter(into, target, picture);
        return;
    }
    static const BlendRows blendRows = rowBlender();
    const double sx = sw / target.width(), sy = sh / target.height();
    // The pixels the painter covers: from each edge rounded to whole pixels, halves up.
    auto edge = [](double v) { return int(std::floor(v + 0.5)); };
    const int x0 = std::max(0, edge(target.left())), x1 = std::min(into.width(), edge(target.right()));
    const int y0 = std::max(0, edge(target.top())), y1 = std::min(into.height(), edge(target.bottom()));
    if (x1 <= x0 || y1 <= y0)
        return;
    // Where each column samples the picture; outside the picture its edge column repeats.
    const int width = x1 - x0;
    Columns columns;
    columns.left.resize(size_t(width));
    columns.weight.resize(4 * size_t(width));
    int c0 = sw - 1, c1 = 0;
    for (int j = 0; j < width; ++j) {
        const double u = std::clamp((x0 + j + 0.5 - target.left()) * sx - 0.5, 0.0, double(sw - 1));
        int left = int(u);
        int w = int(std::lround((u - left) * 128));
        if (w == 128) {
            ++left;
            w = 0;
        }
        left = std::min(left, sw - 1);
        columns.left[size_t(j)] = left;
        std::fill_n(columns.weight.begin() + 4 * j, 4, int16_t(w));
        c0 = std::min(c0, left);
        c1 = std::max(c1, left);
    }
    for (int32_t& l : columns.left)
        l -= c0;
    // The blended row covers the columns used and one more, repeating the last: a right
    // neighbour of weight 0 past the picture's edge.
    const int span = c1 - c0 + 1;
    const int read = std::min(span + 1, sw - c0);
    std::vector<uint32_t> row(size_t(span) + 1);
    for (int i = y0; i < y1; ++i) {
        const double v = std::clamp((i + 0.5 - target.top()) * sy - 0.5, 0.0, double(sh - 1));
        int top = int(v);
        int f = int(std::lround((v - top) * 256));
        if (f == 256) {
            ++top;
            f = 0;
        }
        if (top >= sh - 1) {
            top = sh - 1;
            f = 0;
        }
        const ptrdiff_t below = f ? picture.bytesPerLine() : 0;
        blendRows(reinterpret_cast<uint8_t*>(row.data()), picture.constScanLine(top) + 4 * size_t(c0), below, 4 * read, f);
        if (read == span)
            row[size_t(span)] = row[size_t(span) - 1];
        blendColumns(reinterpret_cast<uint32_t*>(into.scanLine(i)) + x0, row.data(), columns, width);
    }
}

}  // namespace album
