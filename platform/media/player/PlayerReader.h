#pragma once
// The reader of the player: its own thread reads the session's source, moves it where a seek
// asks (opening it again where it cannot move), converts and hooks the sound, and queues the
// pictures and the sound for their outputs.
//
// Contract:
// - Owns the source once its thread runs (the main thread gives it one before, and takes it back
//   after the thread ended), how the source was opened, and where the session started.
// - Called by the main thread (setSource, start, supersede, interrupt, join, closeSource); the
//   rest runs on its own thread.
// - Reads while there is room: a picture waits for room in the picture queue; sound waits while
//   the sound queue holds its cap, the sound read ahead of the pictures the source and the
//   filters may still hold back. Nothing read while a seek waits is queued.
// - Seeks (SeekRequest): moves to the last place asked for, so requests that come faster merge;
//   a source that cannot move is opened again at the place, here on this thread. A newer place
//   supersedes an older one at once: the main thread raises the request and then tells the source
//   (supersede), whose read on the way to the older place gives up, and the reader moves on; the
//   source's decoding there stops between two packets. So the last place costs what it costs
//   alone, and no picture of an older place is decoded to.
// - At the end of the source it tells readerDone and waits for a seek to read again.
// - Hands on: the picture and sound queues, the clock's hand-over where sound stops coming, the
//   audio hook (on this thread), the session's failure.

#include "platform/media/input/InputSource.h"
#include "platform/media/player/PlayerClock.h"
#include "platform/media/player/PlayerHooks.h"
#include "platform/media/player/PlayerSession.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace media {

class PlayerReader {
public:
    // hooks: the audio hook, run on the reader thread.
    PlayerReader(PlayerSession& session, PlayerClock& clock, PlayerHooks& hooks)
        : session_(session), clock_(clock), hooks_(hooks)
    {
    }
    PlayerReader(const PlayerReader&) = delete;
    PlayerReader& operator=(const PlayerReader&) = delete;

    // Main thread, no thread running: the source of the session opened with request at
    // startUs (0: the file's start), its streams chosen.
    void setSource(std::unique_ptr<InputSource> source, const InputRequest& request, int videoIndex, int audioIndex,
                   int64_t startUs);
    void start();
    // Main thread, a newer seek raised in the session: the way to an older place is left.
    void supersede();
    // Main thread, the session's quit raised: a read or a seek in progress gives up.
    void interrupt();
    void join();
    // Main thread, after join: the source is freed.
    void closeSource();

private:
    void readerLoop();
    bool moveIfAsked();
    bool restAtEnd();
    bool queuePicture(FramePtr frame);
    bool queueSound(SoundChunk chunk, int frames);
    int reopenAt(int64_t to, bool keyFrame);
    int64_t soundCap() const;

    PlayerSession& session_;
    PlayerClock& clock_;
    PlayerHooks& hooks_;
    std::thread thread_;

    // Replaced by the main thread while no thread runs, and by the reader when it opens it again
    // for a seek; the main thread interrupts it, or tells it of a newer seek, under the lock.
    std::mutex sourceMutex_;
    std::unique_ptr<InputSource> source_;
    // Reader thread once it runs. How the session opened the source (the reader opens it again
    // with these), and where: sources opened at a time count from 0 there (as -ss does), the
    // player's clock counts from the file's start.
    InputRequest request_;
    int videoIndex_ = -1, audioIndex_ = -1;
    int64_t sessionStart_ = 0;
};

}  // namespace media
