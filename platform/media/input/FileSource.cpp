// Media files through libavformat: demuxing and decoding run on a thread of their own and
// hand frames over through a short queue, so decoding overlaps filtering and encoding.

#include "platform/media/NumericLocale.h"
#include "platform/media/input/FileLength.h"
#include "platform/media/input/FilmPicture.h"
#include "platform/media/input/InputSource.h"
#include "platform/media/input/UprightPictures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace media {

namespace {

constexpr int kMaxQueuedVideo = 6;
constexpr size_t kMaxQueued = 96;

// A subtitle packet lies in the stream after the pictures it shows on: its time may be behind
// the decoded frames' by this much.
constexpr int64_t kSubtitleBehindUs = 3000000;

// A stream's own length: its duration, Matroska's per-stream tag, else the file's.
int64_t streamDurationUs(const AVFormatContext* fmt, const AVStream* st)
{
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return av_rescale_q(st->duration, st->time_base, AVRational{1, 1000000});
    if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "DURATION", nullptr, 0)) {
        int64_t us = 0;
        if (parseDuration(e->value, us) && us > 0)
            return us;
    }
    return fmt->duration > 0 ? fmt->duration : 0;
}

Tags tagsOf(const AVDictionary* dict)
{
    Tags tags;
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)))
        tags.emplace_back(e->key, e->value);
    return tags;
}

class FileSource final : public InputSource {
public:
    ~FileSource() override
    {
        interrupt();
        if (thread_.joinable())
            thread_.join();
    }

    // The demuxing thread stops, the demuxer and decoders move and it starts again: the file
    // stays open.
    int seek(int64_t us, bool keyFrame) override
    {
        if (!fmt_ || (fmt_->pb && !(fmt_->pb->seekable & AVIO_SEEKABLE_NORMAL)))
            return AVERROR(ENOSYS);
        if (thread_.joinable()) {
            {
                // Under the lock: the thread may be about to wait for room in the queue.
                std::lock_guard lock(mutex_);
                halt_ = true;
            }
            cv_.notify_all();
            thread_.join();
            halt_ = false;
        }
        {
            std::lock_guard lock(mutex_);
            if (stop_)
                return AVERROR_EXIT;
            queue_.clear();
            queuedVideo_ = 0;
            superseded_ = false;
            finished_ = false;
            finishCode_ = AVERROR_EOF;
        }
        readError_ = 0;
        fromUs_ = originUs() + us;
        fromKeyFrame_ = keyFrame;
        seekWanted_ = false;
        standIn_.reset();
        placeReached_ = false;
        const int r = moveDemuxer();
        if (started_)
            thread_ = std::thread([this] { decodeLoop(); });
        return r;
    }

