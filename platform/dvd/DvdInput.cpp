#include "platform/dvd/DvdInput.h"

#include "platform/dvd/DvdDisc.h"
#include "platform/dvd/DvdSubtitles.h"
#include "platform/dvd/DvdTitleStream.h"
#include "platform/media/FFmpegUtil.h"

#include <algorithm>
#include <deque>
#include <mutex>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace dvd {

namespace {

constexpr const char* kDemuxer = "mpeg";
constexpr const char* kDeinterlaceFailed = "The DVD pictures could not be deinterlaced.";
// What of a late start the file reader finds by the stamps (it seeks 5 s early itself).
constexpr int64_t kStampLeadUs = 4000000;

// Drops the whole cells that end by startUs from the list; gives their length in microseconds.
int64_t skipCellsBefore(TitlePlayList& list, int64_t startUs)
{
    int64_t skipped = 0;
    size_t k = 0;
    while (k + 1 < list.cells.size()) {
        const int64_t cell = int64_t(list.cells[k].seconds * 1000000.0 + 0.5);
        if (skipped + cell > startUs)
            break;
        skipped += cell;
        ++k;
    }
    list.cells.erase(list.cells.begin(), list.cells.begin() + std::ptrdiff_t(k));
    return skipped;
}

// The chosen audio stream among the demuxer's: MPEG audio is 0x1C0+n there, 0xC0+n on the disc.
bool isChosenAudio(int streamId, int audioId)
{
    return audioId != 0 && (streamId & 0xFF) == audioId;
}

// Interlaced pictures through yadif (one picture out per picture in); progressive ones pass
// unchanged. Built on the first picture.
class Deinterlacer {
public:
    // Returns false on a filter failure.
    bool push(AVFrame* in, std::deque<media::MediaFrame>& out)
    {
        if (!graph_ && in && !build(in))
            return false;
        if (!graph_)
            return true;
        if (av_buffersrc_add_frame_flags(src_, in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
            return false;
        while (true) {
            media::FramePtr f = media::makeFrame();
            const int r = av_buffersink_get_frame(sink_, f.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // yadif counts in half the input's time base (for field rates).
            if (f->pts != AV_NOPTS_VALUE)
                f->pts = av_rescale_q(f->pts, av_buffersink_get_time_base(sink_), AVRational{1, 1000000});
            out.push_back({AVMEDIA_TYPE_VIDEO, std::move(f), {}});
        }
    }

private:
    bool build(const AVFrame* f)
    {
        media::FilterGraphPtr graph(avfilter_graph_alloc());
        if (!graph)
            return false;
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d",
                      f->width, f->height, f->format, f->sample_aspect_ratio.num > 0 ? f->sample_aspect_ratio.num : 1,
                      f->sample_aspect_ratio.den > 0 ? f->sample_aspect_ratio.den : 1);
        AVFilterContext* yadif = nullptr;
        if (avfilter_graph_create_filter(&src_, avfilter_get_by_name("buffer"), "in", args, nullptr, graph.get()) < 0 ||
            avfilter_graph_create_filter(&yadif, avfilter_get_by_name("yadif"), "deint",
                                         "mode=send_frame:parity=auto:deint=interlaced", nullptr, graph.get()) < 0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph.get()) < 0 ||
            avfilter_link(src_, 0, yadif, 0) < 0 || avfilter_link(yadif, 0, sink_, 0) < 0 ||
            avfilter_graph_config(graph.get(), nullptr) < 0)
            return false;
        graph_ = std::move(graph);
        return true;
    }

    media::FilterGraphPtr graph_;
    AVFilterContext* src_ = nullptr;
    AVFilterContext* sink_ = nullptr;
};

// The chosen sound in the channel count of the input text (AudioChannels; 0 keeps the
// disc's): 5.1 sound is mixed down, mono spread, at the same rate and sample format.
class ChannelMixer {
public:
    explicit ChannelMixer(int channels) : channels_(channels) {}
    ~ChannelMixer()
    {
        swr_free(&swr_);
        av_channel_layout_uninit(&inLayout_);
    }
    ChannelMixer(const ChannelMixer&) = delete;
    ChannelMixer& operator=(const ChannelMixer&) = delete;

