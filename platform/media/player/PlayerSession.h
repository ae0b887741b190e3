#pragma once
// The core of one playing session: the lock its threads share and the hand-offs between them.
//
// Contract:
// - Four threads play a session: the reader (PlayerReader: reads, seeks, opens the source again),
//   the picture thread (PictureOutput: filters, scales, waits for the clock and shows), the sound
//   output (SoundOutput: SDL's callback thread, or our own clock thread without a device) and the
//   main thread (TFFPlayer: opens, starts and stops the threads, asks for seeks and pauses).
// - Each keeps what only it touches in its own object. What one hands to another is declared
//   here, each with who writes it and who reads it; all of it is under `m` and signalled on `cv`.
//   The master clock (PlayerClock) is under `m` too.
// - None of the threads ever waits for the main thread, so the main thread may stop and join
//   them at any moment; the events they send go through postEnded and postFailed, queued.

#include "platform/media/FFmpegUtil.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace media {

// Pictures the reader queues ahead of the picture thread.
constexpr size_t kMaxQueuedPictures = 8;
// Sound read ahead of the pictures the source and the filters may still hold back.
constexpr int64_t kMaxBufferedSoundUs = 500000;
// The filters may hold a picture back (the deinterlacer hands one out when the next comes), and
// a picture may last a little longer than the frame rate says.
constexpr int kFilterPicturesHeldBack = 2;

inline int64_t nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct SoundChunk {
    int64_t pts = 0;                // microseconds of the first sample
    std::vector<int16_t> samples;   // interleaved
    size_t offset = 0;              // samples already played
};

// What the session plays. Written by the main thread before the threads start; the sound format
// under m, since the callback of a device left open from the last file may run meanwhile.
struct SessionStreams {
    bool hasVideo = false, hasAudio = false;
    AVRational frameRate{25, 1};
    int soundRate = 0, soundChannels = 0;

    // The nominal length of a picture.
    int64_t frameUs() const
    {
        return frameRate.num > 0 ? int64_t(1000000.0 * frameRate.den / frameRate.num) : 40000;
    }
};

// Seeks: the main thread raises `wanted` with the latest place, the reader moves the source there
// and sets `done` to it. While they differ nothing read is queued, so requests that come faster
// than the source moves merge into the last. The picture thread starts its pictures afresh
// whenever `wanted` changes; `serial` mirrors it for checks without m (raised under m and the
// picture hand-over's lock together, see PictureOutput::startEpoch).
struct SeekRequest {
    uint64_t wanted = 0, done = 0;
    int64_t to = 0;
    bool keyFrame = false;
    std::atomic<uint64_t> serial{0};

    bool pending() const { return wanted != done; }
};

// Decoded pictures: the reader pushes, the picture thread takes, the clock looks at how many wait.
struct PictureQueue {
    std::deque<FramePtr> frames;

    bool full() const { return frames.size() >= kMaxQueuedPictures; }
};

// Sound converted for the device: the reader pushes, the sound output plays it away.
struct SoundQueue {
    std::deque<SoundChunk> chunks;
    int64_t frames = 0;   // samples per channel in chunks
    // How much sound the reader queues before it waits for the sound to play (set by the
    // reader). The pictures held back inside the source and the filters come out only as more
    // is read behind them, sound included: a cap on the sound alone would hold them for ever
    // while paused, when nothing plays the sound away, and late while playing.
    int64_t capUs = kMaxBufferedSoundUs;
    int64_t readEnd = 0;  // end of the sound read since the last open or seek (reader)

    int64_t queuedUs(int rate) const { return frames * 1000000 / rate; }
};

struct PlayerSession {
    std::mutex m;
    std::condition_variable cv;

    SessionStreams streams;
    bool quit = false;          // main thread: the threads end
    bool paused = false;        // main thread (with the clock, see PlayerClock::pauseAt)
    bool redraw = false;        // main thread asks, the picture thread filters the paused picture again
    bool failedPosted = false;  // the first thread to fail tells; the others keep quiet
    // How far the session went since the last open or seek. readerDone: the reader, at the end of
    // the source; videoDone: the picture thread, its last picture shown; audioDone: the sound
    // output, its last sound played. endPosted: the end was told (once per seek).
    bool readerDone = false;
    bool videoDone = false, audioDone = false, endPosted = false;
    SeekRequest seek;
    PictureQueue pictures;
    SoundQueue sound;

    // Set by the player before the threads start: queue the event onto the main thread.
    std::function<void(uint64_t seekSerial)> postEnded;
    std::function<void(QString message)> postFailed;

    // An open or a seek at `at`: nothing read before stays queued. m held.
    void restartAt(int64_t at)
    {
        pictures.frames.clear();
        sound.chunks.clear();
        sound.frames = 0;
        sound.readEnd = at;
        readerDone = false;
        videoDone = !streams.hasVideo;
        audioDone = !streams.hasAudio;
        endPosted = false;
        redraw = false;
    }

    // Told while playing: paused, the player rests on its last picture until it plays on. m held.
    void checkEnd()
    {
        if (videoDone && audioDone && !endPosted && !quit && !paused && !seek.pending()) {
            endPosted = true;
            postEnded(seek.wanted);
        }
    }

    // Ends the session with an error event (the first one only). m not held.
    void fail(const std::string& text)
    {
        std::lock_guard lock(m);
        if (failedPosted || quit)
            return;
        failedPosted = true;
        postFailed(QString::fromStdString(text));
    }
};

}  // namespace media