    bool open(const InputRequest& req, std::string& error, std::unique_ptr<ByteStream> stream = {},
              const std::string& streamFormat = {})
    {
        opts_ = req.options;
        url_ = req.url;
        lastPictureStays_ = req.lastPictureStays;
        stream_ = std::move(stream);
        cancel_ = req.cancel;
        AVFormatContext* ctx = avformat_alloc_context();
        if (!ctx) {
            error = "Out of memory";
            return false;
        }
        ctx->interrupt_callback.callback = &FileSource::interruptCallback;
        ctx->interrupt_callback.opaque = this;
        const std::string formatName = stream_ ? streamFormat : opts_.format;
        const AVInputFormat* ifmt = nullptr;
        if (!formatName.empty()) {
            ifmt = av_find_input_format(formatName.c_str());
            if (!ifmt) {
                avformat_free_context(ctx);
                error = "Unknown input format: '" + formatName + "'";
                return false;
            }
        }
        if (stream_) {
            constexpr int kBufferSize = 64 * 1024;
            auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
            avio_ = buffer ? avio_alloc_context(buffer, kBufferSize, 0, stream_.get(), &FileSource::streamRead,
                                                nullptr, &FileSource::streamSeek)
                           : nullptr;
            if (!avio_) {
                av_free(buffer);
                avformat_free_context(ctx);
                error = "Out of memory";
                return false;
            }
            avioOwner_.reset(avio_);
            ctx->pb = avio_;
            ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
        }
        AVDictionary* dict = nullptr;
        for (const auto& o : opts_.avOptions)
            if (o.target == OptionTarget::Format)
                av_dict_set(&dict, o.name.c_str(), o.value.c_str(), 0);
        if (opts_.width > 0)
            av_dict_set(&dict, "video_size",
                        (std::to_string(opts_.width) + "x" + std::to_string(opts_.height)).c_str(), 0);
        if (opts_.frameRate.num > 0)
            av_dict_set(&dict, "framerate",
                        (std::to_string(opts_.frameRate.num) + "/" + std::to_string(opts_.frameRate.den)).c_str(), 0);
        if (opts_.pixelFormat != AV_PIX_FMT_NONE)
            av_dict_set(&dict, "pixel_format", av_get_pix_fmt_name(opts_.pixelFormat), 0);
        if (opts_.sampleRate > 0)
            av_dict_set_int(&dict, "sample_rate", opts_.sampleRate, 0);
        if (opts_.channels > 0)
            av_dict_set_int(&dict, "channels", opts_.channels, 0);
        int ret = avformat_open_input(&ctx, stream_ ? "" : url_.c_str(), ifmt, &dict);
        av_dict_free(&dict);
        if (ret < 0) {
            error = url_ + ": " + (stream_ && !stream_->error().empty() ? stream_->error() : avErrorText(ret));
            return false;
        }
        fmt_.reset(ctx);
        ret = avformat_find_stream_info(ctx, nullptr);
        if (stream_ && !stream_->error().empty()) {
            error = url_ + ": " + stream_->error();
            return false;
        }
        if (ret < 0) {
            error = url_ + ": could not find stream parameters (" + avErrorText(ret) + ")";
            return false;
        }
        if (opts_.startUs != AV_NOPTS_VALUE) {
            fromUs_ = opts_.startUs;
            fromKeyFrame_ = opts_.startAtKeyFrame;
            seekWanted_ = opts_.startUs > 0;
        }
        facts_.formatName = ctx->iformat ? ctx->iformat->name : "";
        length_ = measureFileLength(ctx, stream_ ? std::string() : url_);
        facts_.durationUs = length_.known() ? length_.us : 0;
        startOffsetUs_ = sourceStartUs(ctx);
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            AVStream* st = ctx->streams[i];
            const AVCodecParameters* p = st->codecpar;
            StreamFacts f;
            f.index = static_cast<int>(i);
            f.id = st->id;
            f.type = p->codec_type;
            f.codecName = avcodec_get_name(p->codec_id);
            if (p->codec_id == AV_CODEC_ID_NONE && p->codec_tag) {
                char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
                f.codecName = av_fourcc_make_string(tag, p->codec_tag);  // a camera's timecode: "tmcd"
            }
            f.durationUs = streamDurationUs(ctx, st);
            if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0))
                f.language = e->value;
            if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "title", nullptr, 0))
                f.title = e->value;
            f.disposition = st->disposition;
            f.tags = tagsOf(st->metadata);
            if (st->start_time != AV_NOPTS_VALUE)
                f.startUs = toMicroseconds(st->start_time, st->time_base) - startOffsetUs_;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                if (p->width <= 0 || p->height <= 0)
                    continue;
                // Facts of the picture as seen: what read() hands out is turned upright.
                const VideoFormat seen = seenFormat(displayTurnOf(ctx, st),
                                                    {p->width, p->height, static_cast<AVPixelFormat>(p->format),
                                                     p->sample_aspect_ratio});
                f.width = seen.width;
                f.height = seen.height;
                f.pixelFormat = seen.pixelFormat;
                f.sampleAspect = seen.sampleAspect;
                f.frameRate = av_guess_frame_rate(ctx, st, nullptr);
                f.frameCount = st->nb_frames > 0 ? st->nb_frames : 0;
                f.onePicture = holdsOnePicture(st);
                f.colour = {p->color_primaries, p->color_trc, p->color_space, p->color_range};
                if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                    // A cover: Matroska's image attachments come so, with their file's name and type.
                    if (st->attached_pic.size <= 0)
                        continue;
                    if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "filename", nullptr, 0))
                        f.fileName = e->value;
                    if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "mimetype", nullptr, 0))
                        f.mimeType = e->value;
                    f.durationUs = 0;
                    f.startUs = AV_NOPTS_VALUE;
                }
            } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
                if (p->sample_rate <= 0)
                    continue;
                f.sampleRate = p->sample_rate;
                f.channels = p->ch_layout.nb_channels;
                f.sampleFormat = static_cast<AVSampleFormat>(p->format);
                f.bitsPerSample = p->bits_per_raw_sample;
            } else if (p->codec_type == AVMEDIA_TYPE_ATTACHMENT) {
                if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "filename", nullptr, 0))
                    f.fileName = e->value;
                if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "mimetype", nullptr, 0))
                    f.mimeType = e->value;
            } else if (p->codec_type != AVMEDIA_TYPE_SUBTITLE && p->codec_type != AVMEDIA_TYPE_DATA) {
                continue;
            }
            facts_.streams.push_back(f);
        }
        facts_.tags = tagsOf(ctx->metadata);
        for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
            const AVChapter* c = ctx->chapters[i];
            ChapterFacts ch;
            ch.startUs = toMicroseconds(c->start, c->time_base) - startOffsetUs_;
            ch.endUs = toMicroseconds(c->end, c->time_base) - startOffsetUs_;
            ch.tags = tagsOf(c->metadata);
            if (ch.endUs > ch.startUs)
                facts_.chapters.push_back(std::move(ch));
        }
        if (!facts_.defaultStream(AVMEDIA_TYPE_VIDEO) && !facts_.defaultStream(AVMEDIA_TYPE_AUDIO)) {
            error = url_ + ": no video or audio stream";
            return false;
        }
        return true;
    }

    const SourceFacts& facts() const override { return facts_; }

    int selectStreams(int videoStream, int audioStream) override
    {
        return selectTracks(videoStream, audioStream < 0 ? std::vector<int>{} : std::vector<int>{audioStream});
    }

    int selectTracks(int videoStream, const std::vector<int>& audioStreams) override
    {
        if (started_)
            return AVERROR(EINVAL);
        if (int r = openDecoder(video_, videoStream, opts_.videoDecoder); r < 0)
            return r;
        audio_.clear();
        for (const int stream : audioStreams) {
            Decoder d;
            if (int r = openDecoder(d, stream, opts_.audioDecoder); r < 0)
                return r;
            if (d.stream >= 0 && !decoderOf(d.stream))
                audio_.push_back(std::move(d));
        }
        return 0;
    }

    int selectSubtitleStream(int streamId) override
    {
        if (started_)
            return AVERROR(EINVAL);
        subtitleId_ = streamId;
        return 0;
    }

    int selectPackets(const std::vector<int>& streams) override
    {
        if (started_)
            return AVERROR(EINVAL);
        for (const int s : streams)
            if (s < 0 || s >= static_cast<int>(fmt_->nb_streams) ||
                fmt_->streams[s]->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
                return AVERROR(EINVAL);
        packetStreams_ = streams;
        return 0;
    }

    int streamParameters(int stream, AVCodecParameters* out) const override
    {
        if (stream < 0 || stream >= static_cast<int>(fmt_->nb_streams))
            return AVERROR(EINVAL);
        return avcodec_parameters_copy(out, fmt_->streams[stream]->codecpar);
    }

    int attachedPicture(int stream, AVPacket* out) const override
    {
        if (stream < 0 || stream >= static_cast<int>(fmt_->nb_streams) ||
            !(fmt_->streams[stream]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return AVERROR(EINVAL);
        return av_packet_ref(out, &fmt_->streams[stream]->attached_pic);
    }

    int read(MediaFrame& out) override
    {
        if (!started_) {
            started_ = true;
            if (video_.stream < 0 && audio_.empty())
                return AVERROR_EOF;
            thread_ = std::thread([this] { decodeLoop(); });
        }
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return stop_ || superseded_ || !queue_.empty() || finished_; });
        if (stop_)
            return AVERROR_EXIT;
        if (superseded_) {
            superseded_ = false;
            return AVERROR(EAGAIN);
        }
        if (queue_.empty())
            return finishCode_;
        out = std::move(queue_.front());
        queue_.pop_front();
        if (out.type == AVMEDIA_TYPE_VIDEO)
            --queuedVideo_;
        cv_.notify_all();
        return 0;
    }

    int picturesHeldBack() const override { return heldBack_.load(); }

    void interrupt() override
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
    }

    // The decoding on the way goes on until the reading thread's seek() halts it, between two
    // packets.
    void supersede() override
    {
        {
            std::lock_guard lock(mutex_);
            superseded_ = true;
        }
        cv_.notify_all();
    }

    std::string error() const override
    {
        std::lock_guard lock(mutex_);
        return errorText_;
    }

