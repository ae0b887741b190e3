#include "platform/media/conversion/PictureTrack.h"

#include "platform/media/conversion/FieldChroma.h"
#include "platform/media/conversion/HookInfo.h"
#include "platform/media/conversion/OutputPlan.h"
#include "platform/media/conversion/Preview.h"
#include "platform/media/conversion/TaskFailure.h"
#include "platform/media/input/PictureSpan.h"
#include "platform/media/pictures/RgbToYuv.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {

// Threads of the filter graph and of each scaler: the encoder's own threads keep the rest.
int scalerThreads()
{
    return int(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
}

AVRational sanitizeRate(AVRational r)
{
    if (r.num <= 0 || r.den <= 0 || av_q2d(r) > 240 || av_q2d(r) < 0.5)
        return {25, 1};
    if (r.den > 65535 || r.num > 65535 * 4) {
        int num = 0, den = 0;
        av_reduce(&num, &den, r.num, r.den, 65535);
        r = {num, den};
    }
    return r;
}

// A frame sharing f's pixels: the lines of the rectangle r from line first on, every step-th.
FramePtr linesOf(const AVFrame* f, const PictureRect& r, int first, int step)
{
    FramePtr v = makeFrame();
    if (!v || av_frame_ref(v.get(), f) < 0)
        return nullptr;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    int steps[4] = {};
    av_image_fill_max_pixsteps(steps, nullptr, d);
    for (int p = 0; p < 4 && v->data[p]; ++p) {
        if (p == 1 && (d->flags & AV_PIX_FMT_FLAG_PAL))
            break;
        const bool chroma = (p == 1 || p == 2) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
        const int x = chroma ? r.x >> d->log2_chroma_w : r.x, y = chroma ? r.y >> d->log2_chroma_h : r.y;
        v->data[p] += ptrdiff_t(y + first) * v->linesize[p] + ptrdiff_t(x) * steps[p];
        v->linesize[p] *= step;
    }
    v->width = r.width;
    v->height = r.height / step;
    return v;
}

}  // namespace

// Pictures to one format and size: the scaler's contexts, kept while the shapes stay, and the
// frames they fill.
class PictureTrack::Scaler {
public:
    explicit Scaler(const ParsedOutputOptions& options) : options_(options) {}
    ~Scaler()
    {
        for (SwsContext* c : {whole_, fields_[0], fields_[1]})
            sws_freeContext(c);
    }

    // src as a w x h frame of fmt. fit: a picture of another shape keeps its own on the frame's
    // pixel shape sar, with black borders.
    FramePtr convert(const AVFrame* src, int w, int h, AVPixelFormat fmt, bool fit, AVRational sar = {1, 1});
    // src scaled into r of a w x h frame of fmt, black around it.
    FramePtr place(const AVFrame* src, int w, int h, AVPixelFormat fmt, const PictureRect& r);

private:
    // field: -1 the whole picture, 0 or 1 its top or bottom field alone.
    SwsContext* context(const AVFrame* src, int dw, int dh, AVPixelFormat df, int field = -1);
    bool optionsGiven() const
    {
        return std::any_of(options_.avOptions.begin(), options_.avOptions.end(),
                           [](const AVOptionValue& o) { return o.target == OptionTarget::Scaler; });
    }

    const ParsedOutputOptions& options_;
    SwsContext* whole_ = nullptr;
    SwsContext* fields_[2] = {};  // interlaced pictures, a field at a time: top, bottom
    int sw_ = 0, sh_ = 0, sf_ = -1, dw_ = 0, dh_ = 0, df_ = -1;
    FramePool frames_;  // the converted frames, one after the other through the same buffers
};

