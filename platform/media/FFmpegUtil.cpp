/*
 * Implements the shared FFmpeg helpers: error texts, the output-context deleter, time conversions,
 * the start-time scan, duration parsing and FramePool. FramePool cuts every pooled video frame out
 * of one buffer per format and size, working out the plane layout only when the shape changes. A
 * pool that is replaced or destroyed is parked in a small process-wide list under a mutex, and a
 * later pool of the same shape takes it back instead of allocating. Apart from the list's
 * destructor, park and unpark are the only code that touches that list.
 */
#include "platform/media/FFmpegUtil.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/mathematics.h>
#include <libavutil/parseutils.h>
}

#include <deque>
#include <mutex>

namespace media {

namespace {

// Pools whose owners are gone, kept for the next pool of the same shape: a picture path set up
// anew for one picture (a paused picture filtered again) then writes into memory it already
// has, instead of fresh pages that cost more than the filtering. A few, the oldest let go.
struct ParkedPool {
    AVBufferPool* pool;
    AVPixelFormat format;
    int width, height;
};
// A fifth parked pool pushes out the oldest, which park then uninits.
constexpr size_t kParkedPools = 4;
struct ParkedPools : std::deque<ParkedPool> {
    // Runs at static destruction; av_buffer_pool_uninit frees a pool's memory only after every
    // buffer taken from it has come back, so frames still alive then stay valid.
    ~ParkedPools()
    {
        for (ParkedPool& p : *this)
            av_buffer_pool_uninit(&p.pool);
    }
};
std::mutex parkedMutex;
ParkedPools parked;   // guarded by parkedMutex, newest last

// Takes the pool from its owner and nulls the owner's pointer, so the owner neither frees it nor
// uses it again; a null pool is ignored.
void park(AVBufferPool*& pool, AVPixelFormat format, int width, int height)
{
    if (!pool)
        return;
    AVBufferPool* dropped = nullptr;
    {
        std::lock_guard lock(parkedMutex);
        parked.push_back({pool, format, width, height});
        if (parked.size() > kParkedPools) {
            dropped = parked.front().pool;
            parked.pop_front();
        }
    }
    pool = nullptr;
    // Done after the lock is released, so tearing down the dropped pool does not hold up other
    // threads that park or unpark.
    av_buffer_pool_uninit(&dropped);   // freed once the last frame lets go of its buffer
}

// Searches newest first, so of several pools of one shape the most recently parked is reused; the
// match leaves the list and belongs to the caller.
AVBufferPool* unpark(AVPixelFormat format, int width, int height)
{
    std::lock_guard lock(parkedMutex);
    for (auto it = parked.rbegin(); it != parked.rend(); ++it)
        if (it->format == format && it->width == width && it->height == height) {
            AVBufferPool* pool = it->pool;
            // std::next(it).base() turns the reverse iterator into the forward iterator of the
            // same element.
            parked.erase(std::next(it).base());
            return pool;
        }
    return nullptr;
}

}  // namespace

// When av_strerror has no text for the code, the number itself is returned, e.g. "error -1234".
std::string avErrorText(int errnum)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(errnum, buf, sizeof buf) < 0)
        return "error " + std::to_string(errnum);
    return buf;
}

void AVFormatOutputDeleter::operator()(AVFormatContext* c) const
{
    if (!c)
        return;
    // Formats flagged AVFMT_NOFILE do their own I/O, so pb is closed only for formats that write
    // through it, and before the context that holds it is freed.
    if (c->oformat && !(c->oformat->flags & AVFMT_NOFILE) && c->pb)
        avio_closep(&c->pb);
    avformat_free_context(c);
}

// Parks rather than frees, so the next pool of this shape reuses the memory and frames still
// holding buffers stay valid.
FramePool::~FramePool()
{
    park(pool_, format_, width_, height_);
}

