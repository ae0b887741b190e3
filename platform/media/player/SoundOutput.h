#pragma once
// The sound output of the player: the SDL device and its callback, or without a device a clock
// thread of our own that plays the sound away at the same pace.
//
// Contract:
// - Owns the device (it stays open from file to file while the format is the same), our clock
//   thread, and the muting.
// - Called by the main thread (open, pause, close, start and join) and by SDL's callback thread.
// - The device's callback (or our clock thread) takes the sound the reader queued, under the
//   session's lock, and moves the master clock to the time it is heard; it plays silence while
//   paused, before the clock lets the sound start, and muted. Sound is placed where the clock
//   says it joins (PlayerClock::soundGap): silence fills a gap before it, and what a clock running
//   on its own has passed is left out. Where no sound comes it hands the clock over; at the end of
//   the sound it tells the session's end.
// - Hands on: the clock (PlayerClock), the session's audioDone and its end event.

#include "platform/media/player/PlayerClock.h"
#include "platform/media/player/PlayerSession.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace media {

class SoundOutput {
public:
    SoundOutput(PlayerSession& session, PlayerClock& clock) : session_(session), clock_(clock) {}
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Main thread. A device for the format, the one open when it has it already; false when
    // there is none (the clock thread plays instead).
    bool openDevice(int rate, int channels);
    void closeDevice();
    bool hasDevice() const { return device_ != 0; }
    void pauseDevice(bool paused);
    // Main thread, the session's threads stopped: starts our clock thread where a sound plays
    // without a device; join ends it once the session's quit is raised.
    void start();
    void join();

    // Written by the main thread, read by the callback: the sound goes on silently.
    std::atomic<bool> muted{false};
    // Written by the main thread at an open: no sound device, the clock thread plays the sound.
    std::atomic<bool> ownClock{false};

private:
    // latencyUs: how long the sound handed over now takes to be heard (the device's queued
    // amount); a device clock stops at the end of what it was given.
    void consume(uint8_t* out, int bytes, int64_t latencyUs, bool device);
    static void sdlCallback(void* self, Uint8* stream, int len);
    void clockLoop();

    PlayerSession& session_;
    PlayerClock& clock_;
    // Main thread. The device's callback reads the format without the lock: it is written only
    // while no device is open, before SDL starts the callback's thread.
    SDL_AudioDeviceID device_ = 0;
    int deviceRate_ = 0, deviceChannels_ = 0;
    std::thread clockThread_;
};

}  // namespace media