SwsContext* PictureTrack::Scaler::context(const AVFrame* src, int dw, int dh, AVPixelFormat df, int field)
{
    if (sw_ != src->width || sh_ != src->height || sf_ != src->format || dw_ != dw || dh_ != dh || df_ != df) {
        for (SwsContext** c : {&whole_, &fields_[0], &fields_[1]}) {
            sws_freeContext(*c);
            *c = nullptr;
        }
        sw_ = src->width;
        sh_ = src->height;
        sf_ = src->format;
        dw_ = dw;
        dh_ = dh;
        df_ = df;
    }
    SwsContext*& slot = field < 0 ? whole_ : fields_[field];
    if (slot)
        return slot;
    SwsContext* c = sws_alloc_context();
    if (!c)
        throw TaskFailure("Out of memory");
    const int lines = field < 0 ? 1 : 2;
    av_opt_set_int(c, "srcw", src->width, 0);
    av_opt_set_int(c, "srch", src->height / lines, 0);
    av_opt_set_int(c, "src_format", src->format, 0);
    av_opt_set_int(c, "dstw", dw, 0);
    av_opt_set_int(c, "dsth", dh / lines, 0);
    av_opt_set_int(c, "dst_format", df, 0);
    av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0);
    // A field's 4:2:0 chroma lies a quarter line below its top line (top field) or three
    // quarters (bottom field), as MPEG-2 places it.
    const AVPixFmtDescriptor* dd = av_pix_fmt_desc_get(df);
    if (field >= 0 && dd && dd->log2_chroma_h == 1 && !(dd->flags & AV_PIX_FMT_FLAG_RGB))
        av_opt_set_int(c, "dst_v_chr_pos", field == 0 ? 64 : 192, 0);
    // Whole frames are converted in bands on threads of the scaler's own: one thread converting
    // every frame would hold up an encoder that has threads to spare.
    av_opt_set_int(c, "threads", scalerThreads(), 0);
    for (const auto& o : options_.avOptions)  // scaler options of the option string
        if (o.target == OptionTarget::Scaler && av_opt_set(c, o.name.c_str(), o.value.c_str(), 0) < 0) {
            sws_freeContext(c);
            throw TaskFailure("Invalid value '" + o.value + "' for option '" + o.name + "'");
        }
    if (sws_init_context(c, nullptr, nullptr) < 0) {
        sws_freeContext(c);
        throw TaskFailure("Cannot convert the picture");
    }
    slot = c;
    return c;
}

FramePtr PictureTrack::Scaler::place(const AVFrame* src, int w, int h, AVPixelFormat fmt, const PictureRect& r)
{
    FramePtr dst = frames_.get(fmt, w, h);
    if (!dst)
        throw TaskFailure("Cannot allocate a frame: out of memory");
    av_frame_copy_props(dst.get(), src);
    const bool whole = r == PictureRect{0, 0, w, h};
    if (!whole) {
        ptrdiff_t lines[4] = {dst->linesize[0], dst->linesize[1], dst->linesize[2], dst->linesize[3]};
        av_image_fill_black(dst->data, lines, fmt, dst->color_range, w, h);
    }
    const AVPixFmtDescriptor* sd = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(src->format));
    const AVPixFmtDescriptor* dd = av_pix_fmt_desc_get(fmt);
    auto chromaLines = [](const AVPixFmtDescriptor* d) {
        return d && !(d->flags & AV_PIX_FMT_FLAG_RGB) ? d->log2_chroma_h : 0;
    };
    const int svs = chromaLines(sd), dvs = chromaLines(dd);
    // An interlaced picture that loses chroma lines (4:2:2 to 4:2:0) is converted a field at a
    // time, so that neither field takes the other's colours.
    const bool byField = src->interlaced_frame && dvs > svs && src->height % (2 << svs) == 0 &&
                         r.height % (2 << dvs) == 0 && r.y % (2 << dvs) == 0;
    // A camera's picture at its own size: both fields in one pass of our own.
    if (byField && whole && src->width == w && src->height == h && !optionsGiven() &&
        halveFieldChroma(src, dst.get()))
        return dst;
    if (whole && !byField) {  // the whole frame: the scaler's threads share it
        TaskFailure::check(sws_scale_frame(context(src, w, h, fmt), dst.get(), src), "Cannot convert the picture");
        return dst;
    }
    // Views of the lines each pass reads and writes, so that the scaler's threads share them.
    for (int field = byField ? 0 : -1; field < (byField ? 2 : 0); ++field) {
        const int step = field < 0 ? 1 : 2, first = field < 0 ? 0 : field;
        FramePtr in = linesOf(src, {0, 0, src->width, src->height}, first, step);
        FramePtr out = linesOf(dst.get(), r, first, step);
        if (!in || !out)
            throw TaskFailure("Out of memory");
        TaskFailure::check(sws_scale_frame(context(src, r.width, r.height, fmt, field), out.get(), in.get()),
                           "Cannot convert the picture");
    }
    return dst;
}

