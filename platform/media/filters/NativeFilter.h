#pragma once
// Video filters of our own. FFmpeg 5.1 cannot register filters from outside libavfilter, so
// the filter-chain runner splits a chain at its top-level commas: runs of built-in filters
// become libavfilter graphs and each filter named here runs as a native stage between them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace media {

class NativeFilter {
public:
    virtual ~NativeFilter() = default;
    // Pixel formats the stage accepts, preferred first; the runner converts to the first one
    // when the incoming frames have another.
    virtual std::vector<AVPixelFormat> acceptedFormats() const = 0;
    // Called once before the first frame with the format, size of the frames to come.
    virtual int configure(AVPixelFormat format, int width, int height) = 0;
    // Filters one frame: fills out (allocated by the stage, its memory used again, props
    // copied from in). Returns 0 or a negative AVERROR.
    virtual int filter(const AVFrame* in, AVFrame* out) = 0;
};

// Creates a stage from its argument text (the part after "name="). Returns nullptr and sets
// error when the arguments do not parse.
using NativeFilterFactory =
    std::function<std::unique_ptr<NativeFilter>(const std::string& args, std::string& error)>;

// Registration is process-wide and thread-safe; registering a name again replaces it.
void registerNativeFilter(const std::string& name, NativeFilterFactory factory);
bool isNativeFilter(const std::string& name);
std::unique_ptr<NativeFilter> createNativeFilter(const std::string& name, const std::string& args,
                                                 std::string& error);

}  // namespace media
