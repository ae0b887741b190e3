/*
 * Runs one conversion task into one output file. run first picks the container and encoders
 * (planOutput), then chooses the input streams and opens the encoders (setupStreams, with
 * chooseStreams for inputs that are not joined), then creates the output (openOutput), and only
 * then reads: joined inputs one after another with shifted timestamps, others merged by earliest
 * timestamp. Pictures pass through the optional input hook, the filter chain, a constant-rate
 * clock, the optional output hook and the preview on their way to the encoder's frame; sound goes
 * to one SoundTrack per written track, and subtitle packets go to SubtitleTracks. Failures throw
 * TaskFailure.
 */
#include "platform/media/TaskRun.h"

#include "platform/media/AttachedFiles.h"
#include "platform/media/Encoder.h"
#include "platform/media/EncoderPicture.h"
#include "platform/media/FileTags.h"
#include "platform/media/FilterChain.h"
#include "platform/media/RgbToYuv.h"
#include "platform/media/SoundTrack.h"
#include "platform/media/SubtitleTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace media {

namespace {

// The run's failures leave through this throw or TaskFailure::check, so the stack unwinds to
// runTask, whose Release still frees the sources; cause carries the library's error text where
// there is one.
[[noreturn]] void fail(const std::string& text, const std::string& cause = {}) { throw TaskFailure(text, cause); }

// Threads of the filter graph and of each scaler: the encoder's own threads keep the rest.
int scalerThreads()
{
    // hardware_concurrency may report 0, so the result is kept within 1 to 4: 16 cores give 4 and
    // an unknown count gives 1.
    return int(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
}

// Applies codec options: the codec's own option first, then the generic one when it is meant
// for this kind of stream. Options of other codecs are left out, as the tool does.
bool applyCodecOptions(AVCodecContext* ctx, const std::vector<AVOptionValue>& opts, char type,
                       std::string& error)
{
    // This is consulted only for a generic option given without a stream type.
    const int typeFlag = type == 'v' ? AV_OPT_FLAG_VIDEO_PARAM : AV_OPT_FLAG_AUDIO_PARAM;
    for (const auto& o : opts) {
        // An option with a stream type ('v' or 'a') is applied only to that kind of encoder; type
        // 0 is tried on both.
        if (o.target != OptionTarget::Codec || (o.streamType != 0 && o.streamType != type))
            continue;
        int r = AVERROR_OPTION_NOT_FOUND;
        // A private option of the codec wins over a generic one of the same name.
        if (ctx->priv_data && av_opt_find(ctx->priv_data, o.name.c_str(), nullptr, 0, 0)) {
            r = av_opt_set(ctx->priv_data, o.name.c_str(), o.value.c_str(), 0);
        } else if (const AVOption* g = av_opt_find(ctx, o.name.c_str(), nullptr, 0, 0)) {
            // A generic option without a stream type whose flags do not name this kind of stream
            // is left out, so a sound-only generic option is not set on the picture encoder.
            if (o.streamType == 0 && !(g->flags & typeFlag))
                continue;
            r = av_opt_set(ctx, o.name.c_str(), o.value.c_str(), 0);
        } else {
            continue;
        }
        // The first value that a known option refuses ends the loop with the message, and later
        // options are not applied.
        if (r < 0) {
            error = "Invalid value '" + o.value + "' for option '" + o.name + "'";
            return false;
        }
    }
    return true;
}

// Applies container options, looking on the format's private context first and then on the generic
// one; unknown names are ignored, and the first refused value fails.
bool applyFormatOptions(AVFormatContext* ctx, const std::vector<AVOptionValue>& opts, std::string& error)
{
    for (const auto& o : opts) {
        if (o.target != OptionTarget::Format)
            continue;
        int r;
        if (ctx->priv_data && av_opt_find(ctx->priv_data, o.name.c_str(), nullptr, 0, 0))
            r = av_opt_set(ctx->priv_data, o.name.c_str(), o.value.c_str(), 0);
        else if (av_opt_find(ctx, o.name.c_str(), nullptr, 0, 0))
            r = av_opt_set(ctx, o.name.c_str(), o.value.c_str(), 0);
        else
            continue;
        if (r < 0) {
            error = "Invalid value '" + o.value + "' for option '" + o.name + "'";
            return false;
        }
    }
    return true;
}

// Holds what planOutput picks: a null encoder means the output gets no stream of that kind.
struct OutputPlan {
    const AVOutputFormat* format = nullptr;
    const AVCodec* video = nullptr;
    const AVCodec* audio = nullptr;
};

bool planOutput(const std::string& file, const ParsedOutputOptions& o, bool inputHasVideo,
                bool inputHasAudio, OutputPlan& plan, std::string& error)
{
    // A format named with -f is looked up by name; otherwise it is guessed from the file name.
    plan.format = av_guess_format(o.format.empty() ? nullptr : o.format.c_str(), file.c_str(), nullptr);
    if (!plan.format) {
        error = o.format.empty() ? "Unable to find a suitable output format for '" + file + "'"
                                 : "Requested output format '" + o.format + "' is not known";
        return false;
    }
    if (inputHasVideo && !o.noVideo) {
        if (!o.videoCodec.empty()) {
            // An encoder name that is not known leaves plan.video null: that stream is then left
            // out, and planning fails below only when no stream remains.
            plan.video = avcodec_find_encoder_by_name(o.videoCodec.c_str());
        } else {
            AVCodecID id = av_guess_codec(plan.format, nullptr, file.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
            // Audio containers (mp3, flac) name PNG only for cover pictures: no video there.
            if (id == AV_CODEC_ID_PNG && plan.format->audio_codec != AV_CODEC_ID_NONE)
                id = AV_CODEC_ID_NONE;
            // AV_CODEC_ID_NONE from the guess means the container takes no such stream, which is
            // not an error; a codec the container names but that has no encoder is an error.
            if (id != AV_CODEC_ID_NONE) {
                plan.video = avcodec_find_encoder(id);
                if (!plan.video) {
                    error = std::string("No encoder for the default video codec ") + avcodec_get_name(id);
                    return false;
                }
            }
        }
    }
    if (inputHasAudio && !o.noAudio) {
        if (!o.audioCodec.empty()) {
            plan.audio = avcodec_find_encoder_by_name(o.audioCodec.c_str());
        } else {
            AVCodecID id = av_guess_codec(plan.format, nullptr, file.c_str(), nullptr, AVMEDIA_TYPE_AUDIO);
            if (id != AV_CODEC_ID_NONE) {
                plan.audio = avcodec_find_encoder(id);
                if (!plan.audio) {
                    error = std::string("No encoder for the default audio codec ") + avcodec_get_name(id);
                    return false;
                }
            }
        }
    }
    // Also reached when the only streams were switched off or named encoders that are not known.
    if (!plan.video && !plan.audio) {
        error = "Output file '" + file + "' would have no stream";
        return false;
    }
    return true;
}

// -1 in either field means that nothing is chosen.
struct StreamChoice {
    int input = -1;
    int stream = -1;
};

// n counts only streams of type t, from 0, because the short circuit increments k only for those.
// With streams video, audio, audio, n = 1 of audio gives the third stream.
const StreamFacts* nthOfType(const SourceFacts& f, AVMediaType t, int n)
{
    int k = 0;
    for (const auto& s : f.streams)
        if (s.type == t && k++ == n)
            return &s;
    return nullptr;
}

// Each StreamChoice names a stream by its index in the source's stream list.
struct StreamPlan {
    StreamChoice video;
    std::vector<StreamChoice> audio;  // one per written sound track, in the order mapped
    std::vector<StreamChoice> subtitles, attachments;  // the source's own (attachments with covers), as mapped
    std::vector<StreamChoice> otherPictures;  // picture streams a map asked for beside the film's
    std::string leftOut;              // why a map of every sound track cannot have them all
};

// Which input streams feed the output's picture and sound tracks (without joins): the picture
// is one stream; a map of a whole input ("-map 0") or of its sound ("-map 0:a") writes every
// sound stream of it, as the tool does. Without maps, the default ones. A whole input's map
// (or one of its subtitles, "-map 0:s") also asks for its subtitle streams and attached files.
StreamPlan chooseStreams(const TaskData& d)
{
    const auto& o = d.output;
    StreamPlan plan;
    // The first picture named by a map or by the default pass is kept; any later one is ignored
    // here.
    auto takeVideo = [&](int input, const StreamFacts* s) {
        if (plan.video.input < 0 && s)
            plan.video = {input, s->index};
    };
    // A map of every picture of an input writes one: the others are named in the log (covers go
    // with the attached files).
    auto noteOtherPictures = [&](int input, const SourceFacts& f) {
        for (const auto& s : f.streams)
            if (s.type == AVMEDIA_TYPE_VIDEO && !(s.disposition & AV_DISPOSITION_ATTACHED_PIC) &&
                !(plan.video.input == input && plan.video.stream == s.index) &&
                std::none_of(plan.otherPictures.begin(), plan.otherPictures.end(),
                             [&](const StreamChoice& c) { return c.input == input && c.stream == s.index; }))
                plan.otherPictures.push_back({input, s.index});
    };
    // Duplicates are skipped, so "-map 0 -map 0:a" still writes each sound stream once, in the
    // order first mapped.
    auto addAudio = [&](int input, const StreamFacts* s) {
        if (s && std::none_of(plan.audio.begin(), plan.audio.end(),
                              [&](const StreamChoice& c) { return c.input == input && c.stream == s->index; }))
            plan.audio.push_back({input, s->index});
    };
    // leftOut keeps the first non-empty reason among the inputs whose sound is mapped whole.
    auto addEveryAudio = [&](int input, const SourceFacts& f) {
        if (plan.leftOut.empty())
            plan.leftOut = f.soundTracksLeftOut;
        for (const auto& s : f.streams)
            if (s.type == AVMEDIA_TYPE_AUDIO)
                addAudio(input, &s);
    };
    // The list is picked before the type check. Subtitles go to plan.subtitles, and attachments
    // and cover pictures (attached-picture video streams) go to plan.attachments; any other
    // stream, or null, adds nothing.
    auto addOwn = [&](int input, const StreamFacts* s) {
        auto& list = s && s->type == AVMEDIA_TYPE_SUBTITLE ? plan.subtitles : plan.attachments;
        const bool cover = s && s->type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC);
        if (s && (s->type == AVMEDIA_TYPE_SUBTITLE || s->type == AVMEDIA_TYPE_ATTACHMENT || cover) &&
            std::none_of(list.begin(), list.end(),
                         [&](const StreamChoice& c) { return c.input == input && c.stream == s->index; }))
            list.push_back({input, s->index});
    };
    for (const auto& m : o.maps) {
        // A map that names an input beyond the list is skipped.
        if (m.input >= static_cast<int>(d.inputs.size()))
            continue;
        const SourceFacts& f = d.inputs[m.input].facts;
        // Type 0 without an index maps a whole input: its default picture, every sound stream, its
        // subtitles, its attached files and its covers.
        if (m.type == 0 && m.index < 0) {
            takeVideo(m.input, f.defaultStream(AVMEDIA_TYPE_VIDEO));
            noteOtherPictures(m.input, f);
            addEveryAudio(m.input, f);
            for (const auto& s : f.streams)
                addOwn(m.input, &s);
        } else if (m.type == 0) {
            const StreamFacts* s = f.stream(m.index);
            if (s && s->type == AVMEDIA_TYPE_VIDEO)
                takeVideo(m.input, s);
            if (s && s->type == AVMEDIA_TYPE_AUDIO)
                addAudio(m.input, s);
            addOwn(m.input, s);
        } else if (m.type == 'v') {
            takeVideo(m.input, m.index < 0 ? f.defaultStream(AVMEDIA_TYPE_VIDEO)
                                           : nthOfType(f, AVMEDIA_TYPE_VIDEO, m.index));
            if (m.index < 0)
                noteOtherPictures(m.input, f);
        } else if (m.type == 'a') {
            if (m.index < 0)
                addEveryAudio(m.input, f);
            else
                addAudio(m.input, nthOfType(f, AVMEDIA_TYPE_AUDIO, m.index));
        } else if (m.type == 's') {
            // An index below 0 takes every subtitle stream; otherwise only the n-th one is taken.
            for (const auto& s : f.streams)
                if (s.type == AVMEDIA_TYPE_SUBTITLE && (m.index < 0 || &s == nthOfType(f, AVMEDIA_TYPE_SUBTITLE, m.index)))
                    addOwn(m.input, &s);
        }
    }
    // Without maps, the first input with a default picture gives the picture, and the first input
    // with a default sound stream gives the only sound track.
    if (o.maps.empty()) {
        for (size_t i = 0; i < d.inputs.size(); ++i) {
            const SourceFacts& f = d.inputs[i].facts;
            takeVideo(static_cast<int>(i), f.defaultStream(AVMEDIA_TYPE_VIDEO));
            if (plan.audio.empty())
                addAudio(static_cast<int>(i), f.defaultStream(AVMEDIA_TYPE_AUDIO));
        }
    }
    // -vn, -an and -sn are applied after mapping, so they override any map.
    if (o.noVideo) {
        plan.video = {};
        plan.otherPictures.clear();
    }
    // A picture taken by a later map is not left out.
    std::erase_if(plan.otherPictures, [&](const StreamChoice& c) {
        return c.input == plan.video.input && c.stream == plan.video.stream;
    });
    if (o.noAudio) {
        plan.audio.clear();
        plan.leftOut.clear();
    }
    if (o.noSubtitles)
        plan.subtitles.clear();
    return plan;
}

// Where a decoded frame or a subtitle packet lies on the time line.
int64_t stampOf(const MediaFrame& f)
{
    // readMerged compares these stamps across inputs, so frames and packets must share one time
    // base there; a MediaFrame with neither sorts as 0.
    return f.frame ? f.frame->pts : f.packet ? f.packet->pts : 0;
}

// A line of the conversion log: a stream of the source the output does not keep, and why.
void logLeftOut(const char* kind, int input, const StreamFacts& s, const char* why)
{
    av_log(nullptr, AV_LOG_WARNING, "%s #%d:%d (%s) left out: %s\n", kind, input, s.index, s.codecName.c_str(), why);
}

// A frame sharing f's pixels: the lines of the rectangle r from line first on, every step-th.
FramePtr linesOf(const AVFrame* f, const PictureRect& r, int first, int step)
{
    // The view references f's buffers, then moves each plane's pointer to the rectangle's corner
    // at line first and multiplies the line size by step. Step 2 with first 1 gives the bottom
    // field, with half as many lines. The chroma planes of YUV formats are offset by the
    // subsampling, and a palette plane is left untouched.
    FramePtr v = makeFrame();
    if (!v || av_frame_ref(v.get(), f) < 0)
        return nullptr;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    int steps[4] = {};
    // steps[p] is the number of bytes per pixel in plane p, used for the horizontal offset.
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

// A rate that is not positive or lies outside 0.5 to 240 frames a second becomes 25. Larger terms
// are reduced to at most 65535: 30000000/1001000 becomes 30000/1001 exactly, and a rate that
// cannot be kept exactly becomes the nearest fraction within that limit.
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

}  // namespace

// Gives the output's expected length in microseconds. Each input counts its length after its own
// -ss and -t; the lengths are summed for a join and the longest is taken otherwise; the output's
// -ss and -t then cut the total. Two joined inputs of 60 s and 30 s, the first with -ss 10 s, give
// 80 s, and an output -t of 60 s makes that 60 s. An input of unknown length counts its -t, or 0.
int64_t expectedDuration(const TaskData& d)
{
    auto inputLength = [](const TaskInput& in) -> int64_t {
        int64_t len = in.facts.durationUs;
        if (len <= 0)
            return in.options.durationUs != AV_NOPTS_VALUE ? in.options.durationUs : 0;
        if (in.options.startUs != AV_NOPTS_VALUE)
            len = std::max<int64_t>(0, len - in.options.startUs);
        if (in.options.durationUs != AV_NOPTS_VALUE)
            len = std::min(len, in.options.durationUs);
        return len;
    };
    int64_t total = 0;
    for (const auto& in : d.inputs)
        total = d.join ? total + inputLength(in) : std::max(total, inputLength(in));
    const auto& o = d.output;
    // The output's start is subtracted only from a known total; an unknown total (0) with -t gives
    // -t.
    if (o.startUs != AV_NOPTS_VALUE && total > 0)
        total = std::max<int64_t>(0, total - o.startUs);
    if (o.durationUs != AV_NOPTS_VALUE)
        total = total > 0 ? std::min(total, o.durationUs) : o.durationUs;
    return total;
}

// Checks a task's output options without opening anything. It plans the container and encoders,
// sets codec options on fresh encoder contexts, sets format options on an unopened output context,
// and sets scaler and resampler options on scratch contexts. For a join, only the first input
// decides whether there is a picture, as setupStreams does.
bool validateOutput(const TaskData& d, const std::string& file, const ParsedOutputOptions& o,
                    std::string& error)
{
    bool hasVideo = false, hasAudio = false;
    for (const auto& in : d.inputs) {
        hasVideo |= in.facts.defaultStream(AVMEDIA_TYPE_VIDEO) != nullptr;
        hasAudio |= in.facts.defaultStream(AVMEDIA_TYPE_AUDIO) != nullptr;
    }
    if (d.join && !d.inputs.empty())
        hasVideo = d.inputs[0].facts.defaultStream(AVMEDIA_TYPE_VIDEO) != nullptr;
    OutputPlan plan;
    if (!planOutput(file, o, hasVideo, hasAudio, plan, error))
        return false;
    for (const AVCodec* c : {plan.video, plan.audio}) {
        if (!c)
            continue;
        CodecContextPtr ctx(avcodec_alloc_context3(c));
        if (!ctx || !applyCodecOptions(ctx.get(), o.avOptions, c->type == AVMEDIA_TYPE_VIDEO ? 'v' : 'a', error))
            return false;
    }
    AVFormatContext* fc = nullptr;
    if (avformat_alloc_output_context2(&fc, plan.format, nullptr, file.c_str()) < 0 || !fc) {
        error = "Cannot create the output container";
        return false;
    }
    // The holder frees fc on every return from here on.
    OutputFormatPtr holder(fc);
    if (!applyFormatOptions(fc, o.avOptions, error))
        return false;
    // Scaler and resampler options are tried on scratch contexts.
    SwsContext* sws = sws_alloc_context();
    SwrContext* swr = swr_alloc();
    bool ok = sws && swr;
    for (const auto& v : o.avOptions) {
        if (!ok)
            break;
        if ((v.target == OptionTarget::Scaler && av_opt_set(sws, v.name.c_str(), v.value.c_str(), 0) < 0) ||
            (v.target == OptionTarget::Resampler && av_opt_set(swr, v.name.c_str(), v.value.c_str(), 0) < 0)) {
            error = "Invalid value '" + v.value + "' for option '" + v.name + "'";
            ok = false;
        }
    }
    sws_freeContext(sws);
    swr_free(&swr);
    return ok;
}

// Holds the state of one run of a task; runTask makes one and calls run once.
class TaskRun {
public:
    TaskRun(TFFEncoder& enc, TEncoderTask& task, int index)
        : enc_(enc), task_(task), d_(*task.data), o_(task.data->output), index_(index)
    {
    }

    // The sources are interrupted before the scalers are freed. Freeing a null context does
    // nothing, so unused slots need no check.
    ~TaskRun()
    {
        d_.interruptSources();
        for (Scaler* s : {&normSws_, &hookInSws_, &finalSws_, &hookOutSws_, &previewSws_})
            for (SwsContext* c : {s->ctx, s->fields[0], s->fields[1]})
                sws_freeContext(c);
    }

    void run();

private:
    // Caches a conversion keyed by source and destination size and format; scaler() rebuilds it
    // when any of them changes. sf and df start at -1, so the first call always builds.
    struct Scaler {
        SwsContext* ctx = nullptr;
        int sw = 0, sh = 0, sf = -1, dw = 0, dh = 0, df = -1;
        SwsContext* fields[2] = {};  // interlaced pictures, a field at a time: top, bottom
        FramePool frames;  // the converted frames, one after the other through the same buffers
    };
    // field: -1 the whole picture, 0 or 1 its top or bottom field alone.
    SwsContext* scaler(Scaler& s, const AVFrame* src, int dw, int dh, AVPixelFormat df, int field = -1);
    bool scalerOptionsGiven() const;

    // --- reading -------------------------------------------------------------------------
    struct Part {
        InputSource* source = nullptr;
        int input = 0;
        // readMerged reads one frame ahead per part, so that the earliest of them can go first.
        MediaFrame pending;
        bool hasPending = false;
        bool ended = false;
        bool video = false, audio = false;  // streams this part feeds
        std::vector<int> sound;             // a joined part's sound streams, one per written track
    };
    // input: the task input the frame comes from.
    int readNext(MediaFrame& out, int& input);
    int readJoined(MediaFrame& out, int& input);
    int readMerged(MediaFrame& out, int& input);

    // --- set-up --------------------------------------------------------------------------
    void setupStreams();
    void openVideo(const StreamFacts& in);
    void openAudio(int input, const StreamFacts& in);
    void keepOwnStreams(const StreamPlan& plan);
    std::vector<const InputSource*> sources() const;
    void openOutput();

    // --- video ---------------------------------------------------------------------------
    void processVideo(FramePtr frame);
    void emitFiltered(AVFrame* f);
    void encodeVideoFrame(AVFrame* f, int64_t index);
    FramePtr convert(const AVFrame* src, int w, int h, AVPixelFormat fmt, Scaler& sws, bool fit);
    // The picture scaled into r of a w x h frame, black around it.
    FramePtr place(const AVFrame* src, int w, int h, AVPixelFormat fmt, Scaler& sws, const PictureRect& r);
    void callVideoHook(TFFEncoder::VideoHook& hook, AVFrame* bgra, int frameNumber, int64_t pts,
                       bool& enabled, bool serialize);
    void sendPreview(const AVFrame* f, int64_t index);

    // --- audio ---------------------------------------------------------------------------
    SoundTrack* trackFor(int input, int stream) const;
    SubtitleTrack* subtitleFor(int input, int stream) const;
    void soundHook(int64_t ptsUs, uint8_t* s16, int samples, int rate, int channels);

    // --- encoding ------------------------------------------------------------------------
    void sendToEncoder(AVCodecContext* ctx, AVStream* st, const AVFrame* frame);
    bool done() const;

    TFFEncoder& enc_;
    TEncoderTask& task_;
    TaskData& d_;
    const ParsedOutputOptions& o_;
    int index_;
    std::string fileUtf8_;

    std::vector<Part> parts_;
    // readJoined's state, in microseconds: the part being read, the shift added to its timestamps,
    // and the furthest end that any frame of the parts so far reached.
    size_t joinPos_ = 0;
    int64_t joinOffset_ = 0, joinEnd_ = 0;
    // This is the length given to a video frame when finding where a joined part ends; openVideo
    // sets it from the rate (40000 means 25 frames a second).
    int64_t videoFrameUs_ = 40000;

    OutputPlan plan_;
    OutputFormatPtr out_;
    bool headerWritten_ = false;
    PacketPtr packet_;

    // video
    CodecContextPtr vctx_;
    AVStream* vst_ = nullptr;
    const StreamFacts* videoFrom_ = nullptr;  // the source's picture stream
    FilterChain chain_;
    VideoFormat chainIn_;
    PictureRect picture_;  // where the picture goes in the encoder's frame
    AVRational outRate_{25, 1};
    // The next frame number on the output clock; it is also the count of frames sent, which run
    // uses to tell whether anything was decoded.
    int64_t nextVideoIndex_ = 0;
    bool videoDone_ = false;   // the output has all its video (-t, -frames)
    bool videoEnded_ = false, audioEnded_ = false;  // the inputs feeding them have ended
    // Counts every frame that processVideo pushes, and numbers the frames for the input hook.
    int64_t inputFrameNumber_ = 0;
    Scaler normSws_, hookInSws_, finalSws_, hookOutSws_, previewSws_;
    bool inputHookOn_ = false, outputHookOn_ = false;
    std::shared_ptr<PreviewSink> preview_;
    // When the last preview went out; sendPreview sends at most one per 200 ms.
    std::chrono::steady_clock::time_point lastPreview_{};

    // audio: the written sound tracks, in the output's order
    std::vector<std::unique_ptr<SoundTrack>> tracks_;
    bool audioHookOn_ = false;

    // the source's own subtitle streams and attached files the output keeps
    std::vector<std::unique_ptr<SubtitleTrack>> subtitles_;
    std::unique_ptr<AttachedFiles> attached_;
};

// Reads the parts one after another. When a part ends, the shift becomes the furthest end reached
// so far, so the next part starts right after the longer of its picture and sound: if a part's
// last picture ends at 10.00 s and its sound at 10.02 s, the next part is shifted by 10.02 s.
int TaskRun::readJoined(MediaFrame& out, int& input)
{
    while (joinPos_ < parts_.size()) {
        Part& p = parts_[joinPos_];
        // The task data is told which input is being read before each read.
        d_.fileIndex = p.input;
        input = p.input;
        int r = p.source->read(out);
        if (r == AVERROR_EOF) {
            joinOffset_ = std::max(joinOffset_, joinEnd_);
            ++joinPos_;
            continue;
        }
        if (r < 0)
            return r;
        out.frame->pts += joinOffset_;
        // A sound frame lasts nb_samples / sample_rate in microseconds, so 1024 samples at 48000
        // Hz last 21333 us; a picture lasts videoFrameUs_.
        int64_t dur = out.type == AVMEDIA_TYPE_AUDIO && out.frame->sample_rate > 0
                          ? av_rescale(out.frame->nb_samples, 1000000, out.frame->sample_rate)
                          : videoFrameUs_;
        joinEnd_ = std::max(joinEnd_, out.frame->pts + dur);
        return 0;
    }
    return AVERROR_EOF;
}

// Keeps one frame read ahead per part and hands out the earliest. On equal stamps the earlier part
// goes first, since the comparison is strict. Any read error other than the end stops the whole
// read with that error.
int TaskRun::readMerged(MediaFrame& out, int& input)
{
    Part* best = nullptr;
    for (auto& p : parts_) {
        if (p.ended)
            continue;
        if (!p.hasPending) {
            int r = p.source->read(p.pending);
            if (r == AVERROR_EOF) {
                p.ended = true;
                // An input that ends ends its streams: a live audio adapter next to a
                // finished picture stream must not keep the task running.
                videoEnded_ = videoEnded_ || p.video;
                audioEnded_ = audioEnded_ || p.audio;
                continue;
            }
            if (r < 0)
                return r;
            p.hasPending = true;
        }
        if (!best || stampOf(p.pending) < stampOf(best->pending))
            best = &p;
    }
    // Every part has ended, so the merged stream ends.
    if (!best)
        return AVERROR_EOF;
    out = std::move(best->pending);
    best->hasPending = false;
    input = best->input;
    return 0;
}

// Applies the output's -ss. With a start of 5 s, a picture or sound frame at 4.96 s is dropped and
// one at 5.00 s becomes 0; subtitle packets are always kept and shifted, even below 0.
int TaskRun::readNext(MediaFrame& out, int& input)
{
    while (true) {
        int r = d_.join ? readJoined(out, input) : readMerged(out, input);
        if (r < 0)
            return r;
        if (o_.startUs != AV_NOPTS_VALUE) {
            if (out.packet) {  // a cue across the start is cut by its track
                out.packet->pts -= o_.startUs;
                out.packet->dts = out.packet->pts;
                return 0;
            }
            if (out.frame->pts < o_.startUs)
                continue;
            out.frame->pts -= o_.startUs;
        }
        return 0;
    }
}

// Decides which streams each input gives, fills parts_ and opens the encoders. With a join there
// is one part per input, in input order, so parts_[i] is input i's part; the sound-count check
// below and trackFor rely on that. Merged inputs get a part only when they feed a stream.
void TaskRun::setupStreams()
{
    if (d_.join) {
        // Joined inputs: the first input's streams decide what the output carries.
        const SourceFacts& f0 = d_.inputs[0].source->facts();
        // With a join, a picture is written only when the first input has one; sound is written
        // when any input has it.
        bool v = !o_.noVideo && f0.defaultStream(AVMEDIA_TYPE_VIDEO);
        bool a = !o_.noAudio;
        bool anyAudio = false;
        for (auto& in : d_.inputs)
            anyAudio |= in.source->facts().defaultStream(AVMEDIA_TYPE_AUDIO) != nullptr;
        a = a && anyAudio;
        // A map of every sound track keeps each, part after part: the parts with sound must
        // hold as many tracks as the first, or the task fails with the reason.
        const bool everySound = a && std::any_of(o_.maps.begin(), o_.maps.end(), [](const StreamMap& m) {
            return (m.type == 0 || m.type == 'a') && m.index < 0;
        });
        const StreamFacts* vs = nullptr;
        int asInput = -1;
        for (size_t i = 0; i < d_.inputs.size(); ++i) {
            InputSource* s = d_.inputs[i].source.get();
            const SourceFacts& f = s->facts();
            const StreamFacts* sv = v ? f.defaultStream(AVMEDIA_TYPE_VIDEO) : nullptr;
            std::vector<int> sound;
            if (everySound) {
                if (!f.soundTracksLeftOut.empty())
                    fail(f.soundTracksLeftOut);
                for (const StreamFacts& st : f.streams)
                    if (st.type == AVMEDIA_TYPE_AUDIO)
                        sound.push_back(st.index);
            } else if (const StreamFacts* sa = a ? f.defaultStream(AVMEDIA_TYPE_AUDIO) : nullptr) {
                sound.push_back(sa->index);
            }
            if (!vs)
                vs = sv;
            // The first input with sound sets the track count, and each later input with sound
            // must have as many; inputs without sound are not compared.
            if (asInput < 0 && !sound.empty())
                asInput = static_cast<int>(i);
            else if (!sound.empty() && sound.size() != parts_[asInput].sound.size())
                fail("The joined inputs do not have the same sound tracks ('" +
                     d_.inputs[asInput].fileName.toStdString() + "' has " +
                     std::to_string(parts_[asInput].sound.size()) + ", '" + d_.inputs[i].fileName.toStdString() +
                     "' " + std::to_string(sound.size()) + "), so not every track can be kept");
            // -1 asks for no picture. ENOSYS means the source gives one sound track at a time,
            // which fails only when more than one track is wanted.
            int r = s->selectTracks(sv ? sv->index : -1, sound);
            if (r == AVERROR(ENOSYS) && sound.size() > 1)
                fail("The input '" + d_.inputs[i].fileName.toStdString() +
                     "' gives one sound track at a time: it cannot keep its " + std::to_string(sound.size()) +
                     " sound tracks");
            if (r < 0)
                fail(s->error().empty() ? avErrorText(r) : s->error());
            parts_.emplace_back();
            parts_.back().source = s;
            parts_.back().input = static_cast<int>(i);
            parts_.back().video = sv != nullptr;
            parts_.back().audio = !sound.empty();
            parts_.back().sound = std::move(sound);
        }
        if (vs)
            openVideo(*vs);
        // The first part with sound names the tracks.
        if (asInput >= 0)
            for (const int st : parts_[asInput].sound)
                openAudio(asInput, *d_.inputs[asInput].source->facts().stream(st));
        // A join keeps no chosen streams as attached files: the list passed is empty.
        attached_ = std::make_unique<AttachedFiles>(plan_.format, vctx_ != nullptr,
                                                    std::vector<std::pair<int, int>>{}, sources());
    } else {
        // Inputs that feed neither picture nor sound select no streams and get no part, so they
        // are never read, and keepOwnStreams leaves out their subtitles.
        const StreamPlan plan = chooseStreams(d_);
        for (size_t i = 0; i < d_.inputs.size(); ++i) {
            InputSource* s = d_.inputs[i].source.get();
            const int vi = plan.video.input == static_cast<int>(i) ? plan.video.stream : -1;
            std::vector<int> sound;
            for (const StreamChoice& a : plan.audio)
                if (a.input == static_cast<int>(i))
                    sound.push_back(a.stream);
            if (vi < 0 && sound.empty()) {
                s->selectStreams(-1, -1);
                continue;
            }
            const int r = s->selectTracks(vi, sound);
            if (r == AVERROR(ENOSYS) && sound.size() > 1)
                fail("The input '" + d_.inputs[i].fileName.toStdString() +
                     "' gives one sound track at a time: it cannot keep its " + std::to_string(sound.size()) +
                     " sound tracks");
            if (r < 0)
                fail(s->error().empty() ? avErrorText(r) : s->error());
            parts_.emplace_back();
            parts_.back().source = s;
            parts_.back().input = static_cast<int>(i);
            parts_.back().video = vi >= 0;
            parts_.back().audio = !sound.empty();
        }
        if (plan.video.input >= 0)
            openVideo(*d_.inputs[plan.video.input].source->facts().stream(plan.video.stream));
        for (const StreamChoice& a : plan.audio)
            openAudio(a.input, *d_.inputs[a.input].source->facts().stream(a.stream));
        keepOwnStreams(plan);
    }
    if (!vctx_ && tracks_.empty())
        fail("Nothing to encode: the inputs have no stream the output can carry");
}

// Builds the filter chain's input from the stream's facts, putting 4:2:0, square pixels and a
// usable rate in place of missing values, then opens the encoder on the chain's output.
void TaskRun::openVideo(const StreamFacts& in)
{
    if (!plan_.video)
        return;
    chainIn_.width = in.width;
    chainIn_.height = in.height;
    chainIn_.pixelFormat = in.pixelFormat != AV_PIX_FMT_NONE ? in.pixelFormat : AV_PIX_FMT_YUV420P;
    chainIn_.sampleAspect = in.sampleAspect.num > 0 ? in.sampleAspect : AVRational{1, 1};
    chainIn_.frameRate = sanitizeRate(in.frameRate);
    // With an input hook the chain is fed BGRA, the format the hook draws on, and processVideo
    // converts every frame to it.
    if (inputHookOn_)
        chainIn_.pixelFormat = AV_PIX_FMT_BGRA;
    // 25 fps gives 40000 us, and 30000/1001 gives 33367 (rounded to the nearest).
    videoFrameUs_ = av_rescale(1000000, chainIn_.frameRate.den, chainIn_.frameRate.num);
    std::string error;
    // A picture too small to deinterlace (a 1x1 image) goes without it, whatever asked for it.
    if (!chain_.configure(fitDeinterlacers(o_.videoFilterChain(), chainIn_.width, chainIn_.height), chainIn_,
                          scalerThreads(), error))
        fail(error);
    VideoFormat co = chain_.outputFormat();

    const AVCodec* codec = plan_.video;
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        fail("Out of memory");
    // -s wins over the chain's output size.
    int w = o_.width > 0 ? o_.width : co.width;
    int h = o_.height > 0 ? o_.height : co.height;
    if (w <= 0 || h <= 0)
        fail("Invalid output frame size");
    // With -aspect, the pixel shape follows from the display shape: 16:9 at 720x576 gives 16/9 *
    // 576/720 = 64/45. Without it, a scaled size keeps the display shape: a square-pixel 1920x1080
    // chain written at 1280x1080 gives 1080*1920 / (1280*1080) = 3/2.
    AVRational sar = co.sampleAspect.num > 0 ? co.sampleAspect : AVRational{1, 1};
    if (o_.aspect.num > 0)
        sar = av_mul_q(o_.aspect, AVRational{h, w});
    else if (w != co.width || h != co.height)  // keep the picture's shape, as scaling does
        sar = av_mul_q(sar, AVRational{h * co.width, w * co.height});
    // Keeps both terms within 255, approximating when needed.
    av_reduce(&sar.num, &sar.den, sar.num, sar.den, 255);

    // Every kind of task opens its encoder here: the one place for its pixel format and shape.
    const EncoderPicture picture = decideEncoderPicture({plan_.format, codec, o_.pixelFormat, co.pixelFormat, w, h,
                                                         sar, in.pixelFormat, in.width, in.height, in.colour});
    picture_ = picture.picture;
    outRate_ = o_.frameRate.num > 0 ? o_.frameRate : co.frameRate;
    outRate_ = sanitizeRate(outRate_);
    // A codec with a fixed list of rates gets the nearest one.
    if (codec->supported_framerates) {
        int idx = av_find_nearest_q_idx(outRate_, codec->supported_framerates);
        outRate_ = codec->supported_framerates[idx];
    }
    ctx->width = w;
    ctx->height = h;
    ctx->pix_fmt = picture.pixelFormat;
    ctx->sample_aspect_ratio = picture.sampleAspect;
    ctx->color_primaries = picture.colour.primaries;
    ctx->color_trc = picture.colour.transfer;
    ctx->colorspace = picture.colour.matrix;
    ctx->color_range = picture.colour.range;
    ctx->time_base = av_inv_q(outRate_);
    ctx->framerate = outRate_;
    // 0 lets the codec pick its own thread count.
    ctx->thread_count = o_.threads >= 0 ? o_.threads : 0;
    if (o_.videoQuality) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        // -q is given as a quantiser and global_quality takes lambda, so q 4 becomes 4 *
        // FF_QP2LAMBDA.
        ctx->global_quality = static_cast<int>(FF_QP2LAMBDA * *o_.videoQuality);
    }
    if (o_.videoTag)
        ctx->codec_tag = o_.videoTag;
    // A container that wants the codec headers globally gets them in the stream's extradata.
    if (plan_.format->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Options are applied after the fields above, so an option string can override them; the
    // encoder reads everything when it opens.
    if (!applyCodecOptions(ctx.get(), o_.avOptions, 'v', error))
        fail(error);
    int r = avcodec_open2(ctx.get(), codec, nullptr);
    if (r < 0)
        fail(std::string("Cannot open video encoder ") + codec->name + " (" + avErrorText(r) +
                 "); check frame size, frame rate and options",
             avErrorText(r));
    vctx_ = std::move(ctx);
    videoFrom_ = &in;
}

// Opens one encoder per written sound track and hands it to a new SoundTrack, which trackFor then
// feeds with frames.
void TaskRun::openAudio(int input, const StreamFacts& in)
{
    if (!plan_.audio)
        return;
    const AVCodec* codec = plan_.audio;
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        fail("Out of memory");
    // The rate is -ar, else the stream's rate, else 44100.
    int rate = o_.sampleRate > 0 ? o_.sampleRate : in.sampleRate;
    if (rate <= 0)
        rate = 44100;
    // Takes the nearest supported rate, with the earlier one on a tie: 44100 asked of a codec that
    // takes 48000 and 32000 gives 48000.
    if (codec->supported_samplerates) {
        int best = codec->supported_samplerates[0];
        for (const int* p = codec->supported_samplerates; *p; ++p)
            if (std::abs(*p - rate) < std::abs(best - rate))
                best = *p;
        rate = best;
    }
    int channels = o_.channels > 0 ? o_.channels : std::max(1, in.channels);
    AVChannelLayout layout{};
    // An exact channel count wins. Otherwise the largest layout not above the count is taken, or
    // the codec's first layout when all are above: 6 asked of mono and stereo gives stereo, and 1
    // asked of stereo and 5.1 gives stereo.
    if (codec->ch_layouts) {
        const AVChannelLayout* pick = nullptr;
        for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l) {
            if (l->nb_channels == channels) {
                pick = l;
                break;
            }
            if (!pick || (l->nb_channels <= channels && l->nb_channels > pick->nb_channels))
                pick = l;
        }
        av_channel_layout_copy(&layout, pick);
    } else {
        av_channel_layout_default(&layout, channels);
    }
    AVSampleFormat sf = o_.sampleFormat;
    // Uses the requested sample format if the codec takes it, else the codec's first; S16 is used
    // when the codec lists none and none was asked for.
    if (codec->sample_fmts) {
        bool ok = false;
        for (const AVSampleFormat* p = codec->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p)
            ok |= *p == sf;
        if (!ok)
            sf = codec->sample_fmts[0];
    } else if (sf == AV_SAMPLE_FMT_NONE) {
        sf = AV_SAMPLE_FMT_S16;
    }
    ctx->sample_rate = rate;
    av_channel_layout_copy(&ctx->ch_layout, &layout);
    ctx->sample_fmt = sf;
    ctx->time_base = {1, rate};
    ctx->thread_count = o_.threads >= 0 ? o_.threads : 0;
    if (o_.audioQuality) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = static_cast<int>(FF_QP2LAMBDA * *o_.audioQuality);
    }
    if (o_.audioTag)
        ctx->codec_tag = o_.audioTag;
    if (plan_.format->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    std::string error;
    if (!applyCodecOptions(ctx.get(), o_.avOptions, 'a', error))
        fail(error);
    int r = avcodec_open2(ctx.get(), codec, nullptr);
    if (r < 0)
        fail(std::string("Cannot open audio encoder ") + codec->name + " (" + avErrorText(r) +
                 "); check sample rate, channels and options",
             avErrorText(r));
    // The context keeps its own copy of the layout.
    av_channel_layout_uninit(&layout);
    SoundTrack::Outlet outlet;
    // Encoded sound goes through the same sendToEncoder as pictures, so every packet is rescaled
    // and written one way; the hook is set only when the audio hook is on.
    outlet.encode = [this](AVCodecContext* c, AVStream* st, const AVFrame* f) { sendToEncoder(c, st, f); };
    if (audioHookOn_)
        outlet.hook = [this](int64_t pts, uint8_t* s16, int samples, int rate, int channels) {
            soundHook(pts, s16, samples, rate, channels);
        };
    tracks_.push_back(std::make_unique<SoundTrack>(input, in.index, std::move(ctx), o_, std::move(outlet)));
}

// Logs the picture streams that are left out and sets up the attached files. It then keeps each
// mapped subtitle stream that can be written: the output must have a picture, the input must be
// read, the source must describe the stream, and the container must take its codec. An input's
// kept streams are selected with one selectPackets call; if that fails, every one of them is left
// out with a log line.
void TaskRun::keepOwnStreams(const StreamPlan& plan)
{
    // Subtitles are shown on a picture: a sound file keeps neither them nor their fonts.
    const bool picture = vctx_ != nullptr;
    const char* noPicture = "the output has no picture";
    for (const StreamChoice& c : plan.otherPictures)
        logLeftOut("Picture stream", c.input, *d_.inputs[c.input].source->facts().stream(c.stream),
                   "the output keeps one picture, the film's");
    std::vector<std::pair<int, int>> files;
    for (const StreamChoice& c : plan.attachments)
        files.emplace_back(c.input, c.stream);
    std::vector<int> sounded;
    for (const auto& t : tracks_)
        sounded.push_back(t->input());
    attached_ = std::make_unique<AttachedFiles>(plan_.format, picture, files, sources(), sounded);
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters*)> par(
        avcodec_parameters_alloc(), [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
    if (!par)
        fail("Out of memory");
    for (size_t i = 0; i < d_.inputs.size(); ++i) {
        InputSource& source = *d_.inputs[i].source;
        const int input = static_cast<int>(i);
        // An input without a part is never read, so its packets would never arrive.
        const bool read = std::any_of(parts_.begin(), parts_.end(), [&](const Part& p) { return p.input == input; });
        std::vector<std::unique_ptr<SubtitleTrack>> kept;
        std::vector<int> streams;
        for (const StreamChoice& c : plan.subtitles) {
            if (c.input != input)
                continue;
            const StreamFacts& s = *source.facts().stream(c.stream);
            if (!picture || !read) {
                logLeftOut("Subtitle stream", input, s, picture ? "its input is not read" : noPicture);
                continue;
            }
            if (source.streamParameters(s.index, par.get()) < 0) {
                logLeftOut("Subtitle stream", input, s, "the input does not give it");
                continue;
            }
            const SubtitleWay way = subtitleWay(plan_.format, par->codec_id);
            if (!way.kept()) {
                logLeftOut("Subtitle stream", input, s, "the container holds no such subtitles");
                continue;
            }
            // Each track writes its subtitle packets straight to the muxer, and a write error
            // fails the task like any other.
            auto write = [this](AVPacket* p) {
                const int r = av_interleaved_write_frame(out_.get(), p);
                if (r < 0)
                    fail("Writing the output failed: " + avErrorText(r), avErrorText(r));
            };
            kept.push_back(std::make_unique<SubtitleTrack>(input, s, par.get(), way, o_, write));
            streams.push_back(s.index);
        }
        if (streams.empty())
            continue;
        if (source.selectPackets(streams) < 0) {
            for (const int k : streams)
                logLeftOut("Subtitle stream", input, *source.facts().stream(k), "the input does not give it");
            continue;
        }
        for (auto& t : kept)
            subtitles_.push_back(std::move(t));
    }
}

std::vector<const InputSource*> TaskRun::sources() const
{
    std::vector<const InputSource*> list;
    for (const TaskInput& in : d_.inputs)
        list.push_back(in.source.get());
    return list;
}

// Creates the container and its streams in a fixed order, which is their order in the file: the
// picture, the sound tracks, the subtitles, then the attached files. The file is opened and the
// header written only after every stream exists, and cover pictures follow the header.
void TaskRun::openOutput()
{
    AVFormatContext* fc = nullptr;
    int r = avformat_alloc_output_context2(&fc, plan_.format, nullptr, fileUtf8_.c_str());
    if (r < 0 || !fc)
        fail("Cannot create the output container: " + avErrorText(r), avErrorText(r));
    out_.reset(fc);
    std::string error;
    if (!applyFormatOptions(fc, o_.avOptions, error))
        fail(error);
    auto addStream = [&](AVCodecContext* ctx, uint32_t tag) -> AVStream* {
        AVStream* st = avformat_new_stream(fc, nullptr);
        if (!st)
            fail("Out of memory");
        TaskFailure::check(avcodec_parameters_from_context(st->codecpar, ctx), "Cannot set up the output stream");
        // This is a starting value only: the muxer may change the stream's time base in
        // avformat_write_header, which is why sendToEncoder rescales every packet from the
        // encoder's time base to the stream's.
        st->time_base = ctx->time_base;
        st->codecpar->codec_tag = tag;
        // Buffer sizes and rates the muxer writes into the stream (DVD, VCD).
        for (int i = 0; i < ctx->nb_coded_side_data; ++i) {
            const AVPacketSideData& sd = ctx->coded_side_data[i];
            if (uint8_t* dst = av_stream_new_side_data(st, sd.type, sd.size))
                std::memcpy(dst, sd.data, sd.size);
        }
        if (ctx->codec_type == AVMEDIA_TYPE_VIDEO) {
            st->sample_aspect_ratio = ctx->sample_aspect_ratio;
            st->avg_frame_rate = ctx->framerate;
        }
        return st;
    };
    std::vector<TaggedInput> tagged;
    for (const TaskInput& in : d_.inputs)
        tagged.push_back({&in.source->facts(), in.options.startUs, in.options.durationUs});
    // Tags and chapters are built from every input's facts together with its -ss and -t and
    // whether the inputs are joined.
    writeFileTags(fc, outputTags(tagged, o_), outputChapters(tagged, d_.join, o_));
    if (vctx_) {
        vst_ = addStream(vctx_.get(), o_.videoTag);
        copyStreamTags(vst_, *videoFrom_);
    }
    for (size_t i = 0; i < tracks_.size(); ++i) {
        SoundTrack& t = *tracks_[i];
        AVStream* st = addStream(t.encoder(), o_.audioTag);
        // Each track says what its source track said of itself; the first is the one played.
        const StreamFacts* from = d_.inputs[t.input()].source->facts().stream(t.stream());
        if (from && !from->language.empty())
            av_dict_set(&st->metadata, "language", from->language.c_str(), 0);
        if (from && !from->title.empty())
            av_dict_set(&st->metadata, "title", from->title.c_str(), 0);
        if (from)
            copyStreamTags(st, *from);
        // Only the first sound track is marked as the default.
        st->disposition = i == 0 ? AV_DISPOSITION_DEFAULT : 0;
        t.setOutput(st);
    }
    for (auto& t : subtitles_) {
        AVStream* st = avformat_new_stream(fc, nullptr);
        if (!st)
            fail("Out of memory");
        t->setOutput(st);
    }
    if (attached_)
        attached_->addStreams(fc);
    // A container flagged AVFMT_NOFILE writes no file of its own and gets no I/O context.
    if (!(fc->oformat->flags & AVFMT_NOFILE)) {
        r = avio_open(&fc->pb, fileUtf8_.c_str(), AVIO_FLAG_WRITE);
        if (r < 0)
            fail("Could not open output file '" + fileUtf8_ + "': " + avErrorText(r), avErrorText(r));
    }
    r = avformat_write_header(fc, nullptr);
    if (r < 0)
        fail("Could not write the header of '" + fileUtf8_ + "' (incorrect codec parameters?): " + avErrorText(r),
             avErrorText(r));
    headerWritten_ = true;
    // Attached pictures are written as packets, which a muxer accepts only after the header.
    if (attached_)
        attached_->writePictures(fc);
}

bool TaskRun::scalerOptionsGiven() const
{
    return std::any_of(o_.avOptions.begin(), o_.avOptions.end(),
                       [](const AVOptionValue& o) { return o.target == OptionTarget::Scaler; });
}

// Returns a cached context that converts src to dw x dh in df, building it on first use. A change
// in any source or destination size or format frees the whole-frame context and both field
// contexts together. A field context converts half the lines, so a 1080-line frame gives 540 lines
// each way.
SwsContext* TaskRun::scaler(Scaler& s, const AVFrame* src, int dw, int dh, AVPixelFormat df, int field)
{
    if (s.sw != src->width || s.sh != src->height || s.sf != src->format || s.dw != dw || s.dh != dh ||
        s.df != df) {
        for (SwsContext** c : {&s.ctx, &s.fields[0], &s.fields[1]}) {
            sws_freeContext(*c);
            *c = nullptr;
        }
        s.sw = src->width;
        s.sh = src->height;
        s.sf = src->format;
        s.dw = dw;
        s.dh = dh;
        s.df = df;
    }
    SwsContext*& slot = field < 0 ? s.ctx : s.fields[field];
    if (slot)
        return slot;
    SwsContext* c = sws_alloc_context();
    if (!c)
        fail("Out of memory");
    const int lines = field < 0 ? 1 : 2;
    av_opt_set_int(c, "srcw", src->width, 0);
    av_opt_set_int(c, "srch", src->height / lines, 0);
    av_opt_set_int(c, "src_format", src->format, 0);
    av_opt_set_int(c, "dstw", dw, 0);
    av_opt_set_int(c, "dsth", dh / lines, 0);
    av_opt_set_int(c, "dst_format", df, 0);
    // Bicubic is the default; scaler options from the option string, applied below, can replace
    // it.
    av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0);
    // A field's 4:2:0 chroma lies a quarter line below its top line (top field) or three
    // quarters (bottom field), as MPEG-2 places it.
    const AVPixFmtDescriptor* dd = av_pix_fmt_desc_get(df);
    if (field >= 0 && dd && dd->log2_chroma_h == 1 && !(dd->flags & AV_PIX_FMT_FLAG_RGB))
        av_opt_set_int(c, "dst_v_chr_pos", field == 0 ? 64 : 192, 0);
    // Whole frames are converted in bands on threads of the scaler's own: one thread converting
    // every frame would hold up an encoder that has threads to spare.
    av_opt_set_int(c, "threads", scalerThreads(), 0);
    for (const auto& o : o_.avOptions)  // scaler options of the option string
        if (o.target == OptionTarget::Scaler && av_opt_set(c, o.name.c_str(), o.value.c_str(), 0) < 0) {
            sws_freeContext(c);
            fail("Invalid value '" + o.value + "' for option '" + o.name + "'");
        }
    // A context that fails to initialise is freed before failing, so slot never holds one.
    if (sws_init_context(c, nullptr, nullptr) < 0) {
        sws_freeContext(c);
        fail("Cannot convert the picture");
    }
    slot = c;
    return c;
}

// Takes dst from the scaler's pool and fills it with black only when the picture does not cover
// it. It then converts src into r, either in one pass over the whole frame or through line views,
// with one pass per field when byField holds.
FramePtr TaskRun::place(const AVFrame* src, int w, int h, AVPixelFormat fmt, Scaler& sws, const PictureRect& r)
{
    FramePtr dst = sws.frames.get(fmt, w, h);
    if (!dst)
        fail("Cannot allocate a frame: out of memory");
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
    // svs and dvs are the vertical chroma subsampling (0 for 4:2:2 and RGB, 1 for 4:2:0). From
    // 4:2:2 to 4:2:0, converting by field needs a source height divisible by 2 and a rectangle
    // whose height and top are divisible by 4, so that each field keeps whole chroma lines: 576
    // lines give two fields of 288 lines, each with 144 chroma lines.
    const int svs = chromaLines(sd), dvs = chromaLines(dd);
    // An interlaced picture that loses chroma lines (4:2:2 to 4:2:0) is converted a field at a
    // time, so that neither field takes the other's colours.
    const bool byField = src->interlaced_frame && dvs > svs && src->height % (2 << svs) == 0 &&
                         r.height % (2 << dvs) == 0 && r.y % (2 << dvs) == 0;
    if (whole && !byField) {  // the whole frame: the scaler's threads share it
        TaskFailure::check(sws_scale_frame(scaler(sws, src, w, h, fmt), dst.get(), src), "Cannot convert the picture");
        return dst;
    }
    // Views of the lines each pass reads and writes, so that the scaler's threads share them.
    for (int field = byField ? 0 : -1; field < (byField ? 2 : 0); ++field) {
        const int step = field < 0 ? 1 : 2, first = field < 0 ? 0 : field;
        FramePtr in = linesOf(src, {0, 0, src->width, src->height}, first, step);
        FramePtr out = linesOf(dst.get(), r, first, step);
        if (!in || !out)
            fail("Out of memory");
        TaskFailure::check(sws_scale_frame(scaler(sws, src, r.width, r.height, fmt, field), out.get(), in.get()),
                           "Cannot convert the picture");
    }
    return dst;
}

// Converts src to w x h in fmt. With fit, a picture of another shape is scaled to keep its display
// shape and is centred with black borders; otherwise it is stretched.
FramePtr TaskRun::convert(const AVFrame* src, int w, int h, AVPixelFormat fmt, Scaler& sws, bool fit)
{
    if (fit && (src->width != w || src->height != h)) {
        // Joined inputs of another shape are fitted into the frame with black borders.
        AVRational ssar = src->sample_aspect_ratio.num > 0 ? src->sample_aspect_ratio : AVRational{1, 1};
        AVRational dsar = chainIn_.sampleAspect;
        double srcDar = src->width * av_q2d(ssar) / src->height;
        double dstDar = w * av_q2d(dsar) / h;
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
        int hs = desc ? desc->log2_chroma_w : 0, vs = desc ? desc->log2_chroma_h : 0;
        int dw = w, dh = h, x = 0, y = 0;
        // Example: 1920x1080 square pixels (16:9) into 720x576 with pixels of 16/15 (4:3) gives dh
        // = 576 * 1.333 / 1.778 = 432 and y = 72; the shifts round the offset down to the chroma
        // grid.
        if (srcDar > dstDar) {
            dh = std::max(2, static_cast<int>(std::lround(h * dstDar / srcDar)));
            y = ((h - dh) / 2) >> vs << vs;
        } else {
            dw = std::max(2, static_cast<int>(std::lround(w * srcDar / dstDar)));
            x = ((w - dw) / 2) >> hs << hs;
        }
        if (x || y) {
            FramePtr dst = place(src, w, h, fmt, sws, {x, y, dw, dh});
            dst->sample_aspect_ratio = chainIn_.sampleAspect;
            return dst;
        }
        if (dw != w || dh != h)  // a line or column short: black there, the picture at the top left
            return place(src, w, h, fmt, sws, {0, 0, dw, dh});
    }
    // Drawn pictures to the encoder's 4:2:0 at the same size: the fast path, unless the
    // option string asks the scaler for something of its own.
    if (src->width == w && src->height == h && !scalerOptionsGiven() && canConvertRgbToYuv420(src->format, fmt)) {
        FramePtr dst = sws.frames.get(fmt, w, h);
        if (!dst)
            fail("Cannot allocate a frame: out of memory");
        av_frame_copy_props(dst.get(), src);
        // convertRgbToYuv420 may still decline the frame, in which case the scaler converts it
        // below.
        if (convertRgbToYuv420(src, dst.get()))
            return dst;
    }
    return place(src, w, h, fmt, sws, {0, 0, w, h});
}

// Hands the hook a copy of the BGRA frame as an ARGB32 image. If the hook sets Update, its image
// is converted to ARGB32 if needed, scaled to the frame's size if that changed, and copied row by
// row into the frame. serialize holds the encoder's hook mutex during the call. StopHook clears
// the caller's flag, so the hook is not called again in this run.
void TaskRun::callVideoHook(TFFEncoder::VideoHook& hook, AVFrame* bgra, int frameNumber, int64_t pts,
                            bool& enabled, bool serialize)
{
    // The hook draws on its own copy; Update (left true) writes the copy back into the frame.
    QImage img = QImage(bgra->data[0], bgra->width, bgra->height, bgra->linesize[0], QImage::Format_ARGB32).copy();
    if (img.isNull())
        fail("Out of memory");
    THookInfo info;
    info.TaskIndex = index_;
    info.Bitmap = &img;
    info.FrameNumber = frameNumber;
    info.PTS = pts;
    try {
        if (serialize) {
            std::lock_guard lock(enc_.hookMutex_);
            hook(&enc_, info);
        } else {
            hook(&enc_, info);
        }
    } catch (const std::exception& e) {
        // Exceptions from the hook become task failures.
        fail(std::string("Video hook failed: ") + e.what());
    } catch (...) {
        fail("Video hook failed");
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

// Frames whose size or format differs from what the chain expects are converted first: a joined
// part of another shape, or any frame while the input hook wants BGRA. Borders are added when the
// shape differs.
void TaskRun::processVideo(FramePtr frame)
{
    if (!vctx_ || videoDone_)
        return;
    AVFrame* f = frame.get();
    FramePtr converted;
    const bool sameShape = f->width == chainIn_.width && f->height == chainIn_.height;
    if (!sameShape || f->format != chainIn_.pixelFormat) {
        converted = convert(f, chainIn_.width, chainIn_.height, chainIn_.pixelFormat,
                            inputHookOn_ ? hookInSws_ : normSws_, !sameShape);
        f = converted.get();
    }
    if (inputHookOn_ && enc_.OnVideoInputHook) {
        // The hook's result is written back into f, which may share its buffers with the decoder,
        // so f first gets buffers of its own.
        TaskFailure::check(av_frame_make_writable(f), "Cannot prepare the frame for the hook");
        callVideoHook(enc_.OnVideoInputHook, f, static_cast<int>(inputFrameNumber_), f->pts, inputHookOn_, false);
    }
    ++inputFrameNumber_;
    int r = chain_.push(f);
    if (r < 0)
        fail(chain_.error());
    // The chain may hold frames back or give several frames for one that was pushed.
    while (FramePtr out = chain_.pull())
        emitFiltered(out.get());
}

// Maps a filtered frame to output frame numbers by rounding its microsecond time to the nearest
// frame: at 25 fps, a frame at 1,000,000 us is frame 25. A frame whose number is already past is
// dropped. A frame ahead of the clock is repeated to fill the gap: with next at 25 and a frame at
// 27, frames 25, 26 and 27 all show this picture. At 25 fps the copy limit is 251.
void TaskRun::emitFiltered(AVFrame* f)
{
    if (videoDone_)
        return;
    // Constant frame rate: frames are dropped or repeated to meet the output's clock.
    int64_t idx = f->pts == AV_NOPTS_VALUE ? nextVideoIndex_
                                            : av_rescale_q_rnd(f->pts, AVRational{1, 1000000}, av_inv_q(outRate_),
                                                               AV_ROUND_NEAR_INF);
    if (idx < nextVideoIndex_)
        return;
    // Gaps are filled with copies of the new frame, but never more than ten seconds of them
    // (a damaged timestamp must not make the output explode).
    const int64_t maxCopies = static_cast<int64_t>(10 * av_q2d(outRate_)) + 1;
    int64_t copies = idx - nextVideoIndex_ + 1;
    // Beyond the limit, the clock jumps to the frame and the gap stays empty.
    if (copies > maxCopies) {
        nextVideoIndex_ = idx;
        copies = 1;
    }
    for (int64_t i = 0; i < copies && !videoDone_; ++i) {
        int64_t at = nextVideoIndex_++;
        int64_t atUs = av_rescale_q(at, av_inv_q(outRate_), AVRational{1, 1000000});
        // -t and -frames end the video at the first frame number that reaches them.
        if ((o_.durationUs != AV_NOPTS_VALUE && atUs >= o_.durationUs) ||
            (o_.maxVideoFrames >= 0 && at >= o_.maxVideoFrames)) {
            videoDone_ = true;
            break;
        }
        encodeVideoFrame(f, at);
    }
}

// Sends at most one picture per 200 ms to the previewer, scaled down to at most 960 pixels wide
// (1920x1080 becomes 960x540). A previewer that returns false or throws is dropped for the rest of
// the run.
void TaskRun::sendPreview(const AVFrame* f, int64_t index)
{
    if (!enc_.Preview || !preview_)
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
    FramePtr rgb = convert(f, w, h, AV_PIX_FMT_BGRA, previewSws_, false);
    // The image wraps rgb's pool buffer, so the previewer is given a copy.
    QImage img(rgb->data[0], w, h, rgb->linesize[0], QImage::Format_RGB32);
    bool keep = false;
    try {
        keep = preview_->PaintFrame(img.copy(), static_cast<int>(index),
                                    av_rescale_q(index, av_inv_q(outRate_), AVRational{1, 1000000}));
    } catch (...) {
        keep = false;
    }
    if (!keep)
        preview_.reset();
}

// Turns a filtered frame into the encoder's frame numbered index. The output hook works on a BGRA
// copy at the encoder's size, and the preview sees the hooked picture. The result is then placed
// into picture_ when the encoder frame has borders, converted when its format or size differs, or
// else cloned.
void TaskRun::encodeVideoFrame(AVFrame* f, int64_t index)
{
    FramePtr owned;
    AVFrame* src = f;
    const int64_t ptsUs = av_rescale_q(index, av_inv_q(outRate_), AVRational{1, 1000000});
    if (outputHookOn_ && enc_.OnVideoOutputHook) {
        owned = convert(f, vctx_->width, vctx_->height, AV_PIX_FMT_BGRA, hookOutSws_, false);
        callVideoHook(enc_.OnVideoOutputHook, owned.get(), static_cast<int>(index), ptsUs, outputHookOn_, true);
        src = owned.get();
    }
    sendPreview(src, index);
    FramePtr ready;
    if (picture_ != PictureRect{0, 0, vctx_->width, vctx_->height}) {
        ready = place(src, vctx_->width, vctx_->height, vctx_->pix_fmt, finalSws_, picture_);
    } else if (src->width != vctx_->width || src->height != vctx_->height || src->format != vctx_->pix_fmt) {
        ready = convert(src, vctx_->width, vctx_->height, vctx_->pix_fmt, finalSws_, false);
    } else {
        // A clone is used because emitFiltered may pass the same f again as a repeat, and the
        // fields set below must not change it.
        ready = cloneFrame(src);
        if (!ready)
            fail("Out of memory");
    }
    // pts counts frames, matching the encoder's time base of one frame; pict_type is cleared so
    // that no frame type from the input is passed on.
    ready->pts = index;
    ready->pict_type = AV_PICTURE_TYPE_NONE;
    ready->sample_aspect_ratio = vctx_->sample_aspect_ratio;
    ready->color_primaries = vctx_->color_primaries;
    ready->color_trc = vctx_->color_trc;
    ready->colorspace = vctx_->colorspace;
    ready->color_range = vctx_->color_range;
    sendToEncoder(vctx_.get(), vst_, ready.get());
    // Progress counts the frames given to the encoder, repeats included.
    d_.frames = nextVideoIndex_;
}

// Sends one frame, or flushes on null, and writes every packet the encoder has ready. AVERROR_EOF
// on send means the encoder was already flushed, which is not an error.
void TaskRun::sendToEncoder(AVCodecContext* ctx, AVStream* st, const AVFrame* frame)
{
    int r = avcodec_send_frame(ctx, frame);
    if (r < 0 && r != AVERROR_EOF)
        fail(std::string("Encoding failed (") + ctx->codec->name + "): " + avErrorText(r), avErrorText(r));
    while (true) {
        r = avcodec_receive_packet(ctx, packet_.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return;
        if (r < 0)
            fail(std::string("Encoding failed (") + ctx->codec->name + "): " + avErrorText(r), avErrorText(r));
        if (ctx == vctx_.get()) {
            size_t size = 0;
            // The first four bytes of the quality side data hold the quality in lambda,
            // little-endian. It is divided by FF_QP2LAMBDA and kept times 100, so 4 * FF_QP2LAMBDA
            // is stored as 400.
            if (uint8_t* q = av_packet_get_side_data(packet_.get(), AV_PKT_DATA_QUALITY_STATS, &size);
                q && size >= 4)
                d_.qualityX100 = int64_t(AV_RL32(q)) * 100 / FF_QP2LAMBDA;
        }
        av_packet_rescale_ts(packet_.get(), ctx->time_base, st->time_base);
        packet_->stream_index = st->index;
        // currentUs only grows, to the end of the latest packet written; sizeBytes follows the
        // file position.
        int64_t endUs = toMicroseconds(packet_->pts + std::max<int64_t>(packet_->duration, 0), st->time_base);
        r = av_interleaved_write_frame(out_.get(), packet_.get());
        if (r < 0)
            fail("Writing the output failed: " + avErrorText(r), avErrorText(r));
        if (endUs > d_.currentUs)
            d_.currentUs = endUs;
        if (out_->pb)
            d_.sizeBytes = avio_tell(out_->pb);
    }
}

SubtitleTrack* TaskRun::subtitleFor(int input, int stream) const
{
    for (const auto& t : subtitles_)
        if (t->input() == input && t->stream() == stream)
            return t.get();
    return nullptr;
}

SoundTrack* TaskRun::trackFor(int input, int stream) const
{
    // A joined part's sound stream feeds the track of its place among the part's streams; a
    // source that says nothing of its streams gives one.
    if (d_.join) {
        // A join has one part per input, so input indexes parts_ directly.
        const std::vector<int>& sound = parts_[static_cast<size_t>(input)].sound;
        const auto at = std::find(sound.begin(), sound.end(), stream);
        const size_t k = at == sound.end() ? 0 : static_cast<size_t>(at - sound.begin());
        return k < tracks_.size() ? tracks_[k].get() : nullptr;
    }
    // For merged inputs the exact stream is used, else the input's only track when it has exactly
    // one, so a source that reports another stream number still reaches it. With several tracks
    // and no match, the frame goes nowhere.
    SoundTrack* only = nullptr;
    int count = 0;
    for (const auto& t : tracks_) {
        if (t->input() != input)
            continue;
        if (t->stream() == stream)
            return t.get();
        only = t.get();
        ++count;
    }
    return count == 1 ? only : nullptr;
}

// S16 samples are two bytes each, so 1024 samples in stereo make 4096 bytes; exceptions from the
// hook fail the task.
void TaskRun::soundHook(int64_t ptsUs, uint8_t* s16, int samples, int rate, int channels)
{
    try {
        enc_.OnAudioOutputHook(&enc_, index_, ptsUs, s16, samples * channels * 2, rate, channels, AV_SAMPLE_FMT_S16);
    } catch (const std::exception& e) {
        fail(std::string("Audio hook failed: ") + e.what());
    } catch (...) {
        fail("Audio hook failed");
    }
}

// The picture side is done when there is no picture encoder, when -t or -frames is reached, or
// when its inputs have ended. The sound side is done when its inputs have ended or every track
// says it is done, which is also true with no tracks.
bool TaskRun::done() const
{
    return (!vctx_ || videoDone_ || videoEnded_) &&
           (audioEnded_ || std::all_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return t->done(); }));
}

void TaskRun::run()
{
    fileUtf8_ = d_.outputFile.toStdString();
    if (!d_.hasOutput)
        fail("The task has no output");
    if (d_.inputs.empty())
        fail("The task has no input");
    packet_ = makePacket();
    // A hook runs only when the task asks for it and the encoder has one set.
    inputHookOn_ = d_.videoInputHook && enc_.OnVideoInputHook;
    outputHookOn_ = d_.videoOutputHook && enc_.OnVideoOutputHook;
    audioHookOn_ = d_.audioOutputHook && enc_.OnAudioOutputHook;
    preview_ = task_.Previewer;
    bool hasVideo = false, hasAudio = false;
    if (d_.join) {
        hasVideo = d_.inputs[0].source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        for (auto& in : d_.inputs)
            hasAudio |= in.source->facts().defaultStream(AVMEDIA_TYPE_AUDIO) != nullptr;
    } else {
        // Merged inputs are planned here so that the run fails early when not every sound track
        // can be kept, and so that planOutput knows which streams exist; setupStreams plans them
        // again.
        const StreamPlan plan = chooseStreams(d_);
        if (!plan.leftOut.empty())
            fail(plan.leftOut);  // never fewer tracks than asked for, in silence
        hasVideo = plan.video.input >= 0;
        hasAudio = !plan.audio.empty();
    }
    std::string error;
    if (!planOutput(fileUtf8_, o_, hasVideo, hasAudio, plan_, error))
        fail(error);
    setupStreams();
    openOutput();

    MediaFrame mf;
    int input = 0;
    // The loop ends on a stop, when done() holds, when the pause wait gives up, at the end of the
    // inputs, or on an interrupted read during a stop.
    while (!enc_.stop_ && !done()) {
        if (!enc_.waitWhilePaused())
            break;
        int r = readNext(mf, input);
        if (r == AVERROR_EOF)
            break;
        // An interrupted read during a stop counts as a stop, not a failure.
        if (r == AVERROR_EXIT && enc_.stop_)
            break;
        if (r < 0) {
            std::string why;
            // The first source with an error text explains the failure; otherwise the library's
            // error code does.
            for (auto& p : parts_)
                if (why.empty())
                    why = p.source->error();
            if (why.empty())
                fail("Reading the input failed: " + avErrorText(r), avErrorText(r));
            fail(why);
        }
        if (mf.type == AVMEDIA_TYPE_VIDEO) {
            processVideo(std::move(mf.frame));
        } else if (mf.type == AVMEDIA_TYPE_AUDIO) {
            if (SoundTrack* t = trackFor(input, mf.stream))
                t->take(mf.frame.get());
        } else if (mf.type == AVMEDIA_TYPE_SUBTITLE) {
            if (SubtitleTrack* t = subtitleFor(input, mf.stream))
                t->take(mf.packet.get());
        }
        // Both pointers are released each time round, so neither frame is held through the next
        // read.
        mf.frame.reset();
        mf.packet.reset();
    }
    // Flush filters and encoders; a stopped task still gets a playable file.
    if (vctx_) {
        // A stopped task does not drain the chain, but its encoders are still flushed and its
        // trailer written.
        if (!videoDone_ && !enc_.stop_) {
            if (chain_.push(nullptr) >= 0)
                while (FramePtr out = chain_.pull())
                    emitFiltered(out.get());
        }
        sendToEncoder(vctx_.get(), vst_, nullptr);
    }
    for (auto& t : tracks_)
        t->finish();
    TaskFailure::check(av_write_trailer(out_.get()), "Finishing the output failed");
    if (out_->pb)
        d_.sizeBytes = avio_tell(out_->pb);
    // A run that sent no picture frame and encoded no sound sample fails, unless it was stopped.
    if (!enc_.stop_ && nextVideoIndex_ == 0 &&
        std::none_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return t->samplesEncoded() > 0; }))
        fail("Nothing could be decoded from the input");
}

// This and releaseSources both take sourceMutex, so an interrupt from another thread never runs
// while a source is being freed.
void TaskData::interruptSources()
{
    std::lock_guard lock(sourceMutex);
    for (auto& in : inputs)
        if (in.source)
            in.source->interrupt();
}

void TaskData::releaseSources()
{
    std::lock_guard lock(sourceMutex);
    for (auto& in : inputs)
        in.source.reset();
}

// Runs a task once: Release frees the sources on every way out, throws included, so a second run
// finds them gone and is refused. run is declared after release, so its destructor interrupts the
// sources before Release frees them. Standard exceptions other than TaskFailure become one that
// carries their message.
void runTask(TFFEncoder& encoder, TEncoderTask& task, int taskIndex)
{
    struct Release {
        TaskData& d;
        ~Release() { d.releaseSources(); }
    } release{*task.data};
    for (auto& in : task.data->inputs)
        if (!in.source)
            throw TaskFailure("The task has already run");
    TaskRun run(encoder, task, taskIndex);
    try {
        run.run();
    } catch (const TaskFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw TaskFailure(e.what());
    }
}

}  // namespace media
