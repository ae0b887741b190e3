/*
 * Turns decoded audio into encoder frames. take converts each input frame to the track's working
 * format, rate and layout through a resampler that is rebuilt whenever the input's format changes,
 * and fills gaps with silence or cuts overlaps against the frame's time. push applies the volume,
 * calls the audio hook, trims to the time or frame limit and queues the samples in a FIFO, through
 * a second converter when the encoder wants another sample format. drain cuts the FIFO into
 * encoder-sized frames stamped in samples. finish comes last: it empties the resampler, sends the
 * last partial frame and flushes the encoder.
 */
#include "platform/media/conversion/SoundTrack.h"

#include "platform/media/conversion/OutputPlan.h"
#include "platform/media/conversion/TaskFailure.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

namespace media {

namespace {

// Bytes a sample takes; formats are packed unless said.
int depthOf(AVSampleFormat f)
{
    return av_get_bytes_per_sample(av_get_packed_sample_fmt(f));
}

bool floating(AVSampleFormat f)
{
    const AVSampleFormat p = av_get_packed_sample_fmt(f);
    return p == AV_SAMPLE_FMT_FLT || p == AV_SAMPLE_FMT_DBL;
}

template <typename T, typename Wide>
void scaleSamples(uint8_t* data, int count, int volume, Wide lo, Wide hi)
{
    auto* p = reinterpret_cast<T*>(data);
    for (int i = 0; i < count; ++i) {
        // Volume is fixed point with 256 as unity, and adding 128 rounds the shift: 1000 at volume
        // 128 gives (128000 + 128) >> 8 = 500. Wide holds the product without overflow, and the
        // clamp makes loud values saturate rather than wrap.
        const Wide v = (Wide(p[i]) * volume + 128) >> 8;
        p[i] = static_cast<T>(std::clamp(v, lo, hi));
    }
}

template <typename T>
void scaleFloats(uint8_t* data, int count, int volume)
{
    auto* p = reinterpret_cast<T*>(data);
    for (int i = 0; i < count; ++i)
        p[i] = static_cast<T>(p[i] * (volume / T(256)));
}

}  // namespace

AVSampleFormat nearestSampleFormat(const AVCodec* codec, AVSampleFormat wanted, AVSampleFormat source)
{
    // A codec that lists no formats gets the wanted one, or 16-bit when none was asked for.
    if (!codec->sample_fmts)
        return wanted != AV_SAMPLE_FMT_NONE ? wanted : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* p = codec->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p)
        if (*p == wanted)
            return wanted;
    // With no known source format, the codec's first listed format is used.
    if (source == AV_SAMPLE_FMT_NONE)
        return codec->sample_fmts[0];
    // The source's own format (packed or planar) first, else the nearest as deep or deeper,
    // else the deepest below; a float source keeps to float where it can.
    const int depth = depthOf(source);
    AVSampleFormat best = AV_SAMPLE_FMT_NONE;
    long bestScore = 0;
    for (const AVSampleFormat* p = codec->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p) {
        if (av_get_packed_sample_fmt(*p) == av_get_packed_sample_fmt(source))
            return *p;
        const int d = depthOf(*p);
        // Depths are in bytes. A deeper format scores 1000 less its extra depth and a shallower
        // one 500 less its shortfall, so any deep-enough format beats every shallower one;
        // doubling leaves the low bit for a float match. For a 2-byte integer source, S32 scores
        // 1997, FLT 1996 and U8 999.
        long score = d >= depth ? 1000 - (d - depth) : 500 - (depth - d);
        score = score * 2 + (floating(*p) == floating(source) ? 1 : 0);
        // Strict greater-than, so on a tie the earlier listed format stays.
        if (best == AV_SAMPLE_FMT_NONE || score > bestScore) {
            best = *p;
            bestScore = score;
        }
    }
    return best;
}

int rawSampleBits(AVSampleFormat encoderFormat, int sourceBits)
{
    // The bits actually used, never more than the encoder's sample holds: a 24-bit source into S32
    // gives 24, into S16 gives 16; 0 when the source's bit count is unknown.
    return sourceBits > 0 ? std::min(sourceBits, depthOf(encoderFormat) * 8) : 0;
}

