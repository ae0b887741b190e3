#pragma once
// The attached files of the sources (fonts, covers) an output keeps, and a log line for each it
// leaves out: Matroska keeps them all, a cover as an attached file of its own name; MP3 (APIC),
// FLAC (picture block) and the MP4 family (mp4, ipod: "covr") keep a JPEG or PNG cover as it
// is, with its type and description; elsewhere they are left out. The front cover (ID3's and
// FLAC's type 3, Matroska's "cover.jpg") goes first, for the first picture is the one players
// show, and keeps its type; the other pictures follow in their order. A cover is a song's
// picture, not a film: it goes with the song's sound into outputs with or without a picture,
// where fonts go only with a picture. Data streams (timecode, GPS, a camera's telemetry) are never written:
// each read input's gets a log line. A task run holds one, on its worker thread; failures throw
// TaskFailure.

#include "platform/media/input/InputSource.h"

#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

class AttachedFiles {
public:
    // chosen: the attached files and covers the maps ask for, as (input, stream); sources: the
    // task's inputs, null for one that is not read; picture: whether the output has one (a
    // sound file keeps no fonts); sounded: the inputs whose sound the output writes, whose
    // covers go with it when the output has no picture or the input no film (a song).
    AttachedFiles(const AVOutputFormat* container, bool picture, const std::vector<std::pair<int, int>>& chosen,
                  const std::vector<const InputSource*>& sources, const std::vector<int>& sounded = {});

    // Adds the kept files' streams to the output; before its header.
    void addStreams(AVFormatContext* out);
    // Writes the covers' pictures; right after the header.
    void writePictures(AVFormatContext* out);

private:
    struct Kept {
        const InputSource* source;
        const StreamFacts* facts;
        bool asFile;            // a stream of an attached file (Matroska), else a cover picture stream
        AVStream* output = nullptr;
    };
    std::vector<Kept> kept_;
};

}  // namespace media
