#include "platform/media/player/PlayerReader.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace media {

namespace {

// Converts the decoded sound to interleaved 16-bit samples at the session's rate and channels,
// for one run of the reader.
class SoundConversion {
public:
    SoundConversion(int rate, int channels) : rate_(rate), channels_(channels) {}
    ~SoundConversion() { av_channel_layout_uninit(&inLayout_); }
    SoundConversion(const SoundConversion&) = delete;
    SoundConversion& operator=(const SoundConversion&) = delete;

    // False when the sound cannot be converted; else converted holds swr_convert's answer: the
    // samples per channel in samples(), or none (0 or an error) for this frame.
    bool convert(const AVFrame* f, int& converted)
    {
        if (!swr_ || f->sample_rate != inRate_ || f->format != inFormat_
            || av_channel_layout_compare(&f->ch_layout, &inLayout_) != 0) {
            av_channel_layout_uninit(&inLayout_);
            av_channel_layout_copy(&inLayout_, &f->ch_layout);
            inRate_ = f->sample_rate;
            inFormat_ = f->format;
            AVChannelLayout outLayout{};
            av_channel_layout_default(&outLayout, channels_);
            SwrContext* s = nullptr;
            int e = swr_alloc_set_opts2(&s, &outLayout, AV_SAMPLE_FMT_S16, rate_, &inLayout_,
                                        AVSampleFormat(inFormat_), inRate_, 0, nullptr);
            av_channel_layout_uninit(&outLayout);
            if (e < 0 || swr_init(s) < 0) {
                swr_free(&s);
                return false;
            }
            swr_.reset(s);
        }
        const int cap = swr_get_out_samples(swr_.get(), f->nb_samples);
        converted_.resize(size_t(std::max(cap, 0)) * size_t(channels_));
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted_.data())};
        converted = swr_convert(swr_.get(), outPlanes, cap, const_cast<const uint8_t**>(f->extended_data),
                                f->nb_samples);
        return true;
    }
    const std::vector<int16_t>& samples() const { return converted_; }

private:
    const int rate_, channels_;
    SwrPtr swr_;
    AVChannelLayout inLayout_{};
    int inRate_ = 0, inFormat_ = -1;
    std::vector<int16_t> converted_;
};

}  // namespace

void PlayerReader::setSource(std::unique_ptr<InputSource> source, const InputRequest& request, int videoIndex,
                             int audioIndex, int64_t startUs)
{
    {
        std::lock_guard lock(sourceMutex_);
        source_ = std::move(source);
    }
    request_ = request;
    videoIndex_ = videoIndex;
    audioIndex_ = audioIndex;
    sessionStart_ = std::max<int64_t>(startUs, 0);
}

void PlayerReader::start()
{
    thread_ = std::thread([this] { readerLoop(); });
}

void PlayerReader::interrupt()
{
    std::lock_guard lock(sourceMutex_);
    if (source_)
        source_->interrupt();
}

void PlayerReader::supersede()
{
    std::lock_guard lock(sourceMutex_);
    if (source_)
        source_->supersede();
}

void PlayerReader::join()
{
    if (thread_.joinable())
        thread_.join();
}

void PlayerReader::closeSource()
{
    std::lock_guard lock(sourceMutex_);
    source_.reset();
}

void PlayerReader::readerLoop()
{
    PlayerSession& s = session_;
    const int soundRate = s.streams.soundRate;
    const int soundChannels = s.streams.soundChannels;
    SoundConversion conversion(soundRate, soundChannels);
    try {
        while (true) {
            if (!moveIfAsked())
                break;
            MediaFrame mf;
            const int r = source_->read(mf);
            if (r == AVERROR_EXIT)
                break;
            if (r == AVERROR(EAGAIN))
                continue;   // a newer place is asked: the way to the older one is left
            if (r == AVERROR_EOF) {
                if (!restAtEnd())
                    break;
                continue;
            }
            if (r < 0) {
                s.fail(source_->error().empty() ? avErrorText(r) : source_->error());
                break;
            }
            AVFrame* f = mf.frame.get();
            if (f->pts != AV_NOPTS_VALUE)
                f->pts += sessionStart_;
            if (mf.type == AVMEDIA_TYPE_VIDEO && s.streams.hasVideo) {
                if (!queuePicture(std::move(mf.frame)))
                    break;
            } else if (mf.type == AVMEDIA_TYPE_AUDIO && s.streams.hasAudio) {
                int n = 0;
                if (!conversion.convert(f, n)) {
                    s.fail("Cannot convert the sound for playing");
                    break;
                }
                if (n <= 0)
                    continue;
                SoundChunk c;
                c.pts = f->pts;
                c.samples.assign(conversion.samples().begin(),
                                 conversion.samples().begin() + ptrdiff_t(n) * soundChannels);
                if (hooks_.OnAudioHook && hooks_.AudioHookEnabled.load()) {
                    TAudioHookInfo info;
                    info.samples = c.samples.data();
                    info.frames = n;
                    info.channels = soundChannels;
                    info.sampleRate = soundRate;
                    info.pts = c.pts;
                    hooks_.OnAudioHook(info);
                }
                if (!queueSound(std::move(c), n))
                    break;
            }
        }
    } catch (const std::exception& e) {
        s.fail(std::string("Sound hook failed: ") + e.what());
    } catch (...) {
        s.fail("Sound hook failed");
    }
}