FramePtr PictureTrack::Scaler::convert(const AVFrame* src, int w, int h, AVPixelFormat fmt, bool fit, AVRational sar)
{
    if (fit && (src->width != w || src->height != h)) {
        // Joined inputs of another shape are fitted into the frame with black borders.
        AVRational ssar = src->sample_aspect_ratio.num > 0 ? src->sample_aspect_ratio : AVRational{1, 1};
        double srcDar = src->width * av_q2d(ssar) / src->height;
        double dstDar = w * av_q2d(sar) / h;
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
        int hs = desc ? desc->log2_chroma_w : 0, vs = desc ? desc->log2_chroma_h : 0;
        int dw = w, dh = h, x = 0, y = 0;
        if (srcDar > dstDar) {
            dh = std::max(2, static_cast<int>(std::lround(h * dstDar / srcDar)));
            y = ((h - dh) / 2) >> vs << vs;
        } else {
            dw = std::max(2, static_cast<int>(std::lround(w * srcDar / dstDar)));
            x = ((w - dw) / 2) >> hs << hs;
        }
        if (x || y) {
            FramePtr dst = place(src, w, h, fmt, {x, y, dw, dh});
            dst->sample_aspect_ratio = sar;
            return dst;
        }
        if (dw != w || dh != h)  // a line or column short: black there, the picture at the top left
            return place(src, w, h, fmt, {0, 0, dw, dh});
    }
    // Drawn pictures to the encoder's 4:2:0 at the same size: the fast path, unless the
    // option string asks the scaler for something of its own.
    if (src->width == w && src->height == h && !optionsGiven() && canConvertRgbToYuv420(src->format, fmt)) {
        FramePtr dst = frames_.get(fmt, w, h);
        if (!dst)
            throw TaskFailure("Cannot allocate a frame: out of memory");
        av_frame_copy_props(dst.get(), src);
        if (convertRgbToYuv420(src, dst.get()))
            return dst;
    }
    return place(src, w, h, fmt, {0, 0, w, h});
}

PictureTrack::PictureTrack(const StreamFacts& in, const AVOutputFormat* format, const AVCodec* codec,
                           const ParsedOutputOptions& o, Outlet outlet)
    : source_(in), options_(o), outlet_(std::move(outlet)), inputHookOn_(bool(outlet_.inputHook)),
      outputHookOn_(bool(outlet_.outputHook))
{
    for (auto* s : {&toChain_, &toInputHook_, &toEncoder_, &toOutputHook_, &toPreview_})
        *s = std::make_unique<Scaler>(o);
    chainIn_.width = in.width;
    chainIn_.height = in.height;
    chainIn_.pixelFormat = in.pixelFormat != AV_PIX_FMT_NONE ? in.pixelFormat : AV_PIX_FMT_YUV420P;
    chainIn_.sampleAspect = in.sampleAspect.num > 0 ? in.sampleAspect : AVRational{1, 1};
    chainIn_.frameRate = sanitizeRate(in.frameRate);
    if (inputHookOn_)
        chainIn_.pixelFormat = AV_PIX_FMT_BGRA;
    sourceFrameUs_ = av_rescale(1000000, chainIn_.frameRate.den, chainIn_.frameRate.num);
    std::string error;
    // A picture too small to deinterlace (a 1x1 image) goes without it, whatever asked for it.
    if (!chain_.configure(fitDeinterlacers(o.videoFilterChain(), chainIn_.width, chainIn_.height), chainIn_,
                          scalerThreads(), error))
        throw TaskFailure(error);
    VideoFormat co = chain_.outputFormat();

    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        throw TaskFailure("Out of memory");
    int w = o.width > 0 ? o.width : co.width;
    int h = o.height > 0 ? o.height : co.height;
    if (w <= 0 || h <= 0)
        throw TaskFailure("Invalid output frame size");
    AVRational sar = co.sampleAspect.num > 0 ? co.sampleAspect : AVRational{1, 1};
    if (o.aspect.num > 0)
        sar = av_mul_q(o.aspect, AVRational{h, w});
    else if (w != co.width || h != co.height)  // keep the picture's shape, as scaling does
        sar = av_mul_q(sar, AVRational{h * co.width, w * co.height});
    av_reduce(&sar.num, &sar.den, sar.num, sar.den, 255);

    // Every kind of task opens its encoder here: the one place for its pixel format and shape.
    const EncoderPicture picture = decideEncoderPicture({format, codec, o.pixelFormat, co.pixelFormat, w, h, sar,
                                                         in.pixelFormat, in.width, in.height, in.colour});
    picture_ = picture.picture;
    rate_ = sanitizeRate(o.frameRate.num > 0 ? o.frameRate : co.frameRate);
    if (codec->supported_framerates)
        rate_ = codec->supported_framerates[av_find_nearest_q_idx(rate_, codec->supported_framerates)];
    ctx->width = w;
    ctx->height = h;
    ctx->pix_fmt = picture.pixelFormat;
    ctx->sample_aspect_ratio = picture.sampleAspect;
    ctx->color_primaries = picture.colour.primaries;
    ctx->color_trc = picture.colour.transfer;
    ctx->colorspace = picture.colour.matrix;
    ctx->color_range = picture.colour.range;
    ctx->time_base = av_inv_q(rate_);
    ctx->framerate = rate_;
    ctx->thread_count = o.threads >= 0 ? o.threads : 0;
    if (o.videoQuality) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = static_cast<int>(FF_QP2LAMBDA * *o.videoQuality);
    }
    if (o.videoTag)
        ctx->codec_tag = o.videoTag;
    if (format->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!applyCodecOptions(ctx.get(), o.avOptions, 'v', error))
        throw TaskFailure(error);
    int r = avcodec_open2(ctx.get(), codec, nullptr);
    if (r < 0)
        throw TaskFailure(std::string("Cannot open video encoder ") + codec->name + " (" + avErrorText(r) +
                 "); check frame size, frame rate and options",
             avErrorText(r));
    encoder_ = std::move(ctx);
}

