/*
 * Decides and checks an output before anything is written. planOutput picks the container and the
 * named or default encoders, and chooseStreams turns the -map list into the input streams each
 * track reads. expectedDuration estimates the length from the inputs' and the output's -ss and -t.
 * validateOutput runs the same choices dry: it sets every option on throwaway codec and muxer
 * contexts and on scratch scaler and resampler contexts, so a bad value is reported before a task
 * starts. The option helpers set private options before generic ones, and no state is kept between
 * calls.
 */
#include "platform/media/conversion/OutputPlan.h"

#include "platform/media/conversion/TaskFailure.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media {

namespace {

// Counts only streams of type t, so n is an index among them. With streams video, audio, video, n
// 1 returns the third stream, because the post-increment compares k before counting it.
const StreamFacts* nthOfType(const SourceFacts& f, AVMediaType t, int n)
{
    int k = 0;
    for (const auto& s : f.streams)
        if (s.type == t && k++ == n)
            return &s;
    return nullptr;
}

}  // namespace

bool applyCodecOptions(AVCodecContext* ctx, const std::vector<AVOptionValue>& opts, char type,
                       std::string& error)
{
    // A generic option with no stream specifier is applied only when the codec context flags it as
    // a parameter for this kind of stream.
    const int typeFlag = type == 'v' ? AV_OPT_FLAG_VIDEO_PARAM : AV_OPT_FLAG_AUDIO_PARAM;
    for (const auto& o : opts) {
        // Options for the other stream type (an 'a' option when type is 'v') and those aimed at
        // the muxer, scaler or resampler are skipped here.
        if (o.target != OptionTarget::Codec || (o.streamType != 0 && o.streamType != type))
            continue;
        int r = AVERROR_OPTION_NOT_FOUND;
        // When both the codec's private options and the generic context know the name, the private
        // option wins.
        if (ctx->priv_data && av_opt_find(ctx->priv_data, o.name.c_str(), nullptr, 0, 0)) {
            r = av_opt_set(ctx->priv_data, o.name.c_str(), o.value.c_str(), 0);
        } else if (const AVOption* g = av_opt_find(ctx, o.name.c_str(), nullptr, 0, 0)) {
            if (o.streamType == 0 && !(g->flags & typeFlag))
                continue;
            r = av_opt_set(ctx, o.name.c_str(), o.value.c_str(), 0);
        } else {
            // A name that neither context knows is ignored rather than reported, so one option
            // string can serve the video and the audio encoder alike.
            continue;
        }
        // The first value that av_opt_set rejects ends the loop, and any options already set stay
        // on ctx.
        if (r < 0) {
            error = "Invalid value '" + o.value + "' for option '" + o.name + "'";
            return false;
        }
    }
    return true;
}

