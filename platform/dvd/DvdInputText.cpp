/*
 * Reads and writes the "opendvd:" input text. parseDvdInput takes the path as everything before
 * the last "|Title=", then checks each comma-separated Name=number item against kFields. Unknown,
 * repeated, malformed or out-of-range items are refused. formatDvdInput writes the fields back in
 * a fixed order, and withSubtitleHandOver sets one field by running a text through both.
 */
#include "platform/dvd/DvdInputText.h"

#include <charconv>
#include <vector>

namespace dvd {

namespace {

constexpr const char* kTitleKey = "|Title=";

// These are the inclusive bounds of a value. A field's place in kFields is its slot in
// parseDvdInput's values and seen arrays: 0 Title, 1 FromChapter, 2 ToChapter, and so on.
struct Field {
    const char* name;
    long min, max;
};

// Titles and chapters of a DVD are numbered up to 99 and 999; stream ids are one byte.
constexpr Field kFields[] = {
    {"Title", 1, 99},          {"FromChapter", 1, 999}, {"ToChapter", 1, 1000},
    {"AudioID", 0, 255},       {"SubtitleID", 0, 255},  {"AudioChannels", 0, 8},
    {"Deinterlace", 0, 1},     {"DisableVideo", 0, 1},  {"SubtitleHandOver", 1, 2147483647},
};

}  // namespace

bool isDvdInput(const std::string& text)
{
    return text.rfind(kInputScheme, 0) == 0;
}

std::string formatDvdInput(const DvdInputSpec& s)
{
    // Every field but SubtitleHandOver is always written, so defaults become explicit.
    // SubtitleHandOver appears only when positive, which matches the parser's minimum of 1.
    return std::string(kInputScheme) + s.path + "|Title=" + std::to_string(s.title) +
           ",FromChapter=" + std::to_string(s.fromChapter) + ",ToChapter=" + std::to_string(s.toChapter) +
           ",AudioID=" + std::to_string(s.audioId) + ",SubtitleID=" + std::to_string(s.subtitleId) +
           ",AudioChannels=" + std::to_string(s.audioChannels) +
           ",Deinterlace=" + (s.deinterlace ? "1" : "0") + ",DisableVideo=" + (s.disableVideo ? "1" : "0") +
           (s.subtitleHandOver > 0 ? ",SubtitleHandOver=" + std::to_string(s.subtitleHandOver) : std::string());
}

std::string withSubtitleHandOver(const std::string& text, int key)
{
    DvdInputSpec spec;
    std::string error;
    // A text that does not parse comes back unchanged. Key 0 drops SubtitleHandOver from the
    // result, because formatDvdInput leaves it out.
    if (!parseDvdInput(text, spec, error))
        return text;
    spec.subtitleHandOver = key;
    return formatDvdInput(spec);
}

bool parseDvdInput(const std::string& text, DvdInputSpec& spec, std::string& error)
{
    if (!isDvdInput(text)) {
        error = "Not a DVD input text.";
        return false;
    }
    const size_t cut = text.rfind(kTitleKey);
    if (cut == std::string::npos || cut < std::string(kInputScheme).size()) {
        error = "The DVD input text names no title: " + text;
        return false;
    }
    DvdInputSpec s;
    s.path = text.substr(std::string(kInputScheme).size(), cut - std::string(kInputScheme).size());
    if (s.path.empty()) {
        error = "The DVD input text names no DVD.";
        return false;
    }
    long values[std::size(kFields)];
    bool seen[std::size(kFields)] = {};
    // params starts after the "|". For example, "opendvd:/m/d|Title=2,FromChapter=1,ToChapter=3"
    // gives path "/m/d" and params "Title=2,FromChapter=1,ToChapter=3".
    const std::string params = text.substr(cut + 1);
    size_t pos = 0;
    // The loop runs once past the last comma, so a trailing comma gives an empty item, which has
    // no "=" and is refused.
    while (pos <= params.size()) {
        size_t end = params.find(',', pos);
        if (end == std::string::npos)
            end = params.size();
        const std::string item = params.substr(pos, end - pos);
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        size_t f = 0;
        while (f < std::size(kFields) && key != kFields[f].name)
            ++f;
        if (eq == std::string::npos || f == std::size(kFields) || seen[f]) {
            error = "Unknown or repeated value \"" + item + "\" in the DVD input text.";
            return false;
        }
        const std::string number = item.substr(eq + 1);
        long v = 0;
        // The number must be consumed whole, so "3x", " 3" and an empty string all fail.
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
        if (number.empty() || ec != std::errc() || ptr != number.data() + number.size() ||
            v < kFields[f].min || v > kFields[f].max) {
            error = "The value \"" + item + "\" of the DVD input text is out of range.";
            return false;
        }
        values[f] = v;
        seen[f] = true;
        pos = end + 1;
    }
    // Only these three fields are required. Slots of values not seen stay unset, so each optional
    // field is read only under its seen flag and otherwise keeps the DvdInputSpec default.
    if (!seen[0] || !seen[1] || !seen[2]) {
        error = "The DVD input text lacks its title or chapters.";
        return false;
    }
    s.title = int(values[0]);
    s.fromChapter = int(values[1]);
    s.toChapter = int(values[2]);
    if (s.toChapter < s.fromChapter) {
        error = "The chapter range of the DVD input text ends before it starts.";
        return false;
    }
    if (seen[3]) s.audioId = int(values[3]);
    if (seen[4]) s.subtitleId = int(values[4]);
    if (seen[5]) s.audioChannels = int(values[5]);
    if (seen[6]) s.deinterlace = values[6] != 0;
    if (seen[7]) s.disableVideo = values[7] != 0;
    if (seen[8]) s.subtitleHandOver = int(values[8]);
    // spec is written only on success.
    spec = s;
    return true;
}

}  // namespace dvd
