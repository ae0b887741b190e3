/*
 * Makes a script usable as a media input. ScriptSource::open reads and decodes the file, evaluates
 * it, and, when the clip has sound, evaluates it again once for each further sound track of its
 * sources. open then derives the frame and sample ranges from the request's start and duration and
 * publishes the stream facts: picture as stream 0, sound track k as stream 1 + k. read delivers
 * video frames and sound chunks in time order, seek only moves the next frame and sample, and
 * failures are kept under a mutex for error(). registerScriptInput registers openScriptSource
 * under kScriptFormat once per process.
 */
#include "platform/avs/ScriptInput.h"

#include "platform/avs/ScriptError.h"
#include "platform/avs/ScriptEvaluator.h"
#include "platform/os/TextLoading.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace avs {

namespace {

// Samples per delivered sound frame; the last chunk of a track may be shorter.
constexpr int kAudioChunk = 1024;

bool readScript(const QString& path, std::string& text, std::string& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = path.toStdString() + ": cannot open the script (" + f.errorString().toStdString() + ")";
        return false;
    }
    text = scriptText(f.readAll());
    return true;
}

}  // namespace

std::string scriptText(const QByteArray& bytes)
{
    const auto decided = platform::os::markedOrUtf8Text(bytes);
    // markedOrUtf8Text gives no value when neither a mark nor valid UTF-8 decides, and then the
    // local 8-bit code page is used. toStdString returns UTF-8 either way.
    return (decided ? *decided : QString::fromLocal8Bit(bytes)).toStdString();
}

namespace {

class ScriptSource final : public media::InputSource {
    // The script's sound tracks: the first is the clip's own sound.
    struct Sound {
        ClipPtr clip;
        // first is the first sample after the cut start, end the exclusive limit, and next the
        // next sample to deliver.
        int64_t first = 0, end = 0, next = 0;  // samples
        bool wanted = false;
    };

public:
    bool open(const media::InputRequest& req, std::string& error)
    {
        const QString path = QString::fromStdString(req.url);
        // Every error message of this source begins with the script's file name.
        name_ = QFileInfo(path).fileName().toStdString();
        std::string text;
        if (!readScript(path, text, error))
            return false;
        const std::string folder = QFileInfo(path).absolutePath().toStdString();
        // The first evaluation and every per-track re-evaluation share this map, so each source
        // file is probed once per open.
        auto probes = std::make_shared<ScriptEvaluator::Probes>();
        try {
            ScriptEvaluator ev(context_, folder, probes);
            clip_ = ev.run(text);
            if (clip_->audio().present()) {
                // sound_[0] is always the main clip's sound; further tracks are added only when it
                // has sound.
                sound_.push_back({clip_});
                addSoundTracks(ev.defaultSounds(), text, folder, probes);
            }
        } catch (const ScriptError& e) {
            error = name_ + (e.line() > 0 ? ", line " + std::to_string(e.line()) : std::string()) + ": " + e.what();
            return false;
        } catch (const std::exception& e) {
            error = name_ + ": " + e.what();
            return false;
        }
        const VideoInfo& v = clip_->video();
        const AudioInfo& a = clip_->audio();
        if (!v.present() && !a.present()) {
            error = name_ + ": the script's clip has neither picture nor sound";
            return false;
        }
        // -ss / -t on the script itself cut its result.
        const int64_t startUs = req.options.startUs != AV_NOPTS_VALUE ? std::max<int64_t>(req.options.startUs, 0) : 0;
        offsetUs_ = startUs;
        lastPictureStays_ = req.lastPictureStays;
        if (v.present()) {
            // Microseconds to frame number: at 25 fps, a start of 2,000,000 µs becomes frame 50.
            // av_rescale_q rounds to the nearest value.
            firstFrame_ = av_rescale_q(startUs, AVRational{1, 1000000}, av_inv_q(v.fps));
            endFrame_ = v.frames;
            // The end is the clip's length, shortened to start plus duration when a duration is
            // given.
            if (req.options.durationUs != AV_NOPTS_VALUE)
                endFrame_ = std::min(endFrame_, av_rescale_q(startUs + req.options.durationUs, AVRational{1, 1000000},
                                                             av_inv_q(v.fps)));
            media::StreamFacts s;
            s.index = 0;
            s.type = AVMEDIA_TYPE_VIDEO;
            s.codecName = "rawvideo";
            s.width = v.width;
            s.height = v.height;
            // The picture is always announced as YUV420P, whatever the clip reports.
            s.pixelFormat = AV_PIX_FMT_YUV420P;
            s.sampleAspect = v.sar;
            s.frameRate = v.fps;
            s.colour = v.colour;
            facts_.streams.push_back(s);
            facts_.tags = v.tags;
            facts_.chapters = v.chapters;
        }
        int64_t audioUs = 0;
        for (size_t k = 0; k < sound_.size(); ++k) {
            Sound& t = sound_[k];
            const AudioInfo& ta = t.clip->audio();
            // The same cut in samples: at 48000 Hz, a start of 2 s begins at sample 96000.
            t.first = av_rescale(startUs, ta.rate, 1000000);
            t.end = ta.samples;
            if (req.options.durationUs != AV_NOPTS_VALUE)
                t.end = std::min(t.end, av_rescale(startUs + req.options.durationUs, ta.rate, 1000000));
            t.next = t.first;
            // This is the latest end among all tracks, in the script's own time (not yet minus the
            // start).
            audioUs = std::max(audioUs, av_rescale(t.end, 1000000, ta.rate));
            media::StreamFacts s;
            s.index = soundStream(k);
            s.type = AVMEDIA_TYPE_AUDIO;
            s.codecName = "pcm_f32le";
            s.sampleRate = ta.rate;
            s.channels = ta.channels;
            s.sampleFormat = AV_SAMPLE_FMT_FLTP;
            s.language = ta.language;
            s.title = ta.title;
            facts_.streams.push_back(s);
        }
        facts_.formatName = kScriptFormat;
        const int64_t videoUs = v.present() ? v.frameTimeUs(endFrame_) : 0;
        // Duration is the later end of picture and sound minus the start, floored at 0. For
        // example, video ending at 10 s, sound at 9.5 s and a start of 2 s give 8 s.
        facts_.durationUs = std::max<int64_t>(std::max(videoUs, audioUs) - startUs, 0);
        nextFrame_ = firstFrame_;
        return true;
    }

