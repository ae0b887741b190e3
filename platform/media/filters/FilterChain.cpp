/*
 * Turns a comma-separated video filter string into a chain of stages and runs frames through it.
 * configure splits the string, groups consecutive libavfilter filters into one graph stage, and
 * gives each native filter its own stage. It then configures the stages in order, each taking the
 * previous one's output format. push sends a frame down the stages recursively, and pull hands out
 * finished frames from ready_. Every stage sees times in microseconds.
 */
#include "platform/media/filters/FilterChain.h"
#include "platform/media/NumericLocale.h"

#include "platform/media/filters/NativeFilter.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

namespace media {

// yadif is only used on frames of at least 3x3.
bool deinterlacerFits(int width, int height) { return width >= 3 && height >= 3; }

// When the frame is too small, every yadif segment is dropped and the rest is rejoined with
// commas. Otherwise the chain is returned unchanged.
std::string fitDeinterlacers(const std::string& chain, int width, int height)
{
    if (deinterlacerFits(width, height))
        return chain;
    std::string kept;
    for (const FilterSegment& f : splitFilterChain(chain)) {
        if (f.name == "yadif")
            continue;
        if (!kept.empty())
            kept += ',';
        kept += f.text;
    }
    return kept;
}

// Splits on commas that lie outside quotes and brackets; a backslash keeps the next character
// literal.
std::vector<FilterSegment> splitFilterChain(const std::string& chain)
{
    std::vector<FilterSegment> out;
    std::string cur;
    bool quote = false;
    int bracket = 0;
    // Trims spaces and tabs, skips empty segments, and extracts the name and the arguments.
    auto finish = [&] {
        size_t b = cur.find_first_not_of(" \t");
        size_t e = cur.find_last_not_of(" \t");
        std::string t = b == std::string::npos ? std::string() : cur.substr(b, e - b + 1);
        cur.clear();
        if (t.empty())
            return;
        FilterSegment s;
        s.text = t;
        size_t p = 0;
        // Skips leading pad labels, so that "[in] scale@s=640:-1" gives the name "scale" and the
        // arguments "640:-1".
        while (p < t.size() && t[p] == '[') {  // leading pad labels
            size_t close = t.find(']', p);
            if (close == std::string::npos)
                break;
            p = close + 1;
            while (p < t.size() && t[p] == ' ')
                ++p;
        }
        // A name ends at '=', at an '@' instance name, or at a '['.
        size_t nameEnd = t.find_first_of("=@[", p);
        s.name = t.substr(p, nameEnd == std::string::npos ? std::string::npos : nameEnd - p);
        size_t eq = t.find('=', p);
        if (eq != std::string::npos)
            s.args = t.substr(eq + 1);
        out.push_back(s);
    };
    for (size_t i = 0; i < chain.size(); ++i) {
        char c = chain[i];
        if (c == '\\' && i + 1 < chain.size()) {
            cur += c;
            cur += chain[++i];
            continue;
        }
        // Brackets are only counted outside quotes, and a stray ']' never makes the count
        // negative.
        if (c == '\'')
            quote = !quote;
        else if (!quote && c == '[')
            ++bracket;
        else if (!quote && c == ']' && bracket > 0)
            --bracket;
        if (c == ',' && !quote && bracket == 0) {
            finish();
            continue;
        }
        cur += c;
    }
    finish();
    return out;
}

// The interface shared by both stage kinds. configure reports the stage's output format; send
// takes null to end the stream.
class FilterChain::Stage {
public:
    virtual ~Stage() = default;
    virtual bool configure(const VideoFormat& in, int threads, VideoFormat& out, std::string& error) = 0;
    virtual int send(const AVFrame* frame) = 0;  // nullptr: end of stream
    virtual int receive(FramePtr& out) = 0;      // 0, AVERROR(EAGAIN) or AVERROR_EOF
};

namespace {

class GraphStage final : public FilterChain::Stage {
public:
    explicit GraphStage(std::string text) : text_(std::move(text)) {}

