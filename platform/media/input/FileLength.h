#pragma once
// A file's length is what it holds: one rule, read once when a file is opened, for every place
// that shows or uses a length (the lists, the media information, the preview, the conversion).
//
// Contract:
// - What the container states stands (an MP4 or Matroska header, an MP3's Xing/Info/VBRI
//   frame count, the stamps at both ends of a transport stream), except where the file shows
//   it holds something else:
//   - a transport stream whose clock starts again (recordings joined) is as long as all its
//     parts, joined the way the reader joins them (ClockRule): each part goes on where the one
//     before ended, the parts follow one another in the bytes, none counts twice. The parts
//     are found from the stamps at places of its bytes, narrowed until each new clock stands
//     alone and read stamp by stamp there; where places cannot tell, the stamps are read
//     through;
//   - a file whose own index (an MP4 sample table, Matroska cues) points past its last byte
//     holds up to the last sample its bytes still have;
//   - a length estimated from the bit rate states nothing: a file small enough is read
//     through (packets only, nothing decoded), a bigger one keeps the estimate, marked so.
// - Cheap: a few small reads for a transport stream whose clock goes on, a few more for each
//   new clock; nothing more for other files with a stated length. Reads with a reader of its
//   own: the format context it is given is not moved.
// - Window-free and thread-free: call it on the thread that opened the context.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AVFormatContext;

namespace media {

// MPEG streams (DVD cells, broadcasts, joined recordings) may restart their clock anywhere, by
// any amount. Within one stream the stamps only go on: a stamp before the expected one by more
// than a little jitter, or past it by more than any gap between two frames, is out of line.
inline constexpr int64_t kClockJitterUs = 120000;
inline constexpr int64_t kClockGapUs = 2000000;
inline bool outOfLine(int64_t us, int64_t expectedUs)
{
    return us < expectedUs - kClockJitterUs || us > expectedUs + kClockGapUs;
}

// Whether the clock started again, one stamp of one stream after another: the one rule by
// which the reader joins the parts, the length counts them and a seek finds them. A stamp out
// of line is held: when the next goes on from it, the clock started again there; when the next
// goes on from before it, it was one damaged stamp and no new clock.
class ClockRule {
public:
    enum class Turn {
        InLine,    // goes on from the stamps before (a stamp held before it was damaged)
        Held,      // out of line: the next stamp tells
        NewClock,  // goes on from the stamp held: the clock started again there
    };
    struct Stamp {
        int64_t us = 0;
        int64_t durUs = 0;
        int64_t expectedUs = 0;  // where the clock before expected it
    };

    // us and expectedUs (where the stamps before put this one) on the caller's time line.
    Turn next(int64_t us, int64_t durUs, int64_t expectedUs)
    {
        const std::optional<Stamp> before = held_;
        held_.reset();
        if (!outOfLine(us, expectedUs))
            return Turn::InLine;
        if (before && !outOfLine(us, before->us + before->durUs)) {
            started_ = *before;
            return Turn::NewClock;
        }
        held_ = Stamp{us, durUs, expectedUs};
        return Turn::Held;
    }
    // After NewClock: the stamp where the new clock starts.
    const Stamp& started() const { return started_; }
    bool holding() const { return held_.has_value(); }
    // The caller's time line moved by this much since the stamp was held.
    void moved(int64_t us)
    {
        if (held_)
            held_->us += us;
    }
    void reset() { held_.reset(); }

private:
    std::optional<Stamp> held_;
    Stamp started_;
};

// Where a part of a restarted clock begins: its byte, its own first stamp (90 kHz ticks,
// 33 bits) and its place on the file's time line (microseconds from the file's start).
struct ClockPart {
    int64_t byte = 0;
    int64_t firstTicks = 0;
    int64_t lineUs = 0;
};

struct FileLength {
    enum class Basis {
        None,      // no length known
        Stated,    // what the container states
        Parts,     // a restarted clock: all its parts
        Index,     // cut short: its own index points past its end
        ReadThrough,  // no statement: measured by reading the packets through
        Estimate,  // no statement, too big to read through: the bit-rate estimate, no claim
    };
    Basis basis = Basis::None;
    int64_t us = INT64_MIN;        // microseconds; INT64_MIN when unknown
    int64_t statedUs = INT64_MIN;  // what the container states; INT64_MIN when it states none
    std::vector<ClockPart> parts;  // more than one when the clock starts again
    int clockPid = -1;             // the program id whose stamps the parts follow
    bool known() const { return us != INT64_MIN && us > 0; }
    // The file holds other than it states: a place that read the stated length from
    // elsewhere (the media facts library) takes this one.
    bool overrulesStated() const { return basis != Basis::Stated && basis != Basis::None; }
    // It was cut short: its readable part ends before what it states.
    bool cutShort() const { return basis == Basis::Index; }
};

// The length of an opened file (after avformat_find_stream_info). url opens the same file a
// second time for reading (empty: a byte stream of the caller's; nothing is read).
FileLength measureFileLength(AVFormatContext* fmt, const std::string& url);

// A transport stream's PES stamp (DTS, else PTS; 90 kHz ticks) with the byte of its packet.
struct StampAt {
    int64_t ticks = 0;
    int64_t byte = 0;
};

// The signed distance b - a of two 33-bit stamps, in ticks: a wrap is no jump.
int64_t stampDistance(int64_t a, int64_t b);

// Where to read from to reach `us` on the time line of a file whose clock restarts (its
// length's parts): up to `earlyUs` before it, but within the part that holds it (the part
// before would be joined again on the way). Reads a few small pieces of the file.
struct PartPlace {
    int64_t byte = 0;
    size_t part = 0;  // the index of the part that holds it
};
PartPlace placeInParts(const std::string& url, const FileLength& length, int64_t us, int64_t earlyUs);

// The place on the time line of a stamp read in a part.
int64_t lineUsOfStamp(const ClockPart& part, int64_t ticks);

// The program id whose stamps mark a transport stream's clock: its first picture, else its
// first sound; -1 when none.
int clockPid(const AVFormatContext* fmt);

}  // namespace media
