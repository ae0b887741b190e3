/*
 * probeFile opens a file once to list its decodable picture and sound streams; openVideoClip and
 * openAudioClip then wrap one stream each in a clip that decodes on demand through its own
 * SourceReader. Each reader registers its open input with the shared RunContext and checks that
 * context before every read, so a stop or a newer request breaks out of decoding. Video clips
 * convert pictures to YUV420P at the stream's size and answer frame requests by decoding forward,
 * reopening at a seek point when a request goes back or too far ahead. Audio clips convert to
 * planar float and keep a sliding per-channel window of decoded samples, filling gaps with
 * silence.
 */
#include "platform/avs/SourceClips.h"

#include "platform/avs/ScriptError.h"
#include "platform/media/conversion/EncoderPicture.h"
#include "platform/media/input/InputSource.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace avs {

namespace {

constexpr int64_t kSeekAheadUs = 10 * 1000000;  // further than this: seek instead of decoding on

// Opens the decoder of one stream and keeps the run context informed so a stop unblocks it.
class SourceReader {
public:
    SourceReader(std::string path, int stream, AVMediaType type, std::shared_ptr<RunContext> ctx)
        : path_(std::move(path)), stream_(stream), type_(type), ctx_(std::move(ctx)) {}
    ~SourceReader() { close(); }

    void open(int64_t startUs)
    {
        // An open file moves there; one that cannot is opened again.
        if (src_ && src_->seek(std::max<int64_t>(startUs, 0) - startUs_, false) == 0) {
            ended_ = false;
            return;
        }
        close();
        media::InputRequest req;
        req.url = path_;
        if (startUs > 0)
            req.options.startUs = startUs;
        std::string error;
        src_ = media::openSchemeOrFileSource(req, error);
        if (!src_)
            throw ScriptError(error);
        // Only the wanted stream is selected; -1 leaves out the stream kind this reader does not
        // serve.
        int r = type_ == AVMEDIA_TYPE_VIDEO ? src_->selectStreams(stream_, -1) : src_->selectStreams(-1, stream_);
        if (r < 0)
            throw ScriptError(path_ + ": " + (src_->error().empty() ? media::avErrorText(r) : src_->error()));
        startUs_ = std::max<int64_t>(startUs, 0);
        ended_ = false;
        // close removes the source from the context before freeing it, so the context never holds
        // a pointer to a freed source.
        ctx_->add(src_.get());
    }

    bool isOpen() const { return src_ != nullptr; }
    bool ended() const { return ended_; }

    // The next frame of the stream, its time from the source start in pts; false at the end.
    // Throws Superseded, with nothing taken from the source, when a newer place is asked.
    bool read(media::FramePtr& frame)
    {
        while (!ended_) {
            if (ctx_->stopped())
                throw ScriptError("stopped");
            if (ctx_->superseded())
                throw Superseded();
            media::MediaFrame mf;
            int r = src_->read(mf);
            if (r == AVERROR_EOF) {
                ended_ = true;
                break;
            }
            if (r == AVERROR_EXIT)
                throw ScriptError("stopped");
            // A give-up for a wish the script has already moved past reads on.
            if (r == AVERROR(EAGAIN))
                continue;
            if (r < 0)
                throw ScriptError(src_->error().empty() ? path_ + ": " + media::avErrorText(r) : src_->error());
            // Frames of other kinds and empty frames are skipped without ending the read.
            if (mf.type != type_ || !mf.frame)
                continue;
            frame = std::move(mf.frame);
            frame->pts += startUs_;
            return true;
        }
        return false;
    }

private:
    void close()
    {
        if (src_) {
            ctx_->remove(src_.get());
            src_.reset();
        }
    }