    const media::SourceFacts& facts() const override { return facts_; }

    int selectStreams(int videoStream, int audioStream) override
    {
        // A single audio stream, or none when negative.
        return selectTracks(videoStream, audioStream >= 0 ? std::vector<int>{audioStream} : std::vector<int>{});
    }

    int selectTracks(int videoStream, const std::vector<int>& audioStreams) override
    {
        // Everything is validated before any state changes, so a rejected selection leaves the
        // previous one in force.
        if (videoStream >= 0 && !facts_.stream(videoStream))
            return AVERROR_STREAM_NOT_FOUND;
        for (const int a : audioStreams)
            if (a < 1 || a > static_cast<int>(sound_.size()))
                return AVERROR_STREAM_NOT_FOUND;
        // Video is delivered only when stream 0 is chosen. Tracks not listed are switched off
        // below.
        wantVideo_ = videoStream == 0;
        for (size_t k = 0; k < sound_.size(); ++k)
            sound_[k].wanted = std::find(audioStreams.begin(), audioStreams.end(), soundStream(k)) != audioStreams.end();
        return 0;
    }

    int read(media::MediaFrame& out) override
    {
        if (context_->stopped())
            return AVERROR_EXIT;
        const bool videoLeft = wantVideo_ && nextFrame_ < endFrame_;
        // The earliest of the chosen sound tracks that have samples left.
        Sound* sound = nullptr;
        // Among the wanted tracks with samples left, the earliest next time wins. On a tie, the
        // track earlier in sound_ wins because the comparison is strict.
        int64_t at = INT64_MAX;
        for (Sound& t : sound_) {
            if (!t.wanted || t.next >= t.end)
                continue;
            const int64_t tt = av_rescale(t.next, 1000000, t.clip->audio().rate);
            if (tt < at) {
                at = tt;
                sound = &t;
            }
        }
        if (!videoLeft && !sound)
            return AVERROR_EOF;
        try {
            const int64_t vt = videoLeft ? clip_->video().frameTimeUs(nextFrame_) : INT64_MAX;
            // The picture goes first on a tie. When no video is left, vt is INT64_MAX while a
            // sound track with a smaller time exists, so sound is not null below.
            if (vt <= at)
                return readVideo(out);
            return readAudio(*sound, out);
        } catch (const Superseded&) {
            // The clips kept their state and the next frame and samples are unchanged: the
            // next seek() says where to read on.
            context_->endSupersede();
            // The caller is told to retry after its own seek.
            return AVERROR(EAGAIN);
        } catch (const std::exception& e) {
            // Nothing escapes to the encoder's thread; the task fails with the reason.
            if (context_->stopped())
                return AVERROR_EXIT;
            // error() reads error_ under the same mutex.
            std::lock_guard lock(mutex_);
            error_ = name_ + ": " + e.what();
            return AVERROR_EXTERNAL;
        }
    }