    bool active() const { return channels_ > 0; }
    int channels() const { return channels_; }

    // The frame in the wanted count; nullptr when it cannot be mixed.
    media::FramePtr mix(media::FramePtr in)
    {
        if (!active() || !in || in->ch_layout.nb_channels == channels_)
            return in;
        if (!swr_ || av_channel_layout_compare(&in->ch_layout, &inLayout_) != 0 || in->sample_rate != rate_ ||
            in->format != format_) {
            if (!build(in.get()))
                return nullptr;
        }
        media::FramePtr out = media::makeFrame();
        out->format = in->format;
        out->sample_rate = in->sample_rate;
        av_channel_layout_default(&out->ch_layout, channels_);
        out->nb_samples = swr_get_out_samples(swr_, in->nb_samples);
        if (out->nb_samples <= 0 || av_frame_get_buffer(out.get(), 0) < 0)
            return nullptr;
        const int got = swr_convert(swr_, out->extended_data, out->nb_samples,
                                    const_cast<const uint8_t**>(in->extended_data), in->nb_samples);
        if (got < 0)
            return nullptr;
        out->nb_samples = got;
        out->pts = in->pts;
        return out;
    }

private:
    bool build(const AVFrame* in)
    {
        swr_free(&swr_);
        av_channel_layout_uninit(&inLayout_);
        AVChannelLayout from{}, to{};
        if (in->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&from, in->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&from, &in->ch_layout) < 0)
            return false;
        av_channel_layout_default(&to, channels_);
        const auto format = AVSampleFormat(in->format);
        int r = swr_alloc_set_opts2(&swr_, &to, format, in->sample_rate, &from, format, in->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&from);
        av_channel_layout_uninit(&to);
        if (r < 0 || swr_init(swr_) < 0) {
            swr_free(&swr_);
            return false;
        }
        av_channel_layout_copy(&inLayout_, &in->ch_layout);
        rate_ = in->sample_rate;
        format_ = in->format;
        return true;
    }