bool applyFormatOptions(AVFormatContext* ctx, const std::vector<AVOptionValue>& opts, std::string& error)
{
    for (const auto& o : opts) {
        if (o.target != OptionTarget::Format)
            continue;
        int r;
        // This uses the same order as the codec options: the muxer's private option first, then
        // the generic format context, and unknown names are skipped.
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

bool planOutput(const std::string& file, const ParsedOutputOptions& o, bool inputHasVideo,
                bool inputHasAudio, OutputPlan& plan, std::string& error)
{
    // Without -f, the container is guessed from the file name's extension.
    plan.format = av_guess_format(o.format.empty() ? nullptr : o.format.c_str(), file.c_str(), nullptr);
    if (!plan.format) {
        error = o.format.empty() ? "Unable to find a suitable output format for '" + file + "'"
                                 : "Requested output format '" + o.format + "' is not known";
        return false;
    }
    if (inputHasVideo && !o.noVideo) {
        if (!o.videoCodec.empty()) {
            plan.video = avcodec_find_encoder_by_name(o.videoCodec.c_str());
        } else {
            AVCodecID id = av_guess_codec(plan.format, nullptr, file.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
            // Audio containers (mp3, flac) name PNG only for cover pictures: no video there.
            if (id == AV_CODEC_ID_PNG && plan.format->audio_codec != AV_CODEC_ID_NONE)
                id = AV_CODEC_ID_NONE;
            // NONE here leaves plan.video null, so the output simply has no picture track.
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
    // This is reached when the inputs lack the kinds kept, when -vn or -an drop them, or when the
    // container names no default codec for either.
    if (!plan.video && !plan.audio) {
        error = "Output file '" + file + "' would have no stream";
        return false;
    }
    return true;
}



AVStream* addEncodedStream(AVFormatContext* fc, const AVCodecContext* ctx, uint32_t tag)
{
    AVStream* st = avformat_new_stream(fc, nullptr);
    if (!st)
        throw TaskFailure("Out of memory");
    // Copies the codec id, size, format and extradata from the opened encoder, and a failure
    // throws.
    TaskFailure::check(avcodec_parameters_from_context(st->codecpar, ctx), "Cannot set up the output stream");
    st->time_base = ctx->time_base;
    // An encoder that names itself (libxvid in a file without global headers) keeps its tag
    // unless one was asked for; with neither, the muxer picks its own.
    if (tag)
        st->codecpar->codec_tag = tag;
    // Any side data that av_stream_new_side_data cannot allocate is dropped without an error.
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
}

StreamPlan chooseStreams(const TaskData& d)
{
    const auto& o = d.output;
    StreamPlan plan;
    auto takeVideo = [&](int input, const StreamFacts* s) {
        // The first picture chosen wins; pictures from later maps can only end up in
        // otherPictures.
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
    auto addAudio = [&](int input, const StreamFacts* s) {
        if (s && std::none_of(plan.audio.begin(), plan.audio.end(),
                              [&](const StreamChoice& c) { return c.input == input && c.stream == s->index; }))
            plan.audio.push_back({input, s->index});
    };
    auto addEveryAudio = [&](int input, const SourceFacts& f) {
        // Keeps the first non-empty reason from the inputs that are mapped whole or by their
        // sound.
        if (plan.leftOut.empty())
            plan.leftOut = f.soundTracksLeftOut;
        for (const auto& s : f.streams)
            if (s.type == AVMEDIA_TYPE_AUDIO)
                addAudio(input, &s);
    };
    auto addOwn = [&](int input, const StreamFacts* s) {
        // Subtitles go to their own list, while attachment streams and attached covers share
        // attachments. Any other type, or a null s from an index that does not exist, adds
        // nothing.
        auto& list = s && s->type == AVMEDIA_TYPE_SUBTITLE ? plan.subtitles : plan.attachments;
        const bool cover = s && s->type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC);
        if (s && (s->type == AVMEDIA_TYPE_SUBTITLE || s->type == AVMEDIA_TYPE_ATTACHMENT || cover) &&
            std::none_of(list.begin(), list.end(),
                         [&](const StreamChoice& c) { return c.input == input && c.stream == s->index; }))
            list.push_back({input, s->index});
    };
    for (const auto& m : o.maps) {
        // A map that names an input past the end is ignored.
        if (m.input >= static_cast<int>(d.inputs.size()))
            continue;
        const SourceFacts& f = d.inputs[m.input].facts;
        // Type 0 without an index is "-map N": the default picture, every sound stream, and every
        // subtitle and attachment of that input.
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
            // Comparing addresses with nthOfType keeps only the m.index-th subtitle stream; a
            // negative index keeps them all.
            for (const auto& s : f.streams)
                if (s.type == AVMEDIA_TYPE_SUBTITLE && (m.index < 0 || &s == nthOfType(f, AVMEDIA_TYPE_SUBTITLE, m.index)))
                    addOwn(m.input, &s);
        }
    }
    // Without maps, video comes from the first input that has a default picture stream, and audio
    // from the first that has a default sound stream. For example, inputs (video only, video and
    // audio) give the video of input 0 and the audio of input 1.
    if (o.maps.empty()) {
        for (size_t i = 0; i < d.inputs.size(); ++i) {
            const SourceFacts& f = d.inputs[i].facts;
            takeVideo(static_cast<int>(i), f.defaultStream(AVMEDIA_TYPE_VIDEO));
            if (plan.audio.empty())
                addAudio(static_cast<int>(i), f.defaultStream(AVMEDIA_TYPE_AUDIO));
        }
    }
    // -vn, -an and -sn are applied after the maps, so they override any map.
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

int64_t expectedDuration(const TaskData& d)
{
    auto inputLength = [](const TaskInput& in) -> int64_t {
        // An input of unknown length (0 or less) counts as its -t, or as 0 when it has none.
        int64_t len = in.facts.durationUs;
        if (len <= 0)
            return in.options.durationUs != AV_NOPTS_VALUE ? in.options.durationUs : 0;
        // For example, 60 s with -ss 10 s and -t 30 s gives 50 s, which is then cut to 30 s.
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
    // The output's -ss is subtracted only from a known total. Its -t caps the total, or stands
    // alone when the total is unknown.
    if (o.startUs != AV_NOPTS_VALUE && total > 0)
        total = std::max<int64_t>(0, total - o.startUs);
    if (o.durationUs != AV_NOPTS_VALUE)
        total = total > 0 ? std::min(total, o.durationUs) : o.durationUs;
    return total;
}

bool validateOutput(const TaskData& d, const std::string& file, const ParsedOutputOptions& o,
                    std::string& error)
{
    bool hasVideo = false, hasAudio = false;
    for (const auto& in : d.inputs) {
        hasVideo |= in.facts.defaultStream(AVMEDIA_TYPE_VIDEO) != nullptr;
        hasAudio |= in.facts.defaultStream(AVMEDIA_TYPE_AUDIO) != nullptr;
    }
    // In a join, only the first part decides whether the output gets a picture track.
    if (d.join && !d.inputs.empty())
        hasVideo = d.inputs[0].facts.defaultStream(AVMEDIA_TYPE_VIDEO) != nullptr;
    OutputPlan plan;
    if (!planOutput(file, o, hasVideo, hasAudio, plan, error))
        return false;
    for (const AVCodec* c : {plan.video, plan.audio}) {
        if (!c)
            continue;
        // The contexts are allocated but never opened, so values are checked against the option
        // tables and not against the encoder's limits when it runs.
        CodecContextPtr ctx(avcodec_alloc_context3(c));
        if (!ctx || !applyCodecOptions(ctx.get(), o.avOptions, c->type == AVMEDIA_TYPE_VIDEO ? 'v' : 'a', error))
            return false;
    }
    AVFormatContext* fc = nullptr;
    if (avformat_alloc_output_context2(&fc, plan.format, nullptr, file.c_str()) < 0 || !fc) {
        error = "Cannot create the output container";
        return false;
    }
    // The holder frees fc on every return below.
    OutputFormatPtr holder(fc);
    if (!applyFormatOptions(fc, o.avOptions, error))
        return false;
    // Scaler and resampler options are tried on scratch contexts.
    SwsContext* sws = sws_alloc_context();
    SwrContext* swr = swr_alloc();
    // When either scratch context cannot be allocated, no option is tried and false is returned.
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
    // Both scratch contexts are freed whatever the outcome.
    sws_freeContext(sws);
    swr_free(&swr);
    return ok;
}

}  // namespace media