    // The clip is read by number: a seek only says which frame and sample come next (for a
    // viewer, the last frame at an exact place past it).
    int seek(int64_t us, bool keyFrame) override
    {
        context_->endSupersede();
        // Seek times count from the cut start, so the offset is added back to get script time.
        const int64_t t = std::max<int64_t>(us, 0) + offsetUs_;
        if (clip_->video().present()) {
            const VideoInfo& v = clip_->video();
            // After rounding down, the two loops settle on the last frame whose frameTimeUs is not
            // after t. They stay below endFrame_ going up and at or above firstFrame_ going down.
            int64_t n = av_rescale_q_rnd(t, AVRational{1, 1000000}, av_inv_q(v.fps), AV_ROUND_DOWN);
            while (n + 1 < endFrame_ && v.frameTimeUs(n + 1) <= t)
                ++n;
            while (n > firstFrame_ && v.frameTimeUs(n) > t)
                --n;
            // For a non-key-frame seek with lastPictureStays_, the limit is the last frame, so a
            // seek past the end still shows a picture. Otherwise nextFrame_ may reach endFrame_,
            // meaning no video is left.
            const int64_t last = lastPictureStays_ && !keyFrame && endFrame_ > firstFrame_ ? endFrame_ - 1 : endFrame_;
            nextFrame_ = std::clamp(n, firstFrame_, last);
        }
        for (Sound& track : sound_)
            track.next = std::clamp(av_rescale(t, track.clip->audio().rate, 1000000), track.first, track.end);
        return 0;
    }

    // Passed on to the sources the clips read: a read on its way through them gives up.
    void supersede() override { context_->supersede(); }

    void interrupt() override { context_->stop(); }

    std::string error() const override
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    int readVideo(media::MediaFrame& out)
    {
        media::FramePtr f = clip_->frame(nextFrame_);
        // Time stamps count from the cut start, like the ones seek receives.
        f->pts = clip_->video().frameTimeUs(nextFrame_) - offsetUs_;
        f->sample_aspect_ratio = clip_->video().sar;
        ++nextFrame_;
        out.type = AVMEDIA_TYPE_VIDEO;
        out.frame = std::move(f);
        return 0;
    }

