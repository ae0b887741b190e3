#pragma once
// One interface for everything a task can read from: media files, DVD titles, scripts and
// the album maker's frame and wave adapters. A source delivers decoded video frames and
// audio samples with timestamps in microseconds from the start of the source; a registry
// maps a URL scheme ("opendvd:") or a format name ("-f frameinput") to a source factory.

#include "platform/media/EncoderOptions.h"
#include "platform/media/FFmpegUtil.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace media {

// Tags as a file or stream gives them, in its order.
using Tags = std::vector<std::pair<std::string, std::string>>;

// How a picture's values are to be read: primaries, transfer, matrix and range, as its stream
// says them (unspecified where it says nothing).
struct ColourFacts {
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    bool operator==(const ColourFacts&) const = default;
};

// A chapter of a source, on the source's clock before any start (-ss), as startUs of a stream.
struct ChapterFacts {
    int64_t startUs = 0, endUs = 0;
    Tags tags;  // its title among them
    bool operator==(const ChapterFacts&) const = default;
};

struct StreamFacts {
    int index = 0;            // stream number in the source
    int id = 0;               // the container's own stream id (MPEG program stream: 0x80, 0x1C0...)
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    std::string codecName;
    int width = 0, height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational sampleAspect{0, 1};
    AVRational frameRate{0, 1};
    int64_t frameCount = 0;   // 0 when the container does not say
    bool onePicture = false;  // a stream of a single picture (FilmPicture.h)
    int64_t durationUs = 0;   // the stream's own length; 0 when unknown
    // The stream's first stamp on the source's clock before any start (-ss); AV_NOPTS_VALUE
    // when unknown.
    int64_t startUs = AV_NOPTS_VALUE;
    int sampleRate = 0;
    int channels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int bitsPerSample = 0;    // a sound stream's real depth (24 for a 24-bit FLAC in s32); 0 when not said
    std::string language, title;  // the stream's own tags; empty when it has none
    int disposition = 0;          // its own marks (AV_DISPOSITION_DEFAULT, _FORCED, ..., _ATTACHED_PIC for a cover)
    std::string fileName, mimeType;  // an attached file's (AVMEDIA_TYPE_ATTACHMENT) or a cover's
    Tags tags;                    // every tag of its own
    ColourFacts colour;           // a picture's
};

struct SourceFacts {
    std::string formatName;
    int64_t durationUs = 0;   // 0 when unknown (live adapters)
    std::vector<StreamFacts> streams;
    // Why the source cannot give every sound track its own sources hold (the parts of a join
    // whose sound tracks differ): a map of every sound track fails with it. Empty otherwise.
    std::string soundTracksLeftOut;
    Tags tags;                          // the file's own (title, creation_time, ...)
    std::vector<ChapterFacts> chapters; // in the order of time
    const StreamFacts* stream(int index) const;
    // The stream taken for a type when none is named, or nullptr: for pictures the film
    // (FilmPicture.h), for sound the first sound stream. Every reader of a file follows it.
    const StreamFacts* defaultStream(AVMediaType type) const;
};

