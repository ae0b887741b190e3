#pragma once
// The pull model of clips: each clip states its picture and sound and produces picture n or
// the sound samples [start, start + count) on request. Pictures are 8-bit 4:2:0 (YV12);
// sound is planar float. A clip keeps no more than a few frames or a short stretch of
// samples, so a clip used many times is never held whole.

#include "platform/media/FFmpegUtil.h"
#include "platform/media/input/InputSource.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace media {
class InputSource;
}

namespace avs {

struct VideoInfo {
    int width = 0, height = 0;   // 0 x 0: no picture
    AVRational fps{25, 1};
    AVRational sar{1, 1};        // sample aspect ratio (DisplayRatio changes it)
    int64_t frames = 0;
    // What the source says of itself, carried through every filter: how the YV12 values are
    // to be read, its file's tags (a splice keeps its first part's) and chapters on the clip's
    // time line (cut with a trim, placed part after part by a splice).
    media::ColourFacts colour;
    media::Tags tags;
    std::vector<media::ChapterFacts> chapters;
    bool present() const { return width > 0 && height > 0; }
    // Start time of frame n in microseconds.
    int64_t frameTimeUs(int64_t n) const { return av_rescale_q(n, av_inv_q(fps), AVRational{1, 1000000}); }
};

struct AudioInfo {
    int rate = 0;
    int channels = 0;            // 0: no sound
    int64_t samples = 0;
    // The source track's own tags, carried through every filter; a splice keeps its first
    // part's. Empty for silence and sound the source says nothing of.
    std::string language, title;
    bool present() const { return channels > 0 && rate > 0; }
};

// Planar float samples: channel c at data[c * count + i].
struct AudioBlock {
    int channels = 0;
    int64_t count = 0;
    std::vector<float> data;
    void reset(int ch, int64_t n)
    {
        channels = ch;
        count = n;
        data.assign(static_cast<size_t>(ch) * static_cast<size_t>(n), 0.0f);
    }
    float* plane(int c) { return data.data() + static_cast<size_t>(c) * static_cast<size_t>(count); }
    const float* plane(int c) const { return data.data() + static_cast<size_t>(c) * static_cast<size_t>(count); }
};

// Shared by every clip of one script: stopping, a newer place to move to, and the open
// decoders to tell. stop() and supersede() come from any thread; the rest from the reading
// thread.
class RunContext {
public:
    void stop();
    bool stopped() const { return stopped_.load(); }
    // The reading thread has a newer place to move to: the open decoders are told, and a clip
    // waiting for a decoder's next frame gives up with Superseded. The script's next seek, or
    // its read that gives up, ends the wish (endSupersede).
    void supersede();
    bool superseded() const { return superseded_.load(); }
    void endSupersede() { superseded_ = false; }
    void add(media::InputSource* s);
    void remove(media::InputSource* s);

private:
    std::atomic<bool> stopped_{false};
    std::atomic<bool> superseded_{false};  // raised by supersede(), lowered on the reading thread
    std::mutex mutex_;                     // guards live_: a source leaves it before it is closed
    std::set<media::InputSource*> live_;
};

// Thrown through the clips when a newer place is asked (RunContext::supersede): nothing was
// taken from a decoder for the call, and every clip it passes stays fit for any later call, so
// the reading goes on from wherever the script's next seek says.
class Superseded : public std::exception {
public:
    const char* what() const noexcept override { return "superseded"; }
};

class Clip {
public:
    virtual ~Clip() = default;
    const VideoInfo& video() const { return vi_; }
    const AudioInfo& audio() const { return ai_; }
    // Picture n (clamped into range), YV12 of the clip's size. Throws ScriptError.
    virtual media::FramePtr frame(int64_t n) = 0;
    // Samples [start, start + count); zeros outside the clip. Throws ScriptError.
    virtual void samples(int64_t start, int64_t count, AudioBlock& out) = 0;

protected:
    VideoInfo vi_;
    AudioInfo ai_;
};
using ClipPtr = std::shared_ptr<Clip>;

// A new YV12 frame of the given size (nullptr-safe: throws on allocation failure).
media::FramePtr newPicture(int width, int height);
// Fills a YV12 frame with black.
void fillBlack(AVFrame* f);

}  // namespace avs
