#pragma once
// What an output says of itself beside its streams, as the ffmpeg tool writes it by default:
// the tags of the first input (of the input -map_metadata names; none for -1; a file without
// tags gives those of its sound stream) with the -metadata ones over them, and the chapters of
// the first input that has any (of the input -map_chapters names; none for -1) on the output's
// time line: shifted and cut with the starts (-ss) and lengths (-t) of the input and of the
// output. A join places each part's chapters where the part falls in the whole. Unlike the
// tool, the file's creation time stays: a converted film still says when it was taken. Each
// written stream carries its source stream's own tags. Decided on the task's worker thread
// before the header is written.

#include "platform/media/EncoderOptions.h"
#include "platform/media/input/InputSource.h"

#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

// An input as the output's time line sees it: its facts and its own start and length options.
struct TaggedInput {
    const SourceFacts* facts = nullptr;
    int64_t startUs = AV_NOPTS_VALUE;     // -ss of the input
    int64_t durationUs = AV_NOPTS_VALUE;  // -t of the input
};

// The tags of a source as a file's: its own, or where it holds none (Ogg Vorbis, Opus, Ogg
// FLAC, some MKA) those its sound stream keeps, but what describes only that stream.
Tags songTags(const SourceFacts& facts);

// The output's own tags.
Tags outputTags(const std::vector<TaggedInput>& inputs, const ParsedOutputOptions& options);

// The output's chapters in microseconds of its time line, in order; join: the inputs are parts
// played one after the other.
std::vector<ChapterFacts> outputChapters(const std::vector<TaggedInput>& inputs, bool join,
                                         const ParsedOutputOptions& options);

// The chapters of a time line of which [fromUs, fromUs + lengthUs) is kept (lengthUs
// AV_NOPTS_VALUE: to the end) with fromUs placed at atUs: those with something left, cut to it.
std::vector<ChapterFacts> cutChapters(const std::vector<ChapterFacts>& chapters, int64_t fromUs, int64_t lengthUs,
                                      int64_t atUs);

// Writes tags and chapters into the output; before its header.
void writeFileTags(AVFormatContext* out, const Tags& tags, const std::vector<ChapterFacts>& chapters);

// Gives a written picture or sound stream the tags of the source stream it comes from, but
// those that no longer hold for it (its coder, length, counts, turn).
void copyStreamTags(AVStream* st, const StreamFacts& from);

}  // namespace media
