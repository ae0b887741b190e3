/*
 * Shared work of the two colour stages. parseArgs reads up to four colon-separated fields, and
 * init clamps and logs the two values. filter checks the frame, takes an output frame from the
 * pool, copies its properties, reads and clamps the values again, and hands the plane work with
 * the computed geometry to the subclass's filterPlanes. Values live in shared atomic cells, either
 * the instance's own or a live one found by token, so another thread may change them between
 * frames.
 */
#include "platform/media/filters/NativeColourFilter.h"

#include <charconv>
#include <limits>
#include <string_view>

extern "C" {
#include <libavutil/common.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace media {

namespace {

// Planar YUV only; YUVA420P is the one entry with a fourth plane, which filter reports as alpha.
constexpr AVPixelFormat kAcceptedFormats[] = {
    AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV420P,  AV_PIX_FMT_YUV411P,
    AV_PIX_FMT_YUV410P, AV_PIX_FMT_YUV440P, AV_PIX_FMT_YUVA420P,
};

// Values outside this range are forced to its nearest end: 150 becomes 100, and -300 becomes -100.
constexpr int kMinValue = -100;
constexpr int kMaxValue = 100;

std::string_view trimmed(std::string_view s)
{
    // Any byte up to the space counts as blank, control characters included.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// The text before the first ':' (removed with its ':'), or the whole rest.
std::string_view takeField(std::string_view& rest)
{
    // Example: with rest "10:-5" the field is "10" and rest becomes "-5"; the next call returns
    // "-5" and leaves rest empty.
    const std::size_t colon = rest.find(':');
    std::string_view field = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    return field;
}

bool parseDecimal(std::string_view text, long long min, long long max, long long& value)
{
    // std::from_chars accepts a leading '-' but no '+', so one '+' is stripped here; "+-3" is
    // rejected rather than read as -3.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Trailing text also fails: "12px" stops at 'p' and is rejected.
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
        return false;
    value = v;
    return true;
}

std::string notAnInteger(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid integer value";
}

}  // namespace

AVClass filterLogClass(const char* name)
{
    AVClass c{};
    c.class_name = name;
    c.item_name = av_default_item_name;
    c.version = LIBAVUTIL_VERSION_INT;
    c.category = AV_CLASS_CATEGORY_FILTER;
    return c;
}

NativeColourFilter::NativeColourFilter(const AVClass* avClass, const Texts& texts)
    : log_{avClass}, texts_(texts)
{
}

std::vector<AVPixelFormat> NativeColourFilter::acceptedFormats() const
{
    return {std::begin(kAcceptedFormats), std::end(kAcceptedFormats)};
}

bool NativeColourFilter::isAcceptedFormat(int format)
{
    for (AVPixelFormat f : kAcceptedFormats)
        if (f == format)
            return true;
    return false;
}

int NativeColourFilter::configure(AVPixelFormat format, int width, int height)
{
    if (!isAcceptedFormat(format) || width <= 0 || height <= 0)
        return AVERROR(EINVAL);
    return 0;
}

bool NativeColourFilter::parseArgs(const std::string& args, std::string& error)
{
    // An empty or missing field leaves that value as it was (0 for a new instance), so "" and ":"
    // are both accepted.
    std::string_view rest = args;
    Value* const values[] = {&a_, &b_};
    for (Value* value : values) {
        const std::string_view field = trimmed(takeField(rest));
        if (field.empty())
            continue;
        long long v = 0;
        // Any int passes here; the range check happens later in clampedValue.
        if (!parseDecimal(field, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                          v)) {
            error = notAnInteger(field);
            return false;
        }
        value->cell->store(static_cast<int>(v));
    }
    // Fields 3 and 4 name live values by token; 0 keeps the instance's own value.
    for (Value* value : values) {
        const std::string_view field = trimmed(takeField(rest));
        if (field.empty())
            continue;
        long long token = 0;
        if (!parseDecimal(field, std::numeric_limits<long long>::min(),
                          std::numeric_limits<long long>::max(), token)) {
            error = notAnInteger(field);
            return false;
        }
        // Example: "10:0:5:0" first stores 10 in A's own cell, then points A at live value 5, so
        // from then on A reads the live value instead of the 10.
        if (token == 0)
            continue;
        LiveValues::Cell cell = LiveValues::find(token);
        if (!cell) {
            error = "'" + std::string(field) + "' is not a known live value";
            return false;
        }
        value->cell = std::move(cell);
        value->live = true;
    }
    return true;
}

bool NativeColourFilter::init(const std::string& args, std::string& error)
{
    if (!parseArgs(args, error)) {
        av_log(logContext(), AV_LOG_ERROR, "failed to parsing parameters: %s\n", error.c_str());
        error = "failed to parsing parameters: " + error;
        return false;
    }
    lastA_ = clampedValue(a_, texts_.invalidA);
    lastB_ = clampedValue(b_, texts_.invalidB);
    av_log(logContext(), AV_LOG_DEBUG, texts_.values, lastA_, lastB_);
    // When both values are 0 and neither is live, nothing else holds the own cells, so the stage
    // stays a plain copy for good.
    routineInstalled_ = lastA_ != 0 || lastB_ != 0 || a_.live || b_.live;
    return true;
}

int NativeColourFilter::clampedValue(Value& value, const char* invalidText)
{
    // Each call reads the cell once, so a value changed in the middle of a frame is used from the
    // next frame on.
    int v = value.cell->load(std::memory_order_relaxed);
    if (v >= kMinValue && v <= kMaxValue)
        return v;
    const int forced = v < kMinValue ? kMinValue : kMaxValue;
    av_log(logContext(), AV_LOG_ERROR, invalidText, v, forced);
    // Only replace the value that was read, so a newer one from the owner is not lost.
    value.cell->compare_exchange_strong(v, forced, std::memory_order_relaxed);
    return forced;
}

void NativeColourFilter::readValues(int& a, int& b)
{
    a = clampedValue(a_, texts_.invalidA);
    b = clampedValue(b_, texts_.invalidB);
    // Only a change is logged, so a steady value gives one debug line rather than one per frame.
    if (a != lastA_ || b != lastB_) {
        av_log(logContext(), AV_LOG_DEBUG, texts_.values, a, b);
        lastA_ = a;
        lastB_ = b;
    }
}

void NativeColourFilter::copyPlane(const AVFrame* in, AVFrame* out, int plane, int width,
                                   int height)
{
    av_image_copy_plane(out->data[plane], out->linesize[plane], in->data[plane],
                        in->linesize[plane], width, height);
}

int NativeColourFilter::filter(const AVFrame* in, AVFrame* out)
{
    if (!in || !out || !isAcceptedFormat(in->format) || in->width <= 0 || in->height <= 0)
        return AVERROR(EINVAL);
    const auto format = static_cast<AVPixelFormat>(in->format);
    // Every plane pointer the format needs must be present before any output is allocated.
    const int planes = av_pix_fmt_count_planes(format);
    for (int p = 0; p < planes; ++p)
        if (!in->data[p])
            return AVERROR(EINVAL);

    // The pooled frame is moved into out, so whatever out held is released first.
    av_frame_unref(out);
    FramePtr pooled = frames_.get(format, in->width, in->height);
    if (!pooled)
        return AVERROR(ENOMEM);
    av_frame_move_ref(out, pooled.get());
    // Properties are copied after the move, so out keeps the pooled buffers and takes in's
    // metadata.
    if (const int ret = av_frame_copy_props(out, in); ret < 0) {
        av_frame_unref(out);
        return ret;
    }

    int a = 0;
    int b = 0;
    readValues(a, b);

    int hShift = 0;
    int vShift = 0;
    av_pix_fmt_get_chroma_sub_sample(format, &hShift, &vShift);
    PlaneGeometry geometry;
    geometry.width = in->width;
    geometry.height = in->height;
    // Chroma sizes round up: a width of 721 with a horizontal shift of 1 gives 361 chroma columns,
    // not 360.
    geometry.chromaWidth = AV_CEIL_RSHIFT(in->width, hShift);
    geometry.chromaHeight = AV_CEIL_RSHIFT(in->height, vShift);
    geometry.hasAlpha = planes > 3;

    // runRoutine is false when both values are 0, so a live value resting at 0 costs only the
    // plane copies.
    filterPlanes(in, out, geometry, a, b, routineInstalled_ && (a != 0 || b != 0));
    return 0;
}

}  // namespace media
