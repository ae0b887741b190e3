#pragma once
// The "opendvd:" input text of a DVD task:
//   opendvd:<path>|Title=1,FromChapter=1,ToChapter=4,AudioID=128,SubtitleID=0,
//   AudioChannels=2,Deinterlace=1,DisableVideo=0[,SubtitleHandOver=7]
// The path is everything before the last "|Title=", so paths holding "|" or "," read back
// whole. Every number is range-checked when read: a text out of range is refused, never
// clamped into something else. SubtitleHandOver only appears in the text a painter opens the
// title with (never in a stored task): the key of the painter's subtitle track
// (media/SourceSubtitles.h), so that this reader and no other hands the subtitle to it.

#include <cstdint>
#include <string>

namespace dvd {

inline constexpr const char* kInputScheme = "opendvd:";

struct DvdInputSpec {
    std::string path;
    int title = 1;            // 1-based
    int fromChapter = 1;      // 1-based, inclusive
    int toChapter = 1;        // 1-based, inclusive; beyond the last chapter means the last
    int audioId = 0;          // 0: no sound
    int subtitleId = 0;       // 0: no subtitle
    int audioChannels = 2;
    bool deinterlace = false;
    bool disableVideo = false;
    int subtitleHandOver = 0;  // 0: none
};

std::string formatDvdInput(const DvdInputSpec& spec);
// False with error set when the text is no valid DVD input text.
bool parseDvdInput(const std::string& text, DvdInputSpec& spec, std::string& error);
bool isDvdInput(const std::string& text);
// The text naming the hand-over key (0: none); a text that is no DVD input text unchanged.
std::string withSubtitleHandOver(const std::string& text, int key);

}  // namespace dvd
