/*
 * Implements the shared stop and supersede signals of one script run, plus two YV12 picture
 * helpers. RunContext keeps a mutex-guarded set of open input sources. stop() and supersede()
 * raise their flag and pass it on to every source in that set. newPicture allocates a 4:2:0 frame,
 * and fillBlack paints it limited-range black.
 */
#include "platform/avs/Clip.h"

#include "platform/avs/ScriptError.h"
#include "platform/media/input/InputSource.h"

#include <cstring>

namespace avs {

void RunContext::stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (auto* s : live_)
        s->interrupt();
}

void RunContext::supersede()
{
    std::lock_guard lock(mutex_);
    // Raised before the sources hear it: a source's give-up always finds the wish still here,
    // unless the script has moved since.
    superseded_ = true;
    for (auto* s : live_)
        s->supersede();
}

void RunContext::add(media::InputSource* s)
{
    std::lock_guard lock(mutex_);
    live_.insert(s);
    // stop() only reaches sources already in live_, so a source added after it is interrupted here
    // under the same lock instead.
    if (stopped_)
        s->interrupt();
}

void RunContext::remove(media::InputSource* s)
{
    std::lock_guard lock(mutex_);
    live_.erase(s);
}

media::FramePtr newPicture(int width, int height)
{
    media::FramePtr f = media::makeFrame();
    if (!f)
        throw ScriptError("out of memory");
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        throw ScriptError("out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture");
    return f;
}

void fillBlack(AVFrame* f)
{
    // Chroma planes are half size rounded up, so a 5x3 picture has 3x2 chroma. Luma 16 and chroma
    // 128 are black in limited range.
    const int cw = (f->width + 1) / 2, ch = (f->height + 1) / 2;
    for (int y = 0; y < f->height; ++y)
        std::memset(f->data[0] + y * f->linesize[0], 16, f->width);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < ch; ++y)
            std::memset(f->data[p] + y * f->linesize[p], 128, cw);
}

}  // namespace avs
