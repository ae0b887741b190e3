#include "platform/media/input/FileLength.h"

#include "platform/media/FFmpegUtil.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

namespace {

constexpr int64_t kWrapTicks = int64_t(1) << 33;
constexpr int64_t ticksToUs(int64_t ticks) { return ticks * 100 / 9; }
constexpr int64_t usToTicks(int64_t us) { return us * 9 / 100; }

// A file without a statement of its length is read through up to this size.
constexpr int64_t kReadThroughBytes = 64 * 1024 * 1024;
// Places of a transport stream whose stamps are compared, and how much is read at each.
constexpr int kProbes = 16;
constexpr int kChunk = 64 * 1024;
constexpr int64_t kStampSearch = 1024 * 1024;
// Below this a stretch between two places is read stamp by stamp.
constexpr int64_t kScanSpan = 256 * 1024;
// The file's end is read stamp by stamp from this far before it.
constexpr int64_t kTailSpan = 1024 * 1024;

int64_t readStamp(const uint8_t* q)
{
    return (int64_t(q[0] >> 1 & 7) << 30) | (int64_t(q[1]) << 22) | (int64_t(q[2] >> 1) << 15) |
           (int64_t(q[3]) << 7) | int64_t(q[4] >> 1);
}

// Transport stream packets read straight from the file, stamps only.
class TsReader {
public:
    explicit TsReader(const std::string& url)
    {
        if (avio_open(&pb_, url.c_str(), AVIO_FLAG_READ) < 0) {
            pb_ = nullptr;
            return;
        }
        size_ = avio_size(pb_);
        uint8_t head[4096];
        const int n = read(0, head, sizeof head);
        for (const int size : {188, 192, 204})
            for (int at = 0; at < size && packetSize_ == 0; ++at)
                if (at + 4 * size < n && head[at] == 0x47 && head[at + size] == 0x47 &&
                    head[at + 2 * size] == 0x47 && head[at + 3 * size] == 0x47)
                    packetSize_ = size;
    }
    ~TsReader() { avio_closep(&pb_); }
    TsReader(const TsReader&) = delete;
    TsReader& operator=(const TsReader&) = delete;

    bool ok() const { return pb_ && size_ > 0 && packetSize_ > 0; }
    int64_t size() const { return size_; }

    // Hands each PES stamp of pid from byte on to visit(stamp) until it returns false or
    // limit bytes are read.
    template <class Visit>
    void scan(int64_t byte, int pid, int64_t limit, Visit visit)
    {
        std::vector<uint8_t> buf(kChunk + 4 * packetSize_);
        int64_t pos = std::max<int64_t>(byte, 0);
        const int64_t end = std::min(size_, pos + limit);
        bool synced = false;
        while (pos < end) {
            const int n = read(pos, buf.data(), int(buf.size()));
            if (n < packetSize_)
                return;
            int at = 0;
            if (!synced) {
                while (at + 2 * packetSize_ < n &&
                       !(buf[at] == 0x47 && buf[at + packetSize_] == 0x47 && buf[at + 2 * packetSize_] == 0x47))
                    ++at;
                if (at + 2 * packetSize_ >= n)
                    return;
                synced = true;
            }
            int used = at;
            for (; used + packetSize_ <= n && used < kChunk; used += packetSize_) {
                const uint8_t* p = buf.data() + used;
                if (p[0] != 0x47) {
                    synced = false;
                    break;
                }
                if (std::optional<int64_t> stamp = pesStamp(p, pid); stamp && !visit(StampAt{*stamp, pos + used}))
                    return;
            }
            pos += std::max(used, 1);
        }
    }

    // How many bytes were read so far.
    int64_t bytesRead() const { return bytesRead_; }

private:
    int read(int64_t pos, uint8_t* to, int count)
    {
        if (avio_seek(pb_, pos, SEEK_SET) < 0)
            return 0;
        const int n = std::max(avio_read(pb_, to, count), 0);
        bytesRead_ += n;
        return n;
    }