PictureTrack::~PictureTrack() = default;

int64_t PictureTrack::frameUs(int64_t frame) const
{
    return av_rescale_q(frame, av_inv_q(rate_), AVRational{1, 1000000});
}

void PictureTrack::take(FramePtr picture)
{
    if (done_)
        return;
    AVFrame* f = picture.get();
    FramePtr converted;
    const bool sameShape = f->width == chainIn_.width && f->height == chainIn_.height;
    if (!sameShape || f->format != chainIn_.pixelFormat) {
        Scaler& s = inputHookOn_ ? *toInputHook_ : *toChain_;
        converted = s.convert(f, chainIn_.width, chainIn_.height, chainIn_.pixelFormat, !sameShape,
                              chainIn_.sampleAspect);
        f = converted.get();
    }
    if (inputHookOn_) {
        TaskFailure::check(av_frame_make_writable(f), "Cannot prepare the frame for the hook");
        callHook(outlet_.inputHook, f, taken_, f->pts, inputHookOn_);
    }
    ++taken_;
    if (chain_.push(f) < 0)
        throw TaskFailure(chain_.error());
    while (FramePtr out = chain_.pull())
        filtered(std::move(out));
}

void PictureTrack::filtered(FramePtr picture)
{
    if (done_)
        return;
    // The output frame the picture's place falls on (its time, moved by repeated fields); one
    // without a time takes the next.
    const int64_t at = picture->pts != AV_NOPTS_VALUE
                           ? av_rescale_q_rnd(pictureSpan(picture.get(), sourceFrameUs_).placeUs,
                                              AVRational{1, 1000000}, av_inv_q(rate_), AV_ROUND_NEAR_INF)
                           : next_ + (held_ ? 1 : 0);
    if (held_)
        showHeld(at);
    else if (at - next_ > maxCopies())  // the first picture long after the start begins there
        next_ = at;
    held_ = std::move(picture);
    heldAt_ = at;
}

int64_t PictureTrack::maxCopies() const
{
    // Never more than ten seconds of copies: a damaged timestamp must not make the output explode.
    return static_cast<int64_t>(10 * av_q2d(rate_)) + 1;
}

void PictureTrack::showHeld(int64_t until)
{
    int64_t copies = until - next_;
    const bool skip = copies > maxCopies();  // once, and the frames after it left out
    if (skip)
        copies = 1;
    for (int64_t i = 0; i < copies && !done_; ++i) {
        const int64_t at = next_++;
        if ((options_.durationUs != AV_NOPTS_VALUE && frameUs(at) >= options_.durationUs) ||
            (options_.maxVideoFrames >= 0 && at >= options_.maxVideoFrames)) {
            done_ = true;
            return;
        }
        encode(held_.get(), at);
        written_ = at + 1;
    }
    if (skip)
        next_ = until;
}