    bool configure(const VideoFormat& in, int threads, VideoFormat& out, std::string& error) override
    {
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) {
            error = "Out of memory";
            return false;
        }
        graph_->nb_threads = threads;
        // The buffer source is declared with a time base of 1/1000000, so incoming pts must be in
        // microseconds. A missing aspect ratio becomes 1:1 and a missing frame rate 25.
        char args[256];
        AVRational sar = in.sampleAspect.num > 0 ? in.sampleAspect : AVRational{1, 1};
        AVRational fr = in.frameRate.num > 0 ? in.frameRate : AVRational{25, 1};
        snprintf(args, sizeof args,
                 "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d:frame_rate=%d/%d",
                 in.width, in.height, in.pixelFormat, sar.num, sar.den, fr.num, fr.den);
        int r = avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args,
                                             nullptr, graph_.get());
        if (r >= 0)
            r = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out",
                                             nullptr, nullptr, graph_.get());
        if (r < 0) {
            error = "Cannot set up the filter graph: " + avErrorText(r);
            return false;
        }
        // The parser links the text's open input to the source named "in" and its open output to
        // the sink named "out".
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = src_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        r = avfilter_graph_parse_ptr(graph_.get(), text_.c_str(), &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (r >= 0)
            r = avfilter_graph_config(graph_.get(), nullptr);
        if (r < 0) {
            error = "Invalid video filter '" + text_ + "': " + avErrorText(r);
            return false;
        }
        // The output format is read from the sink only after the graph has been configured.
        out.width = av_buffersink_get_w(sink_);
        out.height = av_buffersink_get_h(sink_);
        out.pixelFormat = static_cast<AVPixelFormat>(av_buffersink_get_format(sink_));
        out.sampleAspect = av_buffersink_get_sample_aspect_ratio(sink_);
        AVRational ofr = av_buffersink_get_frame_rate(sink_);
        // When the sink's rate is unknown, the input's rate is kept.
        out.frameRate = ofr.num > 0 ? ofr : in.frameRate;
        return true;
    }

    int send(const AVFrame* frame) override
    {
        if (!frame)
            return av_buffersrc_add_frame_flags(src_, nullptr, 0);
        // AV_BUFFERSRC_FLAG_KEEP_REF leaves the caller's frame untouched.
        return av_buffersrc_add_frame_flags(src_, const_cast<AVFrame*>(frame), AV_BUFFERSRC_FLAG_KEEP_REF);
    }

    int receive(FramePtr& out) override
    {
        FramePtr f = makeFrame();
        if (!f)
            return AVERROR(ENOMEM);
        int r = av_buffersink_get_frame(sink_, f.get());
        if (r < 0)
            return r;
        // Filters may change the time base (yadif halves it): the chain speaks microseconds.
        const AVRational tb = av_buffersink_get_time_base(sink_);
        // For example, a pts of 40 in 1/25 becomes 1600000 microseconds.
        if (f->pts != AV_NOPTS_VALUE && (tb.num != 1 || tb.den != 1000000))
            f->pts = av_rescale_q(f->pts, tb, AVRational{1, 1000000});
        out = std::move(f);
        return 0;
    }

private:
    std::string text_;
    FilterGraphPtr graph_;
    AVFilterContext* src_ = nullptr;
    AVFilterContext* sink_ = nullptr;
};

class NativeStage final : public FilterChain::Stage {
public:
    explicit NativeStage(std::unique_ptr<NativeFilter> f) : filter_(std::move(f)) {}

    bool configure(const VideoFormat& in, int, VideoFormat& out, std::string& error) override
    {
        auto formats = filter_->acceptedFormats();
        if (formats.empty()) {
            error = "Native filter accepts no pixel format";
            return false;
        }
        // The input's own format is used if the filter accepts it; otherwise the first accepted
        // format is used, and swscale converts to it.
        work_ = formats.front();
        for (auto f : formats)
            if (f == in.pixelFormat)
                work_ = f;
        width_ = in.width;
        height_ = in.height;
        if (work_ != in.pixelFormat) {
            sws_.reset(sws_getContext(in.width, in.height, in.pixelFormat, in.width, in.height, work_,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!sws_) {
                error = "Cannot convert frames for a native filter";
                return false;
            }
        }
        int r = filter_->configure(work_, width_, height_);
        if (r < 0) {
            error = "Native filter rejected the frames: " + avErrorText(r);
            return false;
        }
        out = in;
        out.pixelFormat = work_;
        return true;
    }

    int send(const AVFrame* frame) override
    {
        // The end of stream only marks the stage as ended; receive then returns EOF once pending_
        // is empty.
        if (!frame) {
            ended_ = true;
            return 0;
        }
        FramePtr converted;
        const AVFrame* src = frame;
        if (sws_) {
            converted = converted_.get(work_, width_, height_);
            if (!converted)
                return AVERROR(ENOMEM);
            av_frame_copy_props(converted.get(), frame);
            sws_scale(sws_.get(), frame->data, frame->linesize, 0, frame->height, converted->data,
                      converted->linesize);
            src = converted.get();
        }
        // The stage allocates its output itself (chroma planes rounded up for odd sizes).
        FramePtr out = makeFrame();
        if (!out)
            return AVERROR(ENOMEM);
        int r;
        try {
            // An exception thrown by the filter becomes AVERROR_EXTERNAL.
            r = filter_->filter(src, out.get());
        } catch (...) {
            r = AVERROR_EXTERNAL;
        }
        if (r < 0)
            return r;
        // Output without data or at another size is rejected with AVERROR_BUG.
        if (!out->data[0] || out->width != width_ || out->height != height_)
            return AVERROR_BUG;
        pending_.push_back(std::move(out));
        return 0;
    }

    int receive(FramePtr& out) override
    {
        if (pending_.empty())
            return ended_ ? AVERROR_EOF : AVERROR(EAGAIN);
        out = std::move(pending_.front());
        pending_.pop_front();
        return 0;
    }

private:
    std::unique_ptr<NativeFilter> filter_;
    AVPixelFormat work_ = AV_PIX_FMT_NONE;
    int width_ = 0, height_ = 0;
    SwsPtr sws_;
    FramePool converted_;   // fresh memory for every frame costs more than converting it
    std::deque<FramePtr> pending_;
    bool ended_ = false;
};

}  // namespace