    // A PES start of pid in this packet: its DTS, else its PTS.
    static std::optional<int64_t> pesStamp(const uint8_t* p, int pid)
    {
        if (((p[1] & 0x1f) << 8 | p[2]) != pid || !(p[1] & 0x40) || !(p[3] & 0x10))
            return std::nullopt;
        int off = 4;
        if (p[3] & 0x20)
            off += 1 + p[4];
        if (off + 19 > 188)
            return std::nullopt;
        const uint8_t* e = p + off;
        if (e[0] != 0 || e[1] != 0 || e[2] != 1)
            return std::nullopt;
        const int flags = e[7] >> 6;
        if (flags == 3)
            return readStamp(e + 14);
        if (flags == 2)
            return readStamp(e + 9);
        return std::nullopt;
    }

    AVIOContext* pb_ = nullptr;
    int64_t size_ = 0;
    int packetSize_ = 0;
    int64_t bytesRead_ = 0;
};

// A stamp that the next one goes on from, at or after byte: one damaged stamp is passed by.
std::optional<StampAt> stampInLine(TsReader& ts, int64_t byte, int pid)
{
    std::optional<StampAt> prev, found;
    ts.scan(byte, pid, kStampSearch, [&](StampAt s) {
        if (prev && !outOfLine(ticksToUs(stampDistance(prev->ticks, s.ticks)), 0)) {
            found = prev;
            return false;
        }
        prev = s;
        return true;
    });
    return found;
}

struct Restart {
    int64_t endTicks = 0;  // where the part before ends
    StampAt next;          // the first stamp of the next part
};

// What reading every stamp of a stretch finds.
struct Stretch {
    std::vector<Restart> restarts;   // whose first stamp lies after `from`, up to `upTo`
    std::optional<int64_t> endTicks; // where the clock of its last stamps ends
};

// Reads every stamp of pid from the in-line stamp at `from` on, past `upTo` (-1: the end) until
// the clock's turn there is told, judging each by the clock rule.
Stretch readStamps(TsReader& ts, int pid, int64_t from, int64_t upTo)
{
    Stretch found;
    ClockRule rule;
    std::optional<int64_t> lastTicks, inLineTicks;
    int64_t us = 0, inLineUs = 0, stepUs = 0;
    StampAt held;
    // A stamp's length: the shortest step forward seen, so a late stamp makes no later
    // expectation.
    auto takeStep = [&](int64_t d) {
        if (d > 0 && (stepUs == 0 || d < stepUs))
            stepUs = d;
    };
    const int64_t limit = upTo < 0 ? ts.size() : upTo - from + kStampSearch;
    ts.scan(from, pid, limit, [&](StampAt s) {
        if (upTo >= 0 && s.byte > upTo && !rule.holding())
            return false;
        // One time line across the 33-bit wrap.
        us = lastTicks ? us + ticksToUs(stampDistance(*lastTicks, s.ticks)) : 0;
        lastTicks = s.ticks;
        if (!inLineTicks) {
            inLineTicks = s.ticks;
            inLineUs = us;
            return true;
        }
        // Judged against the last stamp in line rather than the step after it: a step learnt
        // from a damaged stamp would move the expectation.
        switch (rule.next(us, 0, inLineUs)) {
        case ClockRule::Turn::Held:
            held = s;
            return true;
        case ClockRule::Turn::NewClock:
            if (held.byte > from && (upTo < 0 || held.byte <= upTo))
                found.restarts.push_back({*inLineTicks + usToTicks(stepUs), held});
            takeStep(us - rule.started().us);
            break;
        case ClockRule::Turn::InLine:
            takeStep(us - inLineUs);
            break;
        }
        inLineTicks = s.ticks;
        inLineUs = us;
        return true;
    });
    if (inLineTicks)
        found.endTicks = *inLineTicks + usToTicks(stepUs);
    return found;
}

// The parts of a transport stream's clock. The stamps at a few places are compared; a stretch
// between two places whose stamps do not go on as its bytes say is narrowed until it is small
// enough to read stamp by stamp. Where parts turn out shorter than the places are apart, a new
// clock may hide between two places that seem to go on: they are narrowed too. When that would
// read much of the file, or a part still does not fit its bytes, the stamps are read through.
class PartFinder {
public:
    PartFinder(TsReader& ts, int pid) : ts_(ts), pid_(pid) {}

