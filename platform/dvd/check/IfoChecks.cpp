#include "platform/dvd/check/IfoChecks.h"

#include <cstdint>
#include <stdexcept>

namespace dvd {

namespace {

constexpr size_t kSector = 2048;
constexpr size_t kPgcSize = 236;        // a program chain's fixed part
constexpr size_t kCellPlayback = 24;    // one cell's playing record
constexpr size_t kCellPosition = 4;
constexpr size_t kCommand = 8;

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Big-endian reads that refuse to pass the end of the file.
class Bytes {
public:
    Bytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    size_t size() const { return size_; }
    uint32_t u8(size_t at) const { return need(at, 1), data_[at]; }
    uint32_t u16(size_t at) const { return need(at, 2), uint32_t(data_[at]) << 8 | data_[at + 1]; }
    uint32_t u32(size_t at) const
    {
        need(at, 4);
        return uint32_t(data_[at]) << 24 | uint32_t(data_[at + 1]) << 16 | uint32_t(data_[at + 2]) << 8 |
               data_[at + 3];
    }
    bool startsWith(const char* text, size_t length) const
    {
        return size_ >= length && std::string(reinterpret_cast<const char*>(data_), length) == text;
    }

private:
    void need(size_t at, size_t n) const
    {
        if (at > size_ || n > size_ - at)
            throw Fault("a table reaches past the end of the file");
    }
    const unsigned char* data_;
    size_t size_;
};

void require(bool ok, const char* why)
{
    if (!ok)
        throw Fault(why);
}

// A table of the common head (count, reserved, last byte): its end, one past its last byte,
// within the limit it must keep to.
size_t tableEnd(const Bytes& b, size_t at, size_t limit, size_t lastByteAt = 4)
{
    const uint64_t end = uint64_t(at) + b.u32(at + lastByteAt) + 1;
    require(end <= limit, "a table reaches past the end of the file");
    return size_t(end);
}

// A program chain at `at` whose parts must lie before `end`.
void checkPgc(const Bytes& b, size_t at, size_t end)
{
    require(at + kPgcSize <= end, "a program chain lies outside its table");
    const uint32_t programs = b.u8(at + 2), cells = b.u8(at + 3);
    require(programs <= cells, "a program chain has more programs than cells");
    const auto part = [&](size_t offsetAt, uint64_t length, bool needed) {
        const uint32_t offset = b.u16(at + offsetAt);
        if (offset == 0) {
            require(!needed, "a program chain lacks a part it counts");
            return;
        }
        require(offset >= kPgcSize && at + offset + length <= end, "a part of a program chain lies outside it");
    };
    if (const uint32_t commands = b.u16(at + 0xE4)) {
        require(at + commands + 8 <= end, "a program chain's commands lie outside it");
        const uint64_t count = uint64_t(b.u16(at + commands)) + b.u16(at + commands + 2) + b.u16(at + commands + 4);
        part(0xE4, 8 + count * kCommand, false);
    }
    part(0xE6, programs, programs > 0);
    part(0xE8, uint64_t(cells) * kCellPlayback, cells > 0);
    part(0xEA, uint64_t(cells) * kCellPosition, cells > 0);
}

// A program chain table (the title set's, or a menu language's) at `at` within `limit`.
void checkPgcTable(const Bytes& b, size_t at, size_t limit)
{
    const size_t end = tableEnd(b, at, limit);
    const uint64_t count = b.u16(at);
    require(at + 8 + count * 8 <= end, "a program chain table counts more chains than it holds");
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t start = b.u32(at + 8 + i * 8 + 4);
        require(start >= 8 + count * 8, "a program chain overlaps its table's entries");
        checkPgc(b, at + start, end);
    }
}

// The chapter table of a title set: per title an offset (u32) from its start to the title's
// chapters, in order.
void checkChapterTable(const Bytes& b, size_t at)
{
    const size_t end = tableEnd(b, at, b.size());
    const uint64_t count = b.u16(at);
    require(count >= 1 && count <= 99, "its chapter table counts no titles or too many");
    require(at + 8 + count * 4 <= end, "its chapter table counts more titles than it holds");
    uint64_t previous = 8 + count * 4;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t offset = b.u32(at + 8 + i * 4);
        require(offset >= previous && at + offset <= end, "its chapter table points outside it");
        previous = offset;
    }
}

// The start of a table the programs read, at the sector the header names: within the file.
size_t tableAt(const Bytes& b, size_t pointerAt, const char* missing)
{
    const uint64_t sector = b.u32(pointerAt);
    require(sector != 0, missing);
    require(sector * kSector + 8 <= b.size(), "a table starts past the end of the file");
    return size_t(sector * kSector);
}

// A table the programs do not read: the library reads it when it starts within the file and
// does without it otherwise. Where it is read, its size must keep to the file, as the library
// allocates what the size says; its contents are the library's to read, in the checker's child.
void checkOtherTable(const Bytes& b, size_t pointerAt, size_t lastByteAt = 4)
{
    const uint64_t at = uint64_t(b.u32(pointerAt)) * kSector;
    if (at != 0 && at + lastByteAt + 4 <= b.size())
        tableEnd(b, size_t(at), b.size(), lastByteAt);
}

void checkManager(const Bytes& b)
{
    require(b.startsWith("DVDVIDEO-VMG", 12), "it is not the disc's title table");
    const uint32_t titleSets = b.u16(0x3E);
    require(titleSets >= 1 && titleSets <= 99, "it counts no title sets or too many");
    if (const uint32_t firstPlay = b.u32(0x84))
        checkPgc(b, firstPlay, b.size());
    const size_t titles = tableAt(b, 0xC4, "it has no title table");
    const size_t end = tableEnd(b, titles, b.size());
    const uint64_t count = b.u16(titles);
    require(count >= 1 && count <= 99 && titles + 8 + count * 12 <= end, "its title table counts wrong");
    // Menus, parental levels, title set attributes, menu cells and their units.
    for (const size_t pointer : {0xC8, 0xCC, 0xD0, 0xD8})
        checkOtherTable(b, pointer);
    checkOtherTable(b, 0xDC, 0);
}

void checkTitleSet(const Bytes& b)
{
    require(b.startsWith("DVDVIDEO-VTS", 12), "it is not a title set's information");
    checkChapterTable(b, tableAt(b, 0xC8, "it has no chapter table"));
    const size_t chains = tableAt(b, 0xCC, "it has no program chain table");
    checkPgcTable(b, chains, b.size());
    require(b.u16(chains) >= 1, "its program chain table is empty");
    // Menus, time maps, the cells of menus and titles and their units.
    for (const size_t pointer : {0xD0, 0xD4, 0xD8, 0xE0})
        checkOtherTable(b, pointer);
    for (const size_t pointer : {0xDC, 0xE4})
        checkOtherTable(b, pointer, 0);
}

}  // namespace

std::string infoFileFault(InfoFile kind, const unsigned char* bytes, size_t size)
{
    const Bytes b(bytes, size);
    try {
        require(size >= kSector, "it is shorter than its header");
        if (kind == InfoFile::Manager)
            checkManager(b);
        else
            checkTitleSet(b);
        return {};
    } catch (const Fault& f) {
        return f.what();
    }
}

}  // namespace dvd