FramePtr FramePool::get(AVPixelFormat format, int width, int height)
{
    FramePtr f = makeFrame();
    if (!f)
        return nullptr;
    f->format = format;
    f->width = width;
    f->height = height;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // Paletted, hardware and bitstream formats and non-positive sizes bypass the pool;
    // av_frame_get_buffer allocates for them and the pool's state is left as it was.
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        width <= 0 || height <= 0)
        return av_frame_get_buffer(f.get(), 0) < 0 ? nullptr : std::move(f);
    if (!pool_ || format != format_ || width != width_ || height != height_) {
        park(pool_, format_, width_, height_);
        // Lines aligned for the widest vector code, planes one after the other, and some room
        // past the last line for readers that overshoot it, as av_frame_get_buffer gives.
        int lines[4] = {};
        // Line sizes come from the width rounded up to 64, each then rounded to 64 again; yuv420p
        // 1000 wide gives 1024, 512, 512.
        if (av_image_fill_linesizes(lines, format, FFALIGN(width, 64)) < 0)
            return nullptr;
        ptrdiff_t strides[4] = {};
        for (int p = 0; p < 4; ++p)
            strides[p] = linesize_[p] = FFALIGN(lines[p], 64);
        size_t sizes[4] = {};
        // Each plane starts at a 64-aligned offset in one buffer; yuv420p with strides
        // 1024/512/512 and 720 lines gives planes of 737280, 184320, 184320 at offsets 0, 737280,
        // 921600.
        if (av_image_fill_plane_sizes(sizes, format, height, strides) < 0)
            return nullptr;
        size_t total = 0;
        for (int p = 0; p < 4; ++p) {
            offset_[p] = total;
            total += FFALIGN(sizes[p], 64);
        }
        pool_ = unpark(format, width, height);
        if (!pool_)
            pool_ = av_buffer_pool_init(total + 64 + AV_INPUT_BUFFER_PADDING_SIZE, nullptr);
        if (!pool_)
            return nullptr;
        // Set only once a pool exists; until then pool_ is null, so the next call lays out again.
        format_ = format;
        width_ = width;
        height_ = height;
    }
    f->buf[0] = av_buffer_pool_get(pool_);
    if (!f->buf[0])
        return nullptr;
    // Planes stop at the first zero line size; every data pointer points into buf[0], so the frame
    // holds a single reference to the pool.
    for (int p = 0; p < 4 && linesize_[p]; ++p) {
        f->data[p] = f->buf[0]->data + offset_[p];
        f->linesize[p] = linesize_[p];
    }
    f->extended_data = f->data;
    return f;
}

FramePtr cloneFrame(const AVFrame* f)
{
    return FramePtr(f ? av_frame_clone(f) : nullptr);
}

// av_rescale_q rounds to nearest, e.g. 90000 in 1/90000 gives 1000000.
int64_t toMicroseconds(int64_t ts, AVRational tb)
{
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(ts, tb, AVRational{1, 1000000});
}

int64_t fromMicroseconds(int64_t us, AVRational tb)
{
    if (us == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(us, AVRational{1, 1000000}, tb);
}

int64_t sourceStartUs(const AVFormatContext* fmt)
{
    int64_t first = AV_NOPTS_VALUE;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE || st->start_time == AV_NOPTS_VALUE)
            continue;
        // Video starting at 1.2 s and audio at 1.0 s give 1000000; a file with no usable stream
        // start falls back to its own start, then 0.
        const int64_t us = av_rescale_q(st->start_time, st->time_base, AVRational{1, 1000000});
        if (first == AV_NOPTS_VALUE || us < first)
            first = us;
    }
    if (first == AV_NOPTS_VALUE)
        first = fmt->start_time;
    return first != AV_NOPTS_VALUE ? first : 0;
}

bool parseDuration(const std::string& text, int64_t& us)
{
    int64_t v = 0;
    // The flag 1 makes av_parse_time read a duration rather than a date; us is left untouched on
    // failure.
    if (text.empty() || av_parse_time(&v, text.c_str(), 1) < 0)
        return false;
    us = v;
    return true;
}

}  // namespace media
