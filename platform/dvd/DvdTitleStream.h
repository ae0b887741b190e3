#pragma once
// The bytes of a chapter range of a DVD title: the sectors of its cells, then of the cells
// that play after it (the play list's tail, for the range's last sound), read through
// libdvdread one after the other, as one seekable program stream for libavformat's MPEG-PS
// demuxer. A scrambled sector (an encrypted disc read without libdvdcss) fails the read
// with a message saying so, instead of feeding noise to the decoder.
//
// Owned and used by one thread at a time (the source's reading thread).

#include "platform/dvd/DvdDisc.h"
#include "platform/media/input/InputSource.h"

#include <memory>
#include <string>
#include <vector>

struct dvd_file_s;

namespace dvd {

// The message of an encrypted disc.
extern const char* const kEncryptedMessage;

// True when a 2048-byte program-stream sector carries a scrambled PES packet.
bool sectorIsScrambled(const uint8_t* sector);

// Moves the beginning of the play list's first cell to the VOBU (navigation unit) that plays
// at leadUs before us on the cell's time line, from the durations its navigation packs give:
// a clock that jumps or starts again inside the cell does not shift the place, and only one
// sector per VOBU before it is read. Returns the time skipped (0 when us is within leadUs of
// the cell's start, or the cell has no readable navigation packs).
int64_t skipVobusBefore(const std::shared_ptr<DvdDisc>& disc, TitlePlayList& list, int64_t us, int64_t leadUs);

class DvdTitleStream final : public media::ByteStream {
public:
    // Keeps the open disc (shared: one disc serves the titles read one after the other).
    // Throws DvdError when the VOBs cannot be opened, a cell lies outside them, or the first
    // sector is scrambled.
    DvdTitleStream(std::shared_ptr<DvdDisc> disc, const TitlePlayList& list);
    ~DvdTitleStream() override;

    int read(uint8_t* buf, int size) override;
    int64_t seek(int64_t offset, int whence) override;
    std::string error() const override { return error_; }

    int64_t size() const { return int64_t(totalSectors_) * kSector; }

    static constexpr int kSector = 2048;
    static constexpr int kChunkSectors = 64;

private:
    // Makes the play list's sector index readable in sector_ (with the sectors after it in
    // the same cell).
    bool loadSector(uint64_t index);

    std::shared_ptr<DvdDisc> disc_;
    dvd_file_s* file_ = nullptr;
    std::vector<CellRange> cells_;      // the range's, then its tail's
    std::vector<uint64_t> cellStart_;   // first play-list sector of each cell
    uint64_t totalSectors_ = 0;
    int64_t position_ = 0;              // bytes
    uint64_t loaded_ = UINT64_MAX;      // first play-list sector in sector_
    uint64_t loadedCount_ = 0;
    std::vector<uint8_t> sector_;
    std::string error_;
};

}  // namespace dvd
