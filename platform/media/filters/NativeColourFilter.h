#pragma once
// Shared shape of the nativeeq and nativehue stages: the argument text "A:B:tokenA:tokenB",
// the two values (own or live), their clamping and logging, the output frame and plane copies.
// The subclasses only say which planes change and how.

#include "platform/media/FFmpegUtil.h"
#include "platform/media/filters/LiveValues.h"
#include "platform/media/filters/NativeFilter.h"

#include <atomic>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace media {

// Geometry of one frame as the stages see it; chroma sizes are rounded up so that odd frame
// sizes still get every chroma sample written.
struct PlaneGeometry {
    int width = 0;
    int height = 0;
    int chromaWidth = 0;
    int chromaHeight = 0;
    bool hasAlpha = false;
};

// The log context of a stage, so its lines carry the filter's name as libavfilter's do.
AVClass filterLogClass(const char* name);

class NativeColourFilter : public NativeFilter {
public:
    std::vector<AVPixelFormat> acceptedFormats() const override;
    int configure(AVPixelFormat format, int width, int height) override;
    int filter(const AVFrame* in, AVFrame* out) override;

    static bool isAcceptedFormat(int format);

protected:
    // Log texts of one filter; each takes the old value first, then the forced one.
    struct Texts {
        const char* invalidA;  // "Invalid brightness value %d, force to %d\n"
        const char* invalidB;
        const char* values;  // "brightness:%d, contrast:%d\n"
    };

    NativeColourFilter(const AVClass* avClass, const Texts& texts);

    // Parses the argument text, clamps and logs the values, installs the plane routine.
    // On failure logs and returns false with error set.
    bool init(const std::string& args, std::string& error);

    // Writes every plane of out from in. runRoutine is false when the values leave the
    // picture unchanged, so the planes are plain copies.
    virtual void filterPlanes(const AVFrame* in, AVFrame* out, const PlaneGeometry& geometry,
                              int a, int b, bool runRoutine) = 0;

    static void copyPlane(const AVFrame* in, AVFrame* out, int plane, int width, int height);

    void* logContext() { return &log_; }

private:
    struct Value {
        std::shared_ptr<std::atomic<int>> cell = std::make_shared<std::atomic<int>>(0);
        bool live = false;
    };

    bool parseArgs(const std::string& args, std::string& error);
    int clampedValue(Value& value, const char* invalidText);
    void readValues(int& a, int& b);

    struct LogContext {
        const AVClass* avClass;
    } log_;
    Texts texts_;
    Value a_;
    Value b_;
    int lastA_ = 0;
    int lastB_ = 0;
    bool routineInstalled_ = false;
    // The output frames' memory, used again once the next stage lets go of a frame: a picture
    // the size of a film frame in fresh memory costs more than the colour routine itself.
    FramePool frames_;
};

}  // namespace media
