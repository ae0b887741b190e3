#pragma once
// Subtitle pictures a source reads along with its pictures (a DVD title's own subtitle stream),
// handed to the painter that draws subtitles on the finished picture, so that they stay upright
// after the crop, turn, flips and colour, like subtitle files. The hand-over is one-to-one: a
// painter makes a track under a key of its own before the source opens, and only a source whose
// open request names that key (a DVD title's input text) hands its packets over; two readers of
// the same title for two painters never share a track. A source named no key, or a key nobody
// holds any more, burns them in itself.
// Thread-safe: the source's reading thread adds, the painter's thread looks up, a script reader
// places.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

class SourceSubtitleTrack {
public:
    struct Packet {
        int64_t ms = 0;                    // on the painter's time line
        int64_t untilMs = INT64_MAX;       // shown no longer than this (the end of its place)
        std::vector<uint8_t> data;         // one whole subtitle packet of the source's codec
    };
    // ms on the source's own time line (from its start, not a late start). The same time again
    // (a seek back reads it again) replaces the packet.
    void add(int64_t ms, std::vector<uint8_t> data);
    // The last packet started by the painter's time ms; false for none, or for a time outside
    // every place of a placed track.
    bool at(int64_t ms, Packet& shown) const;
    // Where the source shows on the painter's time line (a piece of a merge): from fromMs until
    // untilMs the painter shows the source from its time sourceMs. Without places the
    // painter's time is the source's. The same fromMs again replaces the place.
    void place(int64_t fromMs, int64_t untilMs, int64_t sourceMs);
    // The frame the packets' positions refer to (the source's picture size).
    void setCanvas(int width, int height);
    void canvas(int& width, int& height) const;
    // The colour table the packets' colours are chosen from (a DVD title's, 16 entries
    // 0x00YYCrCb); empty when the source gives none.
    void setPalette(std::vector<uint32_t> ycrcb);
    std::vector<uint32_t> palette() const;

private:
    struct Place {
        int64_t untilMs, sourceMs;
    };
    mutable std::mutex lock_;
    std::map<int64_t, std::vector<uint8_t>> packets_;
    std::map<int64_t, Place> places_;   // by fromMs
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> palette_;
};

struct SourceSubtitleHandOver {
    int key = 0;
    std::shared_ptr<SourceSubtitleTrack> track;
};
// A new track under a key no other track has had in this process (nor, but by rare chance, in
// an earlier one); found by its key while the track lives.
SourceSubtitleHandOver newSourceSubtitles();
// The track of a key while its painter holds it, else null.
std::shared_ptr<SourceSubtitleTrack> heldSourceSubtitles(int key);

}  // namespace media