    int channels_;
    SwrContext* swr_ = nullptr;
    AVChannelLayout inLayout_{};
    int rate_ = 0;
    int format_ = -1;
};

// What the disc itself says of the chosen sound stream: its language as containers keep it,
// and its title. Empty when the title's information cannot be read (the stream still plays).
struct DiscAudio {
    std::string language, title;
};
DiscAudio discAudio(DvdDisc& disc, const DvdInputSpec& spec)
{
    TitleInfo info;
    if (spec.audioId == 0 || !disc.title(spec.title - 1, info))
        return {};
    for (int i = 0; i < info.audioCount; ++i)
        if (info.audios[size_t(i)].id == uint32_t(spec.audioId))
            return {containerLanguage(info.audios[size_t(i)].language), info.audios[size_t(i)].title};
    return {};
}

class DvdSource final : public media::InputSource {
public:
    bool open(const media::InputRequest& request, const TitleStreamTap& tap, std::string& error)
    {
        DvdInputSpec spec;
        if (!parseDvdInput(request.url, spec, error))
            return false;
        request_ = request;
        tap_ = tap;
        double seconds = 0;
        try {
            disc_ = std::make_shared<DvdDisc>();
            if (!disc_->open(spec.path, request.cancel))
                throw DvdError(disc_->error());
            list_ = disc_->playList(spec.title, spec.fromChapter, spec.toChapter);
            seconds = list_.seconds;
        } catch (const DvdError& e) {
            error = e.what();
            return false;
        }
        const int64_t start = request.options.startUs != AV_NOPTS_VALUE ? request.options.startUs : 0;
        inner_ = openInner(start, request.options.startAtKeyFrame, request.cancel, error);
        if (!inner_)
            return false;
        facts_ = inner_->facts();
        facts_.durationUs = durationUs_ = int64_t(seconds * 1000000.0 + 0.5);
        const DiscAudio own = discAudio(*disc_, spec);
        std::vector<media::StreamFacts> kept;
        for (const media::StreamFacts& s : facts_.streams) {
            if (s.type == AVMEDIA_TYPE_VIDEO && !spec.disableVideo)
                kept.push_back(s);
            else if (s.type == AVMEDIA_TYPE_AUDIO && isChosenAudio(s.id, spec.audioId)) {
                kept.push_back(s);
                if (spec.audioChannels > 0)
                    kept.back().channels = spec.audioChannels;
                kept.back().language = own.language;
                kept.back().title = own.title;
            }
        }
        for (media::StreamFacts& s : kept) {
            s.durationUs = durationUs_;   // the range's length from the disc, not the demuxer's guess
            s.frameCount = 0;
        }
        facts_.streams = std::move(kept);
        if (facts_.streams.empty()) {
            error = request.url + ": the title has neither the chosen audio stream nor video";
            return false;
        }
        deinterlace_ = spec.deinterlace;
        placeReached_ = request.options.startAtKeyFrame;
        mixer_ = std::make_unique<ChannelMixer>(spec.audioChannels);
        if (start > 0)
            openedStartUs_ = startUs_ = std::min(start, durationUs_);
        // The chosen subtitle comes from the pictures' own demuxer: handed to the painter whose
        // track the text names while it holds it, else burnt in. A title whose subtitles cannot
        // be read still plays.
        if (spec.subtitleId != 0 && !spec.disableVideo) {
            try {
                std::shared_ptr<media::SourceSubtitleTrack> track =
                    spec.subtitleHandOver > 0 ? media::heldSourceSubtitles(spec.subtitleHandOver) : nullptr;
                if (const media::StreamFacts* v = track ? facts_.defaultStream(AVMEDIA_TYPE_VIDEO) : nullptr)
                    track->setCanvas(v->width, v->height);
                burner_ = std::make_unique<DvdSubtitleBurner>(list_.palette, track);
                if (inner_->selectSubtitleStream(spec.subtitleId) < 0)
                    burner_.reset();
                track_ = std::move(track);
                subtitleId_ = burner_ ? spec.subtitleId : 0;
            } catch (const DvdError&) {
                burner_.reset();
            }
        }
        return true;
    }

    const media::SourceFacts& facts() const override { return facts_; }

    int selectStreams(int videoStream, int audioStream) override
    {
        // Only streams this source offers.
        if (videoStream >= 0 && !facts_.stream(videoStream))
            videoStream = -1;
        if (audioStream >= 0 && !facts_.stream(audioStream))
            audioStream = -1;
        // Without a picture the time line starts where the pictures would (see soundOnlyBase).
        aligned_ = videoStream < 0;
        if (aligned_)
            baseUs_ = soundOnlyBase(*inner_);
        // A reader of the sound alone (a script's sound source) neither burns nor hands over.
        if (videoStream < 0)
            burner_.reset();
        if (const media::StreamFacts* v = videoStream >= 0 ? facts_.stream(videoStream) : nullptr)
            videoStartUs_ = v->startUs;
        videoStream_ = videoStream;
        audioStream_ = audioStream;
        return inner_->selectStreams(sameStream(*inner_, videoStream), sameStream(*inner_, audioStream));
    }

