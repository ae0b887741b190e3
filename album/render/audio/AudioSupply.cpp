/*
 * Supplies the encoder's sound on request: readWaveData turns each request's time stamp into a
 * sample number, caps the request at the video's end, and returns either silence or bytes from the
 * current decoded block. When a block runs out, nextBlock decodes the next one, or moves to the
 * next file, or rewinds the only file when the music loops. buffer_, size_ and remains_ are shared
 * between the two, and remains_ counts the unsent tail of the block. start() must run first,
 * because it resets this state and opens file 0. MediaAudioDecoder adapts media::Decoder to the
 * AudioDecoder interface.
 */
#include "album/render/audio/AudioSupply.h"

#include "album/render/texts/AlbumTexts.h"
#include "platform/media/input/Decoder.h"

#include <algorithm>
#include <cstring>

namespace album {

MediaAudioDecoder::MediaAudioDecoder(int sampleRate, int channels)
    : decoder_(std::make_unique<media::Decoder>())
{
    // The rate and channel count are set before any file is loaded, so every file comes out
    // resampled to them.
    decoder_->setDesiredSampleRate(sampleRate);
    decoder_->setDesiredChannels(channels);
}

MediaAudioDecoder::~MediaAudioDecoder() = default;

bool MediaAudioDecoder::loadFile(const QString& fileName)
{
    return decoder_->loadFile(fileName);
}

bool MediaAudioDecoder::decodeAudio(const uint8_t** buffer, int* size)
{
    media::WaveData block;
    if (!decoder_->decodeAudio(&block))
        return false;
    *buffer = block.buffer;
    *size = block.size;
    return true;
}

bool MediaAudioDecoder::seek(int64_t microseconds)
{
    return decoder_->seek(microseconds);
}

QString MediaAudioDecoder::lastErrMsg() const
{
    // The end of the sound is no failure: the decoder's words for it are not the user's.
    return decoder_->audioEnded() ? QString() : decoder_->lastErrMsg();
}

AudioSupply::AudioSupply(AudioDecoder& decoder, std::vector<MusicRow> music, const AudioSupplySettings& settings)
    : decoder_(decoder), music_(std::move(music)), settings_(settings)
{
}

bool AudioSupply::start()
{
    // Every counter is reset, so calling start again plays from file 0.
    musicIndex_ = 0;
    remains_ = 0;
    playedBytes_ = 0;
    ended_ = false;
    musicDone_ = false;
    failure_.reset();
    clock_->reset();
    if (music_.empty())
        return true;
    if (!decoder_.loadFile(music_[0].file)) {
        fail(music_[0].file, decoder_.lastErrMsg());
        return false;
    }
    if (onStyleChanged)
        onStyleChanged(music_[0].lyricStyle);
    return true;
}

int64_t AudioSupply::musicBegins() const
{
    // For example, a 5 s header with an offset of -5 s gives 0, which means the music starts
    // together with the header.
    return settings_.headerDuration + settings_.audioStartOffset;
}

int64_t AudioSupply::sampleAt(int64_t microseconds) const
{
    // Times below 0 count as 0. __int128 keeps microseconds times rate from overflowing, and
    // adding 500000 rounds to the nearest sample: 1.5 s at 44100 gives 66150.
    const __int128 scaled = __int128(std::max<int64_t>(0, microseconds)) * std::max(1, settings_.sampleRate);
    return int64_t((scaled + 500000) / 1000000);
}

int64_t AudioSupply::videoEnds() const
{
    if (settings_.videoLength > 0)
        return settings_.videoLength;
    if (settings_.outputDuration <= 0)
        return 0;
    // For example, a 3 s header, 60 s of music and a 4 s trailer give an end at 67 s.
    return settings_.headerDuration + settings_.outputDuration + (settings_.trailerEnabled ? settings_.trailerDuration : 0);
}

int AudioSupply::silence(uint8_t* data, int bytes)
{
    // Zero bytes are silence in signed 16-bit samples.
    std::memset(data, 0, size_t(bytes));
    return bytes;
}

int AudioSupply::fail(const QString& file, const QString& message)
{
    // Setting ended_ makes every later readWaveData call return -1.
    ended_ = true;
    failure_ = AudioFailure{file, message};
    if (onFailure)
        onFailure(*failure_);
    return -1;
}

// Decodes the next block, moving on to the next file (or the start of the only one) when the
// current one has ended. False with *result set when the stream ends here.
bool AudioSupply::endedEarly() const
{
    // The modulo is needed because musicIndex_ keeps counting past the last row when the music
    // loops.
    const int64_t expected = music_[size_t(musicIndex_) % music_.size()].duration;
    if (expected <= 0 || settings_.bytesPerSecond() <= 0)
        return false;
    // For a measured length of 180 s the tolerance is 0.2 s plus 1.8 s, so the file counts as cut
    // short below 178 s.
    const int64_t played = playedBytes_ * 1000000 / settings_.bytesPerSecond();
    // Resampling and the decoder's priming move the end by a few milliseconds only.
    return played < expected - (200000 + expected / 100);
}

bool AudioSupply::nextBlock(int64_t timeStamp, int* result)
{
    *result = -1;
    if (decoder_.decodeAudio(&buffer_, &size_)) {
        remains_ = size_;
        playedBytes_ += size_;
        return true;
    }
    if (endedEarly()) {
        const MusicRow& row = music_[size_t(musicIndex_) % music_.size()];
        QString why = albumTexts().format(QStringLiteral("Making"), QStringLiteral("SoundEndedEarly"),
                                          {double(playedBytes_) / settings_.bytesPerSecond(), double(row.duration) / 1e6});
        if (!decoder_.lastErrMsg().isEmpty())
            why += QStringLiteral("\n") + decoder_.lastErrMsg();
        *result = fail(row.file, why);
        return false;
    }
    playedBytes_ = 0;
    // Without a limit on the music part, the first end of the sound ends the music: nothing loops
    // and no next file starts.
    if (settings_.outputDuration <= 0)
        return false;
    const int count = int(music_.size());
    QString loadError;
    if (count > 1) {
        ++musicIndex_;
        const MusicRow& row = music_[size_t(musicIndex_ % count)];
        // The clock moves before the loop check, so lyrics are timed from here even when the music
        // stops.
        clock_->set(timeStamp - musicBegins(), row.preDuration);
        // musicIndex_ reaching count means every file has played once.
        if (!settings_.loopMusic && musicIndex_ >= count)
            return false;
        if (!decoder_.loadFile(row.file))
            loadError = decoder_.lastErrMsg();
        if (onStyleChanged)
            onStyleChanged(row.lyricStyle);
    } else {
        if (!settings_.loopMusic)
            return false;
        if (!decoder_.seek(0))
            loadError = decoder_.lastErrMsg();
        // With one file, the earlier length stays as it was and only the start moves.
        clock_->set(timeStamp - musicBegins(), clock_->get().musicFilePreDuration);
    }
    if (loadError.isEmpty() && decoder_.decodeAudio(&buffer_, &size_)) {
        remains_ = size_;
        // This is plain assignment because the count starts over for the new or restarted file.
        playedBytes_ = size_;
        return true;
    }
    const QString file = music_[size_t(musicIndex_ % count)].file;
    // The failed load or seek says why; the decode after it would only say nothing is open.
    QString why = loadError.isEmpty() ? decoder_.lastErrMsg() : loadError;
    if (why.isEmpty())
        why = albumText(QStringLiteral("Making"), QStringLiteral("NoSound"));
    *result = fail(file, why);
    return false;
}

int AudioSupply::readWaveData(uint8_t* data, int frameSize, int64_t timeStamp)
{
    const int frame = std::max(1, settings_.bytesPerFrame());
    // A request smaller than one frame ends the stream.
    if (ended_ || music_.empty() || frameSize < frame)
        return -1;
    // Everything in samples: a part ends on its own sample, whatever the requests' size.
    const int64_t at = sampleAt(timeStamp);
    // most is counted in frames, one sample of every channel.
    int64_t most = frameSize / frame;
    const int64_t end = videoEnds();
    if (end > 0) {
        const int64_t left = sampleAt(end) - at;
        if (left <= 0) {
            ended_ = true;
            return -1;
        }
        most = std::min(most, left);
    }
    const bool limited = settings_.outputDuration > 0;
    const int64_t musicEnds = limited ? sampleAt(settings_.headerDuration + settings_.outputDuration) : INT64_MAX;
    if (musicDone_ || at >= musicEnds)
        return silence(data, int(most * frame));
    if (remains_ <= 0) {
        int result = -1;
        if (!nextBlock(timeStamp, &result) || remains_ <= 0) {
            // With a failure, or with no video end to fill with silence, the stream ends and
            // returns result.
            if (failure_ || end <= 0) {
                ended_ = true;
                return result;
            }
            // The songs are over before the video: its end is silent.
            musicDone_ = true;
            return silence(data, int(most * frame));
        }
    }
    const int64_t HA = musicBegins();
    // When the music starts under the header, HA is 0, so this silence never happens.
    if (settings_.headerEnabled && timeStamp < HA) {
        const int64_t toMusic = sampleAt(HA) - at;
        if (toMusic > 0)
            return silence(data, int(std::min(most, toMusic) * frame));
    }
    most = std::min(most, musicEnds - at);
    const uint8_t* from = buffer_ + (size_ - remains_);
    // A request never goes past the current block's tail, so it can come back short.
    const int n = int(std::min<int64_t>(remains_, most * frame));
    std::memcpy(data, from, size_t(n));
    remains_ -= n;
    return n;
}

}  // namespace album
