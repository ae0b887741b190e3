#include "platform/media/conversion/FieldChroma.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace media {

namespace {

constexpr int kTaps = 8;          // bicubic halving reaches four source lines each side
constexpr int kOne = 1 << 14;     // the weights' fixed point

// The scaler's bicubic kernel (B = 0, C = 0.6) at distance x.
double bicubic(double x)
{
    x = std::abs(x);
    if (x < 1)
        return 1.4 * x * x * x - 2.4 * x * x + 1;
    if (x < 2)
        return -0.6 * x * x * x + 3 * x * x - 4.8 * x + 2.4;
    return 0;
}

struct Filter {
    int first = 0;                     // the first source line the taps read
    std::array<int, kTaps> weights{};  // summing to kOne
};

// Output line j of a field of `lines` source lines: centred `offset` below source line 2j,
// the kernel stretched twice; taps beyond the field read its edge line.
Filter filterFor(int j, double offset)
{
    Filter f;
    const double centre = 2 * j + offset;
    f.first = static_cast<int>(std::floor(centre)) - kTaps / 2 + 1;
    double w[kTaps], sum = 0;
    for (int t = 0; t < kTaps; ++t)
        sum += w[t] = bicubic((f.first + t - centre) / 2);
    int total = 0, largest = 0;
    for (int t = 0; t < kTaps; ++t) {
        f.weights[t] = static_cast<int>(std::lround(w[t] / sum * kOne));
        total += f.weights[t];
        if (f.weights[t] > f.weights[largest])
            largest = t;
    }
    f.weights[largest] += kOne - total;
    return f;
}

// One chroma plane: field lines of src (stride srcStep apart, `lines` of them) halved into dst.
// The taps go two at a time as 16-bit products, which the vector units take eight at once, or
// sixteen where the processor has AVX2.
[[gnu::always_inline]] inline void halveLines(const uint8_t* src, ptrdiff_t srcStep, int lines, uint8_t* dst,
                                              ptrdiff_t dstStep, int width, double offset, std::vector<int32_t>& sums)
{
    sums.resize(size_t(width));
    int32_t* acc = sums.data();
    for (int j = 0; j < lines / 2; ++j) {
        const Filter f = filterFor(j, offset);
        for (int x = 0; x < width; ++x)
            acc[x] = kOne / 2;
        for (int t = 0; t < kTaps; t += 2) {
            const uint8_t* a = src + std::clamp(f.first + t, 0, lines - 1) * srcStep;
            const uint8_t* b = src + std::clamp(f.first + t + 1, 0, lines - 1) * srcStep;
            const int16_t wa = static_cast<int16_t>(f.weights[t]), wb = static_cast<int16_t>(f.weights[t + 1]);
            for (int x = 0; x < width; ++x)
                acc[x] += int32_t(int16_t(a[x]) * wa) + int32_t(int16_t(b[x]) * wb);
        }
        uint8_t* out = dst + j * dstStep;
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<uint8_t>(std::clamp(acc[x] >> 14, 0, 255));
    }
}

// Chosen by a test when called, not by the loader: a resolver the loader runs would come
// before the sanitizers' runtime is ready.
[[gnu::target("avx2")]] void halvePlaneAvx2(const uint8_t* src, ptrdiff_t srcStep, int lines, uint8_t* dst,
                                            ptrdiff_t dstStep, int width, double offset, std::vector<int32_t>& sums)
{
    halveLines(src, srcStep, lines, dst, dstStep, width, offset, sums);
}

void halvePlane(const uint8_t* src, ptrdiff_t srcStep, int lines, uint8_t* dst, ptrdiff_t dstStep, int width,
                double offset, std::vector<int32_t>& sums)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        halvePlaneAvx2(src, srcStep, lines, dst, dstStep, width, offset, sums);
    else
        halveLines(src, srcStep, lines, dst, dstStep, width, offset, sums);
}

}  // namespace

bool canHalveFieldChroma(int from, int to, int width, int height)
{
    return ((from == AV_PIX_FMT_YUV422P && to == AV_PIX_FMT_YUV420P) ||
            (from == AV_PIX_FMT_YUVJ422P && to == AV_PIX_FMT_YUVJ420P)) &&
           width >= 2 && width % 2 == 0 && height >= 4 && height % 4 == 0;
}

bool halveFieldChroma(const AVFrame* src, AVFrame* dst)
{
    if (src->width != dst->width || src->height != dst->height ||
        !canHalveFieldChroma(src->format, dst->format, src->width, src->height))
        return false;
    av_image_copy_plane(dst->data[0], dst->linesize[0], src->data[0], src->linesize[0], src->width, src->height);
    std::vector<int32_t> sums;
    const int width = src->width / 2, fieldLines = src->height / 2;
    for (int p = 1; p <= 2; ++p)
        for (int field = 0; field < 2; ++field)
            halvePlane(src->data[p] + field * src->linesize[p], 2 * ptrdiff_t(src->linesize[p]), fieldLines,
                       dst->data[p] + field * dst->linesize[p], 2 * ptrdiff_t(dst->linesize[p]), width,
                       field == 0 ? 0.25 : 0.75, sums);
    return true;
}

}  // namespace media
