#pragma once
// The picture a conversion writes. It opens the video encoder, takes the source stream's
// decoded pictures with their times (microseconds on the output's time line) and gives the
// encoder's packets, the hooks' calls and the previews. A picture goes through the input hook,
// the filter chain, the output's frame rate, the output hook and the preview, and is placed in
// the encoder's frame as EncoderPicture decides (the rest black; an interlaced picture that
// loses chroma lines is converted field by field). At the output's frame rate a picture shows
// from the output frame its place falls on, the nearest (its time, moved by the fields it
// repeats: PictureSpan.h): a later picture on the same frame takes its place, and the frames
// up to the next picture repeat it (ten seconds at most; the first picture also fills the
// frames before it). A picture of another shape (joined inputs)
// is fitted into the frame with black borders; the -t and -frames limits end the track. A
// task run holds one, on its worker thread; failures throw TaskFailure.

#include "platform/media/EncoderOptions.h"
#include "platform/media/FFmpegUtil.h"
#include "platform/media/conversion/EncoderPicture.h"
#include "platform/media/filters/FilterChain.h"
#include "platform/media/input/InputSource.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace media {

struct THookInfo;
class PreviewSink;

class PictureTrack {
public:
    // Where the track's work goes: the encoder's packets (null frame: flush) to the output, the
    // pictures to the hooks (empty: none; each hook's call is given the picture, its number and
    // time, and may change it or ask not to be called again) and to the preview (null: none).
    struct Outlet {
        std::function<void(AVCodecContext*, AVStream*, const AVFrame*)> encode;
        std::function<void(THookInfo&)> inputHook, outputHook;
        std::shared_ptr<PreviewSink> preview;
    };

    // source: the stream the pictures come from. The encoder of codec is opened here, for the
    // container format, with the options' size, rate, shape and codec options.
    PictureTrack(const StreamFacts& source, const AVOutputFormat* format, const AVCodec* codec,
                 const ParsedOutputOptions& options, Outlet outlet);
    ~PictureTrack();
    PictureTrack(const PictureTrack&) = delete;
    PictureTrack& operator=(const PictureTrack&) = delete;

    const StreamFacts& source() const { return source_; }
    AVCodecContext* encoder() const { return encoder_.get(); }
    // How long one source picture lasts, at the source's frame rate.
    int64_t sourceFrameUs() const { return sourceFrameUs_; }
    // The output stream the encoder's packets go to; set before the first picture.
    void setOutput(AVStream* st) { output_ = st; }

    void take(FramePtr picture);
    // What the filters and the frame rate still hold goes out (unless stopped), then the
    // encoder is flushed.
    void finish(bool stopped);
    // The -t or -frames limit is reached: nothing more is taken.
    bool done() const { return done_; }
    // Where the -frames limit ends the track on the output's time line; AV_NOPTS_VALUE when
    // there is none.
    int64_t frameLimitUs() const
    {
        return options_.maxVideoFrames >= 0 ? frameUs(options_.maxVideoFrames) : AV_NOPTS_VALUE;
    }
    // The output frames given to the encoder so far.
    int64_t frames() const { return written_; }

private:
    class Scaler;
    void filtered(FramePtr picture);
    // The held picture on the output frames from the next one to frame until, not included.
    void showHeld(int64_t until);
    int64_t maxCopies() const;
    void encode(const AVFrame* picture, int64_t frame);
    void callHook(const std::function<void(THookInfo&)>& hook, AVFrame* bgra, int64_t number, int64_t ptsUs,
                  bool& enabled);
    void sendPreview(const AVFrame* picture, int64_t frame);
    int64_t frameUs(int64_t frame) const;

    const StreamFacts& source_;
    const ParsedOutputOptions& options_;
    Outlet outlet_;
    FilterChain chain_;
    VideoFormat chainIn_;
    CodecContextPtr encoder_;
    AVStream* output_ = nullptr;
    PictureRect picture_;  // where the picture goes in the encoder's frame
    AVRational rate_{25, 1};
    int64_t sourceFrameUs_ = 40000;

    FramePtr held_;           // the last filtered picture, not yet on every frame it shows on
    int64_t heldAt_ = 0;      // the output frame its time falls on
    int64_t next_ = 0;        // the next output frame
    int64_t written_ = 0;
    bool done_ = false;
    int64_t taken_ = 0;       // pictures given to the input hook
    bool inputHookOn_ = false, outputHookOn_ = false;
    std::chrono::steady_clock::time_point lastPreview_{};
    // To the filters' input, for the input hook, to the encoder, for the output hook, for the
    // preview: each keeps its own conversion and frames.
    std::unique_ptr<Scaler> toChain_, toInputHook_, toEncoder_, toOutputHook_, toPreview_;
};

}  // namespace media