    std::string path_;
    int stream_;
    AVMediaType type_;
    std::shared_ptr<RunContext> ctx_;
    std::unique_ptr<media::InputSource> src_;
    int64_t startUs_ = 0;
    bool ended_ = false;
};

class FileVideoClip final : public Clip {
public:
    FileVideoClip(const std::string& path, const ProbedFile& file, const ProbedStream& s, AVRational fps,
                  std::shared_ptr<RunContext> ctx)
        : path_(path), reader_(path, s.index, AVMEDIA_TYPE_VIDEO, std::move(ctx))
    {
        vi_.width = s.width;
        vi_.height = s.height;
        // The scaler takes the picture to YV12 as the engine's encoder path does.
        vi_.colour = media::encoderColour(s.pixelFormat, s.colour, s.width, s.height, AV_PIX_FMT_YUV420P);
        vi_.tags = file.tags;
        vi_.chapters = file.chapters;
        vi_.fps = fps;
        // The container's frame count is trusted only when the stream starts at zero and its rate
        // equals the clip rate; otherwise the count is derived, e.g. a 10 s stream at 25 fps gives
        // llround(10e6 * 25 / 1e6) = 250. The floor of 1 keeps the clamp range in frame valid.
        if (s.frameCount > 0 && s.startUs == 0 && av_cmp_q(fps, s.fps) == 0)
            vi_.frames = s.frameCount;
        else
            vi_.frames = std::llround(static_cast<double>(s.endUs()) * av_q2d(fps) / 1e6);
        if (vi_.frames <= 0)
            vi_.frames = 1;
    }

    ~FileVideoClip() override { sws_freeContext(sws_); }

    media::FramePtr frame(int64_t n) override
    {
        n = std::clamp<int64_t>(n, 0, vi_.frames - 1);
        const int64_t t = vi_.frameTimeUs(n);
        const int64_t step = std::max<int64_t>(vi_.frameTimeUs(1), 1);
        // Reopens when nothing is open, when going backwards, or when the target is more than
        // kSeekAheadUs past the current picture. The reopen starts two frame steps early so the
        // picture shown at t is decoded too; near the start it opens at 0.
        if (!reader_.isOpen() || n < lastN_ || (cur_ && t > curPts_ + kSeekAheadUs)) {
            reader_.open(t > kSeekAheadUs || n < lastN_ ? t - 2 * step : 0);
            cur_.reset();
            next_.reset();
        }
        lastN_ = n;
        // One decoded picture is held ahead in next_ and moved into cur_ while it starts no later
        // than t plus half a frame. The first picture is accepted even if it is later, and because
        // cur_ and next_ persist, consecutive requests continue decoding without reopening.
        while (true) {
            if (!next_ && !reader_.ended()) {
                media::FramePtr f;
                if (reader_.read(f)) {
                    nextPts_ = f->pts;
                    next_ = toPicture(std::move(f));
                }
            }
            if (!next_)
                break;
            if (!cur_ || nextPts_ <= t + step / 2) {
                cur_ = std::move(next_);
                curPts_ = nextPts_;
                continue;
            }
            break;
        }
        if (!cur_)
            throw ScriptError(path_ + ": no picture could be decoded");
        // The caller receives a copy, so cur_ can be returned again when several clip frames map
        // to one source picture.
        media::FramePtr out = media::cloneFrame(cur_.get());
        if (!out)
            throw ScriptError("out of memory");
        return out;
    }

    // A picture clip answers sound requests with a zero-channel block.
    void samples(int64_t, int64_t count, AudioBlock& out) override { out.reset(0, count); }

private:
    media::FramePtr toPicture(media::FramePtr f)
    {
        if (f->format == AV_PIX_FMT_YUV420P && f->width == vi_.width && f->height == vi_.height)
            return f;
        // The scaler context is reused while input size and format stay the same, and rebuilt when
        // they change.
        sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format), vi_.width,
                                    vi_.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!sws_)
            throw ScriptError(path_ + ": cannot convert the picture format");
        media::FramePtr out = newPicture(vi_.width, vi_.height);
        sws_scale(sws_, f->data, f->linesize, 0, f->height, out->data, out->linesize);
        return out;
    }

    std::string path_;
    SourceReader reader_;
    media::FramePtr cur_, next_;
    int64_t curPts_ = 0, nextPts_ = 0;
    int64_t lastN_ = -1;
    SwsContext* sws_ = nullptr;
};

