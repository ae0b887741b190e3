#pragma once
// What a video hook of the encoder is handed for a frame of a task, on the task's worker thread.

#include <cstdint>

class QImage;

namespace media {

struct THookInfo {
    int TaskIndex = 0;
    QImage* Bitmap = nullptr;  // 32-bit BGRA picture (Format_ARGB32) of the frame
    int FrameNumber = 0;
    int64_t PTS = 0;           // microseconds
    bool Update = true;        // left true: the picture is written back into the frame
    bool StopHook = false;     // set by the hook: do not call it again for this task
};

}  // namespace media