    // One part when the clock never starts again; nothing when the stamps cannot be read.
    std::vector<ClockPart> parts(int64_t startTicks, int64_t& lengthUs)
    {
        std::vector<StampAt> places;
        for (int k = 0; k <= kProbes; ++k) {
            const int64_t byte = k < kProbes ? ts_.size() * k / kProbes : std::max<int64_t>(ts_.size() - kTailSpan, 0);
            // The first stamp is where the first part starts, whatever follows it.
            std::optional<StampAt> s = k == 0 ? firstStamp() : stampInLine(ts_, byte, pid_);
            if (s && (places.empty() || s->byte > places.back().byte))
                places.push_back(*s);
        }
        if (places.empty())
            return {};
        pace_ = paceOf(places);
        std::vector<Span> open;
        for (size_t i = 1; i < places.size(); ++i)
            open.push_back({places[i - 1], places[i]});
        if (!narrow(std::move(open)) || !readTail(places.back().byte))
            readAll();
        std::vector<ClockPart> parts;
        while (!assemble(startTicks, parts, lengthUs) && !throughAll_)
            readAll();
        return parts;
    }

private:
    using Span = std::pair<StampAt, StampAt>;

    // The file's pace, microseconds per byte: the middle one of the stretches that go on.
    static double paceOf(const std::vector<StampAt>& places)
    {
        std::vector<double> paces;
        for (size_t i = 1; i < places.size(); ++i)
            if (const int64_t d = stampDistance(places[i - 1].ticks, places[i].ticks); d > 0)
                paces.push_back(double(ticksToUs(d)) / double(places[i].byte - places[i - 1].byte));
        if (paces.empty())
            return 0;
        std::nth_element(paces.begin(), paces.begin() + paces.size() / 2, paces.end());
        return paces[paces.size() / 2];
    }

    // The stamps of a stretch go on as its bytes say: not back, not far ahead, not too little
    // time for its bytes.
    bool goesOn(const StampAt& a, const StampAt& b, double pace) const
    {
        const int64_t d = ticksToUs(stampDistance(a.ticks, b.ticks));
        const double expected = pace * double(b.byte - a.byte);
        if (d < -kClockJitterUs)
            return false;
        return pace <= 0 || (d <= 2 * expected + kClockGapUs && d >= expected / 4 - kClockJitterUs);
    }

    std::optional<StampAt> firstStamp()
    {
        if (!first_)
            ts_.scan(0, pid_, kStampSearch, [&](StampAt s) {
                first_ = s;
                return false;
            });
        return first_;
    }

    void note(const Stretch& s)
    {
        for (const Restart& r : s.restarts)
            restarts_.emplace(r.next.byte, r);
    }

    // Once whole parts are found, the pace is theirs: places that many new clocks lie between
    // tell little of it.
    void refinePace()
    {
        std::vector<double> paces;
        const Restart* before = nullptr;
        for (const auto& [byte, r] : restarts_) {
            if (before)
                if (const int64_t d = stampDistance(before->next.ticks, r.endTicks); d > 0)
                    paces.push_back(double(ticksToUs(d)) / double(byte - before->next.byte));
            before = &r;
        }
        if (paces.size() < 2)
            return;
        std::nth_element(paces.begin(), paces.begin() + paces.size() / 2, paces.end());
        pace_ = paces[paces.size() / 2];
    }

