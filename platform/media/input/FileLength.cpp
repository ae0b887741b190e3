#include "platform/media/input/FileLength.h"

#include "platform/media/FFmpegUtil.h"

#include <algorithm>
#include <cstring>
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
// Below this a restart between two places is found by reading every stamp.
constexpr int64_t kScanSpan = 512 * 1024;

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

    std::optional<StampAt> firstStamp(int64_t byte, int pid)
    {
        std::optional<StampAt> found;
        scan(byte, pid, kStampSearch, [&](StampAt s) {
            found = s;
            return false;
        });
        return found;
    }

private:
    int read(int64_t pos, uint8_t* to, int count)
    {
        if (avio_seek(pb_, pos, SEEK_SET) < 0)
            return 0;
        const int n = avio_read(pb_, to, count);
        return std::max(n, 0);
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
};

// Between two places of the file the clock went back, or jumped far further ahead than the
// bytes between them last at the file's pace (ticks per byte).
bool restartBetween(const StampAt& a, const StampAt& b, double pace)
{
    const int64_t d = stampDistance(a.ticks, b.ticks);
    if (d < -usToTicks(kClockJitterUs))
        return true;
    return pace > 0 && d > 4 * pace * double(b.byte - a.byte) + usToTicks(kClockGapUs);
}

struct Restart {
    int64_t endTicks;    // where the part before ends
    StampAt next;        // the first stamp of the next part
};

// Reads every stamp from `from` on until one restarts the clock by the reader's rule and the
// next goes on from it (a single damaged stamp is no new clock).
std::optional<Restart> findRestart(TsReader& ts, int pid, int64_t from, int64_t span)
{
    std::optional<Restart> found, candidate;
    std::optional<int64_t> last;
    int64_t step = 0;
    auto restarted = [&](int64_t a, int64_t b) { return clockRestarted(ticksToUs(stampDistance(a, b)), ticksToUs(step)); };
    ts.scan(from, pid, span, [&](StampAt s) {
        if (candidate) {
            if (!restarted(candidate->next.ticks, s.ticks)) {
                found = candidate;
                return false;
            }
            candidate.reset();
            if (restarted(*last, s.ticks))
                return true;  // neither goes on: wait for one that does
        } else if (last && restarted(*last, s.ticks)) {
            candidate = Restart{*last + step, s};
            return true;
        }
        if (last && stampDistance(*last, s.ticks) > 0)
            step = stampDistance(*last, s.ticks);
        last = s.ticks;
        return true;
    });
    return found;
}

// The last stamp of pid in the file's tail and the step before it.
std::optional<int64_t> endTicks(TsReader& ts, int pid)
{
    std::optional<int64_t> last;
    int64_t step = 0;
    ts.scan(std::max<int64_t>(ts.size() - kStampSearch, 0), pid, kStampSearch, [&](StampAt s) {
        if (last && stampDistance(*last, s.ticks) > 0)
            step = stampDistance(*last, s.ticks);
        last = s.ticks;
        return true;
    });
    if (last)
        *last += step;
    return last;
}

// The parts of a transport stream's clock, found from the stamps at a few places; one part
// when it never starts again.
std::vector<ClockPart> clockParts(TsReader& ts, int pid, int64_t startTicks, int64_t& lengthUs)
{
    std::vector<StampAt> probes;
    for (int k = 0; k <= kProbes; ++k) {
        const int64_t byte = k < kProbes ? ts.size() * k / kProbes : std::max<int64_t>(ts.size() - kStampSearch, 0);
        if (std::optional<StampAt> s = ts.firstStamp(byte, pid); s && (probes.empty() || s->byte > probes.back().byte))
            probes.push_back(*s);
    }
    if (probes.size() < 2)
        return {};
    // The file's pace: the middle one of the steps that go on.
    std::vector<double> paces;
    for (size_t i = 1; i < probes.size(); ++i) {
        const int64_t d = stampDistance(probes[i - 1].ticks, probes[i].ticks);
        if (d >= 0)
            paces.push_back(double(d) / double(probes[i].byte - probes[i - 1].byte));
    }
    std::sort(paces.begin(), paces.end());
    const double pace = paces.empty() ? 0 : paces[paces.size() / 2];

    // The time line starts where the file's reader starts it.
    std::vector<ClockPart> parts{{0, startTicks, 0}};
    for (size_t i = 1; i < probes.size(); ++i) {
        StampAt lo = probes[i - 1], hi = probes[i];
        if (!restartBetween(lo, hi, pace))
            continue;
        while (hi.byte - lo.byte > kScanSpan) {
            const std::optional<StampAt> mid = ts.firstStamp(lo.byte + (hi.byte - lo.byte) / 2, pid);
            if (!mid || mid->byte <= lo.byte || mid->byte >= hi.byte)
                break;
            (restartBetween(lo, *mid, pace) ? hi : lo) = *mid;
        }
        const std::optional<Restart> r = findRestart(ts, pid, lo.byte, hi.byte - lo.byte + kStampSearch);
        if (!r)
            continue;
        const ClockPart& before = parts.back();
        parts.push_back({r->next.byte, r->next.ticks,
                         before.lineUs + ticksToUs(std::max<int64_t>(stampDistance(before.firstTicks, r->endTicks), 0))});
    }
    if (parts.size() > 1) {
        const std::optional<int64_t> end = endTicks(ts, pid);
        const int64_t last = end ? stampDistance(parts.back().firstTicks, *end) : -1;
        if (last < 0)
            return {};
        lengthUs = parts.back().lineUs + ticksToUs(last);
    }
    return parts;
}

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
    std::optional<StampAt> lo = ts.firstStamp(from, pid);
    if (!lo || stampDistance(lo->ticks, ticks) <= 0)
        return from;
    int64_t hi = to < 0 ? ts.size() : to;
    while (hi - lo->byte > kScanSpan) {
        const std::optional<StampAt> mid = ts.firstStamp(lo->byte + (hi - lo->byte) / 2, pid);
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
    return {byteOfStamp(url, length.clockPid, parts[i].byte, to, ticks), parts[i]};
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
            if (std::vector<ClockPart> parts = clockParts(ts, pid, usToTicks(sourceStartUs(fmt)) & (kWrapTicks - 1), us); parts.size() > 1 && us > 0) {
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
