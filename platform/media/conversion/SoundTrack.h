#pragma once
// One sound track a conversion writes: the decoded frames of its source stream go to the
// track's opened encoder at the encoder's rate and channels (each track down-mixed on its
// own), with the output's volume, the task's audio hook and the -t and -frames limits applied, as deep as
// the encoder takes them. A gap in the source's sound becomes silence, so the track keeps in
// step with the picture; a sound-only output starts with the source's first sound. A task run
// holds one per written track, all on its worker thread; failures throw TaskFailure.

#include "platform/media/EncoderOptions.h"
#include "platform/media/FFmpegUtil.h"
#include "platform/media/input/InputSource.h"

#include <cstdint>
#include <functional>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace media {

// The encoder of codec for a track fed by the source stream in, opened for the container
// format: the options' rate and channels, else the source's, as the codec takes them.
CodecContextPtr openSoundEncoder(const AVCodec* codec, const AVOutputFormat* format, const StreamFacts& in,
                                 const ParsedOutputOptions& options);
// The sample format an encoder is opened with: the one asked for (-sample_fmt) when the
// encoder takes it, else the one of the encoder's nearest the source's, as the ffmpeg tool
// chooses: the source's own, else the nearest as deep or deeper. A 24-bit FLAC (s32) into
// the FLAC encoder stays s32.
AVSampleFormat nearestSampleFormat(const AVCodec* codec, AVSampleFormat wanted, AVSampleFormat source);
// The bits of each sample the encoder is told are real (bits_per_raw_sample): the source's,
// at most what the encoder's format holds; 0 when the source does not say.
int rawSampleBits(AVSampleFormat encoderFormat, int sourceBits);

class SoundTrack {
public:
    // Where a track's work goes: its encoded frames (null: flush) to the output, and its
    // samples (interleaved s16, changeable in place) to the task's audio hook.
    struct Outlet {
        std::function<void(AVCodecContext*, AVStream*, const AVFrame*)> encode;
        std::function<void(int64_t ptsUs, uint8_t* s16, int samples, int rate, int channels)> hook;  // may be empty
    };

    // input and stream: the source stream that feeds the track. encoder: opened. withPicture:
    // the output has a picture, so the sound keeps its time beside it; a sound-only output
    // starts with the source's first sound, whatever time the first sound block says.
    // pictureEndUs: where the picture's frame limit (-frames) ends the file, AV_NOPTS_VALUE
    // when it has none: the sound ends there too.
    SoundTrack(int input, int stream, CodecContextPtr encoder, const ParsedOutputOptions& options, Outlet outlet,
               bool withPicture, int64_t pictureEndUs = AV_NOPTS_VALUE);
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    int input() const { return input_; }
    int stream() const { return stream_; }
    AVCodecContext* encoder() const { return encoder_.get(); }
    // The output stream the encoder's packets go to; set before the first frame.
    void setOutput(AVStream* st) { output_ = st; }

    // One decoded frame of the source stream, pts in microseconds on the output's time line.
    void take(const AVFrame* frame);
    // What the resampler and the queue still hold goes out, then the encoder is flushed.
    void finish();
    // The -t limit (or the picture's frame limit) is reached: nothing more is taken.
    bool done() const { return done_; }
    int64_t samplesEncoded() const { return encoded_; }

private:
    void push(uint8_t* pcm, int samples, int64_t ptsUs);
    void flushResampler();
    void drain(bool flush);

    const int input_, stream_;
    CodecContextPtr encoder_;
    const ParsedOutputOptions& options_;
    Outlet outlet_;
    AVStream* output_ = nullptr;

    const bool withPicture_;
    int64_t originUs_ = AV_NOPTS_VALUE;  // the time of the output's first sample on the input's time line
    // The first resampler takes the source's sound to work_ at the encoder's rate and channels;
    // it is made anew when the source's format changes (joined inputs). work_ is packed: s16,
    // or the encoder's own depth (s32, float, double) when no hook takes the sound.
    AVSampleFormat work_ = AV_SAMPLE_FMT_S16;
    int workBytes_ = 2;
    SwrPtr inSwr_;
    int swrInRate_ = 0, swrInFormat_ = -1;
    AVChannelLayout swrInLayout_{};
    AVChannelLayout layout_{};  // the encoder's
    SwrPtr outSwr_;             // work_ to the encoder's own sample format, when it differs
    AudioFifoPtr fifo_;
    int frameSize_ = 1024;
    int64_t position_ = 0;      // samples out of the first resampler so far
    int64_t encoded_ = 0;       // samples handed to the encoder, less a WMA encoder's lead of silence
    int64_t limit_ = -1;        // samples allowed by -t and the picture's frame limit
    bool done_ = false;
    std::vector<uint8_t> pcm_;
};

}  // namespace media