    // Reads on from another place of the disc that is open already: the title's stream and its
    // demuxer begin anew at the navigation unit before the place (as an open there would), and
    // what comes is put back on the time line of the first open.
    int seek(int64_t us, bool keyFrame) override
    {
        if (interrupted_)
            return AVERROR_EXIT;
        superseded_ = false;
        const int64_t at = std::clamp<int64_t>(openedStartUs_ + us, 0, durationUs_);
        std::string why;
        std::unique_ptr<media::InputSource> fresh = openInner(at, keyFrame, &interrupted_, why);
        if (!fresh)
            return interrupted_ ? AVERROR_EXIT : fail(why);
        // The same streams: the demuxer numbers them as they come, so they are found by id.
        const int video = sameStream(*fresh, videoStream_), audio = sameStream(*fresh, audioStream_);
        if (subtitleId_ != 0 && burner_ && fresh->selectSubtitleStream(subtitleId_) < 0)
            burner_.reset();
        if (const int r = fresh->selectStreams(video, audio); r < 0)
            return fail(fresh->error().empty() ? media::avErrorText(r) : fresh->error());
        const media::StreamFacts* v = video >= 0 ? fresh->facts().stream(video) : nullptr;
        {
            std::lock_guard lock(innerLock_);
            std::swap(inner_, fresh);
            if (interrupted_)
                inner_->interrupt();
        }
        fresh.reset();
        ready_.clear();
        delayed_.clear();
        early_.clear();
        deinterlacer_ = Deinterlacer();
        mixer_ = std::make_unique<ChannelMixer>(mixer_->channels());
        if (burner_)
            burner_ = std::make_unique<DvdSubtitleBurner>(list_.palette, track_);
        newestVideoUs_ = INT64_MIN;
        aligned_ = video < 0;
        baseUs_ = aligned_ ? soundOnlyBase(*inner_) : 0;
        videoStartUs_ = v ? v->startUs : AV_NOPTS_VALUE;
        startUs_ = at;
        shiftUs_ = at - openedStartUs_;
        standIn_ = {};
        placeReached_ = keyFrame;
        ended_ = videoEnded_ = audioEnded_ = false;
        endCode_ = AVERROR_EOF;
        {
            std::lock_guard lock(mutex_);
            filterError_.clear();
        }
        return 0;
    }

    int read(media::MediaFrame& out) override
    {
        while (true) {
            if (!ready_.empty()) {
                out = std::move(ready_.front());
                ready_.pop_front();
                if (out.frame && out.frame->pts != AV_NOPTS_VALUE)
                    out.frame->pts += shiftUs_;
                return 0;
            }
            if (ended_) {
                if (delayed_.empty())
                    return endCode_;
                releaseDelayed(true);
                continue;
            }
            // A newer place is asked: the way to this one is left, nothing read on it is kept.
            if (superseded_.exchange(false))
                return AVERROR(EAGAIN);
            media::MediaFrame f;
            const int r = inner_->read(f);
            if (r == AVERROR(EAGAIN)) {
                superseded_ = false;
                return r;
            }
            if (r >= 0 && f.type == AVMEDIA_TYPE_SUBTITLE) {
                if (burner_)
                    burner_->add(std::move(f.packet));
                continue;
            }
            std::deque<media::MediaFrame> produced;
            if (r < 0) {
                ended_ = true;
                endCode_ = r;
                if (r == AVERROR_EOF && deinterlace_ && !deinterlacer_.push(nullptr, produced))
                    return fail(kDeinterlaceFailed);
            } else if (f.type == AVMEDIA_TYPE_VIDEO && deinterlace_) {
                if (!deinterlacer_.push(f.frame.get(), produced))
                    return fail(kDeinterlaceFailed);
            } else {
                if (f.type == AVMEDIA_TYPE_AUDIO && mixer_->active()) {
                    const int from = f.frame ? f.frame->ch_layout.nb_channels : 0;
                    f.frame = mixer_->mix(std::move(f.frame));
                    if (!f.frame)
                        return fail("The DVD sound could not be mixed from " + std::to_string(from) + " to " +
                                    std::to_string(mixer_->channels()) + " channels.");
                }
                produced.push_back(std::move(f));
            }
            for (media::MediaFrame& p : produced)
                place(std::move(p));
            // The tail after the range is read for the range's last sound only: once every
            // chosen stream has reached the range's end, the rest is not read.
            if (!ended_ && (videoStream_ >= 0 || audioStream_ >= 0) && (videoStream_ < 0 || videoEnded_) &&
                (audioStream_ < 0 || audioEnded_)) {
                ended_ = true;
                endCode_ = AVERROR_EOF;
            }
            if (ended_ && !aligned_) {
                // No picture came: the sound starts the time line.
                aligned_ = true;
                for (media::MediaFrame& e : early_)
                    deliver(std::move(e));
                early_.clear();
            }
            if (ended_ && endCode_ == AVERROR_EOF)
                placeStandIn();
        }
    }

