#pragma once
// What an output is made of, decided before it is written: its container and encoders, which
// input streams feed its tracks, and whether the option string suits them. Pure functions of the
// task's facts and options; any thread.

#include "platform/media/EncoderOptions.h"
#include "platform/media/conversion/TaskData.h"

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace media {

// Applies codec options: the codec's own option first, then the generic one when it is meant
// for this kind of stream (type 'v' or 'a'). Options of other codecs are left out, as the tool
// does. False with error when a value does not fit.
bool applyCodecOptions(AVCodecContext* ctx, const std::vector<AVOptionValue>& opts, char type, std::string& error);
bool applyFormatOptions(AVFormatContext* ctx, const std::vector<AVOptionValue>& opts, std::string& error);

struct OutputPlan {
    const AVOutputFormat* format = nullptr;
    const AVCodec* video = nullptr;
    const AVCodec* audio = nullptr;
};

// The container and encoders for file; false with error when there is none or no stream.
bool planOutput(const std::string& file, const ParsedOutputOptions& o, bool inputHasVideo, bool inputHasAudio,
                OutputPlan& plan, std::string& error);

// A new stream of fc for what the opened encoder ctx writes: its parameters, time base, tag
// (the one asked for, else the encoder's own, as Xvid's "xvid" in AVI), the side data the muxer writes (buffer sizes and rates of DVD and VCD) and a picture's shape
// and rate.
AVStream* addEncodedStream(AVFormatContext* fc, const AVCodecContext* ctx, uint32_t tag);

struct StreamChoice {
    int input = -1;
    int stream = -1;
};

struct StreamPlan {
    StreamChoice video;
    std::vector<StreamChoice> audio;  // one per written sound track, in the order mapped
    std::vector<StreamChoice> subtitles, attachments;  // the source's own (attachments with covers), as mapped
    std::vector<StreamChoice> otherPictures;  // picture streams a map asked for beside the film's
    std::string leftOut;              // why a map of every sound track cannot have them all
};

// Which input streams feed the output's picture and sound tracks (without joins): the picture
// is one stream; a map of a whole input ("-map 0") or of its sound ("-map 0:a") writes every
// sound stream of it, as the tool does. Without maps, the default ones. A whole input's map
// (or one of its subtitles, "-map 0:s") also asks for its subtitle streams and attached files.
StreamPlan chooseStreams(const TaskData& d);

// Checks what SetOutput can check without running: the container, the encoders (their
// successors for old names) and every option's value on the chosen codecs and muxer.
bool validateOutput(const TaskData& task, const std::string& fileUtf8, const ParsedOutputOptions& out,
                    std::string& error);

// Expected output length in microseconds (0 when unknown).
int64_t expectedDuration(const TaskData& task);

}  // namespace media
