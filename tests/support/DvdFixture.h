#pragma once
// A small DVD authored once per test process with the ffmpeg tool, dvdauthor and
// genisoimage (PAL, 352x288, 25 fps, MPEG-2 with AC3/MP2 sound):
//   title 1: 3 s, chapters at 0, 1 and 2 s, audio 0x80 AC3 440 Hz "en" and 0xC0 MP2 1500 Hz "de",
//            subtitle 0x20 "en": a white box (kSubtitleBox: x, y, w, h) from 0.5 s to 2.5 s
//   title 2 (its own title set): 2 s, one chapter, audio 0x80 AC3 5.1 800 Hz "en" (the tone in
//            the centre channel)
// folder() holds VIDEO_TS; iso() is the same disc as an image.

#include <string>
#include <vector>

namespace dvdfixture {

inline constexpr double kTitle1Seconds = 3.0;
inline constexpr double kTitle2Seconds = 2.0;
inline constexpr int kTone1 = 440, kTone2 = 1500, kToneTitle2 = 800;
inline constexpr int kTitle2Channels = 6;
inline constexpr int kSubtitleBox[4] = {96, 192, 96, 32};
inline constexpr const char* kSubtitleFrom = "00:00:00.50";
inline constexpr const char* kSubtitleUntil = "00:00:02.50";

// A second disc (folder only) for subtitles over a longer time, at a steady 8 Mbit/s, all
// titles 24 s with the white box from 1 to 2 s and from 22 to 23 s:
//   title 1: one VOB
//   title 2: two VOBs (cells) of 12 s, each with its clock starting again (as discs authored
//            from separate files have it)
//   title 3: VOBs of kLongSmallRestart and the rest, the second's clock starting again (a
//            restart a little back)
//   title 4: one VOB whose clock jumps kLongSmallRestart ahead at 12 s
inline constexpr double kLongSeconds = 24.0;
inline constexpr double kLongSmallRestart = 3.0;
inline constexpr double kLongBoxes[2][2] = {{1.0, 2.0}, {22.0, 23.0}};
std::string longFolder();
std::string longError();

// A third disc (folder and ISO image) authored as DVDs commonly are: one 8 s title with chapters
// at 0, 3 and 6 s whose sound is muxed behind its pictures (a chapter's last sound lies in the
// cells after it),
//   audio 0x80 AC3 stereo kTone1 "en" silent over kChapteredSilence, 0x81 AC3 5.1 kToneFrench
//            "fr" (director's comments),
//   subtitle 0x20 "en": a yellow box (kSubtitleBox) with a white centre (kSubtitleCentre) from
//            1 to 3 s, both colours in the title's colour table.
inline constexpr double kChapteredSeconds[] = {3.0, 3.0, 2.0};
inline constexpr int kToneFrench = 880;
inline constexpr double kChapteredSilence[2] = {3.5, 3.6};
inline constexpr int kSubtitleCentre[4] = {120, 200, 48, 16};
struct ChapteredDisc {
    std::string folder, iso, error;
};
const ChapteredDisc& chapteredDisc();

// Empty when the disc could not be made (the reason is in error()).
std::string folder();
std::string iso();
std::string error();
// A folder private to the test process for copies to damage.
std::string scratch();

// Copies of the disc folder whose information files are damaged, each file and its backup
// (IFO and BUP) alike, made once per test process in scratch(). Empty when the disc could not
// be made.
// crashesLibrary: the disc library alone crashes on it (a double free, a bad read, a huge
// allocation), so it must be refused.
struct DamagedDisc {
    std::string name;     // how it is damaged
    std::string folder;   // holds VIDEO_TS
    bool crashesLibrary = false;
};
const std::vector<DamagedDisc>& damagedDiscs();

}  // namespace dvdfixture