class FileAudioClip final : public Clip {
public:
    FileAudioClip(const std::string& path, const ProbedStream& s, std::shared_ptr<RunContext> ctx)
        : path_(path), reader_(path, s.index, AVMEDIA_TYPE_AUDIO, std::move(ctx))
    {
        vi_.width = vi_.height = 0;
        ai_.rate = s.rate;
        ai_.channels = s.channels;
        // Sample count follows the stream's end time at its own rate, e.g. 2 s at 48000 Hz gives
        // 96000.
        ai_.samples = std::llround(static_cast<double>(s.endUs()) * s.rate / 1e6);
        ai_.language = s.language;
        ai_.title = s.title;
        buffer_.resize(static_cast<size_t>(ai_.channels));
    }

    ~FileAudioClip() override { swr_free(&swr_); }

    media::FramePtr frame(int64_t) override { throw ScriptError(path_ + ": the clip has no picture"); }

    void samples(int64_t start, int64_t count, AudioBlock& out) override
    {
        out.reset(ai_.channels, count);
        const int64_t from = std::max<int64_t>(start, 0);
        const int64_t end = std::min(start + count, ai_.samples);
        if (end <= from)
            return;
        // Reopens when nothing is open, when the request starts before the buffered window, or
        // when it lies more than 10 s of samples (480000 at 48000 Hz) past the decode position.
        if (!reader_.isOpen() || from < bufStart() || from > decodePos_ + kSeekAheadUs / 1000000 * ai_.rate)
            reopen(from);
        // Dropping earlier samples keeps the buffer to the region still needed, since requests are
        // expected to move forward.
        dropBefore(from);
        while (decodePos_ < end && !reader_.ended())
            pull(from);
        const int64_t b0 = bufStart();
        for (int c = 0; c < ai_.channels; ++c) {
            const auto& b = buffer_[static_cast<size_t>(c)];
            float* dst = out.plane(c);
            // Only the overlap of the request with the buffered window is copied; the offset i -
            // start allows a negative start, e.g. start -100 writes sample 0 to dst[100].
            for (int64_t i = std::max(from, b0); i < std::min(end, decodePos_); ++i)
                dst[i - start] = b[static_cast<size_t>(i - b0)];
        }
    }

private:
    // Samples held: [bufStart(), decodePos_).
    int64_t bufStart() const { return decodePos_ - static_cast<int64_t>(buffer_.empty() ? 0 : buffer_[0].size()); }

    void reopen(int64_t from)
    {
        // Start a little early: the first frame may begin before the requested sample.
        const int64_t us = av_rescale(from, 1000000, ai_.rate) - 200000;
        // The reader starts 200 ms before the wanted sample; decodePos_ is provisionally the
        // target, and positioned_ lets the first decoded frame correct it. The converter is freed
        // so it is rebuilt from that frame's format.
        reader_.open(us > 0 ? us : 0);
        positioned_ = false;
        decodePos_ = from;
        for (auto& b : buffer_)
            b.clear();
        swr_free(&swr_);
    }

    void dropBefore(int64_t pos)
    {
        // Example: a buffer holding samples [1000, 2000) and pos 1500 drops 500 from each channel;
        // the clamp keeps n within what is held.
        const int64_t n = std::clamp<int64_t>(pos - bufStart(), 0, decodePos_ - bufStart());
        for (auto& b : buffer_)
            b.erase(b.begin(), b.begin() + n);
    }