void PictureTrack::finish(bool stopped)
{
    if (!done_ && !stopped) {
        if (chain_.push(nullptr) >= 0)
            while (FramePtr out = chain_.pull())
                filtered(std::move(out));
        if (held_)  // the last picture up to its own frame
            showHeld(std::max(heldAt_, next_) + 1);
    }
    held_.reset();
    outlet_.encode(encoder_.get(), output_, nullptr);
}

void PictureTrack::callHook(const std::function<void(THookInfo&)>& hook, AVFrame* bgra, int64_t number,
                            int64_t ptsUs, bool& enabled)
{
    // The hook draws on its own copy; Update (left true) writes the copy back into the frame.
    QImage img = QImage(bgra->data[0], bgra->width, bgra->height, bgra->linesize[0], QImage::Format_ARGB32).copy();
    if (img.isNull())
        throw TaskFailure("Out of memory");
    THookInfo info;
    info.Bitmap = &img;
    info.FrameNumber = static_cast<int>(number);
    info.PTS = ptsUs;
    try {
        hook(info);
    } catch (const std::exception& e) {
        throw TaskFailure(std::string("Video hook failed: ") + e.what());
    } catch (...) {
        throw TaskFailure("Video hook failed");
    }
    if (info.Update && info.Bitmap && !info.Bitmap->isNull()) {
        QImage back = *info.Bitmap;
        if (back.format() != QImage::Format_ARGB32 && back.format() != QImage::Format_RGB32)
            back = back.convertToFormat(QImage::Format_ARGB32);
        if (back.width() != bgra->width || back.height() != bgra->height)
            back = back.scaled(bgra->width, bgra->height);
        for (int y = 0; y < bgra->height; ++y)
            std::memcpy(bgra->data[0] + y * bgra->linesize[0], back.constScanLine(y), size_t(bgra->width) * 4);
    }
    if (info.StopHook)
        enabled = false;
}

void PictureTrack::sendPreview(const AVFrame* f, int64_t frame)
{
    if (!outlet_.preview)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastPreview_ < std::chrono::milliseconds(200))
        return;
    lastPreview_ = now;
    int w = f->width, h = f->height;
    if (w > 960) {  // the preview only needs a screen-sized picture
        h = std::max(2, h * 960 / w);
        w = 960;
    }
    FramePtr rgb = toPreview_->convert(f, w, h, AV_PIX_FMT_BGRA, false);
    QImage img(rgb->data[0], w, h, rgb->linesize[0], QImage::Format_RGB32);
    bool keep = false;
    try {
        keep = outlet_.preview->PaintFrame(img.copy(), static_cast<int>(frame), frameUs(frame));
    } catch (...) {
        keep = false;
    }
    if (!keep)
        outlet_.preview.reset();
}

void PictureTrack::encode(const AVFrame* f, int64_t frame)
{
    const AVCodecContext* ctx = encoder_.get();
    FramePtr owned;
    const AVFrame* src = f;
    if (outputHookOn_) {
        owned = toOutputHook_->convert(f, ctx->width, ctx->height, AV_PIX_FMT_BGRA, false);
        callHook(outlet_.outputHook, owned.get(), frame, frameUs(frame), outputHookOn_);
        src = owned.get();
    }
    sendPreview(src, frame);
    FramePtr ready;
    if (picture_ != PictureRect{0, 0, ctx->width, ctx->height}) {
        ready = toEncoder_->place(src, ctx->width, ctx->height, ctx->pix_fmt, picture_);
    } else if (src->width != ctx->width || src->height != ctx->height || src->format != ctx->pix_fmt) {
        ready = toEncoder_->convert(src, ctx->width, ctx->height, ctx->pix_fmt, false);
    } else {
        ready = cloneFrame(src);
        if (!ready)
            throw TaskFailure("Out of memory");
    }
    ready->pts = frame;
    ready->pict_type = AV_PICTURE_TYPE_NONE;
    ready->sample_aspect_ratio = ctx->sample_aspect_ratio;
    ready->color_primaries = ctx->color_primaries;
    ready->color_trc = ctx->color_trc;
    ready->colorspace = ctx->colorspace;
    ready->color_range = ctx->color_range;
    outlet_.encode(encoder_.get(), output_, ready.get());
}

}  // namespace media