    // The deinterlacer hands a picture out when the next one comes.
    int picturesHeldBack() const override { return inner_->picturesHeldBack() + (deinterlace_ ? 1 : 0); }

    void interrupt() override
    {
        interrupted_ = true;
        std::lock_guard lock(innerLock_);
        inner_->interrupt();
    }

    // Also while seek() opens the title anew: the wish outlives the demuxer it reached.
    void supersede() override
    {
        superseded_ = true;
        std::lock_guard lock(innerLock_);
        inner_->supersede();
    }

    std::string error() const override
    {
        {
            std::lock_guard lock(mutex_);
            if (!filterError_.empty())
                return filterError_;
        }
        std::lock_guard lock(innerLock_);
        return inner_->error();
    }

private:
    // The demuxer over the title's stream from the place at on the range's time line: whole
    // cells before it are left out, and inside its cell the units up to a few seconds before
    // it; the reader finds the rest by the stamps.
    std::unique_ptr<media::InputSource> openInner(int64_t at, bool keyFrame, const std::atomic<bool>* cancel,
                                                  std::string& error)
    {
        media::InputRequest inner = request_;
        inner.cancel = cancel;
        inner.options.startAtKeyFrame = keyFrame;
        inner.options.startUs = at > 0 ? at : AV_NOPTS_VALUE;
        std::unique_ptr<media::ByteStream> stream;
        try {
            TitlePlayList list = list_;
            if (at > 0) {
                inner.options.startUs -= skipCellsBefore(list, at);
                // Less than the reader's own lead, so that it reads on from where the stream
                // begins, restarts of the clock taken out.
                inner.options.startUs -= skipVobusBefore(disc_, list, inner.options.startUs, kStampLeadUs);
            }
            auto title = std::make_unique<DvdTitleStream>(disc_, list);
            stream = tap_ ? tap_(std::move(title)) : std::move(title);
        } catch (const DvdError& e) {
            error = e.what();
            return nullptr;
        }
        return media::openByteStreamSource(inner, std::move(stream), kDemuxer, error);
    }

    // Where the time line of a reader of the sound alone starts: at the range's first picture
    // as for a reader of both, since the cells carry sound from before it that belongs to the
    // time before the range; with the sound in a title without pictures.
    static int64_t soundOnlyBase(const media::InputSource& source)
    {
        const media::StreamFacts* v = source.facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        return v && v->startUs != AV_NOPTS_VALUE ? std::max<int64_t>(v->startUs, 0) : 0;
    }

    // The stream of the facts' number index (as the first demuxer numbered them) in source.
    int sameStream(const media::InputSource& source, int index) const
    {
        const media::StreamFacts* was = index >= 0 ? facts_.stream(index) : nullptr;
        if (!was)
            return -1;
        for (const media::StreamFacts& s : source.facts().streams)
            if (s.type == was->type && s.id == was->id)
                return s.index;
        return -1;
    }

    // The time line starts at the first picture of the chapter range: sound that the cells
    // carry from before it is dropped (cut to the sample), and nothing lasts beyond the
    // range's length from the disc.
    void place(media::MediaFrame&& f)
    {
        if (aligned_) {
            deliver(std::move(f));
            return;
        }
        constexpr size_t kMaxEarly = 512;   // a picture stream that never delivers
        if (f.type != AVMEDIA_TYPE_VIDEO && early_.size() < kMaxEarly) {
            early_.push_back(std::move(f));
            return;
        }
        aligned_ = true;
        // The range's time counts from its first picture: where the stream says it starts
        // (a start inside the range then lands on its picture exactly), else the first one.
        if (videoStartUs_ != AV_NOPTS_VALUE && startUs_ > 0)
            baseUs_ = videoStartUs_;
        else
            baseUs_ = f.type == AVMEDIA_TYPE_VIDEO && f.frame && f.frame->pts != AV_NOPTS_VALUE ? f.frame->pts : 0;
        for (media::MediaFrame& e : early_)
            deliver(std::move(e));
        early_.clear();
        deliver(std::move(f));
    }

