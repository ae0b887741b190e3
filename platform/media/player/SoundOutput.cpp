/*
 * Feeds the session's queued sound either to the SDL device's callback or, without a device, to a
 * clock thread that takes as many samples as the elapsed time covers. Both paths go through
 * consume, which fills one block under the session's lock. It places each chunk where
 * PlayerClock::soundGap says it joins, then tells the clock the position heard. The main thread
 * opens, pauses and closes the device, and starts and joins the clock thread; an open device is
 * kept while rate and channels stay the same.
 */
#include "platform/media/player/SoundOutput.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace media {

void SoundOutput::consume(uint8_t* out, int bytes, int64_t latencyUs, bool device)
{
    PlayerSession& s = session_;
    std::lock_guard lock(s.m);
    const int64_t now = nowUs();
    const int channels = s.streams.soundChannels;
    // The block starts as silence, so every early return plays silence, and a block the queue
    // cannot fill ends in silence.
    std::memset(out, 0, size_t(bytes));
    if (s.paused || s.quit || channels <= 0 || !clock_.soundMayStart(now))
        return;
    // With an empty queue, while the reader may still bring sound the clock may be handed over;
    // once the reader is done, the first empty call marks the sound finished and may post the end.
    if (s.sound.chunks.empty()) {
        if (!s.readerDone) {
            clock_.handOverIfSoundOut(now);
        } else if (!s.audioDone) {
            s.audioDone = true;
            clock_.soundEnded(now);
            s.cv.notify_all();
            s.checkEnd();
        }
        return;
    }
    const int rate = s.streams.soundRate;
    // bytes counts 16-bit samples of all channels: 4096 bytes in stereo give 4096 / 2 / 2 = 1024
    // samples per channel.
    const size_t want = size_t(bytes) / sizeof(int16_t) / size_t(channels);   // samples per channel
    // The block's first sample is heard when the one playing now has been.
    const int64_t blockUs = int64_t(want) * 1000000 / rate;
    // The device callback passes two blocks of latency, so the block's first sample is placed one
    // block after now; the clock thread passes 0.
    SoundCursor cursor = clock_.soundCursor(now, latencyUs - blockUs);
    auto* dst = reinterpret_cast<int16_t*>(out);
    size_t written = 0;   // samples per channel, silence put in a gap included
    while (written < want && !s.sound.chunks.empty()) {
        SoundChunk& c = s.sound.chunks.front();
        const size_t left = (c.samples.size() - c.offset) / size_t(channels);
        // Sound without a time goes on where the last ended.
        const int64_t pts = c.pts == AV_NOPTS_VALUE ? cursor.at(rate)
                                                    : c.pts + int64_t(c.offset / size_t(channels)) * 1000000 / rate;
        const int64_t gap = clock_.soundGap(cursor, pts);
        // The gap truncates toward zero: at 48000 Hz a 10 ms gap is 480 frames, and a gap under
        // about 21 µs counts as none, so the sound is copied.
        const int64_t gapFrames = gap * rate / 1000000;
        size_t silence = 0, skip = 0, n = 0;
        // Each pass handles one case and loops back to the same chunk: silence up to the chunk's
        // start, dropping what the clock has passed, or copying sound.
        if (gapFrames > 0)
            silence = std::min(want - written, size_t(gapFrames));
        else if (gapFrames < 0)
            skip = std::min(left, size_t(-gapFrames));
        else
            n = std::min(want - written, left);
        if (n > 0)
            std::memcpy(dst + written * size_t(channels), c.samples.data() + c.offset,
                        n * size_t(channels) * sizeof(int16_t));
        // Silence advances the cursor like sound, so on the next pass the same chunk's gap has
        // shrunk by that much.
        written += silence + n;
        cursor.frames += int64_t(silence + n);
        if (silence + n > 0)
            cursor.mode = SoundCursor::Mode::Continues;
        // Skipped and copied samples both leave the queue; a chunk is dropped once its offset
        // reaches its end.
        c.offset += (skip + n) * size_t(channels);
        s.sound.frames -= int64_t(skip + n);
        if (c.offset >= c.samples.size())
            s.sound.chunks.pop_front();
    }
    // Muting clears the block only after the queue was consumed, so muted sound still plays away
    // and the clock keeps moving.
    if (muted.load())
        std::memset(out, 0, size_t(bytes));
    // Only a block that wrote sound or gap silence moves the clock and wakes the threads waiting
    // on cv.
    if (written > 0) {
        clock_.soundPlayed(cursor.at(rate), latencyUs, now, device);
        s.cv.notify_all();
    }
}

void SoundOutput::sdlCallback(void* self, Uint8* stream, int len)
{
    auto* o = static_cast<SoundOutput*>(self);
    // What SDL asks for now is heard after this block and the one playing.
    const int64_t blockUs = int64_t(len) / (2 * o->deviceChannels_) * 1000000 / o->deviceRate_;
    o->consume(stream, len, 2 * blockUs, true);
}

void SoundOutput::clockLoop()
{
    std::vector<uint8_t> buffer;
    int64_t last = nowUs();
    // Keeps the fraction of a frame across wakes: 10.5 ms at 44100 Hz is 463.05 frames, 463 play
    // now and 0.05 carries over, so rounding loses no time.
    double carry = 0;
    while (true) {
        {
            std::unique_lock lock(session_.m);
            // Wakes about every 10 ms, or as soon as quit is raised and cv notified.
            session_.cv.wait_for(lock, std::chrono::milliseconds(10), [&] { return session_.quit; });
            if (session_.quit)
                return;
        }
        const int64_t now = nowUs();
        carry += double(now - last) * session_.streams.soundRate / 1e6;
        last = now;
        const int frames = int(carry);
        carry -= frames;
        if (frames <= 0)
            continue;
        buffer.resize(size_t(frames) * size_t(session_.streams.soundChannels) * sizeof(int16_t));
        consume(buffer.data(), int(buffer.size()), 0, false);
    }
}

void SoundOutput::start()
{
    // Only a session with sound and no open device gets the clock thread; with a device, SDL's
    // callback sets the pace.
    if (session_.streams.hasAudio && !device_)
        clockThread_ = std::thread([this] { clockLoop(); });
}

void SoundOutput::join()
{
    if (clockThread_.joinable())
        clockThread_.join();
}

bool SoundOutput::openDevice(int rate, int channels)
{
    // A matching format keeps the device, so the next file of the same format does not reopen it.
    if (device_ && deviceRate_ == rate && deviceChannels_ == channels)
        return true;
    closeDevice();
    // Initialised per device, so that a driver chosen through SDL_AUDIODRIVER takes effect
    // for the next file.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    want.samples = 1024;
    want.callback = &SoundOutput::sdlCallback;
    want.userdata = this;
    // Before the device's thread starts: SDL converts from this format, whatever the device's.
    deviceRate_ = rate;
    deviceChannels_ = channels;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        // Each open device holds one audio subsystem initialisation, released on failure here and
        // in closeDevice.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void SoundOutput::closeDevice()
{
    if (!device_)
        return;
    SDL_CloseAudioDevice(device_);  // waits for a callback that is running
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared so that hasDevice reports false and the next openDevice opens afresh.
    device_ = 0;
}

void SoundOutput::pauseDevice(bool paused)
{
    if (device_)
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace media
