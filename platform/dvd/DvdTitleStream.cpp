/*
 * Presents the sectors of a title's play list as one seekable byte stream, and can trim a list's
 * first cell so reading starts just before a late start. The constructor opens the title set's
 * VOBs, appends the tail cells, and records each cell's first stream sector. It then loads the
 * first packs to detect encryption. read() maps the byte position to a stream sector, and
 * loadSector fetches a run of that cell into sector_, refusing scrambled sectors. Once error_ is
 * set, every later read fails.
 */
#include "platform/dvd/DvdTitleStream.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/nav_read.h>
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace dvd {

const char* const kEncryptedMessage =
    "This DVD is encrypted (CSS). Reading it needs the libdvdcss library, which Debian does not "
    "ship in its main archive; install libdvdcss2 and try again.";

bool sectorIsScrambled(const uint8_t* s)
{
    // Pack header, then a PES packet with its MPEG-2 flags byte at 0x14; the system header
    // and padding or private-2 (navigation) packets are never scrambled.
    if (s[0] || s[1] || s[2] != 1 || s[3] != 0xBA)
        return false;
    if (s[0x0E] || s[0x0F] || s[0x10] != 1)
        return false;
    const uint8_t id = s[0x11];
    if (id == 0xBB || id == 0xBE || id == 0xBF)
        return false;
    return (s[0x14] & 0xC0) == 0x80 && (s[0x14] & 0x30) != 0;
}

namespace {

// A navigation pack: its PCI and DSI packets (private stream 2, sub-streams 0 and 1).
bool isNavigationPack(const uint8_t* s)
{
    return s[0x26] == 0 && s[0x27] == 0 && s[0x28] == 1 && s[0x29] == 0xBF && s[0x2C] == 0 && s[0x400] == 0 &&
           s[0x401] == 0 && s[0x402] == 1 && s[0x403] == 0xBF && s[0x406] == 1;
}

}  // namespace

int64_t skipVobusBefore(const std::shared_ptr<DvdDisc>& disc, TitlePlayList& list, int64_t us, int64_t leadUs)
{
    // Nothing is skipped when the start lies within the lead of the cell's start.
    if (list.cells.empty() || us <= leadUs)
        return 0;
    CellRange& cell = list.cells.front();
    dvd_file_t* file = DVDOpenFile(disc->reader(), list.titleSet, DVD_READ_TITLE_VOBS);
    if (!file)
        return 0;
    std::vector<uint8_t> nav(DvdTitleStream::kSector);
    uint64_t sector = cell.first;
    int64_t played = 0;
    while (sector <= cell.last) {
        if (DVDReadBlocks(file, int(sector), 1, nav.data()) != 1 || !isNavigationPack(nav.data()))
            break;
        pci_t pci;
        dsi_t dsi;
        navRead_PCI(&pci, nav.data() + 0x2D);
        navRead_DSI(&dsi, nav.data() + DSI_START_BYTE);
        // The unit's own playing time, whatever its clock says.
        const int64_t length = (int64_t(pci.pci_gi.vobu_e_ptm) - int64_t(pci.pci_gi.vobu_s_ptm)) * 100 / 9;
        const uint64_t next = sector + dsi.dsi_gi.vobu_ea + 1;
        // The walk stops before the unit that would carry played past us - leadUs. With us at 10 s
        // and leadUs at 3 s, the skipped units total at most 7 s, so reading begins at least 3 s
        // before the start.
        if (length <= 0 || dsi.dsi_gi.vobu_ea == 0 || next > cell.last || played + length > us - leadUs)
            break;
        played += length;
        sector = next;
    }
    DVDCloseFile(file);
    if (sector > cell.last)
        return 0;
    cell.first = uint32_t(sector);
    // The cell's length shrinks with its new first sector, never below zero.
    cell.seconds = std::max(0.0, cell.seconds - double(played) / 1e6);
    return played;
}

DvdTitleStream::DvdTitleStream(std::shared_ptr<DvdDisc> disc, const TitlePlayList& list)
    : disc_(std::move(disc)), cells_(list.cells), sector_(size_t(kChunkSectors) * kSector)
{
    // The tail cells follow the range's own cells, and size() counts both.
    cells_.insert(cells_.end(), list.tail.begin(), list.tail.end());
    file_ = DVDOpenFile(disc_->reader(), list.titleSet, DVD_READ_TITLE_VOBS);
    if (!file_)
        throw DvdError("The video files of title set " + std::to_string(list.titleSet) + " cannot be opened.");
    const ssize_t blocks = DVDFileSize(file_);
    for (const CellRange& c : cells_) {
        // Every cell is checked against the VOB size before any read, so loadSector never asks
        // beyond the files.
        if (blocks < 0 || c.last >= uint64_t(blocks)) {
            DVDCloseFile(file_);
            file_ = nullptr;
            throw DvdError("A cell of the title lies outside its video files (damaged or cut image).");
        }
        // cellStart_ stays ascending, as loadSector's upper_bound needs. Cells of 100 and 50
        // sectors give starts 0 and 100, 150 sectors in all.
        cellStart_.push_back(totalSectors_);
        totalSectors_ += uint64_t(c.last) - c.first + 1;
    }
    // An encrypted disc shows itself in its first packs; say so before any decoding starts.
    constexpr uint64_t kCheckedSectors = 64;
    for (uint64_t i = 0; i < std::min(totalSectors_, kCheckedSectors); ++i) {
        if (!loadSector(i)) {
            // A throwing constructor runs no destructor, so the file is closed here.
            DVDCloseFile(file_);
            file_ = nullptr;
            throw DvdError(error_);
        }
    }
}

DvdTitleStream::~DvdTitleStream()
{
    if (file_)
        DVDCloseFile(file_);
}

bool DvdTitleStream::loadSector(uint64_t index)
{
    if (loaded_ != UINT64_MAX && index >= loaded_ && index < loaded_ + loadedCount_)
        return true;
    // A run of sectors inside one cell at a time: drives and image files read them at once.
    const auto cell = std::upper_bound(cellStart_.begin(), cellStart_.end(), index) - cellStart_.begin() - 1;
    const uint64_t inCell = index - cellStart_[size_t(cell)];
    const uint64_t cellSectors = uint64_t(cells_[size_t(cell)].last) - cells_[size_t(cell)].first + 1;
    // A run never crosses into the next cell, whose sectors may lie elsewhere in the VOBs.
    const uint64_t count = std::min<uint64_t>(kChunkSectors, cellSectors - inCell);
    const uint64_t sector = cells_[size_t(cell)].first + inCell;
    // Marking the buffer empty first means a failed or scrambled read leaves no run that a later
    // call would take as loaded.
    loaded_ = UINT64_MAX;
    if (DVDReadBlocks(file_, int(sector), size_t(count), sector_.data()) != ssize_t(count)) {
        error_ = "Sector " + std::to_string(sector) + " of the DVD cannot be read (damaged or cut image).";
        return false;
    }
    for (uint64_t i = 0; i < count; ++i)
        if (sectorIsScrambled(sector_.data() + i * kSector)) {
            error_ = kEncryptedMessage;
            return false;
        }
    loaded_ = index;
    loadedCount_ = count;
    return true;
}

int DvdTitleStream::read(uint8_t* buf, int size)
{
    if (!error_.empty())
        return AVERROR(EIO);
    int done = 0;
    while (done < size && uint64_t(position_) < totalSectors_ * kSector) {
        const uint64_t index = uint64_t(position_) / kSector;
        if (!loadSector(index))
            return done > 0 ? done : AVERROR(EIO);
        const int offset = int(position_ % kSector);
        const int n = std::min(size - done, kSector - offset);
        std::memcpy(buf + done, sector_.data() + (index - loaded_) * kSector + offset, size_t(n));
        done += n;
        position_ += n;
    }
    return done > 0 ? done : AVERROR_EOF;
}

int64_t DvdTitleStream::seek(int64_t offset, int whence)
{
    const int64_t total = size();
    if (whence & AVSEEK_SIZE)
        return total;
    whence &= ~AVSEEK_FORCE;
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target = position_ + offset;
    else if (whence == SEEK_END)
        target = total + offset;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    // A seek to exactly the end is allowed; the next read then returns AVERROR_EOF.
    if (target < 0 || target > total)
        return AVERROR(EINVAL);
    position_ = target;
    return position_;
}

}  // namespace dvd
