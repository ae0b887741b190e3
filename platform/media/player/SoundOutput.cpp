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
    if (s.paused || s.quit || channels <= 0 || !clock_.soundMayStart(now)) {
        std::memset(out, 0, size_t(bytes));
        return;
    }
    auto* dst = reinterpret_cast<int16_t*>(out);
    size_t want = size_t(bytes) / sizeof(int16_t);
    size_t copied = 0;
    int64_t endPts = 0;
    while (copied < want && !s.sound.chunks.empty()) {
        SoundChunk& c = s.sound.chunks.front();
        const size_t n = std::min(want - copied, c.samples.size() - c.offset);
        std::memcpy(dst + copied, c.samples.data() + c.offset, n * sizeof(int16_t));
        copied += n;
        c.offset += n;
        endPts = c.pts + int64_t(c.offset / size_t(channels)) * 1000000 / s.streams.soundRate;
        s.sound.frames -= int64_t(n / size_t(channels));
        if (c.offset >= c.samples.size())
            s.sound.chunks.pop_front();
    }
    if (copied < want)
        std::memset(dst + copied, 0, (want - copied) * sizeof(int16_t));
    if (muted.load())
        std::memset(out, 0, size_t(bytes));
    if (copied > 0) {
        clock_.soundPlayed(endPts - latencyUs, now, device ? endPts : INT64_MAX);
        s.cv.notify_all();
    } else if (!s.readerDone) {
        clock_.handOverIfSoundOut(now);
    } else if (s.readerDone && s.sound.chunks.empty() && !s.audioDone) {
        s.audioDone = true;
        clock_.soundEnded(now);
        s.cv.notify_all();
        s.checkEnd();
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
    double carry = 0;
    while (true) {
        {
            std::unique_lock lock(session_.m);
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
    device_ = 0;
}

void SoundOutput::pauseDevice(bool paused)
{
    if (device_)
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace media