    void deliver(media::MediaFrame&& f)
    {
        AVFrame* fr = f.frame.get();
        if (!fr || fr->pts == AV_NOPTS_VALUE) {
            ready_.push_back(std::move(f));
            return;
        }
        fr->pts -= baseUs_;
        const int64_t rangeEndUs = durationUs_ - startUs_;
        if (f.type == AVMEDIA_TYPE_VIDEO)
            videoEnded_ = videoEnded_ || fr->pts >= rangeEndUs;
        else if (f.type == AVMEDIA_TYPE_AUDIO && fr->sample_rate > 0)
            audioEnded_ = audioEnded_ || fr->pts + av_rescale(fr->nb_samples, 1000000, fr->sample_rate) >= rangeEndUs;
        if (f.type == AVMEDIA_TYPE_AUDIO && fr->sample_rate > 0) {
            const int64_t skip = fr->pts < 0 ? av_rescale(-fr->pts, fr->sample_rate, 1000000) : 0;
            const int64_t endUs = durationUs_ - startUs_ - fr->pts;
            const int64_t keep = std::min<int64_t>(fr->nb_samples, av_rescale(endUs, fr->sample_rate, 1000000)) - skip;
            if (keep <= 0)
                return;
            if (skip > 0 || keep < fr->nb_samples) {
                media::FramePtr cut = media::makeFrame();
                cut->format = fr->format;
                cut->sample_rate = fr->sample_rate;
                av_channel_layout_copy(&cut->ch_layout, &fr->ch_layout);
                cut->nb_samples = int(keep);
                if (av_frame_get_buffer(cut.get(), 0) < 0)
                    return;
                av_samples_copy(cut->extended_data, fr->extended_data, 0, int(skip), int(keep),
                                fr->ch_layout.nb_channels, AVSampleFormat(fr->format));
                cut->pts = fr->pts + av_rescale(skip, 1000000, fr->sample_rate);
                f.frame = std::move(cut);
            }
        } else if (fr->pts < 0 || fr->pts >= durationUs_ - startUs_) {
            // Before the place: kept for a place past the last picture. Past the range: the
            // pictures end there.
            if (fr->pts < 0 && f.type == AVMEDIA_TYPE_VIDEO && request_.lastPictureStays && !placeReached_)
                standIn_ = std::move(f);
            else if (fr->pts >= 0)
                placeStandIn();
            return;
        }
        if (f.type == AVMEDIA_TYPE_VIDEO)
            placeReached_ = true;
        hand(std::move(f));
    }

    // The title's pictures ended before any at or after the place: the last one before it
    // goes out after all, at its own time.
    void placeStandIn()
    {
        if (!standIn_.frame || placeReached_)
            return;
        placeReached_ = true;
        hand(std::move(standIn_));
        standIn_ = {};
    }

    // Queues a frame on the time line (through the subtitle's wait when one is burnt in).
    void hand(media::MediaFrame&& f)
    {
        AVFrame* fr = f.frame.get();
        if (!burner_) {
            ready_.push_back(std::move(f));
            return;
        }
        if (f.type == AVMEDIA_TYPE_VIDEO)
            newestVideoUs_ = std::max(newestVideoUs_, fr->pts);
        delayed_.push_back(std::move(f));
        releaseDelayed(false);
    }

    // A subtitle packet lies in the stream after the pictures it shows on (pictures are
    // muxed ahead of their time): frames wait until the pictures read have gone far enough
    // past them, then get the subtitle showing at their time. Their order stays.
    void releaseDelayed(bool all)
    {
        constexpr int64_t kSubtitleLagUs = 1500000;
        while (!delayed_.empty()) {
            media::MediaFrame& f = delayed_.front();
            AVFrame* fr = f.frame.get();
            const bool timed = fr && fr->pts != AV_NOPTS_VALUE;
            // Compared as a sum: before the first picture the newest time is the lowest value.
            if (!all && timed && newestVideoUs_ < fr->pts + kSubtitleLagUs)
                return;
            if (f.type == AVMEDIA_TYPE_VIDEO && timed)
                burner_->burn(fr, fr->pts + baseUs_, startUs_ - baseUs_);   // the track counts from the range's start
            ready_.push_back(std::move(f));
            delayed_.pop_front();
        }
    }

