#pragma once
// Small helpers over the FFmpeg C API shared by the media classes: error texts, owning
// pointers that free with the right av_* function, and time conversions.

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media {

// Text of an AVERROR code, e.g. "No such file or directory".
std::string avErrorText(int errnum);

struct AVFormatInputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct AVFormatOutputDeleter {
    // Closes the output file (when the muxer owns one) and frees the context.
    void operator()(AVFormatContext* c) const;
};
struct AVCodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AVFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AVPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct AVFilterGraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct AVAudioFifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct AVDictionaryDeleter {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

using InputFormatPtr = std::unique_ptr<AVFormatContext, AVFormatInputDeleter>;
using OutputFormatPtr = std::unique_ptr<AVFormatContext, AVFormatOutputDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, AVPacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, AVFilterGraphDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AVAudioFifoDeleter>;

inline FramePtr makeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr makePacket() { return PacketPtr(av_packet_alloc()); }

// A reference-counted copy of a frame (nullptr on failure).
FramePtr cloneFrame(const AVFrame* f);

// Video frames of one format and size whose buffers are used again once the frames holding them
// are freed: after the first few, a frame costs no allocation and the memory no new pages. A
// frame may outlive the pool. A pool that goes keeps its memory for the next of the same format
// and size (a few are kept process-wide). Paletted and hardware formats get buffers of their own
// each time.
// One thread at a time asks for frames; frames are freed on any thread.
class FramePool {
public:
    FramePool() = default;
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    // A writable frame of that format and size, its pixels undefined; nullptr when out of memory.
    FramePtr get(AVPixelFormat format, int width, int height);

private:
    AVBufferPool* pool_ = nullptr;
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    int width_ = 0, height_ = 0;
    int linesize_[4] = {};
    size_t offset_[4] = {};
};

// Microseconds <-> stream time base; AV_NOPTS_VALUE passes through.
int64_t toMicroseconds(int64_t ts, AVRational tb);
int64_t fromMicroseconds(int64_t us, AVRational tb);

// Where a file's time line starts for its readers, in microseconds: the earliest start of its
// streams but subtitles (a DVD subtitle is muxed behind the pictures it shows on, so a read
// that begins inside a title may meet one stamped before any of them), else the file's own.
int64_t sourceStartUs(const AVFormatContext* fmt);

// Parses ffmpeg-style durations ("90", "1:30", "00:01:30.500") into microseconds.
bool parseDuration(const std::string& text, int64_t& us);

}  // namespace media
