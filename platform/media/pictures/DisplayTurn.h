#pragma once
// How a video stream is meant to be seen. A phone stores a portrait video as landscape
// pictures plus a display matrix saying how to turn them for showing. The file source reads
// that matrix once when it opens the file and turns every decoded picture upright before
// anything else sees it, so sizes, crops, previews and outputs all speak of the picture as
// seen; probes that read a file's facts apply the same turn to the sizes they report. A photo
// read as a still picture turns by its own orientation, as the picture reader does.
// A matrix that is not a quarter turn, with or without a mirror, counts as no turn.

#include <cstdint>
#include <string>

struct AVStream;

namespace media {

struct DisplayTurn {
    bool mirrored = false;   // flipped left to right first
    int quarterTurns = 0;    // then turned clockwise this many times, 0..3

    bool none() const { return !mirrored && quarterTurns == 0; }
    // Width and height change places.
    bool swapsSides() const { return quarterTurns % 2 == 1; }
    // The built-in filters that turn a picture so ("transpose=clock", "hflip,vflip"); empty
    // when there is nothing to do.
    std::string filterChain() const;
    bool operator==(const DisplayTurn&) const = default;
};

// From a display matrix in libavutil's layout (16.16 fixed point, row-major 3x3).
DisplayTurn displayTurnOf(const int32_t matrix[9]);
// The stream's own display matrix; no turn when it has none.
DisplayTurn displayTurnOf(const AVStream* stream);

}  // namespace media
