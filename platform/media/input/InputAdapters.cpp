/*
 * Lets application objects feed pictures and sound to the encoder as the input formats
 * "frameinput" and "waveinput". Each adapter gets a numeric handle and a shared core, kept in a
 * process-wide registry. A request whose url is that handle's decimal text finds the core and
 * builds a source. Each read of the source calls the adapter's callback, either on the main thread
 * or here under the core's lock, to fill one frame. Sources keep the core after the adapter is
 * gone; they then find its pointer cleared and end.
 */
#include "platform/media/input/InputAdapters.h"

#include "platform/media/MainThreadCall.h"
#include "platform/media/input/InputSource.h"

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace media {

// Shared by one adapter and every source built for it. The adapter and the sources hold it by
// shared_ptr and the registry only weakly, so it outlives whichever of them goes first.
struct AdapterCore {
    enum Kind { Frame, Wave } kind;
    int handle = 0;
    std::mutex mutex;            // held while a worker-thread callback runs
    TFrameInputAdapter* frame = nullptr;  // cleared by the adapter's destructor
    TWaveInputAdapter* wave = nullptr;
};

namespace {

// The registry of live cores by handle, guarded by g_registryMutex; handles count up from 1.
std::mutex g_registryMutex;
std::map<int, std::weak_ptr<AdapterCore>> g_adapters;
int g_nextHandle = 1;

// Takes the next handle under the registry lock, so the first adapter gets 1 and the next 2.
std::shared_ptr<AdapterCore> makeCore(AdapterCore::Kind kind)
{
    auto core = std::make_shared<AdapterCore>();
    core->kind = kind;
    std::lock_guard lock(g_registryMutex);
    core->handle = g_nextHandle++;
    g_adapters[core->handle] = core;
    return core;
}

// After this, no new source can find the adapter; sources already holding the core keep it.
void dropCore(const std::shared_ptr<AdapterCore>& core)
{
    std::lock_guard lock(g_registryMutex);
    g_adapters.erase(core->handle);
}

// The url must be decimal digits and nothing else: "12" finds handle 12, while "12x" or "" gives
// nullptr. A dead core, or one of the other kind (a wave handle asked for as frameinput), also
// gives nullptr.
std::shared_ptr<AdapterCore> findCore(const std::string& url, AdapterCore::Kind kind)
{
    char* end = nullptr;
    long h = std::strtol(url.c_str(), &end, 10);
    if (url.empty() || *end != '\0')
        return nullptr;
    std::lock_guard lock(g_registryMutex);
    auto it = g_adapters.find(static_cast<int>(h));
    if (it == g_adapters.end())
        return nullptr;
    auto core = it->second.lock();
    return core && core->kind == kind ? core : nullptr;
}

class AdapterSourceBase : public InputSource {
public:
    const SourceFacts& facts() const override { return facts_; }
    // The flag makes the next read return AVERROR_EXIT and is handed to runOnMainThread, whose
    // false return counts as stopped.
    void interrupt() override { cancel_ = true; }
    std::string error() const override
    {
        std::lock_guard lock(errorMutex_);
        return error_;
    }

protected:
    void setError(const std::string& e)
    {
        std::lock_guard lock(errorMutex_);
        error_ = e;
    }
    // Runs an adapter's callback where the adapter asked for it: on the main thread, or here
    // under the adapter's lock. An exception becomes the source's error instead of leaving
    // the encoder's thread. Returns 0, AVERROR_EXIT when stopped, or AVERROR_EXTERNAL.
    int invokeCallback(AdapterCore& core, bool onMainThread, const char* kind,
                       const std::function<void()>& callback)
    {
        std::string failure;
        auto call = [&] {
            try {
                callback();
            } catch (const std::exception& e) {
                failure = e.what();
            } catch (...) {
                failure = "unknown error";
            }
        };
        if (onMainThread) {
            if (!runOnMainThread(call, cancel_))
                return AVERROR_EXIT;
        } else {
            std::lock_guard lock(core.mutex);
            call();
        }
        // An empty failure text counts as success.
        if (!failure.empty()) {
            setError(std::string(kind) + " input failed: " + failure);
            return AVERROR_EXTERNAL;
        }
        return 0;
    }
    SourceFacts facts_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex errorMutex_;
    std::string error_;
};

// One BGRA video stream of a fixed size and rate; each read asks the adapter's callback for one
// picture.
class FrameInputSource final : public AdapterSourceBase {
public:
    FrameInputSource(std::shared_ptr<AdapterCore> core, int w, int h, AVRational rate)
        : core_(std::move(core)), width_(w), height_(h), rate_(rate)
    {
        facts_.formatName = "frameinput";
        StreamFacts s;
        s.index = 0;
        s.type = AVMEDIA_TYPE_VIDEO;
        s.codecName = "rawvideo";
        s.width = w;
        s.height = h;
        s.pixelFormat = AV_PIX_FMT_BGRA;
        s.sampleAspect = {1, 1};
        s.frameRate = rate;
        facts_.streams.push_back(s);
    }

    int selectStreams(int videoStream, int) override
    {
        // Only stream 0 exists; choosing any other disables the source, and read then returns
        // AVERROR_EOF.
        enabled_ = videoStream == 0;
        return 0;
    }

    int read(MediaFrame& out) override
    {
        if (!enabled_ || ended_)
            return AVERROR_EOF;
        if (cancel_)
            return AVERROR_EXIT;
        TFrameInfo info;
        info.FrameNumber = static_cast<int>(number_);
        // Microseconds from the frame number: at 25/1, frame 3 gives 3 * 1000000 * 1 / 25 =
        // 120000.
        info.TimeStamp = av_rescale(number_, int64_t(1000000) * rate_.den, rate_.num);
        info.Width = width_;
        info.Height = height_;
        // The flags are read under the core's lock because the adapter's destructor may clear the
        // pointer at the same time.
        bool mainThread = false, taking = false;
        {
            std::lock_guard lock(core_->mutex);
            mainThread = core_->frame && core_->frame->TriggerEventInMainThread;
            taking = core_->frame && core_->frame->OnTakeFrame;
        }
        FramePtr f;
        QImage canvas;
        // Without OnTakeFrame, a pooled frame is wrapped as a QImage and filled black for the
        // callback to draw on. ARGB32 words lie in memory as B, G, R, A on little-endian machines,
        // matching BGRA.
        if (!taking) {
            f = frames_.get(AV_PIX_FMT_BGRA, width_, height_);
            if (!f)
                return AVERROR(ENOMEM);
            // The callback draws straight into the frame's buffer.
            canvas = QImage(f->data[0], width_, height_, f->linesize[0], QImage::Format_ARGB32);
            canvas.fill(Qt::black);
        }
        // Stays -1 when the adapter is gone or has no matching callback, which ends the stream.
        int result = -1;
        const int called = invokeCallback(*core_, mainThread, "Frame", [&] {
            TFrameInputAdapter* a = core_->frame;
            if (a && taking && a->OnTakeFrame)
                result = a->OnTakeFrame(canvas, info);
            else if (a && !taking && a->OnReadFrameCanvas)
                result = a->OnReadFrameCanvas(canvas, info);
        });
        if (called < 0)
            return called;
        // A negative result ends the stream for good: ended_ makes later reads return AVERROR_EOF
        // without calling again.
        if (result < 0) {
            ended_ = true;
            return AVERROR_EOF;
        }
        // With OnTakeFrame, the callback hands over its own picture in canvas, which is wrapped
        // rather than copied.
        if (taking) {
            f = wrapPicture(std::move(canvas));
            if (!f) {
                setError("Frame input failed: the frame handed over is not a picture of " +
                         std::to_string(width_) + "x" + std::to_string(height_));
                return AVERROR_EXTERNAL;
            }
        }
        f->pts = info.TimeStamp;
        f->sample_aspect_ratio = {1, 1};
        ++number_;
        out.type = AVMEDIA_TYPE_VIDEO;
        out.frame = std::move(f);
        return 0;
    }

private:
    // A frame over the picture's own pixels: the picture is kept until the frame's last
    // reference is gone. nullptr for a picture of another size or depth.
    FramePtr wrapPicture(QImage picture) const
    {
        if (picture.width() != width_ || picture.height() != height_ || picture.depth() != 32)
            return nullptr;
        FramePtr f = makeFrame();
        if (!f)
            return nullptr;
        // The picture moves to the heap, and the buffer's free callback deletes it. If
        // av_buffer_create fails, no callback will run, so it is deleted here.
        auto* kept = new QImage(std::move(picture));
        uint8_t* bits = const_cast<uint8_t*>(kept->constBits());  // read only: the flag says so
        f->buf[0] = av_buffer_create(
            bits, size_t(kept->sizeInBytes()), [](void* opaque, uint8_t*) { delete static_cast<QImage*>(opaque); },
            kept, AV_BUFFER_FLAG_READONLY);
        if (!f->buf[0]) {
            delete kept;
            return nullptr;
        }
        f->format = AV_PIX_FMT_BGRA;
        f->width = width_;
        f->height = height_;
        f->data[0] = bits;
        f->linesize[0] = int(kept->bytesPerLine());
        return f;
    }

    std::shared_ptr<AdapterCore> core_;
    FramePool frames_;  // the canvases drawn into
    int width_, height_;
    AVRational rate_;
    int64_t number_ = 0;
    bool enabled_ = false;
    bool ended_ = false;
};

// One audio stream at a fixed rate, channel count and sample format; each read asks the callback
// for a block of up to 1024 samples.
class WaveInputSource final : public AdapterSourceBase {
public:
    WaveInputSource(std::shared_ptr<AdapterCore> core, int rate, int channels, AVSampleFormat fmt)
        : core_(std::move(core)), rate_(rate), channels_(channels), format_(fmt)
    {
        facts_.formatName = "waveinput";
        StreamFacts s;
        s.index = 0;
        s.type = AVMEDIA_TYPE_AUDIO;
        s.codecName = av_get_sample_fmt_name(fmt);
        s.sampleRate = rate;
        s.channels = channels;
        s.sampleFormat = fmt;
        facts_.streams.push_back(s);
    }

    int selectStreams(int, int audioStream) override
    {
        enabled_ = audioStream == 0;
        return 0;
    }

    int read(MediaFrame& out) override
    {
        if (!enabled_ || ended_)
            return AVERROR_EOF;
        if (cancel_)
            return AVERROR_EXIT;
        // Bytes per sample across all channels: S16 stereo gives 2 * 2 = 4, so a block buffer
        // holds 4096 bytes.
        const int bytesPerFrame = av_get_bytes_per_sample(format_) * channels_;
        const int samples = 1024;
        FramePtr f = makeFrame();
        if (!f)
            return AVERROR(ENOMEM);
        f->format = format_;
        f->sample_rate = rate_;
        f->nb_samples = samples;
        av_channel_layout_default(&f->ch_layout, channels_);
        if (av_frame_get_buffer(f.get(), 0) < 0)
            return AVERROR(ENOMEM);
        TInputWaveInfo info;
        info.FrameNumber = static_cast<int>(blocks_);
        // Microseconds from the samples delivered so far: at 44100, after 2048 samples, 2048 *
        // 1000000 / 44100 rounds to 46440.
        info.TimeStamp = av_rescale(samplesDone_, 1000000, rate_);
        info.FrameSize = samples * bytesPerFrame;
        info.SampleRate = rate_;
        info.Channels = channels_;
        int result = -1;
        bool mainThread = false;
        {
            std::lock_guard lock(core_->mutex);
            mainThread = core_->wave && core_->wave->TriggerEventInMainThread;
        }
        // The factory always picks a packed format, so all channels interleave in the first plane.
        uint8_t* data = f->data[0];
        const int called = invokeCallback(*core_, mainThread, "Wave", [&] {
            TWaveInputAdapter* a = core_->wave;
            if (a && a->OnReadWaveData)
                result = a->OnReadWaveData(data, info);
        });
        if (called < 0)
            return called;
        // A callback claiming more than it was asked for is cut to the buffer.
        if (result <= 0) {
            ended_ = true;
            return AVERROR_EOF;
        }
        // With S16 stereo, a claim of 5000 bytes is cut to 4096, giving 1024 samples.
        result = std::min(result, info.FrameSize);
        // Only whole samples count: 10 bytes give 2 and the other 2 bytes are dropped, while 3
        // bytes give 0 and end the stream.
        f->nb_samples = result / bytesPerFrame;
        if (f->nb_samples <= 0) {
            ended_ = true;
            return AVERROR_EOF;
        }
        f->pts = info.TimeStamp;
        // The count follows the samples actually delivered, so a short block moves the next
        // timestamp by less than 1024.
        samplesDone_ += f->nb_samples;
        ++blocks_;
        out.type = AVMEDIA_TYPE_AUDIO;
        out.frame = std::move(f);
        return 0;
    }

private:
    std::shared_ptr<AdapterCore> core_;
    int rate_, channels_;
    AVSampleFormat format_;
    int64_t samplesDone_ = 0;
    int64_t blocks_ = 0;
    bool enabled_ = false;
    bool ended_ = false;
};

}  // namespace

// Registers the core before setting the pointer, and makes sure both input formats exist before
// any request can name this handle.
TFrameInputAdapter::TFrameInputAdapter(QObject* parent) : QObject(parent)
{
    core_ = makeCore(AdapterCore::Frame);
    core_->frame = this;
    registerAdapterInputs();
}

// Leaves the registry first, so no new source can find it. Then it clears the pointer under the
// core's lock, so a worker-thread callback already running finishes first; later reads find no
// adapter and end.
TFrameInputAdapter::~TFrameInputAdapter()
{
    dropCore(core_);
    std::lock_guard lock(core_->mutex);
    core_->frame = nullptr;
}

// The value whose decimal text a request passes as its url, e.g. 3 as "3".
int TFrameInputAdapter::Handle() const { return core_->handle; }

TWaveInputAdapter::TWaveInputAdapter(QObject* parent) : QObject(parent)
{
    core_ = makeCore(AdapterCore::Wave);
    core_->wave = this;
    registerAdapterInputs();
}

TWaveInputAdapter::~TWaveInputAdapter()
{
    dropCore(core_);
    std::lock_guard lock(core_->mutex);
    core_->wave = nullptr;
}

int TWaveInputAdapter::Handle() const { return core_->handle; }

void registerAdapterInputs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Opens a frame source for a live frame adapter; the size must be 1 to 16384 each way, and
        // only BGRA or no pixel format is taken.
        registerInputFormat("frameinput", [](const InputRequest& r, std::string& error)
                                              -> std::unique_ptr<InputSource> {
            auto core = findCore(r.url, AdapterCore::Frame);
            if (!core) {
                error = "No frame input adapter with handle '" + r.url + "'";
                return nullptr;
            }
            const auto& o = r.options;
            if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384) {
                error = "Frame input needs a frame size (-s WxH)";
                return nullptr;
            }
            if (o.pixelFormat != AV_PIX_FMT_NONE && o.pixelFormat != AV_PIX_FMT_BGRA) {
                error = "Frame input delivers bgra pictures only";
                return nullptr;
            }
            // No frame rate given means 25 a second.
            AVRational rate = o.frameRate.num > 0 ? o.frameRate : AVRational{25, 1};
            return std::make_unique<FrameInputSource>(core, o.width, o.height, rate);
        });
        // Opens a wave source with defaults of 44100 a second, 2 channels and S16 for anything not
        // given.
        registerInputFormat("waveinput", [](const InputRequest& r, std::string& error)
                                             -> std::unique_ptr<InputSource> {
            auto core = findCore(r.url, AdapterCore::Wave);
            if (!core) {
                error = "No wave input adapter with handle '" + r.url + "'";
                return nullptr;
            }
            const auto& o = r.options;
            int rate = o.sampleRate > 0 ? o.sampleRate : 44100;
            int channels = o.channels > 0 ? o.channels : 2;
            // A planar format asked for becomes its packed form, e.g. fltp becomes flt, matching
            // the single buffer the callback fills.
            AVSampleFormat fmt =
                o.sampleFormat != AV_SAMPLE_FMT_NONE ? av_get_packed_sample_fmt(o.sampleFormat) : AV_SAMPLE_FMT_S16;
            if (channels > 8) {
                error = "Wave input supports at most 8 channels";
                return nullptr;
            }
            return std::make_unique<WaveInputSource>(core, rate, channels, fmt);
        });
    });
}

}  // namespace media
