#pragma once
// Writes small DVD picture subtitles for the tests: the pictures are encoded by libavcodec's
// DVD subtitle encoder and stored one per 2048-byte MPEG program-stream sector in "<base>.sub",
// with the "<base>.idx" index pointing at them.

#include <QString>

#include <cstdint>
#include <vector>

namespace testmedia {

struct PictureSubtitle {
    int64_t startMs = 0, endMs = 0;
    int x = 0, y = 0, w = 0, h = 0;   // an opaque box on the index's frame
    uint32_t rgb = 0xFF0000;
};

struct PictureSubtitleTrack {
    const char* language = "en";
    std::vector<PictureSubtitle> pictures;
};

// langidx: the track the index marks for showing. False (with a reason) on failure.
bool writeVobSub(const QString& base, int frameW, int frameH, const std::vector<PictureSubtitleTrack>& tracks,
                 int langidx, QString* error);

// A DVD rip's one track on a 720x576 frame: a red box from 0.4 s to 1.2 s, then a green one
// from 1.6 s to 2.4 s, over the middle of the picture.
inline const std::vector<PictureSubtitleTrack> kRedThenGreenCues = {
    {"en", {{400, 1200, 200, 200, 320, 176, 0xFF0000}, {1600, 2400, 200, 200, 320, 176, 0x00FF00}}}};

}  // namespace testmedia