    // Decodes one frame and appends its samples; those before keepFrom are not kept.
    void pull(int64_t keepFrom)
    {
        media::FramePtr f;
        if (!reader_.read(f))
            return;
        const int64_t at = av_rescale(f->pts, ai_.rate, 1000000);
        if (!positioned_) {
            positioned_ = true;
            // After a reopen, a first frame starting past the target is preceded by silence up to
            // its start; one starting earlier pulls decodePos_ back to it, and append then
            // discards the samples before keepFrom.
            if (at > decodePos_)
                appendSilence(at - decodePos_, keepFrom);
            else
                decodePos_ = at;
        } else if (at > decodePos_ + ai_.rate / 10) {
            appendSilence(at - decodePos_, keepFrom);  // a gap in the stream keeps its length
        }
        convert(f.get(), keepFrom);
    }

    void append(const std::vector<std::vector<float>>& planes, int64_t n, int64_t keepFrom)
    {
        // skip counts this chunk's samples that lie before keepFrom, yet decodePos_ advances by
        // the full n. Example: decodePos_ 900, keepFrom 1000, n 1024 keeps 924 and leaves
        // decodePos_ at 1924. Empty planes stand for silence.
        const int64_t skip = std::clamp<int64_t>(keepFrom - decodePos_, 0, n);
        for (int c = 0; c < ai_.channels; ++c) {
            auto& b = buffer_[static_cast<size_t>(c)];
            if (planes.empty())
                b.insert(b.end(), static_cast<size_t>(n - skip), 0.0f);
            else
                b.insert(b.end(), planes[static_cast<size_t>(c)].begin() + skip, planes[static_cast<size_t>(c)].begin() + n);
        }
        decodePos_ += n;
    }

    void appendSilence(int64_t n, int64_t keepFrom) { append({}, n, keepFrom); }

    void convert(AVFrame* f, int64_t keepFrom)
    {
        // The converter is built from the first frame's layout, format and rate, and outputs
        // planar float at the clip's rate.
        if (!swr_) {
            AVChannelLayout in{}, outLayout{};
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&in, f->ch_layout.nb_channels);
            else
                av_channel_layout_copy(&in, &f->ch_layout);
            // Keep the source's own layout: a default one of the same count could reorder
            // channels (quad is not 4.0) and the mixes address channels by position.
            if (in.nb_channels == ai_.channels)
                av_channel_layout_copy(&outLayout, &in);
            else
                av_channel_layout_default(&outLayout, ai_.channels);
            int r = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLTP, ai_.rate, &in,
                                        static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            av_channel_layout_uninit(&outLayout);
            if (r < 0 || swr_init(swr_) < 0)
                throw ScriptError(path_ + ": cannot convert the sound format");
        }
        // swr_get_out_samples bounds the output, including samples the resampler still holds; got
        // may be smaller than the input count.
        const int cap = std::max(swr_get_out_samples(swr_, f->nb_samples), 1);
        std::vector<std::vector<float>> planes(static_cast<size_t>(ai_.channels),
                                               std::vector<float>(static_cast<size_t>(cap)));
        std::vector<uint8_t*> ptrs;
        for (auto& p : planes)
            ptrs.push_back(reinterpret_cast<uint8_t*>(p.data()));
        const int got = swr_convert(swr_, ptrs.data(), cap, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (got < 0)
            throw ScriptError(path_ + ": cannot convert the sound format");
        append(planes, got, keepFrom);
    }

    std::string path_;
    SourceReader reader_;
    SwrContext* swr_ = nullptr;
    std::vector<std::vector<float>> buffer_;  // per channel
    int64_t decodePos_ = 0;                   // position of the next decoded sample
    bool positioned_ = false;
};

}  // namespace

const ProbedStream* ProbedFile::first(AVMediaType type) const
{
    for (const auto& s : streams)
        if (s.type == type)
            return &s;
    return nullptr;
}

const ProbedStream* ProbedFile::byIndex(int index) const
{
    for (const auto& s : streams)
        if (s.index == index)
            return &s;
    return nullptr;
}