    int fail(const std::string& why)
    {
        std::lock_guard lock(mutex_);
        filterError_ = why;
        ended_ = true;
        endCode_ = AVERROR(EINVAL);
        return endCode_;
    }

    media::InputRequest request_;
    TitleStreamTap tap_;
    std::shared_ptr<DvdDisc> disc_;
    TitlePlayList list_;   // the whole chapter range
    // Replaced by seek() on the reading thread while interrupt() and error() may read it.
    std::unique_ptr<media::InputSource> inner_;
    mutable std::mutex innerLock_;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> superseded_{false};   // any thread raises it, the reading thread ends it
    media::SourceFacts facts_;
    int videoStream_ = -1, audioStream_ = -1;   // chosen, numbered as facts_ has them
    std::shared_ptr<media::SourceSubtitleTrack> track_;
    int subtitleId_ = 0;   // the chosen subtitle stream being read, 0 for none
    int64_t openedStartUs_ = 0;   // the start the time line counts from
    int64_t shiftUs_ = 0;         // from the place sought back to that time line
    bool deinterlace_ = false;
    Deinterlacer deinterlacer_;
    std::unique_ptr<ChannelMixer> mixer_;
    std::unique_ptr<DvdSubtitleBurner> burner_;
    std::deque<media::MediaFrame> early_;   // sound before the first picture is known
    std::deque<media::MediaFrame> ready_;
    std::deque<media::MediaFrame> delayed_;   // with a subtitle: frames waiting for it
    int64_t newestVideoUs_ = INT64_MIN;
    bool aligned_ = false;
    int64_t baseUs_ = 0;
    int64_t videoStartUs_ = AV_NOPTS_VALUE;   // the chosen picture stream's first stamp
    int64_t durationUs_ = 0;
    int64_t startUs_ = 0;   // an input start (-ss): times below count from it
    // With the request's lastPictureStays: the last picture cut as before the place (a start
    // or a seek), until a picture goes out from there (placeReached_; from the start for a
    // key-frame place, which shows what it finds).
    media::MediaFrame standIn_;
    bool placeReached_ = false;
    bool ended_ = false;
    bool videoEnded_ = false, audioEnded_ = false;   // a frame at or past the range's end came
    int endCode_ = AVERROR_EOF;
    mutable std::mutex mutex_;
    std::string filterError_;
};

int streamRead(void* opaque, uint8_t* buf, int size)
{
    return static_cast<DvdTitleStream*>(opaque)->read(buf, size);
}

int64_t streamSeek(void* opaque, int64_t offset, int whence)
{
    return static_cast<DvdTitleStream*>(opaque)->seek(offset, whence);
}

}  // namespace

std::unique_ptr<media::InputSource> openDvdSource(const media::InputRequest& request, std::string& error,
                                                  const TitleStreamTap& tap)
{
    auto s = std::make_unique<DvdSource>();
    if (!s->open(request, tap, error))
        return nullptr;
    return s;
}

bool describeDvdInput(const std::string& text, media::FileStreamInfo& info, std::string& error)
{
    DvdInputSpec spec;
    if (!parseDvdInput(text, spec, error))
        return false;
    auto disc = std::make_shared<DvdDisc>();
    if (!disc->open(spec.path)) {
        error = disc->error();
        return false;
    }
    return describeDvdTitle(disc, text, info, error);
}