    // Half the byte length of the parts found so far (the middle one): once new clocks come
    // that close, no wider stretch is taken on trust, for a new clock onto the same stamps
    // as a part before may hide in it. One short part among long ones narrows nothing.
    int64_t trustedWidth() const
    {
        if (restarts_.empty())
            return INT64_MAX;
        std::vector<int64_t> lengths;
        int64_t before = 0;
        for (const auto& [byte, r] : restarts_) {
            lengths.push_back(byte - before);
            before = byte;
        }
        lengths.push_back(ts_.size() - before);
        std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
        return std::max<int64_t>(lengths[lengths.size() / 2] / 2, 1);
    }

    // Narrows the stretches until each is read or taken on trust. False: it would read as much
    // as reading through.
    bool narrow(std::vector<Span> open)
    {
        std::vector<Span> trusted;
        int64_t width = INT64_MAX;
        const int64_t budget = ts_.size() / 2;
        while (!open.empty()) {
            std::vector<Span> next;
            for (const auto& [a, b] : open) {
                if (ts_.bytesRead() > budget)
                    return false;
                if (b.byte - a.byte <= kScanSpan) {
                    note(readStamps(ts_, pid_, a.byte, b.byte));
                    continue;
                }
                if (goesOn(a, b, pace_) && b.byte - a.byte <= width) {
                    trusted.push_back({a, b});
                    continue;
                }
                const std::optional<StampAt> mid = stampInLine(ts_, a.byte + (b.byte - a.byte) / 2, pid_);
                if (!mid || mid->byte <= a.byte || mid->byte >= b.byte) {
                    note(readStamps(ts_, pid_, a.byte, b.byte));
                    continue;
                }
                // Neither half goes on as its bytes say, but both at one pace of their own (a
                // scene coded leaner or richer than the rest): no new clock between.
                if (b.byte - a.byte <= width && !goesOn(a, *mid, pace_) && !goesOn(*mid, b, pace_) && sharePace(a, *mid, b)) {
                    trusted.push_back({a, b});
                } else {
                    next.push_back({a, *mid});
                    next.push_back({*mid, b});
                }
            }
            refinePace();
            const int64_t narrower = trustedWidth();
            if (narrower < width) {
                width = narrower;
                if (double(ts_.size()) / double(width) * kChunk > double(budget))
                    return false;
                for (auto it = trusted.begin(); it != trusted.end();)
                    if (it->second.byte - it->first.byte > width) {
                        next.push_back(*it);
                        it = trusted.erase(it);
                    } else {
                        ++it;
                    }
            }
            open = std::move(next);
        }
        return true;
    }

    // Both halves of a stretch go on at one pace, within a factor of 1.5.
    static bool sharePace(const StampAt& a, const StampAt& m, const StampAt& b)
    {
        const int64_t d1 = stampDistance(a.ticks, m.ticks), d2 = stampDistance(m.ticks, b.ticks);
        if (d1 <= 0 || d2 <= 0)
            return false;
        const double p1 = double(d1) / double(m.byte - a.byte), p2 = double(d2) / double(b.byte - m.byte);
        return std::max(p1, p2) <= 1.5 * std::min(p1, p2);
    }

    bool readTail(int64_t from)
    {
        const Stretch tail = readStamps(ts_, pid_, from, -1);
        note(tail);
        endTicks_ = tail.endTicks;
        return endTicks_.has_value();
    }

    void readAll()
    {
        restarts_.clear();
        throughAll_ = true;
        const std::optional<StampAt> first = firstStamp();
        if (first)
            readTail(first->byte);
    }

