#include "platform/media/pictures/PictureFileEnd.h"

#include "common/FileCrc32.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace media {

namespace {

// Bytes of a file in blocks, so a walk over a large photo reads it once and holds little.
class PictureFileBytes {
public:
    explicit PictureFileBytes(QIODevice& file) : file_(file), size_(file.size()) {}

    // The next byte, or -1 at the end.
    int get()
    {
        if (pos_ == len_ && !fill())
            return -1;
        return static_cast<unsigned char>(buffer_[pos_++]);
    }

    // Skips n bytes; false when the file ends first.
    bool skip(qint64 n)
    {
        const qint64 held = len_ - pos_;
        if (n <= held) {
            pos_ += n;
            return true;
        }
        const qint64 at = file_.pos() + (n - held);
        pos_ = len_ = 0;
        return at <= size_ && file_.seek(at);
    }

    // Reads n bytes into out (n bytes long); false when the file ends first.
    bool read(char* out, qint64 n)
    {
        while (n > 0) {
            if (pos_ == len_ && !fill())
                return false;
            const qint64 take = std::min(n, len_ - pos_);
            std::memcpy(out, buffer_ + pos_, size_t(take));
            pos_ += take;
            out += take;
            n -= take;
        }
        return true;
    }

    // Feeds the next n bytes to use (a pointer and a length, in pieces); false when the file
    // ends first.
    template <typename Use>
    bool feed(qint64 n, Use use)
    {
        while (n > 0) {
            if (pos_ == len_ && !fill())
                return false;
            const qint64 take = std::min(n, len_ - pos_);
            use(buffer_ + pos_, take);
            pos_ += take;
            n -= take;
        }
        return true;
    }

    // Moves past the next 0xFF byte; false when there is none.
    bool passNextFF()
    {
        for (;;) {
            if (pos_ == len_ && !fill())
                return false;
            const void* found = std::memchr(buffer_ + pos_, 0xFF, size_t(len_ - pos_));
            if (found) {
                pos_ = static_cast<const char*>(found) - buffer_ + 1;
                return true;
            }
            pos_ = len_;
        }
    }

private:
    bool fill()
    {
        len_ = file_.read(buffer_, sizeof buffer_);
        pos_ = 0;
        if (len_ < 0)
            len_ = 0;
        return len_ > 0;
    }