// The end of the source is told; the session stays, and a seek takes the reading up again.
// False: the session ends.
bool PlayerReader::restAtEnd()
{
    PlayerSession& s = session_;
    std::unique_lock lock(s.m);
    if (s.seek.pending())
        return true;
    s.readerDone = true;
    if (!s.streams.hasVideo)
        s.videoDone = true;
    s.cv.notify_all();
    s.checkEnd();
    s.cv.wait(lock, [&] { return s.quit || s.seek.pending(); });
    return !s.quit;
}

// Waits for room in the picture queue. False: the session ends. A picture read before a seek
// that came meanwhile is dropped.
bool PlayerReader::queuePicture(FramePtr frame)
{
    PlayerSession& s = session_;
    std::unique_lock lock(s.m);
    // Sound behind these pictures comes only once they are shown: meanwhile the clock is handed
    // over.
    if (!s.seek.pending())
        clock_.handOverIfSoundOut(nowUs(), frame->pts);
    s.cv.wait(lock, [&] { return s.quit || s.seek.pending() || !s.pictures.full(); });
    if (s.quit)
        return false;
    if (s.seek.pending())
        return true;   // read before the seek
    s.pictures.frames.push_back(std::move(frame));
    s.cv.notify_all();
    return true;
}

// Waits while the sound queue holds its cap; frames: samples per channel in chunk. False: the
// session ends. Sound read before a seek that came meanwhile is dropped.
bool PlayerReader::queueSound(SoundChunk chunk, int frames)
{
    PlayerSession& s = session_;
    const int rate = s.streams.soundRate;
    std::unique_lock lock(s.m);
    s.sound.capUs = soundCap();
    s.cv.wait(lock, [&] { return s.quit || s.seek.pending() || s.sound.queuedUs(rate) < s.sound.capUs; });
    if (s.quit)
        return false;
    if (s.seek.pending())
        return true;
    s.sound.frames += frames;
    s.sound.readEnd = std::max(s.sound.readEnd, chunk.pts + int64_t(frames) * 1000000 / rate);
    s.sound.chunks.push_back(std::move(chunk));
    s.cv.notify_all();
    return true;
}

// A picture is taken for a frame of the nominal rate, no longer than a few seconds, so that a
// rate guessed wrong cannot let the sound run away.
int64_t PlayerReader::soundCap() const
{
    if (!session_.streams.hasVideo)
        return kMaxBufferedSoundUs;
    const int64_t pictureUs = std::clamp<int64_t>(session_.streams.frameUs(), 1000, 5000000);
    return kMaxBufferedSoundUs + (source_->picturesHeldBack() + kFilterPicturesHeldBack) * pictureUs;
}

// Moves the source to the place last asked for, until no newer request waits. False: the
// session ends (stopped, or failed with its event sent).
bool PlayerReader::moveIfAsked()
{
    PlayerSession& s = session_;
    while (true) {
        uint64_t serial;
        int64_t to;
        bool keyFrame;
        {
            std::lock_guard lock(s.m);
            if (s.quit)
                return false;
            if (!s.seek.pending())
                return true;
            serial = s.seek.wanted;
            to = s.seek.to;
            keyFrame = s.seek.keyFrame;
        }
        int r = source_->seek(to - sessionStart_, keyFrame);
        if (r == AVERROR(ENOSYS))
            r = reopenAt(to, keyFrame);
        if (r == AVERROR_EXIT)
            return false;
        if (r < 0) {
            s.fail(source_->error().empty() ? avErrorText(r) : source_->error());
            return false;
        }
        std::lock_guard lock(s.m);
        s.seek.done = serial;
        s.cv.notify_all();
    }
}

// A source that cannot move is opened again at the time, here on the reader thread.
int PlayerReader::reopenAt(int64_t to, bool keyFrame)
{
    InputRequest req = request_;
    req.options.startUs = to > 0 ? to : AV_NOPTS_VALUE;
    req.options.startAtKeyFrame = keyFrame;
    std::string error;
    std::unique_ptr<InputSource> fresh = openInputSource(req, error);
    int r = fresh ? fresh->selectStreams(videoIndex_, audioIndex_) : AVERROR(EIO);
    if (fresh && r < 0)
        error = fresh->error().empty() ? avErrorText(r) : fresh->error();
    if (!fresh || r < 0) {
        session_.fail(error.empty() ? "Cannot open " + req.url : error);
        return AVERROR_EXIT;
    }
    std::unique_ptr<InputSource> old;
    {
        std::lock_guard lock(sourceMutex_);
        old = std::move(source_);
        source_ = std::move(fresh);
    }
    {
        // A stop that came meanwhile interrupted the old source only.
        std::lock_guard lock(session_.m);
        if (session_.quit)
            source_->interrupt();
    }
    sessionStart_ = std::max<int64_t>(to, 0);
    return 0;
}

}  // namespace media