    // The parts in byte order, each as long as its own stamps go. False: a part does not fit
    // its bytes, so a new clock went unseen.
    bool assemble(int64_t startTicks, std::vector<ClockPart>& parts, int64_t& lengthUs) const
    {
        // The time line starts where the file's reader starts it, unless that is on another
        // clock than the first stamp.
        if (first_ && outOfLine(ticksToUs(stampDistance(startTicks, first_->ticks)), 0))
            startTicks = first_->ticks;
        parts.assign(1, ClockPart{0, startTicks, 0});
        if (!endTicks_)
            return false;
        auto fits = [&](const ClockPart& part, int64_t endTicks, int64_t endByte, int64_t& us) {
            us = ticksToUs(stampDistance(part.firstTicks, endTicks));
            return us >= 0 && (pace_ <= 0 || us <= 4 * pace_ * double(endByte - part.byte) + kClockGapUs);
        };
        for (const auto& [byte, r] : restarts_) {
            const ClockPart& before = parts.back();
            int64_t us = 0;
            if (!fits(before, r.endTicks, byte, us) && !throughAll_)
                return false;
            parts.push_back({byte, r.next.ticks, before.lineUs + std::max<int64_t>(us, 0)});
        }
        int64_t us = 0;
        if (!fits(parts.back(), *endTicks_, ts_.size(), us) && !throughAll_)
            return false;
        lengthUs = parts.back().lineUs + std::max<int64_t>(us, 0);
        return true;
    }

    TsReader& ts_;
    const int pid_;
    double pace_ = 0;
    std::map<int64_t, Restart> restarts_;  // by the byte of the new clock's first stamp
    std::optional<int64_t> endTicks_;
    std::optional<StampAt> first_;
    bool throughAll_ = false;
};

// What the file's packets span, read through with a demuxer of its own.
std::optional<int64_t> readThrough(const AVFormatContext* fmt, const std::string& url)
{
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, url.c_str(), fmt->iformat, nullptr) < 0)
        return std::nullopt;
    int64_t first = INT64_MAX, end = INT64_MIN;
    AVPacket* pkt = av_packet_alloc();
    while (pkt && av_read_frame(ctx, pkt) >= 0) {
        const AVStream* st = ctx->streams[pkt->stream_index];
        const AVMediaType type = st->codecpar->codec_type;
        if ((type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) && pkt->pts != AV_NOPTS_VALUE) {
            first = std::min(first, toMicroseconds(pkt->pts, st->time_base));
            end = std::max(end, toMicroseconds(pkt->pts + std::max<int64_t>(pkt->duration, 0), st->time_base));
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    if (end == INT64_MIN || end <= first)
        return std::nullopt;
    return end - first;
}

// Where a stream's own index shows its bytes end, in microseconds from the file's start:
// nothing when it has no index or every entry it names is there.
std::optional<int64_t> indexedEnd(const AVFormatContext* fmt, AVStream* st, int64_t fileSize)
{
    const int n = avformat_index_get_entries_count(st);
    for (int k = 0; k < n; ++k) {
        const AVIndexEntry* e = avformat_index_get_entry(st, k);
        if (!e || e->pos + std::max(e->size, 0) <= fileSize)
            continue;
        int64_t ts = e->timestamp;
        if (e->size <= 0 && k > 0) {
            // A cue names only where a cluster starts: the end lies between two cues, as far
            // as the bytes go.
            const AVIndexEntry* prev = avformat_index_get_entry(st, k - 1);
            if (prev && e->pos > prev->pos && fileSize > prev->pos)
                ts = prev->timestamp + av_rescale(e->timestamp - prev->timestamp, fileSize - prev->pos, e->pos - prev->pos);
        }
        return toMicroseconds(ts, st->time_base) - sourceStartUs(fmt);
    }
    return std::nullopt;
}

// The byte to read from to reach `ticks` in the part that starts at `from` and ends before
// `to` (-1: the file's end): the last place found before it.
int64_t byteOfStamp(const std::string& url, int pid, int64_t from, int64_t to, int64_t ticks)
{
    TsReader ts(url);
    if (!ts.ok())
        return from;
    std::optional<StampAt> lo = stampInLine(ts, from, pid);
    if (!lo || stampDistance(lo->ticks, ticks) <= 0)
        return from;
    int64_t hi = to < 0 ? ts.size() : to;
    while (hi - lo->byte > kScanSpan) {
        const std::optional<StampAt> mid = stampInLine(ts, lo->byte + (hi - lo->byte) / 2, pid);
        if (!mid || mid->byte >= hi)
            break;
        // Still before the place, and still in the same part (the clock went on).
        const int64_t d = stampDistance(mid->ticks, ticks);
        if (d > 0 && stampDistance(lo->ticks, mid->ticks) >= 0)
            lo = mid;
        else
            hi = mid->byte;
    }
    return lo->byte;
}

}  // namespace