    QIODevice& file_;
    qint64 size_;
    char buffer_[1 << 16];
    qint64 pos_ = 0;
    qint64 len_ = 0;
};

const QString kPictureCut = QStringLiteral("the file ends before its picture does");

bool jpegStandaloneMarker(int marker)
{
    // Markers without a length: TEM, the restart markers and SOI.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

bool jpegFrameMarker(int marker)
{
    // Start-of-frame markers: 0xC0 to 0xCF, less DHT, JPG and DAC.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

QString jpegEndProblem(PictureFileBytes& in)
{
    if (in.get() != 0xFF || in.get() != 0xD8)
        return QStringLiteral("not a JPEG file");
    int pending = -1;  // a marker found at the end of entropy-coded data
    unsigned defined = 1u << 4;  // quantization tables 0 to 3, one bit each; 4: none needed (lossless)
    std::array<int, 256> tableOf;  // each component's table, by its id; -1 before its frame header
    tableOf.fill(-1);
    std::array<bool, 256> latched{};  // components a scan has read
    for (;;) {
        int marker = pending;
        pending = -1;
        if (marker < 0) {
            // Stray bytes between segments are skipped, as the decoder does.
            if (!in.passNextFF())
                return kPictureCut;
            do
                marker = in.get();
            while (marker == 0xFF);
            if (marker < 0)
                return kPictureCut;
        }
        if (marker == 0xD9)
            return {};
        if (marker == 0x00 || jpegStandaloneMarker(marker))
            continue;
        const int hi = in.get(), lo = in.get();
        if (lo < 0)
            return kPictureCut;
        const int length = hi << 8 | lo;
        if (length < 2)
            return QStringLiteral("a damaged JPEG segment");
        // The decoder stops at a scan of a component whose quantization table no segment
        // before it defined (one lost to a damaged segment before it), or before any frame.
        if (marker == 0xDB || marker == 0xDA || jpegFrameMarker(marker)) {
            std::vector<unsigned char> b(size_t(length - 2) + 1);
            if (!in.read(reinterpret_cast<char*>(b.data()), length - 2))
                return kPictureCut;
            const int n = length - 2;
            if (marker == 0xDB) {
                for (int at = 0; at < n; at += 1 + ((b[at] >> 4) ? 128 : 64))
                    defined |= 1u << (b[at] & 3);
            } else if (marker != 0xDA) {
                const bool lossless = (marker & 3) == 3;
                for (int c = 0, at = 6; n >= 6 && c < b[5] && at + 2 < n; ++c, at += 3)
                    tableOf[b[at]] = lossless ? 4 : b[at + 2] & 3;
            } else {
                for (int c = 0, at = 1; n >= 1 && c < b[0] && at < n; ++c, at += 2) {
                    const int table = tableOf[b[at]];
                    if (latched[b[at]])
                        continue;
                    if (table < 0 || !(defined & (1u << table)))
                        return QStringLiteral("a table or the frame header the picture needs is missing");
                    latched[b[at]] = true;
                }
            }
        } else if (!in.skip(length - 2)) {
            return kPictureCut;
        }
        if (marker != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed 0xFF nor a
        // restart marker.
        while (pending < 0) {
            if (!in.passNextFF())
                return kPictureCut;
            int next;
            do
                next = in.get();
            while (next == 0xFF);
            if (next < 0)
                return kPictureCut;
            if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                pending = next;
        }
    }
}

uint32_t pngBigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | uint32_t(u[3]);
}

QString pngEndProblem(PictureFileBytes& in)
{
    char signature[8];
    if (!in.read(signature, 8) || std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0)
        return QStringLiteral("not a PNG file");
    for (;;) {
        char head[8];
        if (!in.read(head, 8))
            return kPictureCut;
        const uint32_t length = pngBigEndian32(head);
        if (length > 0x7FFFFFFFu)
            return QStringLiteral("a damaged PNG chunk");
        const QByteArrayView type(head + 4, 4);
        // A lower-case first letter marks an ancillary chunk: the decoder skips a damaged one.
        const bool critical = (head[4] & 0x20) == 0;
        char stored[4];
        if (critical) {
            uint32_t crc = common::Crc32Update(0, type);
            if (!in.feed(length, [&](const char* p, qint64 n) { crc = common::Crc32Update(crc, QByteArrayView(p, n)); })
                || !in.read(stored, 4))
                return kPictureCut;
            if (crc != pngBigEndian32(stored))
                return QStringLiteral("a damaged PNG chunk (%1)").arg(QString::fromLatin1(type));
        } else if (!in.skip(qint64(length) + 4)) {
            return kPictureCut;
        }
        if (type == "IEND")
            return {};
    }
}

}  // namespace

bool pngCarriesIccProfile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const auto in = std::make_unique<PictureFileBytes>(f);  // its block is too big for a stack
    char signature[8];
    if (!in->read(signature, 8) || std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    char head[8];
    while (in->read(head, 8)) {
        const QByteArrayView type(head + 4, 4);
        if (type == "iCCP")
            return true;
        if (type == "IDAT" || type == "IEND" || !in->skip(qint64(pngBigEndian32(head)) + 4))
            return false;
    }
    return false;
}

QString pictureFileEndProblem(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    return pictureFileEndProblem(f);
}

QString pictureFileEndProblem(QIODevice& f)
{
    char magic[2] = {0, 0};
    if (f.peek(magic, 2) < 2)
        return {};
    const auto in = std::make_unique<PictureFileBytes>(f);
    if (magic[0] == '\xFF' && magic[1] == '\xD8')
        return jpegEndProblem(*in);
    if (magic[0] == '\x89' && magic[1] == 'P')
        return pngEndProblem(*in);
    return {};
}

namespace {

unsigned char byteAt(const QByteArray& d, qint64 i) { return static_cast<unsigned char>(d[i]); }

// Where the decoder finds the next marker from `from` on: past stray bytes, at the last 0xFF
// before a marker's code. -1: past what d holds.
qint64 nextMarker(const QByteArray& d, qint64 from)
{
    for (qint64 i = from; i + 1 < d.size(); ++i)
        if (byteAt(d, i) == 0xFF && byteAt(d, i + 1) != 0x00 && byteAt(d, i + 1) != 0xFF)
            return i;
    return -1;
}

// Whether segments that start at q, each where the one before ends, run past `end` onto the
// marker at `resync`, where the decoder finds its way again: then they are the segments the
// decoder, following a length to `end`, would lose. A run that meets a scan first is a
// picture within the segment (an EXIF thumbnail), not the file's own.
bool segmentsRunOnto(const QByteArray& d, qint64 q, qint64 end, qint64 resync)
{
    for (int steps = 0; steps < 64 && q < end; ++steps) {
        if (q + 4 > d.size() || byteAt(d, q) != 0xFF)
            return false;
        const int marker = byteAt(d, q + 1);
        if (marker < 0xC0 || marker == 0xDA || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD9))
            return false;
        q += 2 + (byteAt(d, q + 2) << 8 | byteAt(d, q + 3));
    }
    return q == resync;
}

// Walks a JPEG's head to its first scan as the decoder does and notes each metadata segment
// (APPn, COM) whose length runs past where the next segment starts: the decoder follows the
// length into that segment, finds its way again at a later marker and loses what lies between.
// Such a segment ends where the first run of segments begins that leads onto that marker.
struct JpegMend {
    qint64 lengthAt;  // of the segment's length field
    int length;       // what it should say
};

enum class Walk { Done, More };

Walk jpegMends(const QByteArray& d, std::vector<JpegMend>& mends)
{
    mends.clear();
    qint64 pos = 2;
    for (;;) {
        pos = nextMarker(d, pos);  // stray bytes before a marker are skipped, as the decoder does
        if (pos < 0 || pos + 4 > d.size())
            return Walk::More;
        const int marker = byteAt(d, pos + 1);
        if (marker == 0xDA || marker == 0xD9)
            return Walk::Done;
        if (jpegStandaloneMarker(marker)) {
            pos += 2;
            continue;
        }
        const qint64 end = pos + 2 + (byteAt(d, pos + 2) << 8 | byteAt(d, pos + 3));
        const bool metadata = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        qint64 next = end;
        if (metadata) {
            const qint64 resync = nextMarker(d, end);
            if (resync < 0)
                return Walk::More;
            if (resync != end) {
                for (qint64 q = pos + 4; q < end; ++q) {
                    if (byteAt(d, q) == 0xFF && segmentsRunOnto(d, q, end, resync)) {
                        mends.push_back({pos + 2, int(q - pos - 2)});
                        next = q;
                        break;
                    }
                }
            }
        }
        pos = next;
    }
}

}  // namespace

QByteArray mendedJpeg(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray d = f.read(2);
    if (d.size() < 2 || byteAt(d, 0) != 0xFF || byteAt(d, 1) != 0xD8)
        return {};
    // Only the head up to the first scan is walked; it is read in growing blocks.
    std::vector<JpegMend> mends;
    for (qint64 block = 1 << 16;; block *= 2) {
        const QByteArray more = f.read(block);
        d += more;
        if (jpegMends(d, mends) == Walk::Done || more.isEmpty())
            break;
    }
    if (mends.empty())
        return {};
    d += f.readAll();
    for (const JpegMend& m : mends) {
        d[m.lengthAt] = char(m.length >> 8);
        d[m.lengthAt + 1] = char(m.length & 0xFF);
    }
    return d;
}

}  // namespace media
