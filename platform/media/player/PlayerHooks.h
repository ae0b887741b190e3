#pragma once
// The player's hooks and what each receives.
//
// Contract:
// - The hooks are set on the main thread before a file opens; the switches may change at any
//   time from any thread and are read at each call.
// - Each runs on the thread that has the data and touches only what it is given: the audio hook
//   on the reader's thread (PlayerReader), the frame and video hooks on the picture thread
//   (PictureOutput). A hook that throws stops playback with an error event.

#include "platform/media/FFmpegUtil.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>

namespace media {

// What the video hook receives (the picture is drawn on in place).
struct TVideoHookInfo {
    QImage* picture = nullptr;   // Format_RGB32, display size in device pixels
    int64_t pts = 0;             // microseconds
};

// What the frame hook receives: the planes of the filtered frame, writable.
struct TFrameHookInfo {
    AVFrame* frame = nullptr;    // data/linesize/width/height/format
    int64_t pts = 0;
};

// One block of sound about to be played: interleaved signed 16-bit samples.
struct TAudioHookInfo {
    int16_t* samples = nullptr;
    int frames = 0;              // samples per channel
    int channels = 0;
    int sampleRate = 0;
    int64_t pts = 0;
};

struct PlayerHooks {
    std::function<void(const TVideoHookInfo&)> OnVideoHook;
    std::function<void(const TFrameHookInfo&)> OnFrameHook;
    std::function<void(const TAudioHookInfo&)> OnAudioHook;
    std::atomic<bool> VideoHookEnabled{true};
    std::atomic<bool> FrameHookEnabled{true};
    std::atomic<bool> AudioHookEnabled{true};
};

}  // namespace media