CodecContextPtr openSoundEncoder(const AVCodec* codec, const AVOutputFormat* format, const StreamFacts& in,
                                 const ParsedOutputOptions& o)
{
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        throw TaskFailure("Out of memory");
    // The rate comes from the options, then the source, then 44100, and is then moved to the
    // closest supported rate, the earlier one on a tie: 44100 against 48000 and 32000 picks 48000.
    int rate = o.sampleRate > 0 ? o.sampleRate : in.sampleRate;
    if (rate <= 0)
        rate = 44100;
    if (codec->supported_samplerates) {
        int best = codec->supported_samplerates[0];
        for (const int* p = codec->supported_samplerates; *p; ++p)
            if (std::abs(*p - rate) < std::abs(best - rate))
                best = *p;
        rate = best;
    }
    int channels = o.channels > 0 ? o.channels : std::max(1, in.channels);
    AVChannelLayout layout{};
    if (codec->ch_layouts) {
        const AVChannelLayout* pick = nullptr;
        // The list ends with a zero-channel entry. An exact channel count wins at once; otherwise
        // the pick starts at the first listed and moves to a layout with more channels than the
        // pick but no more than wanted, so wanting 6 from 1, 2 and 8 picks 2.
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
    const AVSampleFormat sf = nearestSampleFormat(codec, o.sampleFormat, in.sampleFormat);
    ctx->sample_rate = rate;
    av_channel_layout_copy(&ctx->ch_layout, &layout);
    ctx->sample_fmt = sf;
    ctx->bits_per_raw_sample = rawSampleBits(sf, in.bitsPerSample);
    // One tick per sample, so the frame stamps that drain writes are sample counts.
    ctx->time_base = {1, rate};
    // Zero leaves the thread count to libavcodec.
    ctx->thread_count = o.threads >= 0 ? o.threads : 0;
    if (o.audioQuality) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        // The quality value is scaled by FF_QP2LAMBDA into the lambda units global_quality takes.
        ctx->global_quality = static_cast<int>(FF_QP2LAMBDA * *o.audioQuality);
    }
    if (o.audioTag)
        ctx->codec_tag = o.audioTag;
    // Formats with this flag keep the codec headers in the container header, so the encoder must
    // produce them once, globally.
    if (format->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    std::string error;
    // Only codec options meant for audio ('a') are applied; a rejected one ends the task with its
    // message.
    if (!applyCodecOptions(ctx.get(), o.avOptions, 'a', error))
        throw TaskFailure(error);
    int r = avcodec_open2(ctx.get(), codec, nullptr);
    if (r < 0)
        throw TaskFailure(std::string("Cannot open audio encoder ") + codec->name + " (" + avErrorText(r) +
                              "); check sample rate, channels and options",
                          avErrorText(r));
    av_channel_layout_uninit(&layout);
    return ctx;
}

SoundTrack::SoundTrack(int input, int stream, CodecContextPtr encoder, const ParsedOutputOptions& options,
                       Outlet outlet, bool withPicture, int64_t pictureEndUs)
    : input_(input), stream_(stream), encoder_(std::move(encoder)), options_(options), outlet_(std::move(outlet)),
      withPicture_(withPicture)
{
    AVCodecContext* ctx = encoder_.get();
    av_channel_layout_copy(&layout_, &ctx->ch_layout);
    // The sound stays as deep as the encoder takes it; the audio hook takes 16 bits.
    const AVSampleFormat packed = av_get_packed_sample_fmt(ctx->sample_fmt);
    // work_ is always a packed format, so pcm_ holds all channels interleaved in one plane.
    if (!outlet_.hook && (packed == AV_SAMPLE_FMT_S32 || packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL))
        work_ = packed;
    workBytes_ = av_get_bytes_per_sample(work_);
    // Codecs that take any frame size, or report none, get 1024-sample frames; the FIFO starts
    // with room for four such frames.
    frameSize_ = (ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || ctx->frame_size <= 0
                     ? 1024
                     : ctx->frame_size;
    fifo_.reset(av_audio_fifo_alloc(ctx->sample_fmt, ctx->ch_layout.nb_channels, frameSize_ * 4));
    if (!fifo_)
        throw TaskFailure("Out of memory");
    // The WMA encoders' first block never decodes, and ASF cannot mark it as the encoder's
    // padding: in a song it is silence, before the first sound on the output's time line, so
    // the song starts where its source does. Beside a picture the file keeps the start the
    // ffmpeg tool gives it.
    if (!withPicture_ && (ctx->codec_id == AV_CODEC_ID_WMAV1 || ctx->codec_id == AV_CODEC_ID_WMAV2) &&
        ctx->initial_padding > 0) {
        const int lead = ctx->initial_padding;
        uint8_t** planes = nullptr;
        if (av_samples_alloc_array_and_samples(&planes, nullptr, ctx->ch_layout.nb_channels, lead, ctx->sample_fmt,
                                               0) < 0)
            throw TaskFailure("Out of memory");
        av_samples_set_silence(planes, 0, lead, ctx->ch_layout.nb_channels, ctx->sample_fmt);
        const int n = av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), lead);
        av_freep(&planes[0]);
        av_freep(&planes);
        if (n < lead)
            throw TaskFailure("Out of memory");
        // Stamps start at minus the padding, so the silent block ends at zero and the first real
        // sample is stamped 0.
        encoded_ = -lead;
    }
    // A time or frame limit ends every track at once, as the ffmpeg tool ends the file.
    const int64_t endUs = std::min(options_.durationUs != AV_NOPTS_VALUE ? options_.durationUs : INT64_MAX,
                                   pictureEndUs != AV_NOPTS_VALUE ? pictureEndUs : INT64_MAX);
    if (endUs != INT64_MAX)
        limit_ = av_rescale(endUs, ctx->sample_rate, 1000000);
}