    int readAudio(Sound& t, media::MediaFrame& out)
    {
        const AudioInfo& a = t.clip->audio();
        // The chunk holds up to kAudioChunk samples: with 500 left, it holds 500.
        const int n = static_cast<int>(std::min<int64_t>(kAudioChunk, t.end - t.next));
        AudioBlock block;
        t.clip->samples(t.next, n, block);
        media::FramePtr f = media::makeFrame();
        if (!f)
            throw ScriptError("out of memory");
        f->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&f->ch_layout, a.channels);
        f->sample_rate = a.rate;
        f->nb_samples = n;
        if (av_frame_get_buffer(f.get(), 0) < 0)
            throw ScriptError("out of memory");
        // The planes are copied one channel at a time, n floats each.
        for (int c = 0; c < a.channels; ++c)
            std::memcpy(f->extended_data[c], block.plane(c), sizeof(float) * static_cast<size_t>(n));
        f->pts = av_rescale(t.next, 1000000, a.rate) - offsetUs_;
        t.next += n;
        out.type = AVMEDIA_TYPE_AUDIO;
        out.frame = std::move(f);
        // The track's position in sound_, found by pointer difference, gives its stream number.
        out.stream = soundStream(static_cast<size_t>(&t - sound_.data()));
        return 0;
    }

    // Sound track k of the script is stream 1 + k (the picture is stream 0).
    static int soundStream(size_t k) { return 1 + static_cast<int>(k); }

    // The script's sound takes each source's default track. When its sources hold more, all
    // alike, the script is evaluated again for each further track, so every one goes through
    // what the script does to the sound (trims, joins, mixes); sources that differ give the
    // default track only, with the reason why a map of every track cannot have the rest.
    void addSoundTracks(const std::vector<ScriptEvaluator::TakenSound>& taken, const std::string& text,
                        const std::string& folder, const std::shared_ptr<ScriptEvaluator::Probes>& probes)
    {
        // With no source whose sound was taken without a track, only the main clip's sound is
        // kept.
        if (taken.empty())
            return;
        auto shortName = [](const std::string& p) { return QFileInfo(QString::fromStdString(p)).fileName().toStdString(); };
        // Every source must report the first one's track count; otherwise the reason is recorded
        // and only track 0 stays.
        const int tracks = taken.front().tracks;
        for (const auto& t : taken) {
            if (t.tracks != tracks) {
                facts_.soundTracksLeftOut = name_ + ": the joined parts do not have the same sound tracks (\"" +
                                            shortName(taken.front().path) + "\" has " + std::to_string(tracks) +
                                            ", \"" + shortName(t.path) + "\" " + std::to_string(t.tracks) +
                                            "), so not every track can be kept";
                return;
            }
        }
        // Track 0 comes from the first evaluation. Any failure on a later track drops every extra
        // track and records the reason, numbering the track from 1.
        for (int k = 1; k < tracks; ++k) {
            try {
                ScriptEvaluator ev(context_, folder, probes);
                ev.setSoundTrack(k);
                ClipPtr c = ev.run(text);
                if (!c->audio().present())
                    throw ScriptError("the script's clip has no sound");
                sound_.push_back({c});
            } catch (const std::exception& e) {
                facts_.soundTracksLeftOut = name_ + ": sound track " + std::to_string(k + 1) + ": " + e.what();
                sound_.resize(1);
                return;
            }
        }
    }

    // Shared with every evaluator this source creates, so stop and supersede reach the clips they
    // built.
    std::shared_ptr<RunContext> context_ = std::make_shared<RunContext>();
    std::string name_;
    ClipPtr clip_;
    media::SourceFacts facts_;
    std::vector<Sound> sound_;
    bool wantVideo_ = false;
    int64_t offsetUs_ = 0;
    bool lastPictureStays_ = false;   // the request's
    int64_t firstFrame_ = 0, endFrame_ = 0, nextFrame_ = 0;
    mutable std::mutex mutex_;
    std::string error_;
};

}  // namespace

std::unique_ptr<media::InputSource> openScriptSource(const media::InputRequest& request, std::string& error)
{
    auto s = std::make_unique<ScriptSource>();
    if (!s->open(request, error))
        return nullptr;
    return s;
}

void registerScriptInput()
{
    static std::once_flag once;
    // call_once makes repeated or concurrent registration happen only once.
    std::call_once(once, [] { media::registerInputFormat(kScriptFormat, openScriptSource); });
}

}  // namespace avs