FilterChain::FilterChain() = default;
FilterChain::~FilterChain() = default;

bool FilterChain::configure(const std::string& chain, const VideoFormat& input, int threads,
                            std::string& error)
{
    // Arguments are parsed with C-locale numbers while this scope lives.
    CNumericScope numeric;  // filter arguments are C-locale numbers
    stages_.clear();
    ready_.clear();
    output_ = input;
    auto segments = splitFilterChain(chain);
    // A ';' means graph syntax: the whole chain then goes to libavfilter and no native stage is
    // made.
    bool hasGraphSyntax = chain.find(';') != std::string::npos;
    std::string builtinRun;
    // Consecutive built-in segments are joined into one GraphStage. For example,
    // "scale=640:-1,N,hflip" with a native N gives three stages: a graph, a native stage, and a
    // graph.
    auto flushRun = [&] {
        if (!builtinRun.empty())
            stages_.push_back(std::make_unique<GraphStage>(builtinRun));
        builtinRun.clear();
    };
    for (const auto& s : segments) {
        if (!hasGraphSyntax && isNativeFilter(s.name)) {
            flushRun();
            std::string err;
            auto f = createNativeFilter(s.name, s.args, err);
            if (!f) {
                error = "Invalid arguments for filter " + s.name + ": " + err;
                return false;
            }
            stages_.push_back(std::make_unique<NativeStage>(std::move(f)));
        } else {
            if (!builtinRun.empty())
                builtinRun += ',';
            builtinRun += s.text;
        }
    }
    flushRun();
    // On failure the error is kept, and output_ stays equal to the input.
    VideoFormat cur = input;
    for (auto& st : stages_) {
        VideoFormat next;
        if (!st->configure(cur, threads, next, error))
            return false;
        cur = next;
    }
    output_ = cur;
    return true;
}

int FilterChain::runFrom(size_t i, const AVFrame* frame)
{
    // Past the last stage, and always for an empty chain, each frame is cloned into ready_.
    if (i >= stages_.size()) {
        if (frame) {
            FramePtr c = cloneFrame(frame);
            if (!c)
                return AVERROR(ENOMEM);
            ready_.push_back(std::move(c));
        }
        return 0;
    }
    int r = stages_[i]->send(frame);
    // AVERROR_EOF from send is let through so that flushing still drains the stage.
    if (r < 0 && r != AVERROR_EOF) {
        error_ = "Video filter failed: " + avErrorText(r);
        return r;
    }
    while (true) {
        FramePtr out;
        r = stages_[i]->receive(out);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            error_ = "Video filter failed: " + avErrorText(r);
            return r;
        }
        // Each output goes straight into the next stage before this stage is asked for more, so
        // frames stay in order.
        if (i + 1 < stages_.size()) {
            r = runFrom(i + 1, out.get());
            if (r < 0)
                return r;
        } else {
            ready_.push_back(std::move(out));
        }
    }
    // After a stage is flushed and drained, the flush goes on to the next stage.
    if (!frame)
        return runFrom(i + 1, nullptr);
    return 0;
}

int FilterChain::push(const AVFrame* frame)
{
    return runFrom(0, frame);
}

FramePtr FilterChain::pull()
{
    // Returns null when no frame is ready.
    if (ready_.empty())
        return nullptr;
    FramePtr f = std::move(ready_.front());
    ready_.pop_front();
    return f;
}

}  // namespace media
