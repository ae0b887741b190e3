#pragma once
// Runs a video filter chain in ffmpeg's -vf syntax. FFmpeg 5.1 cannot register outside
// filters, so the chain is split at its top-level commas: runs of built-in filters become
// libavfilter graphs and our own filters (NativeFilter.h) run as native stages between them.
// Used by the encoder and by the preview players.

#include "platform/media/FFmpegUtil.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace media {

struct VideoFormat {
    int width = 0, height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational sampleAspect{1, 1};
    AVRational frameRate{25, 1};
    bool operator==(const VideoFormat& o) const
    {
        return width == o.width && height == o.height && pixelFormat == o.pixelFormat;
    }
};

// One element of a chain split at its top-level commas.
struct FilterSegment {
    std::string text;   // the filter as written, e.g. "crop=100:80:0:0"
    std::string name;   // filter name without labels, e.g. "crop"
    std::string args;   // text after the first '=', unescaped of nothing
};

// Splits at commas outside quotes, brackets and backslash escapes.
std::vector<FilterSegment> splitFilterChain(const std::string& chain);

// The deinterlacer needs three lines and columns: a smaller picture has no fields to weave.
bool deinterlacerFits(int width, int height);
// The chain without its deinterlacers (yadif) when the picture is too small for them.
std::string fitDeinterlacers(const std::string& chain, int width, int height);

class FilterChain {
public:
    FilterChain();
    ~FilterChain();
    FilterChain(const FilterChain&) = delete;
    FilterChain& operator=(const FilterChain&) = delete;

    // Builds the stages for frames of the given format; frame pts are in microseconds.
    // An empty chain passes frames through. Returns false and sets error when it fails.
    bool configure(const std::string& chain, const VideoFormat& input, int threads, std::string& error);

    // Feeds one frame (nullptr: end of stream, flushes every stage). Returns 0 or an AVERROR.
    int push(const AVFrame* frame);
    // The next filtered frame, or nullptr when none is ready.
    FramePtr pull();

    VideoFormat outputFormat() const { return output_; }
    std::string error() const { return error_; }

    class Stage;

private:
    int runFrom(size_t stage, const AVFrame* frame);
    std::vector<std::unique_ptr<Stage>> stages_;
    std::deque<FramePtr> ready_;
    VideoFormat output_;
    std::string error_;
};

}  // namespace media