int64_t stampDistance(int64_t a, int64_t b)
{
    int64_t d = (b - a) & (kWrapTicks - 1);
    if (d >= kWrapTicks / 2)
        d -= kWrapTicks;
    return d;
}

int clockPid(const AVFormatContext* fmt)
{
    int audio = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return st->id;
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audio < 0)
            audio = st->id;
    }
    return audio;
}

int64_t lineUsOfStamp(const ClockPart& part, int64_t ticks)
{
    return part.lineUs + ticksToUs(stampDistance(part.firstTicks, ticks));
}

PartPlace placeInParts(const std::string& url, const FileLength& length, int64_t us, int64_t earlyUs)
{
    const std::vector<ClockPart>& parts = length.parts;
    if (parts.empty())
        return {};
    size_t i = 0;
    while (i + 1 < parts.size() && parts[i + 1].lineUs <= us)
        ++i;
    const int64_t to = i + 1 < parts.size() ? parts[i + 1].byte : -1;
    const int64_t ticks = parts[i].firstTicks + usToTicks(std::max<int64_t>(us - earlyUs - parts[i].lineUs, 0));
    return {byteOfStamp(url, length.clockPid, parts[i].byte, to, ticks), i};
}

FileLength measureFileLength(AVFormatContext* fmt, const std::string& url)
{
    FileLength length;
    const bool estimated = fmt->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    if (fmt->duration > 0) {
        length.us = fmt->duration;
        length.basis = estimated ? FileLength::Basis::Estimate : FileLength::Basis::Stated;
        if (!estimated)
            length.statedUs = fmt->duration;
    }
    const int64_t fileSize = fmt->pb ? avio_size(fmt->pb) : -1;
    // Only a local file is read again.
    const char* protocol = url.empty() ? nullptr : avio_find_protocol_name(url.c_str());
    if (!protocol || std::strcmp(protocol, "file") != 0 || fileSize <= 0)
        return length;

    if (estimated) {
        if (fileSize <= kReadThroughBytes)
            if (std::optional<int64_t> us = readThrough(fmt, url)) {
                length.us = *us;
                length.basis = FileLength::Basis::ReadThrough;
            }
        return length;
    }

    if (std::strcmp(fmt->iformat->name, "mpegts") == 0) {
        const int pid = clockPid(fmt);
        TsReader ts(url);
        int64_t us = 0;
        if (pid >= 0 && ts.ok())
            if (std::vector<ClockPart> parts = PartFinder(ts, pid).parts(usToTicks(sourceStartUs(fmt)) & (kWrapTicks - 1), us);
                parts.size() > 1 && us > 0) {
                length.us = us;
                length.basis = FileLength::Basis::Parts;
                length.parts = std::move(parts);
                length.clockPid = pid;
            }
        return length;
    }

    // Cut short: the furthest any stream's bytes reach, when an index shows they end early.
    std::optional<int64_t> readable;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        const AVMediaType type = st->codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (std::optional<int64_t> end = indexedEnd(fmt, st, fileSize))
            readable = std::max(readable.value_or(0), *end);
    }
    if (readable && *readable > 0 && (length.us == INT64_MIN || *readable < length.us)) {
        length.us = *readable;
        length.basis = FileLength::Basis::Index;
    }
    return length;
}

}  // namespace media