SoundTrack::~SoundTrack()
{
    av_channel_layout_uninit(&swrInLayout_);
    av_channel_layout_uninit(&layout_);
}

void SoundTrack::take(const AVFrame* frame)
{
    if (done_)
        return;
    AVChannelLayout inLayout{};
    // A frame with no known layout gets the default layout for its channel count, at least one
    // channel, so the resampler always has a layout to work from.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
        av_channel_layout_default(&inLayout, std::max(1, frame->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    const int outRate = encoder_->sample_rate;
    // The converter is built on the first frame and rebuilt on any change of rate, format or
    // layout.
    if (!inSwr_ || frame->sample_rate != swrInRate_ || frame->format != swrInFormat_ ||
        av_channel_layout_compare(&inLayout, &swrInLayout_) != 0) {
        // Joined inputs of other audio formats: flush the old converter and start a new one.
        flushResampler();
        SwrContext* s = nullptr;
        int r = swr_alloc_set_opts2(&s, &layout_, work_, outRate, &inLayout,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        // Options are applied until one fails; a failure then ends the task just as a failed init
        // does.
        for (const auto& o : options_.avOptions)  // resampler options of the option string
            if (r >= 0 && o.target == OptionTarget::Resampler)
                r = av_opt_set(s, o.name.c_str(), o.value.c_str(), 0);
        if (r < 0 || swr_init(s) < 0) {
            swr_free(&s);
            av_channel_layout_uninit(&inLayout);
            throw TaskFailure("Cannot convert the audio of the input");
        }
        inSwr_.reset(s);
        swrInRate_ = frame->sample_rate;
        swrInFormat_ = frame->format;
        av_channel_layout_uninit(&swrInLayout_);
        av_channel_layout_copy(&swrInLayout_, &inLayout);
    }
    av_channel_layout_uninit(&inLayout);
    // A song starts with its first sound, whatever its first stamp says (a decoder's delay, a
    // start the container gives); beside a picture the sound keeps its time.
    if (originUs_ == AV_NOPTS_VALUE)
        originUs_ = withPicture_ ? 0 : frame->pts;
    // Keep sound and picture in step: a gap in the input's audio becomes silence, and sound
    // that comes again over what is written (where the parts of a restarted clock meet, each
    // part's sound a little longer than its picture) is cut.
    const int64_t expected = av_rescale(frame->pts - originUs_, outRate, 1000000);
    // How far the output has got, counting the samples still inside the resampler (its delay in
    // output samples), so the frame is compared with where its first sample will come out.
    const int64_t reached = position_ + swr_get_delay(inSwr_.get(), outRate);
    int64_t gap = expected - reached;
    int skip = 0;
    // Gaps and overlaps under a twentieth of a second (2400 samples at 48000 Hz) are left alone. A
    // larger gap, capped at ten minutes, is injected as silence measured in input samples.
    if (gap > outRate / 20) {
        gap = std::min<int64_t>(gap, int64_t(outRate) * 600);
        swr_inject_silence(inSwr_.get(), static_cast<int>(av_rescale(gap, swrInRate_, outRate)));
    } else if (gap < -outRate / 20) {
        // For an overlap, that many input samples are skipped at the frame's start, at most the
        // whole frame: at 44100 in and 48000 out, an overlap of 4800 output samples skips 4410
        // input ones.
        skip = int(std::min<int64_t>(av_rescale(-gap, swrInRate_, outRate), frame->nb_samples));
    }
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 1;
    // Bytes of one sample position in a plane: one channel's value when planar, all channels
    // interleaved when packed.
    const int step = av_get_bytes_per_sample(format) * (planar ? 1 : channels);
    std::vector<const uint8_t*> planes(planar ? size_t(channels) : 1);
    for (size_t p = 0; p < planes.size(); ++p)
        planes[p] = frame->extended_data[p] + size_t(skip) * size_t(step);
    const int count = frame->nb_samples - skip;
    const int maxOut = swr_get_out_samples(inSwr_.get(), count);
    // swr_get_out_samples bounds the output including buffered samples; the 64 extra bytes are
    // slack.
    pcm_.resize(size_t(std::max(maxOut, 0)) * layout_.nb_channels * workBytes_ + 64);
    uint8_t* outPtr = pcm_.data();
    const int n = swr_convert(inSwr_.get(), &outPtr, maxOut, planes.data(), count);
    TaskFailure::check(n, "Audio conversion failed");
    // The time of the first sample converted now, taken from the count of samples produced so far.
    const int64_t ptsUs = av_rescale(position_, 1000000, outRate);
    position_ += n;
    push(pcm_.data(), n, ptsUs);
}

void SoundTrack::push(uint8_t* pcm, int samples, int64_t ptsUs)
{
    if (samples <= 0 || done_)
        return;
    AVCodecContext* ctx = encoder_.get();
    const int ch = layout_.nb_channels;
    if (options_.volume != 256) {
        const int n = samples * ch;
        switch (work_) {
        case AV_SAMPLE_FMT_S32:
            scaleSamples<int32_t, int64_t>(pcm, n, options_.volume, INT32_MIN, INT32_MAX);
            break;
        case AV_SAMPLE_FMT_FLT:
            scaleFloats<float>(pcm, n, options_.volume);
            break;
        case AV_SAMPLE_FMT_DBL:
            scaleFloats<double>(pcm, n, options_.volume);
            break;
        default:
            scaleSamples<int16_t, int>(pcm, n, options_.volume, -32768, 32767);
            break;
        }
    }
    // The hook sees the samples after the volume is applied and before the limit trims them; ptsUs
    // is used only here.
    if (outlet_.hook)
        outlet_.hook(ptsUs, pcm, samples, ctx->sample_rate, ch);
    if (limit_ >= 0) {
        // The room left counts the samples already encoded and those still queued: with limit
        // 240000, 239000 encoded and 500 queued, only 500 more are kept.
        const int64_t room = limit_ - (encoded_ + av_audio_fifo_size(fifo_.get()));
        if (room <= 0) {
            done_ = true;
            return;
        }
        samples = static_cast<int>(std::min<int64_t>(samples, room));
    }
    // To the encoder's own sample format.
    if (ctx->sample_fmt == work_) {
        void* planes[1] = {pcm};
        if (av_audio_fifo_write(fifo_.get(), planes, samples) < samples)
            throw TaskFailure("Out of memory");
    } else {
        if (!outSwr_) {
            SwrContext* s = nullptr;
            if (swr_alloc_set_opts2(&s, &ctx->ch_layout, ctx->sample_fmt, ctx->sample_rate, &layout_, work_,
                                    ctx->sample_rate, 0, nullptr) < 0 ||
                swr_init(s) < 0) {
                swr_free(&s);
                throw TaskFailure("Cannot convert audio for the encoder");
            }
            outSwr_.reset(s);
        }
        uint8_t** planes = nullptr;
        int linesize = 0;
        if (av_samples_alloc_array_and_samples(&planes, &linesize, ctx->ch_layout.nb_channels, samples,
                                               ctx->sample_fmt, 0) < 0)
            throw TaskFailure("Out of memory");
        const uint8_t* in[1] = {pcm};
        const int n = swr_convert(outSwr_.get(), planes, samples, in, samples);
        if (n > 0)
            av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), n);
        av_freep(&planes[0]);
        av_freep(&planes);
    }
    drain(false);
    // Reaching the limit exactly marks the track done, so later take and push calls return at
    // once.
    if (limit_ >= 0 && encoded_ + av_audio_fifo_size(fifo_.get()) >= limit_)
        done_ = true;
}

void SoundTrack::flushResampler()
{
    // What the first converter still holds goes out before it is replaced or at the end.
    if (!inSwr_)
        return;
    // With no input, swr_get_out_samples gives what the converter still holds; the null input
    // below drains it through push, which applies the volume and the limit too.
    const int maxOut = swr_get_out_samples(inSwr_.get(), 0);
    if (maxOut <= 0)
        return;
    pcm_.resize(size_t(maxOut) * layout_.nb_channels * workBytes_ + 64);
    uint8_t* outPtr = pcm_.data();
    const int n = swr_convert(inSwr_.get(), &outPtr, maxOut, nullptr, 0);
    if (n > 0) {
        const int64_t ptsUs = av_rescale(position_, 1000000, encoder_->sample_rate);
        position_ += n;
        push(pcm_.data(), n, ptsUs);
    }
}

void SoundTrack::drain(bool flush)
{
    AVCodecContext* ctx = encoder_.get();
    // Encoders that accept a short last frame, or any frame size, get the last frame as it is;
    // others get it padded with silence to a full frame.
    const bool small = ctx->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME ||
                       ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    while (av_audio_fifo_size(fifo_.get()) >= frameSize_ || (flush && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int n = std::min(frameSize_, av_audio_fifo_size(fifo_.get()));
        FramePtr f = makeFrame();
        if (!f)
            throw TaskFailure("Out of memory");
        f->nb_samples = (flush && !small) ? frameSize_ : n;
        f->format = ctx->sample_fmt;
        f->sample_rate = ctx->sample_rate;
        av_channel_layout_copy(&f->ch_layout, &ctx->ch_layout);
        TaskFailure::check(av_frame_get_buffer(f.get(), 0), "Cannot allocate audio");
        // Silence is written first so that, when padded, the part the FIFO does not fill stays
        // silent.
        av_samples_set_silence(f->extended_data, 0, f->nb_samples, f->ch_layout.nb_channels, ctx->sample_fmt);
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(f->extended_data), n);
        // Stamps count samples, matching the 1/rate time base, and start negative after the WMA
        // padding.
        f->pts = encoded_;
        encoded_ += n;
        outlet_.encode(ctx, output_, f.get());
    }
}

void SoundTrack::finish()
{
    flushResampler();
    drain(true);
    // A null frame tells the encoder to give out what it still holds.
    outlet_.encode(encoder_.get(), output_, nullptr);
}

}  // namespace media
