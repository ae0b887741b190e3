#pragma once
// Clips read from media files or from inputs of a registered scheme ("opendvd:" titles), never
// from another script: one decoder per clip, reading forward and reopened at a seek point when
// asked for an earlier picture or a far later one.

#include "platform/avs/Clip.h"

#include <string>
#include <vector>

namespace avs {

struct ProbedStream {
    int index = 0;
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    int width = 0, height = 0;
    AVRational fps{0, 1};
    int64_t frameCount = 0;   // 0 when the container does not say
    int rate = 0, channels = 0;
    int64_t durationUs = 0;
    // When the stream begins after the source's start (a camera's late picture or sound);
    // its pictures or samples keep that place on the clip's time line.
    int64_t startUs = 0;
    // Where it ends on the source's time line: its start and its own length.
    int64_t endUs() const { return startUs + durationUs; }
    std::string language, title;  // the stream's own tags
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // a picture's, and what its stream says of its colours
    media::ColourFacts colour;
};

struct ProbedFile {
    std::vector<ProbedStream> streams;
    int defaultSound = -1;    // the stream the engine takes for the file's sound when none is named
    int defaultPicture = -1;  // likewise for its picture: the film (media/FilmPicture.h)
    media::Tags tags;         // the file's own
    std::vector<media::ChapterFacts> chapters;
    const ProbedStream* first(AVMediaType type) const;
    const ProbedStream* byIndex(int index) const;
    // Sound track n of the file: 0 its default one, then the others in the file's order;
    // nullptr past the last.
    const ProbedStream* soundTrack(int n) const;
    int soundTracks() const;
};

// The streams the source offers, through the same source the clips read. Throws ScriptError
// naming the file when it cannot be opened.
ProbedFile probeFile(const std::string& path);

// A picture clip at a constant rate: picture n is the source frame shown at time n / fps. It
// carries the file's tags and chapters.
ClipPtr openVideoClip(const std::string& path, const ProbedFile& file, const ProbedStream& stream, AVRational fps,
                      std::shared_ptr<RunContext> context);
ClipPtr openAudioClip(const std::string& path, const ProbedStream& stream,
                      std::shared_ptr<RunContext> context);

}  // namespace avs
