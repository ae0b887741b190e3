#pragma once
// The structure of a DVD (a disc device, a VIDEO_TS folder or an ISO image) read through
// libdvdread: its titles with their length, video facts, audio and subtitle streams and
// chapters. Counts taken from the disc are bounded to the sizes of TitleInfo, so a damaged
// or hostile IFO never makes a record larger than these. Only IFO files are read here; the
// video itself is read by DvdTitleStream.
//
// Errors are thrown as DvdError inside the component; open() and title() report them as text.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct dvd_reader_s;

namespace dvd {

class DvdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stream type codes of the title records.
enum StreamType : int32_t {
    kMpeg1 = 1, kMpeg2 = 2, kMpa = 3, kAc3 = 4, kDts = 5, kLpcm = 6, kSub = 7
};
// "MPEG-1", "MPEG-2", "MPA", "AC3", "DTS", "LPCM", "SUB", else "Unknown".
const char* streamTypeName(int32_t code);

inline constexpr int kMaxAudios = 8;
inline constexpr int kMaxSubtitles = 32;
inline constexpr int kMaxChapters = 100;

struct VideoInfo {
    int32_t type = 0;        // kMpeg1 or kMpeg2
    uint32_t id = 0xE0;
    int32_t width = 0, height = 0;
    bool ntsc = false;       // else PAL
    bool wide = false;       // 16:9, else 4:3
};

// Stream ids are those of the program stream: AC3 0x80+n, DTS 0x88+n, LPCM 0xA0+n, MPEG
// audio 0xC0+n, subtitles 0x20+n.
struct AudioInfo {
    int32_t type = 0;
    uint32_t id = 0;
    int32_t channels = 0;
    std::string language;    // "en", or empty
    std::string title;       // what the disc says the track holds ("Director's comments"), or empty
};

struct SubtitleInfo {
    uint32_t id = 0;
    std::string language;
};

struct TitleInfo {
    double length = 0;       // seconds
    VideoInfo video;
    int audioCount = 0;
    std::array<AudioInfo, kMaxAudios> audios{};
    int subtitleCount = 0;
    std::array<SubtitleInfo, kMaxSubtitles> subtitles{};
    int chapterCount = 0;
    std::array<double, kMaxChapters> chapters{};   // lengths in seconds
    bool valid = false;
};

// The part of a title's video set that holds one chapter range: sector ranges of the title
// VOBs, in playing order, with their exact playing time.
struct CellRange {
    uint32_t first = 0, last = 0;   // sectors, inclusive
    double seconds = 0;
};
struct TitlePlayList {
    int titleSet = 0;               // VTS number of the VOBs
    std::vector<CellRange> cells;
    double seconds = 0;
    // The cells that play next in the title, for a range that ends inside it: a VOB carries
    // the sound of a time after the pictures of that time, so the range's last sound lies
    // there. Read for that sound only; empty at the title's end.
    std::vector<CellRange> tail;
    // The colour table of the range's program chain (16 entries 0x00YYCrCb) that its
    // subtitles choose their colours from.
    std::vector<uint32_t> palette;
};

class DvdDisc {
public:
    DvdDisc();
    ~DvdDisc();
    DvdDisc(const DvdDisc&) = delete;
    DvdDisc& operator=(const DvdDisc&) = delete;

    // Opens the DVD at path (device, folder with or without VIDEO_TS, ISO file) and reads
    // its title table. False with error() set when it is no readable DVD. Its tables are read
    // in a child process first (DiscCheck.h): a disc the library cannot read safely is refused
    // as damaged, never opened here. cancel (when given) stops that check.
    bool open(const std::string& path, const std::atomic<bool>* cancel = nullptr);
    int titleCount() const;
    // The facts of the 0-based title; false with error() set when its IFO cannot be read.
    bool title(int index, TitleInfo& out);
    // The cells of chapters from..to (1-based, inclusive, to clamped to the last chapter)
    // of the 1-based title. Throws DvdError.
    TitlePlayList playList(int titleNumber, int fromChapter, int toChapter);
    std::string error() const { return error_; }

    // libdvdread's handle, for reading the VOBs.
    dvd_reader_s* reader() const;

private:
    struct State;
    std::unique_ptr<State> s_;
    std::string error_;
};

// The three-letter code containers keep (ISO 639-2/B: "en" -> "eng", "fr" -> "fre", "de" ->
// "ger") of a disc's two-letter language code; empty for a code it does not know.
std::string containerLanguage(const std::string& discCode);

// Playing time of a libdvdread time record (BCD, frame rate in the top bits), in seconds.
double dvdTimeSeconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frames);

}  // namespace dvd
