#pragma once
// Opens a media file with libavformat, describes its streams and decodes its audio into
// interleaved signed 16-bit PCM at a chosen rate and channel count. Every call takes the
// decoder's own lock, so one decoder may be loaded on one thread and read on another; the
// block returned by decodeAudio stays valid until the next call that decodes, seeks or loads.

#include "platform/media/pictures/DisplayTurn.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct AVFormatContext;

namespace media {

// FFmpeg's "no time" value (AV_NOPTS_VALUE): the time is not known.
inline constexpr int64_t kNoTime = INT64_MIN;

struct Rational {
    int num = 0;
    int den = 1;
    bool isValid() const { return num > 0 && den > 0; }
    double value() const { return den ? double(num) / den : 0.0; }
    QString text() const { return QStringLiteral("%1:%2").arg(num).arg(den); }
};

enum class StreamKind { Unknown, Video, Audio, Subtitle, Data, Attachment };

struct StreamInfo {
    int index = -1;                 // stream number in the file
    StreamKind kind = StreamKind::Unknown;
    QString codecName;              // short codec name, "h264"
    QString codecLongName;          // "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"
    // The codec as the program shows it: short name, then the profile (or, without one,
    // the decoder's long name) in parentheses, "h264(High)", "aac(LC)".
    QString codecDescription;
    QString codecTag;               // fourcc text such as "avc1", empty when none
    int64_t bitRate = 0;            // bits per second, 0 when unknown
    int64_t startTime = kNoTime;    // microseconds
    int64_t duration = kNoTime;     // microseconds
    int64_t frameCount = 0;         // 0 when unknown
    bool attachedPicture = false;   // a picture marked as attached (a cover)
    bool onePicture = false;        // a stream of a single picture (FilmPicture.h)
    QString language;               // metadata "language"
    QString title;                  // metadata "title"
    // video: the stored size; turn says how the pictures are meant to be seen
    int width = 0;
    int height = 0;
    DisplayTurn turn;
    Rational frameRate;             // average rate, else the base rate
    Rational sampleAspectRatio;     // 0:1 when unknown
    Rational displayAspectRatio;    // reduced width x SAR : height
    QString pixelFormat;            // "yuv420p"
    // audio
    int sampleRate = 0;
    int channels = 0;
    QString channelLayout;          // "stereo", "5.1"
    QString sampleFormat;           // "fltp"
};

struct FileStreamInfo {
    QString fileName;
    QString formatName;             // demuxer name, "mov,mp4,m4a,3gp,3g2,mj2", "image2"
    QString formatLongName;         // "QuickTime / MOV"
    QString forcedFormat;           // the format the caller forced at load, else empty
    int64_t fileSize = -1;          // bytes, -1 when unknown
    // What the file holds (FileLength.h), microseconds; kNoTime when unknown.
    int64_t duration = kNoTime;
    // What its container states: kNoTime when it states nothing (an estimate from the bit rate
    // is no statement).
    int64_t statedDuration = kNoTime;
    // The file holds other than it states (clock restarts, cut short, no statement): a length
    // read elsewhere gives way to duration.
    bool durationOverrulesStated = false;
    int64_t startTime = kNoTime;    // microseconds
    int64_t bitRate = 0;            // bits per second, 0 when unknown
    QList<StreamInfo> streams;      // in file order, streams[i].index == i
    int videoStreamCount = 0;
    int audioStreamCount = 0;
    int subtitleStreamCount = 0;
    // Stream numbers, -1 when none: the film's picture (FilmPicture.h; covers are not it) and
    // the first sound.
    int firstVideoStream = -1;
    int firstAudioStream = -1;
};

// The length to show or plan with, given one read elsewhere (the media facts library reads
// what the file states): the file's own where it holds other than it states.
inline int64_t heldLength(const FileStreamInfo& info, int64_t readElsewhere)
{
    return info.durationOverrulesStated && info.duration != kNoTime ? info.duration : readElsewhere;
}

// One decoded audio block: interleaved signed 16-bit samples at the desired rate and channels.
struct WaveData {
    const uint8_t* buffer = nullptr;
    int size = 0;                   // bytes
    int frames = 0;                 // samples per channel
    int64_t timeStamp = kNoTime;    // microseconds from the file's start
};

// Inputs that libavformat cannot name, such as DVD titles ("opendvd:..."), are described by
// a provider registered for their prefix: it fills the facts (streams in file order) or
// returns false with an error text. Such inputs have facts only, no audio to decode.
// Registration is process-wide and thread-safe; registering a prefix again replaces it.
using InputDescriber =
    std::function<bool(const QString& input, FileStreamInfo& info, QString& error)>;
void registerDecoderScheme(const QString& prefix, InputDescriber describer);

// The facts of an opened libavformat input, as loadFile gives them; for describers that
// open their input through libavformat themselves.
FileStreamInfo describeFormatContext(AVFormatContext* fmt, const QString& fileName);

class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Opens a file (or an input text FFmpeg understands). formatName forces the demuxer.
    // False, with lastErrMsg set, when the file is missing, empty, unreadable or holds
    // neither audio nor video; the previous file is closed in any case.
    bool loadFile(const QString& fileName, const QString& formatName = {});
    void closeFile();
    bool isLoaded() const;
    QString lastErrMsg() const;

    FileStreamInfo fileStreamInfo() const;
    StreamInfo streamInfo(int index) const;  // index out of range gives an empty record
    QString fileName() const;
    QString formatName() const;
    QString formatLongName() const;
    int64_t fileDuration() const;            // microseconds or kNoTime
    // Several lines describing the file and each stream, for logs.
    QString fileInfoText() const;

    // Audio output: interleaved s16 at these values (defaults 44100 Hz and 2 channels).
    // Values below 1 are ignored. Changing them takes effect from the next block.
    void setDesiredSampleRate(int rate);
    void setDesiredChannels(int channels);
    int desiredSampleRate() const;
    int desiredChannels() const;
    // The audio stream decoded (default the file's best audio stream). False when the
    // number is not an audio stream.
    bool selectAudioStream(int index);
    int audioStream() const;

    // Decodes the next block; false at the end of the audio (audioEnded() true) or on an
    // error (lastErrMsg says which). The block stays valid until the next decoding call.
    bool decodeAudio(WaveData* block);
    // Pull interface: copies up to frames samples per channel into out (room for
    // frames * desiredChannels values). Returns the count copied, 0 at the end, -1 on error.
    int readAudio(int16_t* out, int frames);
    bool audioEnded() const;

    // Moves the audio to a time in microseconds from the file's start; decoding resumes at
    // that time exactly (earlier samples of the block found are dropped).
    bool seek(int64_t microseconds);

private:
    struct State;
    bool loadLocked(const QString& fileName, const QString& formatName);
    bool selectAudioStreamLocked(int index);
    bool decodeLocked(WaveData* block);
    bool convertFrame(WaveData* out, bool drain);
    void setError(const QString& text);

    mutable std::mutex mutex_;
    std::unique_ptr<State> s_;
};

// The name the component pack gave the decoder.
using TFFDecoder = Decoder;

}  // namespace media
