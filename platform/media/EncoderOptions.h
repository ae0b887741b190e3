#pragma once
// Parsed input and output option strings. What the ffmpeg command-line tool adds on top of
// the libraries (-target, stream specifiers, -vf, -s, -r, ...) is interpreted here; every
// other option is kept as an AVOption for the codec, the (de)muxer or the scaler, checked
// against the libraries so that an unknown option is reported before anything runs.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

namespace media {

// Where a generic option goes.
enum class OptionTarget { Codec, Format, Scaler, Resampler };

struct AVOptionValue {
    std::string name;
    std::string value;
    char streamType = 0;  // 'v', 'a', 's' or 0 for every stream
    OptionTarget target = OptionTarget::Codec;
};

// One "-map" argument: input index and an optional stream selection.
struct StreamMap {
    int input = 0;
    char type = 0;     // 'v', 'a', 's' or 0
    int index = -1;    // stream index (absolute when type is 0, else among that type)
};

struct ParsedInputOptions {
    std::string format;                     // -f
    int64_t startUs = AV_NOPTS_VALUE;       // -ss
    bool startAtKeyFrame = false;           // players: begin at the key frame at or before -ss
    int64_t durationUs = AV_NOPTS_VALUE;    // -t
    std::string audioDecoder, videoDecoder; // -c:a / -c:v
    bool realTime = false;                  // -re
    bool noVideo = false, noAudio = false;
    // Raw-input descriptions (frame and wave adapters, rawvideo, ...).
    int width = 0, height = 0;              // -s
    AVRational frameRate{0, 1};             // -r
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // -pix_fmt
    int sampleRate = 0;                     // -ar
    int channels = 0;                       // -ac
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;  // -sample_fmt
    std::string inputType;                  // -input_type
    std::vector<AVOptionValue> avOptions;
};

struct ParsedOutputOptions {
    std::string format;                     // -f
    std::string videoCodec, audioCodec;     // resolved encoder names (after successor mapping)
    uint32_t videoTag = 0, audioTag = 0;    // -tag:v / -tag:a
    int64_t startUs = AV_NOPTS_VALUE;       // -ss (output side: decode and drop)
    int64_t durationUs = AV_NOPTS_VALUE;    // -t / -to
    int width = 0, height = 0;              // -s
    AVRational frameRate{0, 1};             // -r
    AVRational aspect{0, 1};                // -aspect (display aspect)
    int channels = 0;                       // -ac
    int sampleRate = 0;                     // -ar
    int volume = 256;                       // -vol
    bool noVideo = false, noAudio = false, noSubtitles = false;
    std::vector<StreamMap> maps;            // -map
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // -pix_fmt
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int threads = -1;                       // -threads (-1: not given, 0: auto)
    std::optional<double> videoQuality, audioQuality;  // -q:v / -q:a
    int64_t maxVideoFrames = -1;            // -frames:v
    std::vector<std::string> videoFilters;  // every -vf / -filter:v, in order
    std::vector<std::string> audioFilters;  // every -af / -filter:a, in order
    // -metadata key=value for the file (an empty value takes the tag away), in order.
    std::vector<std::pair<std::string, std::string>> metadata;
    // -map_metadata and -map_chapters: the input whose tags (chapters) the output takes; -1 none,
    // kDefaultInput as the tool chooses when not given.
    static constexpr int kDefaultInput = -2;
    int metadataFrom = kDefaultInput;
    int chaptersFrom = kDefaultInput;
    std::vector<AVOptionValue> avOptions;

    // The video filters as one chain, in the order given.
    std::string videoFilterChain() const;
};

// What the output side knows about the task's inputs when it is parsed (for -target
// without a norm the frame rate of the first input decides between PAL and NTSC).
struct InputHint {
    AVRational frameRate{0, 1};
};

// Parse an input option string. Returns false and sets error on an unknown or malformed
// option.
bool parseInputOptions(const std::string& text, ParsedInputOptions& out, std::string& error);

bool parseOutputOptions(const std::string& text, const InputHint& hint, ParsedOutputOptions& out,
                        std::string& error);

// Encoder names that no longer exist in FFmpeg (or are missing from this build) map to their
// successors; tagHint receives a FourCC to keep the old stream identity when needed.
// Returns the name to open, or an empty text when no encoder is available.
std::string resolveEncoderName(const std::string& requested, uint32_t* tagHint = nullptr);

// The renaming table itself (old name -> successor), for documentation and tests.
struct EncoderRename {
    const char* from;
    const char* to;
    const char* tag;  // FourCC to write when the successor is used, or nullptr
};
const std::vector<EncoderRename>& encoderRenames();

// "4:3", "16:9", "1.333", "3 : 4" -> rational; false when it does not parse.
bool parseAspect(const std::string& text, AVRational& out);

}  // namespace media