const ProbedStream* ProbedFile::soundTrack(int n) const
{
    // n 0 gives the default track; n 1 and up count the other sound streams in stream order.
    // Example: sound indices 1, 2, 3 with default 2 give 1 for n 1 and 3 for n 2. Negative n, or
    // no default, gives null.
    const ProbedStream* def = byIndex(defaultSound);
    if (n <= 0 || !def)
        return n == 0 ? def : nullptr;
    for (const auto& s : streams)
        if (s.type == AVMEDIA_TYPE_AUDIO && &s != def && --n == 0)
            return &s;
    return nullptr;
}

int ProbedFile::soundTracks() const
{
    // The count includes the default track.
    return static_cast<int>(std::count_if(streams.begin(), streams.end(),
                                          [](const ProbedStream& s) { return s.type == AVMEDIA_TYPE_AUDIO; }));
}

ProbedFile probeFile(const std::string& path)
{
    media::InputRequest req;
    req.url = path;
    std::string error;
    // The source is closed when probeFile returns; only its facts are copied out.
    const std::unique_ptr<media::InputSource> src = media::openSchemeOrFileSource(req, error);
    if (!src)
        throw ScriptError("cannot open \"" + path + "\": " + error);
    const media::SourceFacts& facts = src->facts();
    ProbedFile out;
    for (const media::StreamFacts& f : facts.streams) {
        ProbedStream s;
        s.index = f.index;
        s.type = f.type;
        // A stream without its own duration takes the file's; its start is clamped so start plus
        // duration stays within the file.
        s.durationUs = f.durationUs > 0 ? f.durationUs : facts.durationUs;
        if (f.durationUs > 0 && f.startUs != AV_NOPTS_VALUE)
            s.startUs = std::clamp<int64_t>(f.startUs, 0, std::max<int64_t>(facts.durationUs - s.durationUs, 0));
        if (f.type == AVMEDIA_TYPE_VIDEO) {
            // Pictures without a size and attached pictures are left out, as are sound streams
            // without a rate or channels and all other stream kinds.
            if (f.width <= 0 || f.height <= 0 || (f.disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            s.pixelFormat = f.pixelFormat;
            s.colour = f.colour;
            s.width = f.width;
            s.height = f.height;
            s.fps = f.frameRate.num > 0 && f.frameRate.den > 0 ? f.frameRate : AVRational{25, 1};
            s.frameCount = f.frameCount;
        } else if (f.type == AVMEDIA_TYPE_AUDIO) {
            if (f.sampleRate <= 0 || f.channels <= 0)
                continue;
            s.rate = f.sampleRate;
            s.channels = f.channels;
            s.language = f.language;
            s.title = f.title;
        } else {
            continue;
        }
        out.streams.push_back(s);
    }
    // A default stream is recorded only if it survived the filtering above, so defaultPicture and
    // defaultSound always name a listed stream when set.
    if (const media::StreamFacts* film = facts.defaultStream(AVMEDIA_TYPE_VIDEO); film && out.byIndex(film->index))
        out.defaultPicture = film->index;
    out.tags = facts.tags;
    out.chapters = facts.chapters;
    const media::StreamFacts* sound = facts.defaultStream(AVMEDIA_TYPE_AUDIO);
    if (sound && out.byIndex(sound->index))
        out.defaultSound = sound->index;
    else if (const ProbedStream* any = out.first(AVMEDIA_TYPE_AUDIO))
        out.defaultSound = any->index;  // the default one cannot be decoded: the first that can
    return out;
}

ClipPtr openVideoClip(const std::string& path, const ProbedFile& file, const ProbedStream& stream, AVRational fps,
                      std::shared_ptr<RunContext> context)
{
    return std::make_shared<FileVideoClip>(path, file, stream, fps, std::move(context));
}

ClipPtr openAudioClip(const std::string& path, const ProbedStream& stream, std::shared_ptr<RunContext> context)
{
    return std::make_shared<FileAudioClip>(path, stream, std::move(context));
}

}  // namespace avs
