#pragma once
// The album's soundtrack as the encoder pulls it, block by block: the ticked music files one
// after the other at one output rate and channel count (the decoder resamples every file to
// them), repeated when the album loops its music, silent under the header (unless the songs
// start with it) and the trailer, ended at the video's length.
//
// - A request never spans two decoded blocks: the tail of a block goes out as a short block.
//   Silence does not use up decoded sound; the first block waits for the end of the header,
//   and the silence before it ends on the sample where the header ends (a short block).
// - The music part ends on the sample where its time ends (outputDuration after the header's
//   end), also when the songs began under the header. Silence follows to the end of the
//   video, which ends on its own sample: the trailer's time, and the time left when the songs
//   end before the pictures. A request that reaches past either end is cut there.
// - When a file starts again or the next one starts, musicFileStart (output time less where
//   the music begins) and musicFilePreDuration (summed length of the earlier files) move, so
//   lyrics follow the music heard.
// - A file that cannot be decoded ends the stream (-1) and is kept as failure(): its file and
//   the decoder's text. So does a file that ends clearly before the length measured when it was
//   added (damaged or cut short since): an album never goes on with a song silently missing. The run reads it afterwards and ends as a failure; onFailure is called
//   on the encoder's thread and must only queue its message to the main thread.
// Threads: readWaveData runs on the encoder's thread and owns every field here; the clock
// origin is published as one pair through MusicClockOrigin, which the output hook reads on
// another thread. failure() is read by the main thread after the encoder has stopped.

#include "album/render/lyrics/LyricOverlay.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace media {
class Decoder;
}

namespace album {

// What the supply needs of a decoder; MediaAudioDecoder is the real one.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    // False with lastErrMsg set when the file cannot be opened.
    virtual bool loadFile(const QString& fileName) = 0;
    // The next block of interleaved signed 16-bit samples; false at the end or on an error.
    virtual bool decodeAudio(const uint8_t** buffer, int* size) = 0;
    virtual bool seek(int64_t microseconds) = 0;
    // The decoder's words for its last failure; empty when the sound simply ended.
    virtual QString lastErrMsg() const = 0;
};

// media::Decoder set to one output rate and channel count.
class MediaAudioDecoder : public AudioDecoder {
public:
    MediaAudioDecoder(int sampleRate, int channels);
    ~MediaAudioDecoder() override;
    bool loadFile(const QString& fileName) override;
    bool decodeAudio(const uint8_t** buffer, int* size) override;
    bool seek(int64_t microseconds) override;
    QString lastErrMsg() const override;

private:
    std::unique_ptr<media::Decoder> decoder_;
};

// One music row of the job table.
struct MusicRow {
    QString file;
    int64_t preDuration = 0;  // summed length of the earlier music files, microseconds
    QString lyricStyle;
    int64_t duration = 0;     // its measured length, microseconds; 0 unknown
};

// The run's settings; times in microseconds.
struct AudioSupplySettings {
    int64_t outputDuration = 0;  // the music part, album without header and trailer; 0 or less: no limit
    // The whole video, header and trailer included: the sound, or silence, ends there. 0: the
    // music part and the trailer's time (no limit either without one).
    int64_t videoLength = 0;
    bool loopMusic = false;
    bool headerEnabled = false;
    int64_t headerDuration = 0;    // 0 when the header is off
    bool trailerEnabled = false;
    int64_t trailerDuration = 0;
    int64_t audioStartOffset = 0;  // -headerDuration when the music starts under the header
    // The decoder's output: 16-bit samples at this rate and channel count.
    int sampleRate = 44100;
    int channels = 2;
    int bytesPerFrame() const { return 2 * channels; }  // one sample of every channel
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
};

struct AudioFailure {
    QString file;
    QString message;  // the decoder's text, or ours in the interface language when it has none
};

class AudioSupply {
public:
    AudioSupply(AudioDecoder& decoder, std::vector<MusicRow> music, const AudioSupplySettings& settings);

    // Loads music file 0. False (and failure() set) when it cannot be opened; a run without
    // music rows is fine and gives no sound.
    bool start();

    // Fills at most frameSize bytes for the block at timeStamp; bytes written or -1 at the end.
    int readWaveData(uint8_t* data, int frameSize, int64_t timeStamp);

    // Called on the encoder's thread when a new music file starts: its lyric style.
    std::function<void(const QString& lyricStyle)> onStyleChanged;
    // Called on the encoder's thread on a decoding failure; queue, never show, from here.
    std::function<void(const AudioFailure&)> onFailure;

    // Where the clock origin goes; the supply's own one until set. Set before start().
    void setClockOrigin(lyrics::MusicClockOrigin* clock) { clock_ = clock ? clock : &ownClock_; }

    std::optional<AudioFailure> failure() const { return failure_; }
    int64_t musicFileStart() const { return clock_->get().musicFileStart; }
    int64_t musicFilePreDuration() const { return clock_->get().musicFilePreDuration; }
    int musicIndex() const { return musicIndex_; }

private:
    int64_t musicBegins() const;  // HA: where the music begins on the output time line
    // The sample of a time: time stamps count samples, so a time stamp is one exactly.
    int64_t sampleAt(int64_t microseconds) const;
    int64_t videoEnds() const;  // the video's end, microseconds; 0 when open
    int silence(uint8_t* data, int bytes);
    int fail(const QString& file, const QString& message);
    bool nextBlock(int64_t timeStamp, int* result);
    // Whether the file now playing ended clearly before its measured length.
    bool endedEarly() const;

    AudioDecoder& decoder_;
    std::vector<MusicRow> music_;
    AudioSupplySettings settings_;
    const uint8_t* buffer_ = nullptr;
    int size_ = 0;
    int remains_ = 0;
    int64_t playedBytes_ = 0;  // decoded from the file now playing since it was loaded
    int musicIndex_ = 0;
    bool ended_ = false;
    bool musicDone_ = false;  // the songs have ended before the video: silence to its end
    std::optional<AudioFailure> failure_;
    lyrics::MusicClockOrigin ownClock_;
    lyrics::MusicClockOrigin* clock_ = &ownClock_;
};

}  // namespace album