bool describeDvdTitle(const std::shared_ptr<DvdDisc>& disc, const std::string& text, media::FileStreamInfo& info,
                      std::string& error)
{
    DvdInputSpec spec;
    if (!parseDvdInput(text, spec, error))
        return false;
    double seconds = 0;
    int64_t rangeBytes = 0;
    std::unique_ptr<DvdTitleStream> stream;
    try {
        const TitlePlayList list = disc->playList(spec.title, spec.fromChapter, spec.toChapter);
        seconds = list.seconds;
        for (const CellRange& cell : list.cells)
            rangeBytes += (int64_t(cell.last) - cell.first + 1) * DvdTitleStream::kSector;
        stream = std::make_unique<DvdTitleStream>(disc, list);
    } catch (const DvdError& e) {
        error = e.what();
        return false;
    }
    const DiscAudio own = discAudio(*disc, spec);
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    AVIOContext* avio = buffer ? avio_alloc_context(buffer, kBufferSize, 0, stream.get(), &streamRead, nullptr,
                                                    &streamSeek)
                               : nullptr;
    AVFormatContext* ctx = avio ? avformat_alloc_context() : nullptr;
    if (!ctx) {
        if (avio)
            av_freep(&avio->buffer);
        else
            av_free(buffer);
        avio_context_free(&avio);
        error = "Out of memory";
        return false;
    }
    ctx->pb = avio;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    int r = avformat_open_input(&ctx, "", av_find_input_format(kDemuxer), nullptr);
    if (r >= 0) {
        r = avformat_find_stream_info(ctx, nullptr);
        if (r >= 0) {
            media::FileStreamInfo all = media::describeFormatContext(ctx, QString::fromStdString(text));
            info = all;
            info.streams.clear();
            for (unsigned i = 0; i < ctx->nb_streams; ++i) {
                const AVStream* st = ctx->streams[i];
                const bool video = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && st->codecpar->width > 0;
                const bool audio = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && isChosenAudio(st->id, spec.audioId);
                if ((video && !spec.disableVideo) || audio) {
                    media::StreamInfo s = all.streams[int(i)];
                    s.index = int(info.streams.size());
                    s.duration = int64_t(seconds * 1000000.0 + 0.5);
                    if (audio) {
                        s.language = QString::fromStdString(own.language);
                        s.title = QString::fromStdString(own.title);
                    }
                    if (audio && spec.audioChannels > 0 && s.channels != spec.audioChannels) {
                        // The source delivers the sound in the text's channel count.
                        s.channels = spec.audioChannels;
                        AVChannelLayout layout{};
                        av_channel_layout_default(&layout, s.channels);
                        char name[64] = {};
                        s.channelLayout = av_channel_layout_describe(&layout, name, sizeof name) > 0
                                              ? QString::fromUtf8(name)
                                              : QString();
                        av_channel_layout_uninit(&layout);
                    }
                    info.streams.append(s);
                }
            }
            info.duration = int64_t(seconds * 1000000.0 + 0.5);
            info.fileSize = rangeBytes;
            info.videoStreamCount = info.audioStreamCount = info.subtitleStreamCount = 0;
            info.firstVideoStream = info.firstAudioStream = -1;
            for (const media::StreamInfo& s : info.streams) {
                if (s.kind == media::StreamKind::Video && info.videoStreamCount++ == 0)
                    info.firstVideoStream = s.index;
                if (s.kind == media::StreamKind::Audio && info.audioStreamCount++ == 0)
                    info.firstAudioStream = s.index;
            }
        }
    }
    avformat_close_input(&ctx);
    av_freep(&avio->buffer);
    avio_context_free(&avio);
    if (r < 0) {
        error = text + ": " + (!stream->error().empty() ? stream->error() : media::avErrorText(r));
        return false;
    }
    return true;
}

void registerDvdInput()
{
    static std::once_flag once;
    std::call_once(once, [] {
        media::registerInputScheme(kInputScheme, [](const media::InputRequest& request, std::string& error) {
            return openDvdSource(request, error);
        });
        media::registerDecoderScheme(QString::fromLatin1(kInputScheme),
                                     [](const QString& input, media::FileStreamInfo& info, QString& error) {
                                         std::string e;
                                         const bool ok = describeDvdInput(input.toStdString(), info, e);
                                         error = QString::fromStdString(e);
                                         return ok;
                                     });
    });
}

}  // namespace dvd

