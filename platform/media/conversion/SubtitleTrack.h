#pragma once
// One subtitle stream of the source a conversion keeps: the stream's packets go to the output
// as they are, or, where the container holds text subtitles only in a codec of its own
// (mov_text in MP4), decoded and coded anew. Each cue is cut to the output's time line as the
// picture is (a start taken off, the -t limit) and keeps its length. A task run holds one per
// kept stream, on its worker thread; failures throw TaskFailure.

#include "platform/media/EncoderOptions.h"
#include "platform/media/FFmpegUtil.h"
#include "platform/media/input/InputSource.h"

#include <functional>
#include <memory>
#include <vector>

namespace media {

// How a container keeps a source's subtitle stream: not at all (codec NONE), as it is, or
// coded anew as the codec given.
struct SubtitleWay {
    AVCodecID codec = AV_CODEC_ID_NONE;  // the codec written
    bool recoded = false;
    bool kept() const { return codec != AV_CODEC_ID_NONE; }
};
SubtitleWay subtitleWay(const AVOutputFormat* container, AVCodecID source);

// Whether a container keeps a source's attached files (fonts for its subtitles).
bool keepsAttachments(const AVOutputFormat* container);

// Makes the output stream st, its parameters copied from the source's, the attached file
// the source names.
void copyAttachment(AVStream* st, const StreamFacts& facts);

class SubtitleTrack;

// The tracks for an input's subtitle streams (indexes in the source) that the container keeps,
// their packets asked of the source. Where a stream is left out (every one, when notKeptWhy
// says why), the conversion log says so.
std::vector<std::unique_ptr<SubtitleTrack>> keepSubtitles(InputSource& source, int input,
                                                          const std::vector<int>& streams, const char* notKeptWhy,
                                                          const AVOutputFormat* container,
                                                          const ParsedOutputOptions& options,
                                                          const std::function<void(AVPacket*)>& outlet);

class SubtitleTrack {
public:
    // Writes one finished packet (stamps in the output stream's time base) to the output.
    using Outlet = std::function<void(AVPacket*)>;

    // input and facts: the source stream and its tags; from: its coded parameters.
    SubtitleTrack(int input, const StreamFacts& facts, const AVCodecParameters* from, const SubtitleWay& way,
                  const ParsedOutputOptions& options, Outlet outlet);
    ~SubtitleTrack();
    SubtitleTrack(const SubtitleTrack&) = delete;
    SubtitleTrack& operator=(const SubtitleTrack&) = delete;

    int input() const { return input_; }
    int stream() const { return stream_; }
    // The output stream, described here (codec, language, title, marks); before the header.
    void setOutput(AVStream* st);

    // One packet of the source stream, pts and duration in microseconds on the output's time
    // line (before its start when the cue began before the cut).
    void take(const AVPacket* packet);

private:
    // Stamps packet_ with the cue's time and hands it on.
    void write(int64_t startUs, int64_t endUs);
    void recode(const AVPacket* packet, int64_t startUs, int64_t endUs);

    struct ParametersDeleter {
        void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
    };

    const int input_, stream_;
    const StreamFacts facts_;
    const int64_t limitUs_;              // -t, or AV_NOPTS_VALUE
    Outlet outlet_;
    std::unique_ptr<AVCodecParameters, ParametersDeleter> from_;  // for a stream written as it is
    CodecContextPtr decoder_, encoder_;  // for a stream coded anew
    AVStream* output_ = nullptr;
    int64_t lastUs_ = 0;                 // the last cue's start: the muxer takes them in order
    PacketPtr packet_;
    std::vector<uint8_t> coded_;
};

}  // namespace media