private:
    struct Decoder {
        int stream = -1;
        CodecContextPtr ctx;
        AVRational timeBase{1, 1};
        int64_t nextPtsUs = AV_NOPTS_VALUE;
        ClockRule clock;     // whether its stamps start a new clock
        int part = -1;       // the part of a restarted clock it reads (-1: the parts are not known)
        bool ended = false;  // past the input -t limit
    };

    std::vector<Decoder*> decoders()
    {
        std::vector<Decoder*> all{&video_};
        for (Decoder& d : audio_)
            all.push_back(&d);
        return all;
    }

    // The chosen sound stream's decoder, or nullptr.
    Decoder* decoderOf(int stream)
    {
        for (Decoder& d : audio_)
            if (d.stream == stream)
                return &d;
        return nullptr;
    }

    static int streamRead(void* opaque, uint8_t* buf, int size)
    {
        return static_cast<ByteStream*>(opaque)->read(buf, size);
    }

    static int64_t streamSeek(void* opaque, int64_t offset, int whence)
    {
        return static_cast<ByteStream*>(opaque)->seek(offset, whence);
    }

    static int interruptCallback(void* opaque)
    {
        auto* self = static_cast<FileSource*>(opaque);
        return self->stop_.load() || (self->cancel_ && self->cancel_->load()) ? 1 : 0;
    }

    int openDecoder(Decoder& d, int streamIndex, const std::string& forcedName)
    {
        if (streamIndex < 0 || streamIndex >= static_cast<int>(fmt_->nb_streams))
            return 0;
        AVStream* st = fmt_->streams[streamIndex];
        const AVCodec* codec = nullptr;
        if (!forcedName.empty())
            codec = avcodec_find_decoder_by_name(forcedName.c_str());
        if (!codec || codec->id != st->codecpar->codec_id)
            codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec) {
            setError(url_ + ": no decoder for codec " + avcodec_get_name(st->codecpar->codec_id));
            return AVERROR_DECODER_NOT_FOUND;
        }
        CodecContextPtr ctx(avcodec_alloc_context3(codec));
        if (!ctx)
            return AVERROR(ENOMEM);
        int r = avcodec_parameters_to_context(ctx.get(), st->codecpar);
        if (r < 0)
            return r;
        ctx->pkt_timebase = st->time_base;
        ctx->thread_count = 0;
        ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        AVDictionary* dict = nullptr;
        for (const auto& o : opts_.avOptions)
            if (o.target == OptionTarget::Codec &&
                (o.streamType == 0 || (o.streamType == 'v') == (codec->type == AVMEDIA_TYPE_VIDEO)))
                av_dict_set(&dict, o.name.c_str(), o.value.c_str(), 0);
        r = avcodec_open2(ctx.get(), codec, &dict);
        av_dict_free(&dict);
        if (r < 0) {
            setError(url_ + ": cannot open decoder " + codec->name + " (" + avErrorText(r) + ")");
            return r;
        }
        d.stream = streamIndex;
        d.timeBase = st->time_base;
        d.part = length_.parts.size() > 1 ? 0 : -1;
        d.ctx = std::move(ctx);
        if (codec->type == AVMEDIA_TYPE_VIDEO) {
            noteHeldBack(d);
            if (const DisplayTurn turn = displayTurnOf(fmt_.get(), st); !turn.none())
                upright_ = std::make_unique<UprightPictures>(turn);
        }
        return 0;
    }

    // Each frame thread holds a picture, and reordering holds more; the reorder depth may be
    // learnt only while decoding.
    void noteHeldBack(const Decoder& d)
    {
        const AVCodecContext* c = d.ctx.get();
        const int threads = (c->active_thread_type & FF_THREAD_FRAME) ? std::max(c->thread_count - 1, 0) : 0;
        const int reorder = std::max(c->has_b_frames, fmt_->streams[d.stream]->codecpar->video_delay);
        if (threads + reorder > heldBack_.load())
            heldBack_ = threads + reorder;
    }

    void setError(const std::string& e)
    {
        std::lock_guard lock(mutex_);
        errorText_ = e;
    }

    bool push(MediaFrame&& f)
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] {
            return stop_ || halt_ || (queue_.size() < kMaxQueued &&
                                      (f.type != AVMEDIA_TYPE_VIDEO || queuedVideo_ < kMaxQueuedVideo));
        });
        if (stop_ || halt_)
            return false;
        if (f.type == AVMEDIA_TYPE_VIDEO)
            ++queuedVideo_;
        queue_.push_back(std::move(f));
        cv_.notify_all();
        return true;
    }

    // Time-stamps a decoded frame, applies -ss / -t and queues it. False: stop reading.
    bool deliver(Decoder& d, AVFrame* frame, AVMediaType type)
    {
        int64_t ts = frame->best_effort_timestamp;
        const int64_t ownUs = ts == AV_NOPTS_VALUE ? 0 : toMicroseconds(ts, d.timeBase) - startOffsetUs_;
        int64_t us = ts == AV_NOPTS_VALUE ? d.nextPtsUs : ownUs + discontinuityUs_;
        if (us == AV_NOPTS_VALUE)
            us = 0;
        int64_t dur = 0;
        if (type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0)
            dur = av_rescale(frame->nb_samples, 1000000, frame->sample_rate);
        else if (frame->pkt_duration > 0)
            dur = toMicroseconds(frame->pkt_duration, d.timeBase);
        // A restarted clock: the time line goes on without a jump instead of dropping or
        // padding everything after it.
        const bool mayRestart = (fmt_->iformat->flags & AVFMT_TS_DISCONT) && d.nextPtsUs != AV_NOPTS_VALUE;
        if (ts != AV_NOPTS_VALUE && (d.part >= 0 || mayRestart)) {
            // Its parts known, a stamp is placed by the part it is in, as the length counts it;
            // else the time line goes on from where the clock before expected the new one.
            const std::vector<ClockPart>& parts = length_.parts;
            const int64_t ticks = av_rescale_q(ts, d.timeBase, AVRational{1, 90000});
            if (d.part >= 0)
                us = lineUsOfStamp(parts[size_t(d.part)], ticks);
            const ClockRule::Turn turn =
                d.nextPtsUs == AV_NOPTS_VALUE ? ClockRule::Turn::InLine : d.clock.next(us, dur, d.nextPtsUs);
            if (turn == ClockRule::Turn::Held) {
                us = d.nextPtsUs;  // where the clock goes on, until the next stamp tells
            } else {
                if (turn == ClockRule::Turn::NewClock) {
                    if (d.part >= 0 && size_t(d.part) + 1 < parts.size()) {
                        us = lineUsOfStamp(parts[size_t(++d.part)], ticks);
                    } else {
                        us += d.clock.started().expectedUs - d.clock.started().us;
                        d.part = -1;  // a new clock past the parts found
                    }
                }
                // The streams that follow the shift see their held stamps move with it.
                const int64_t moved = us - ownUs - discontinuityUs_;
                discontinuityUs_ += moved;
                for (Decoder* other : decoders())
                    if (other->part < 0)
                        other->clock.moved(moved);
            }
        }
        d.nextPtsUs = us + dur;
        const int64_t start = originUs();
        // Before the start point (or the point sought): decoded only to reach it. A picture
        // shown exactly there is kept; a sound block is dropped only when it ends by then.
        const bool beforeFrom = type == AVMEDIA_TYPE_AUDIO ? us + dur <= fromUs_ : us < fromUs_;
        if (fromUs_ != AV_NOPTS_VALUE && beforeFrom && !fromKeyFrame_ && frame != standIn_.get()) {
            if (type == AVMEDIA_TYPE_VIDEO && lastPictureStays_ && !placeReached_) {
                standIn_ = cloneFrame(frame);
                standInUs_ = us;
            }
            return true;
        }
        if (opts_.durationUs != AV_NOPTS_VALUE && us >= start + opts_.durationUs) {
            d.ended = true;
            return true;
        }
        if (type == AVMEDIA_TYPE_VIDEO)
            placeReached_ = true;
        MediaFrame mf;
        mf.type = type;
        mf.stream = d.stream;
        mf.frame = cloneFrame(frame);
        if (!mf.frame)
            return false;
        mf.frame->pts = us - start;
        if (type == AVMEDIA_TYPE_VIDEO && upright_) {
            mf.frame = upright_->turn(mf.frame.get());
            if (!mf.frame) {
                setError(url_ + ": " + upright_->error());
                readError_ = AVERROR(EINVAL);
                return false;
            }
        }
        return push(std::move(mf));
    }

    // The video ended before any picture at or after the place: the last one before it goes
    // out after all, at its own time (deliver() times a picture without a stamp at the time
    // the stream expects next).
    bool deliverStandIn()
    {
        if (!standIn_ || placeReached_)
            return true;
        standIn_->best_effort_timestamp = AV_NOPTS_VALUE;
        video_.nextPtsUs = standInUs_;
        const bool ok = deliver(video_, standIn_.get(), AVMEDIA_TYPE_VIDEO);
        standIn_.reset();
        return ok;
    }

    // A packet of the chosen subtitle stream waits until its time can be told on the frames'
    // time line: after a clock restart its own stamp is far off until the decoded pictures
    // reveal the restart's shift.
    void holdSubtitle(const AVPacket* pkt)
    {
        const AVStream* st = fmt_->streams[pkt->stream_index];
        // The parts of a picture split over several packets carry one stamp, on the first.
        if (pkt->pts != AV_NOPTS_VALUE)
            lastSubtitleUs_[pkt->stream_index] = toMicroseconds(pkt->pts, st->time_base) - startOffsetUs_;
        const auto last = lastSubtitleUs_.find(pkt->stream_index);
        if (last == lastSubtitleUs_.end())
            return;
        PacketPtr copy(av_packet_clone(pkt));
        if (!copy)
            return;
        copy->duration = pkt->duration > 0 ? toMicroseconds(pkt->duration, st->time_base) : 0;
        heldSubtitles_.push_back({last->second, packetsRead_, std::move(copy)});
    }

    // The DVD's chosen subtitle, or a stream of selectPackets().
    bool wantsPacket(const AVPacket& pkt) const
    {
        const AVStream* st = fmt_->streams[pkt.stream_index];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            return false;
        return (subtitleId_ >= 0 && st->id == subtitleId_) || isPacketStream(pkt.stream_index);
    }

    bool isPacketStream(int stream) const
    {
        return std::find(packetStreams_.begin(), packetStreams_.end(), stream) != packetStreams_.end();
    }

    // Hands on the held subtitle packets whose time fits the frames' clock (all of them at
    // the end). False: stop reading.
    bool releaseSubtitles(bool all)
    {
        constexpr int64_t kMaxHeldPackets = 500;
        int64_t now = video_.nextPtsUs;
        for (const Decoder& d : audio_)
            now = std::max(now, d.nextPtsUs);
        const int64_t start = originUs();
        while (!heldSubtitles_.empty()) {
            HeldSubtitle& h = heldSubtitles_.front();
            const int64_t us = h.rawUs + discontinuityUs_;
            const bool fits = now == AV_NOPTS_VALUE || (us <= now + kClockGapUs && us >= now - kSubtitleBehindUs);
            if (!all && !fits && packetsRead_ - h.readAt < kMaxHeldPackets)
                return true;
            h.packet->pts = h.packet->dts = us - start;
            h.packet->time_base = AVRational{1, 1000000};
            MediaFrame mf;
            mf.type = AVMEDIA_TYPE_SUBTITLE;
            mf.stream = h.packet->stream_index;
            mf.packet = std::move(h.packet);
            heldSubtitles_.pop_front();
            // The source's -t ends a kept stream's cues as it ends the pictures.
            if (opts_.durationUs != AV_NOPTS_VALUE && isPacketStream(mf.stream)) {
                AVPacket& p = *mf.packet;
                if (p.pts >= opts_.durationUs)
                    continue;
                if (p.duration > 0)
                    p.duration = std::min(p.duration, opts_.durationUs - p.pts);
            }
            if (!push(std::move(mf)))
                return false;
        }
        return true;
    }

    bool decodePacket(Decoder& d, const AVPacket* pkt, AVMediaType type, FramePtr& frame)
    {
        int r = avcodec_send_packet(d.ctx.get(), pkt);
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_EOF) {
            ++decodeErrors_;  // damaged data: skip the packet like the tool does
            return true;
        }
        while (true) {
            r = avcodec_receive_frame(d.ctx.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0) {
                ++decodeErrors_;
                return true;
            }
            ++decodedFrames_;
            if (type == AVMEDIA_TYPE_VIDEO)
                noteHeldBack(d);
            bool ok = deliver(d, frame.get(), type);
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
    }

    // Moves the demuxer to fromUs_ and empties the decoders; no decoding thread runs.
    int moveDemuxer()
    {
        int64_t target = fromUs_ + startOffsetUs_;
        // Program and transport streams seek by time stamps alone and land between key
        // pictures, where the decoder skips ahead to the next one; landing a little early
        // and dropping up to the start keeps the start exact.
        const int64_t early = (fmt_->iformat->flags & AVFMT_TS_DISCONT) && !fromKeyFrame_ ? 5 * 1000000 : 0;
        target -= early;
        int r = 0;
        int part = -1;
        if (length_.parts.size() > 1) {
            // The same stamps come again in each part: the place is found by its bytes.
            const PartPlace place = placeInParts(url_, length_, std::max<int64_t>(fromUs_, 0), early);
            r = avformat_seek_file(fmt_.get(), -1, INT64_MIN, place.byte, INT64_MAX, AVSEEK_FLAG_BYTE);
            part = int(place.part);
        } else {
            r = avformat_seek_file(fmt_.get(), -1, INT64_MIN, target, target, 0);
            if (r < 0)
                r = av_seek_frame(fmt_.get(), -1, target, AVSEEK_FLAG_BACKWARD);
        }
        auto reset = [part](Decoder& d) {
            if (d.ctx)
                avcodec_flush_buffers(d.ctx.get());
            d.nextPtsUs = AV_NOPTS_VALUE;
            d.clock.reset();
            d.part = part;
            d.ended = false;
        };
        reset(video_);
        for (Decoder& d : audio_)
            reset(d);
        // The time line is taken up afresh where the read lands.
        discontinuityUs_ = 0;
        heldSubtitles_.clear();
        lastSubtitleUs_.clear();
        return r < 0 ? r : 0;
    }

    void decodeLoop()
    {
        CNumericScope numeric;
        if (seekWanted_) {
            seekWanted_ = false;
            moveDemuxer();
        }
        PacketPtr pkt = makePacket();
        FramePtr frame = makeFrame();
        int code = AVERROR_EOF;
        bool go = pkt && frame;
        while (go && !stop_ && !halt_) {
            if ((video_.stream < 0 || video_.ended) &&
                std::all_of(audio_.begin(), audio_.end(), [](const Decoder& d) { return d.ended; }))
                break;
            int r = av_read_frame(fmt_.get(), pkt.get());
            if (r == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (r < 0) {
                if (r != AVERROR_EOF && r != AVERROR_EXIT && decodedFrames_ == 0) {
                    setError(url_ + ": " + avErrorText(r));
                    code = r;
                }
                // A byte stream that fails midway (an unreadable sector) fails the source
                // instead of ending it early as if complete.
                if (stream_ && !stop_ && !stream_->error().empty()) {
                    setError(url_ + ": " + stream_->error());
                    code = AVERROR(EIO);
                }
                break;
            }
            ++packetsRead_;
            Decoder* sound = decoderOf(pkt->stream_index);
            if (pkt->stream_index == video_.stream && !video_.ended)
                go = decodePacket(video_, pkt.get(), AVMEDIA_TYPE_VIDEO, frame);
            else if (sound && !sound->ended)
                go = decodePacket(*sound, pkt.get(), AVMEDIA_TYPE_AUDIO, frame);
            else if (wantsPacket(*pkt))
                holdSubtitle(pkt.get());
            av_packet_unref(pkt.get());
            if (go && !heldSubtitles_.empty())
                go = releaseSubtitles(false);
        }
        if (halt_)
            return;   // a seek takes over
        if (go && !stop_) {
            if (video_.ctx && decodePacket(video_, nullptr, AVMEDIA_TYPE_VIDEO, frame))
                deliverStandIn();
            for (Decoder& d : audio_)
                if (!stop_)
                    decodePacket(d, nullptr, AVMEDIA_TYPE_AUDIO, frame);
            if (!stop_)
                releaseSubtitles(true);
        }
        if (readError_ < 0)
            code = readError_;
        if (code == AVERROR_EOF && decodedFrames_ == 0 && decodeErrors_ > 0) {
            setError(url_ + ": the data could not be decoded");
            code = AVERROR_INVALIDDATA;
        }
        std::lock_guard lock(mutex_);
        finished_ = true;
        finishCode_ = code;
        cv_.notify_all();
    }

    struct AvioDeleter {
        void operator()(AVIOContext* c) const
        {
            if (c)
                av_freep(&c->buffer);
            avio_context_free(&c);
        }
    };

    std::string url_;
    ParsedInputOptions opts_;
    // Declared before fmt_: the demuxer closes before its byte stream goes.
    std::unique_ptr<ByteStream> stream_;
    std::unique_ptr<AVIOContext, AvioDeleter> avioOwner_;
    AVIOContext* avio_ = nullptr;
    InputFormatPtr fmt_;
    SourceFacts facts_;
    int64_t startOffsetUs_ = 0;
    int64_t discontinuityUs_ = 0;  // shift after clock restarts, shared by both streams
    // The file's length, and for a clock that restarts its parts (set by open()).
    FileLength length_;
    // Where delivery begins on the time line before the start is taken off (the start, or
    // the point sought; none: from the first frame), whether from the key picture before it,
    // and whether the demuxer must move there first. Written by seek() while no decoding
    // thread runs, read by that thread.
    int64_t fromUs_ = AV_NOPTS_VALUE;
    bool fromKeyFrame_ = false;
    bool seekWanted_ = false;
    // The opener's wish that a place past the last picture shows it (set by open()). On the
    // way to the place, until a picture at or after it goes out (placeReached_), the last
    // picture dropped and its time are kept to stand in for it (decoding thread; reset by
    // seek()).
    bool lastPictureStays_ = false;
    FramePtr standIn_;
    int64_t standInUs_ = 0;
    bool placeReached_ = false;
    // Raised by seek() to end the decoding thread without ending the source.
    std::atomic<bool> halt_{false};
    int64_t originUs() const { return opts_.startUs != AV_NOPTS_VALUE ? opts_.startUs : 0; }
    Decoder video_;
    std::vector<Decoder> audio_;  // one per chosen sound stream, in the order asked (set before the first read)
    // Turns the chosen video stream's pictures as its display matrix says (decoding thread).
    std::unique_ptr<UprightPictures> upright_;
    // Why delivering stopped, when it failed (decoding thread).
    int readError_ = 0;
    // The chosen subtitle stream and the streams handed on as packets (set before the first
    // read), and their packets on the way (decoding thread, once started).
    struct HeldSubtitle {
        int64_t rawUs;      // its own stamp, before any restart shift
        int64_t readAt;     // packetsRead_ when it came
        PacketPtr packet;
    };
    int subtitleId_ = -1;
    std::vector<int> packetStreams_;
    std::deque<HeldSubtitle> heldSubtitles_;
    std::map<int, int64_t> lastSubtitleUs_;  // each stream's last stamp
    int64_t packetsRead_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<MediaFrame> queue_;
    int queuedVideo_ = 0;
    bool started_ = false;
    bool finished_ = false;
    int finishCode_ = AVERROR_EOF;
    // Raised by supersede() from any thread, lowered by the read() it ends or by seek() (under
    // mutex_).
    bool superseded_ = false;
    std::atomic<bool> stop_{false};
    const std::atomic<bool>* cancel_ = nullptr;  // the opener's cancel flag
    std::string errorText_;
    int64_t decodedFrames_ = 0;
    int64_t decodeErrors_ = 0;
    // Written by the decoding thread, read by the reader.
    std::atomic<int> heldBack_{0};
};

}  // namespace

std::unique_ptr<InputSource> openFileSource(const InputRequest& request, std::string& error)
{
    auto s = std::make_unique<FileSource>();
    if (!s->open(request, error))
        return nullptr;
    return s;
}

std::unique_ptr<InputSource> openByteStreamSource(const InputRequest& request, std::unique_ptr<ByteStream> stream,
                                                  const std::string& formatName, std::string& error)
{
    if (!stream) {
        error = request.url + ": nothing to read";
        return nullptr;
    }
    auto s = std::make_unique<FileSource>();
    if (!s->open(request, error, std::move(stream), formatName))
        return nullptr;
    return s;
}

}  // namespace media