struct MediaFrame {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    FramePtr frame;           // frame->pts in microseconds (time base 1/1000000)
    // AVMEDIA_TYPE_SUBTITLE: the coded packet of a chosen subtitle stream, packet->pts (and
    // packet->duration, for the streams of selectPackets) in microseconds on the frames' time
    // line (frame is null).
    PacketPtr packet;
    int stream = -1;          // the source's stream it comes from; -1 when the source does not say
};

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual const SourceFacts& facts() const = 0;
    // Chooses the streams to decode (-1: none) before the first read; 0 or a negative AVERROR.
    virtual int selectStreams(int videoStream, int audioStream) = 0;
    // The same with any number of sound streams, each frame tagged with its stream. A source
    // that decodes one sound stream refuses more with AVERROR(ENOSYS).
    virtual int selectTracks(int videoStream, const std::vector<int>& audioStreams);
    // The next decoded frame in presentation order per stream. Returns 0, AVERROR_EOF at the
    // end, or another negative AVERROR with error() telling why.
    virtual int read(MediaFrame& out) = 0;
    // Also hands read() the undecoded packets of the subtitle stream whose container id is
    // streamId (it may first show up late in the input), in demuxing order. Before the first
    // read; a source that cannot refuses with a negative AVERROR.
    virtual int selectSubtitleStream(int streamId) { return AVERROR(ENOSYS); }
    // Also hands read() the undecoded packets of these streams (subtitles), each tagged with its
    // stream, none past the source's -t; a cue that began before the source's start comes
    // stamped before 0. Before the first read; a source that cannot refuses with AVERROR(ENOSYS).
    virtual int selectPackets(const std::vector<int>& streams) { return streams.empty() ? 0 : AVERROR(ENOSYS); }
    // The coded parameters of one of its streams, for writing that stream's packets as they
    // are, or an attached file (its bytes are the extradata). 0 or a negative AVERROR.
    virtual int streamParameters(int /*stream*/, AVCodecParameters* /*out*/) const { return AVERROR(ENOSYS); }
    // The coded picture of an attached cover (a picture stream marked AV_DISPOSITION_ATTACHED_PIC),
    // as a packet. 0 or a negative AVERROR.
    virtual int attachedPicture(int /*stream*/, AVPacket* /*out*/) const { return AVERROR(ENOSYS); }
    // Moves the open source to us on read()'s time line: the next read() gives what comes from
    // there (from the key picture at or before it with keyFrame; past the last picture, that
    // picture for a request with lastPictureStays), as if opened there, but on the same time
    // line. Called on the reading thread. 0, AVERROR(ENOSYS) when the source cannot move (its
    // reader opens it again instead), or another negative AVERROR.
    virtual int seek(int64_t /*us*/, bool /*keyFrame*/) { return AVERROR(ENOSYS); }
    // From any thread: the reading thread has a newer place to move to. A read() waiting for
    // what comes at the place last sought (the decoding on the way there) gives up at once with
    // AVERROR(EAGAIN), so that thread can seek() on; the next seek() or such a give-up ends the
    // wish. A source whose read() never waits long may ignore it.
    virtual void supersede() {}
    // How many pictures read() may take in behind a picture before it hands that one out (a
    // decoder's frame threads and reordering): whoever waits for a picture reads on at least
    // that far. It may grow as the source reads. Called on the reading thread.
    virtual int picturesHeldBack() const { return 0; }
    // Unblocks read() from any thread; read() then returns AVERROR_EXIT.
    virtual void interrupt() = 0;
    virtual std::string error() const = 0;
};

struct InputRequest {
    std::string url;
    ParsedInputOptions options;
    // Raised from any thread: an open or read in progress gives up (AVERROR_EXIT). Must
    // outlive the source.
    const std::atomic<bool>* cancel = nullptr;
    // For a viewer (the player): a start or a place sought past the video's last picture still
    // gets that picture (at its own time), as what is seen there. Without it such a place has
    // no picture: a conversion's start point keeps the first picture at or after it.
    bool lastPictureStays = false;
};

using InputSourceFactory =
    std::function<std::unique_ptr<InputSource>(const InputRequest& request, std::string& error)>;

// Registration is process-wide and thread-safe.
void registerInputFormat(const std::string& formatName, InputSourceFactory factory);
void registerInputScheme(const std::string& schemePrefix, InputSourceFactory factory);
// By file name ending, case-insensitive (e.g. ".avs" for the converter's scripts).
void registerInputExtension(const std::string& extension, InputSourceFactory factory);

// Opens a source: a registered format named by -f, else a registered scheme prefix of the
// URL, else a registered file name ending, else a media file through libavformat. Returns nullptr and sets error on failure.
std::unique_ptr<InputSource> openInputSource(const InputRequest& request, std::string& error);

// A registered scheme prefix of the URL ("opendvd:"), else a media file through libavformat;
// formats and file name endings are not looked up, so a script read through this never
// opens another script.
std::unique_ptr<InputSource> openSchemeOrFileSource(const InputRequest& request, std::string& error);

// Whether the URL begins with a registered scheme prefix: such a text names no file and is
// never taken relative to a folder.
bool hasRegisteredScheme(const std::string& url);

// A line of the conversion log: stream s of input `input` is left out of the output, and why
// ("Subtitle stream #0:2 (ass) left out: the container holds no such subtitles").
void logLeftOut(const char* kind, int input, const StreamFacts& s, const char* why);

// The libavformat file source; registered sources may wrap it (e.g. a DVD title reader).
std::unique_ptr<InputSource> openFileSource(const InputRequest& request, std::string& error);

// Bytes a source reads instead of a file (the cells of a DVD title). read() and seek() are
// called on the source's reading thread only.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to size bytes into buf: the count read, AVERROR_EOF at the end, another negative
    // AVERROR on failure.
    virtual int read(uint8_t* buf, int size) = 0;
    // As avio's seek callback: SEEK_SET/SEEK_CUR/SEEK_END, or AVSEEK_SIZE for the size.
    virtual int64_t seek(int64_t offset, int whence) = 0;
    // Why the last read failed.
    virtual std::string error() const = 0;
};

// The file source over a byte stream read by the demuxer formatName ("mpeg"); request.url
// names it in messages. The source owns the stream.
std::unique_ptr<InputSource> openByteStreamSource(const InputRequest& request, std::unique_ptr<ByteStream> stream,
                                                  const std::string& formatName, std::string& error);

}  // namespace media
