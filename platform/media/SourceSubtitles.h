#pragma once
// Subtitle pictures a source reads along with its pictures (a DVD title's own subtitle stream),
// handed to the painter that draws subtitles on the finished picture, so that they stay upright
// after the crop, turn, flips and colour, like subtitle files. A painter holds the track of an
// input text before the source opens; the source then hands its packets over instead of
// burning them in. Without a holder a source burns them in itself (merges, other players).
// Thread-safe: the source's reading thread adds, the painter's thread looks up.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

class SourceSubtitleTrack {
public:
    struct Packet {
        int64_t ms = 0;              // on the source's own time line (from its start, not a late start)
        std::vector<uint8_t> data;   // one whole subtitle packet of the source's codec
    };
    // The same time again (a seek back reads it again) replaces the packet.
    void add(int64_t ms, std::vector<uint8_t> data);
    // The last packet started by ms; false for none.
    bool at(int64_t ms, Packet& shown) const;
    // The frame the packets' positions refer to (the source's picture size).
    void setCanvas(int width, int height);
    void canvas(int& width, int& height) const;

private:
    mutable std::mutex lock_;
    std::map<int64_t, std::vector<uint8_t>> packets_;
    int width_ = 0, height_ = 0;
};

// The track of an input text, made if nobody holds it yet; held while the result lives.
std::shared_ptr<SourceSubtitleTrack> holdSourceSubtitles(const std::string& url);
// The track of an input text while a painter holds it, else null.
std::shared_ptr<SourceSubtitleTrack> heldSourceSubtitles(const std::string& url);

}  // namespace media
