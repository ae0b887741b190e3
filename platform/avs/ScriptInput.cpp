#include "platform/avs/ScriptInput.h"

#include "platform/avs/ScriptError.h"
#include "platform/avs/ScriptEvaluator.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace avs {

namespace {

constexpr int kAudioChunk = 1024;

// Script text as UTF-8: UTF-8 when it is valid, else the local 8-bit code page.
bool readScript(const QString& path, std::string& text, std::string& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = path.toStdString() + ": cannot open the script (" + f.errorString().toStdString() + ")";
        return false;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.mid(3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8(bytes);
    text = utf8.hasError() ? QString::fromLocal8Bit(bytes).toStdString() : bytes.toStdString();
    return true;
}

class ScriptSource final : public media::InputSource {
public:
    bool open(const media::InputRequest& req, std::string& error)
    {
        const QString path = QString::fromStdString(req.url);
        name_ = QFileInfo(path).fileName().toStdString();
        std::string text;
        if (!readScript(path, text, error))
            return false;
        try {
            ScriptEvaluator ev(context_, QFileInfo(path).absolutePath().toStdString());
            clip_ = ev.run(text);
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
            firstFrame_ = av_rescale_q(startUs, AVRational{1, 1000000}, av_inv_q(v.fps));
            endFrame_ = v.frames;
            if (req.options.durationUs != AV_NOPTS_VALUE)
                endFrame_ = std::min(endFrame_, av_rescale_q(startUs + req.options.durationUs, AVRational{1, 1000000},
                                                             av_inv_q(v.fps)));
            media::StreamFacts s;
            s.index = 0;
            s.type = AVMEDIA_TYPE_VIDEO;
            s.codecName = "rawvideo";
            s.width = v.width;
            s.height = v.height;
            s.pixelFormat = AV_PIX_FMT_YUV420P;
            s.sampleAspect = v.sar;
            s.frameRate = v.fps;
            facts_.streams.push_back(s);
        }
        if (a.present()) {
            firstSample_ = av_rescale(startUs, a.rate, 1000000);
            endSample_ = a.samples;
            if (req.options.durationUs != AV_NOPTS_VALUE)
                endSample_ = std::min(endSample_, av_rescale(startUs + req.options.durationUs, a.rate, 1000000));
            media::StreamFacts s;
            s.index = 1;
            s.type = AVMEDIA_TYPE_AUDIO;
            s.codecName = "pcm_f32le";
            s.sampleRate = a.rate;
            s.channels = a.channels;
            s.sampleFormat = AV_SAMPLE_FMT_FLTP;
            facts_.streams.push_back(s);
        }
        facts_.formatName = kScriptFormat;
        const int64_t videoUs = v.present() ? v.frameTimeUs(endFrame_) : 0;
        const int64_t audioUs = a.present() ? av_rescale(endSample_, 1000000, a.rate) : 0;
        facts_.durationUs = std::max<int64_t>(std::max(videoUs, audioUs) - startUs, 0);
        nextFrame_ = firstFrame_;
        nextSample_ = firstSample_;
        return true;
    }

    const media::SourceFacts& facts() const override { return facts_; }

    int selectStreams(int videoStream, int audioStream) override
    {
        if ((videoStream >= 0 && !facts_.stream(videoStream)) || (audioStream >= 0 && !facts_.stream(audioStream)))
            return AVERROR_STREAM_NOT_FOUND;
        wantVideo_ = videoStream == 0;
        wantAudio_ = audioStream == 1;
        return 0;
    }

    int read(media::MediaFrame& out) override
    {
        if (context_->stopped())
            return AVERROR_EXIT;
        const bool videoLeft = wantVideo_ && nextFrame_ < endFrame_;
        const bool audioLeft = wantAudio_ && nextSample_ < endSample_;
        if (!videoLeft && !audioLeft)
            return AVERROR_EOF;
        try {
            const int64_t vt = videoLeft ? clip_->video().frameTimeUs(nextFrame_) : INT64_MAX;
            const int64_t at = audioLeft ? av_rescale(nextSample_, 1000000, clip_->audio().rate) : INT64_MAX;
            if (vt <= at)
                return readVideo(out);
            return readAudio(out);
        } catch (const std::exception& e) {
            // Nothing escapes to the encoder's thread; the task fails with the reason.
            if (context_->stopped())
                return AVERROR_EXIT;
            std::lock_guard lock(mutex_);
            error_ = name_ + ": " + e.what();
            return AVERROR_EXTERNAL;
        }
    }

    // The clip is read by number: a seek only says which frame and sample come next (for a
    // viewer, the last frame at an exact place past it).
    int seek(int64_t us, bool keyFrame) override
    {
        const int64_t t = std::max<int64_t>(us, 0) + offsetUs_;
        if (clip_->video().present()) {
            const VideoInfo& v = clip_->video();
            int64_t n = av_rescale_q_rnd(t, AVRational{1, 1000000}, av_inv_q(v.fps), AV_ROUND_DOWN);
            while (n + 1 < endFrame_ && v.frameTimeUs(n + 1) <= t)
                ++n;
            while (n > firstFrame_ && v.frameTimeUs(n) > t)
                --n;
            const int64_t last = lastPictureStays_ && !keyFrame && endFrame_ > firstFrame_ ? endFrame_ - 1 : endFrame_;
            nextFrame_ = std::clamp(n, firstFrame_, last);
        }
        if (clip_->audio().present())
            nextSample_ = std::clamp(av_rescale(t, clip_->audio().rate, 1000000), firstSample_, endSample_);
        return 0;
    }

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
        f->pts = clip_->video().frameTimeUs(nextFrame_) - offsetUs_;
        f->sample_aspect_ratio = clip_->video().sar;
        ++nextFrame_;
        out.type = AVMEDIA_TYPE_VIDEO;
        out.frame = std::move(f);
        return 0;
    }

    int readAudio(media::MediaFrame& out)
    {
        const AudioInfo& a = clip_->audio();
        const int n = static_cast<int>(std::min<int64_t>(kAudioChunk, endSample_ - nextSample_));
        AudioBlock block;
        clip_->samples(nextSample_, n, block);
        media::FramePtr f = media::makeFrame();
        if (!f)
            throw ScriptError("out of memory");
        f->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&f->ch_layout, a.channels);
        f->sample_rate = a.rate;
        f->nb_samples = n;
        if (av_frame_get_buffer(f.get(), 0) < 0)
            throw ScriptError("out of memory");
        for (int c = 0; c < a.channels; ++c)
            std::memcpy(f->extended_data[c], block.plane(c), sizeof(float) * static_cast<size_t>(n));
        f->pts = av_rescale(nextSample_, 1000000, a.rate) - offsetUs_;
        nextSample_ += n;
        out.type = AVMEDIA_TYPE_AUDIO;
        out.frame = std::move(f);
        return 0;
    }

    std::shared_ptr<RunContext> context_ = std::make_shared<RunContext>();
    std::string name_;
    ClipPtr clip_;
    media::SourceFacts facts_;
    bool wantVideo_ = false, wantAudio_ = false;
    int64_t offsetUs_ = 0;
    bool lastPictureStays_ = false;   // the request's
    int64_t firstFrame_ = 0, endFrame_ = 0, nextFrame_ = 0;
    int64_t firstSample_ = 0, endSample_ = 0, nextSample_ = 0;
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
    std::call_once(once, [] { media::registerInputFormat(kScriptFormat, openScriptSource); });
}

}  // namespace avs
