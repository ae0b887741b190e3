/*
 * Opens a DVD through libdvdread once the child-process table check has passed, and reads from its
 * information files what a title holds (picture, sound and subtitle streams, chapter lengths) and
 * which sectors a chapter range plays. State owns the reader, the disc's title table file and the
 * title-set files, which are opened on first use and kept by number. Its helpers check each
 * reference from the title table down to the cells before indexing, and turn a bad one into
 * DvdError. open must succeed before title or playList. title catches DvdError into error_ and
 * takes a 0-based index; playList lets it through and takes a 1-based title number.
 */
#include "platform/dvd/DvdDisc.h"

#include "platform/dvd/DiscCheck.h"
#include "platform/dvd/DvdTitleStream.h"

#include <QLocale>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

namespace dvd {

namespace {

// Lets the kept information files be closed with ifoClose whenever the map or vmg lets go of them.
struct IfoDeleter {
    void operator()(ifo_handle_t* h) const { ifoClose(h); }
};
using IfoPtr = std::unique_ptr<ifo_handle_t, IfoDeleter>;

// libdvdread's messages go to the reader's last message instead of stderr.
void logToState(void* priv, dvd_logger_level_t level, const char* fmt, va_list args)
{
    // Only error-level messages that have a target string are kept, and each one overwrites the
    // one before, so the string holds the latest.
    if (level != DVD_LOGGER_LEVEL_ERROR || !priv)
        return;
    // Longer messages are cut to 511 characters by vsnprintf.
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, args);
    *static_cast<std::string*>(priv) = text;
}

// Handed to DVDOpen2 together with the State's lastLog as the private pointer.
const dvd_logger_cb kLogger{&logToState};

// Two decimal digits packed into nibbles: 0x59 gives 5*10+9 = 59. Nibbles above 9 are not checked.
int bcd(uint8_t v)
{
    return (v >> 4) * 10 + (v & 0x0F);
}

// Two lowercase ASCII letters, high byte first: 0x656E gives "en". Anything else gives an empty
// string.
std::string languageText(uint16_t code)
{
    const char a = static_cast<char>(code >> 8), b = static_cast<char>(code & 0xFF);
    if (a >= 'a' && a <= 'z' && b >= 'a' && b <= 'z')
        return std::string{a, b};
    return {};
}

// What an audio stream holds by the disc's code extension, as a track title.
std::string audioTitle(unsigned codeExtension)
{
    // Only extensions 2 to 4 give a title; every other value gives an empty one.
    switch (codeExtension) {
    case 2: return "Visually impaired";
    case 3: return "Director's comments";
    case 4: return "Alternate director's comments";
    default: return {};
    }
}

// How much of the title after a range is read for the range's last sound: a VOB carries sound
// well under a second behind the pictures of its time.
constexpr double kTailSeconds = 2.0;

// Both 2 and 3 count as MPA; an unknown format gives 0, which audioIdBase treats as AC3.
int32_t audioType(unsigned format)
{
    switch (format) {
    case 0: return kAc3;
    case 2: case 3: return kMpa;
    case 4: return kLpcm;
    case 6: return kDts;
    default: return 0;
    }
}

// The base of the packet stream id for each type; the stream number from the program chain is
// added to it. For example, DTS stream 2 gives 0x88 + 2 = 0x8A.
uint32_t audioIdBase(int32_t type)
{
    switch (type) {
    case kAc3: return 0x80;
    case kDts: return 0x88;
    case kLpcm: return 0xA0;
    case kMpa: return 0xC0;
    default: return 0x80;
    }
}

}  // namespace

const char* streamTypeName(int32_t code)
{
    switch (code) {
    case kMpeg1: return "MPEG-1";
    case kMpeg2: return "MPEG-2";
    case kMpa: return "MPA";
    case kAc3: return "AC3";
    case kDts: return "DTS";
    case kLpcm: return "LPCM";
    case kSub: return "SUB";
    default: return "Unknown";
    }
}

// Turns a two-letter code into the three-letter bibliographic code, for example "de" to "ger".
// Codes that are not exactly two characters long, or that Qt does not know, give an empty string.
std::string containerLanguage(const std::string& discCode)
{
    const QLocale::Language language = QLocale::codeToLanguage(
        QString::fromStdString(discCode), QLocale::ISO639Part1 | QLocale::LegacyLanguageCode);
    if (discCode.size() != 2 || language == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToCode(language, QLocale::ISO639Part2B).toStdString();
}

// The top two bits of the frame byte give the rate: 3 is 30000/1001 and 1 is 25; any other value
// drops the frames. For example, 0x01:0x30:0x15 with frame byte 0x52 (rate 1, frames 0x12) gives
// 3600 + 1800 + 15 + 12/25 = 5415.48 s.
double dvdTimeSeconds(uint8_t hour, uint8_t minute, uint8_t second, uint8_t frames)
{
    const int rateCode = frames >> 6;
    const double fps = rateCode == 3 ? 30000.0 / 1001.0 : rateCode == 1 ? 25.0 : 0.0;
    double s = bcd(hour) * 3600.0 + bcd(minute) * 60.0 + bcd(second);
    if (fps > 0)
        s += bcd(frames & 0x3F) / fps;
    return s;
}

struct DvdDisc::State {
    std::string lastLog;   // before reader: libdvdread writes into it while reading
    dvd_reader_t* reader = nullptr;
    IfoPtr vmg;
    std::map<int, IfoPtr> titleSets;
    // The information files are closed before the reader they were read through. The reader is a
    // raw pointer, so it must be closed here by hand.
    ~State()
    {
        titleSets.clear();
        vmg.reset();
        if (reader)
            DVDClose(reader);
    }

    // A title set that fails to open throws and is not stored, so a later call tries again.
    ifo_handle_t* titleSet(int number)
    {
        auto it = titleSets.find(number);
        if (it != titleSets.end())
            return it->second.get();
        IfoPtr vts(ifoOpen(reader, number));
        if (!vts || !vts->vtsi_mat || !vts->vts_ptt_srpt || !vts->vts_pgcit)
            throw DvdError("The information file of title set " + std::to_string(number) +
                           " is damaged or missing.");
        return titleSets.emplace(number, std::move(vts)).first->second.get();
    }

    const title_info_t& titleEntry(int titleNumber) const
    {
        const tt_srpt_t* tt = vmg->tt_srpt;
        if (titleNumber < 1 || titleNumber > tt->nr_of_srpts)
            throw DvdError("The DVD has no title " + std::to_string(titleNumber) + ".");
        return tt->title[titleNumber - 1];
    }

    // The program chain and first program of a 1-based chapter; throws on bad references.
    struct ChapterPlace {
        const pgc_t* pgc;
        int program;   // 1-based
    };
    // Each index is checked against its table before use, so a damaged table throws instead of
    // reading out of bounds.
    ChapterPlace chapterPlace(ifo_handle_t* vts, int vtsTitle, int chapter) const
    {
        const vts_ptt_srpt_t* ptt = vts->vts_ptt_srpt;
        if (vtsTitle < 1 || vtsTitle > ptt->nr_of_srpts)
            throw DvdError("The title table points outside its title set.");
        const ttu_t& ttu = ptt->title[vtsTitle - 1];
        if (chapter < 1 || chapter > ttu.nr_of_ptts)
            throw DvdError("The title has no chapter " + std::to_string(chapter) + ".");
        const ptt_info_t& p = ttu.ptt[chapter - 1];
        const pgcit_t* pgcit = vts->vts_pgcit;
        if (p.pgcn < 1 || p.pgcn > pgcit->nr_of_pgci_srp || !pgcit->pgci_srp[p.pgcn - 1].pgc)
            throw DvdError("A chapter points to a missing program chain.");
        const pgc_t* pgc = pgcit->pgci_srp[p.pgcn - 1].pgc;
        if (p.pgn < 1 || p.pgn > pgc->nr_of_programs || !pgc->program_map || !pgc->cell_playback)
            throw DvdError("A chapter points to a missing program.");
        return {pgc, p.pgn};
    }

    // The cells of one chapter: from its program's first cell to the next program's, or to
    // the chain's end. Only the first angle of an angle block is played.
    std::vector<CellRange> chapterCells(const ChapterPlace& place) const
    {
        const pgc_t* pgc = place.pgc;
        // program_map holds 1-based first cells. The end is the next program's first cell, or one
        // past the chain's last cell. With 10 cells and a map {1,4,8}, program 2 gives cells 4 to
        // 7 and program 3 gives cells 8 to 10.
        const int first = pgc->program_map[place.program - 1];
        const int end = place.program < pgc->nr_of_programs ? pgc->program_map[place.program]
                                                            : pgc->nr_of_cells + 1;
        if (first < 1 || first > pgc->nr_of_cells || end <= first || end > pgc->nr_of_cells + 1)
            throw DvdError("A chapter points to missing cells.");
        std::vector<CellRange> cells;
        for (int c = first; c < end; ++c) {
            const cell_playback_t& cell = pgc->cell_playback[c - 1];
            if (cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode != BLOCK_MODE_FIRST_CELL)
                continue;
            if (cell.last_sector < cell.first_sector)
                throw DvdError("A cell of the title ends before it starts.");
            const dvd_time_t& t = cell.playback_time;
            cells.push_back({cell.first_sector, cell.last_sector,
                             dvdTimeSeconds(t.hour, t.minute, t.second, t.frame_u)});
        }
        return cells;
    }
};

namespace {

// The picture size of the first MPEG sequence header among the first sectors of a cell: the
// information file's size code cannot tell every size apart (and authoring tools get it
// wrong), the stream itself can. False when none is found in clear sectors.
bool streamPictureSize(dvd_reader_t* reader, int titleSet, uint32_t firstSector, int& width, int& height)
{
    dvd_file_t* file = DVDOpenFile(reader, titleSet, DVD_READ_TITLE_VOBS);
    if (!file)
        return false;
    // Reads up to 32 sectors from firstSector, cut short at the end of the file; a start beyond
    // the end reads nothing.
    constexpr int kSectors = 32;
    std::vector<unsigned char> data(size_t(kSectors) * DVD_VIDEO_LB_LEN);
    const ssize_t blocks = DVDFileSize(file);
    const int count = blocks > ssize_t(firstSector) ? int(std::min<ssize_t>(kSectors, blocks - firstSector)) : 0;
    const ssize_t got = count > 0 ? DVDReadBlocks(file, int(firstSector), size_t(count), data.data()) : 0;
    DVDCloseFile(file);
    for (ssize_t b = 0; b < got; ++b) {
        const unsigned char* sector = data.data() + b * DVD_VIDEO_LB_LEN;
        // A scrambled sector's bytes cannot hold a readable header.
        if (sectorIsScrambled(sector))
            continue;
        // The bound keeps bytes i to i+6 inside the sector.
        for (int i = 0; i + 7 < DVD_VIDEO_LB_LEN; ++i) {
            if (sector[i] || sector[i + 1] || sector[i + 2] != 1 || sector[i + 3] != 0xB3)
                continue;
            // The 12-bit width and height follow the start code 00 00 01 B3. Bytes 2D 00 1E0… as
            // 2D 01 E0 give width 0x2D0 = 720 and height 0x1E0 = 480.
            const int w = (sector[i + 4] << 4) | (sector[i + 5] >> 4);
            const int h = ((sector[i + 5] & 0x0F) << 8) | sector[i + 6];
            // Sizes outside this range are taken as a chance match of the start code, and the
            // search goes on.
            if (w >= 16 && w <= 1920 && h >= 16 && h <= 1152) {
                width = w;
                height = h;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

DvdDisc::DvdDisc() = default;
DvdDisc::~DvdDisc() = default;

dvd_reader_s* DvdDisc::reader() const
{
    return s_ ? s_->reader : nullptr;
}

// The previous disc is dropped first, so a failed open leaves none open. The child check runs
// before libdvdread touches the disc. The new State reaches s_ only on success; on failure its
// destructor closes whatever it opened.
bool DvdDisc::open(const std::string& path, const std::atomic<bool>* cancel)
{
    s_.reset();
    error_.clear();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        error_ = "There is no DVD at " + path + ".";
        return false;
    }
    // Both outcomes other than Sound refuse the disc, with a different message for each.
    if (const TableCheck check = checkDiscTables(path, cancel); check.outcome != TableCheck::Sound) {
        error_ = check.outcome == TableCheck::Damaged
                     ? "The information files of the DVD at " + path + " are damaged: " + check.why + "."
                     : "The DVD at " + path + " cannot be checked: " + check.why + ".";
        return false;
    }
    auto s = std::make_unique<State>();
    s->reader = DVDOpen2(&s->lastLog, &kLogger, path.c_str());
    if (!s->reader) {
        error_ = "Cannot open the DVD at " + path + (s->lastLog.empty() ? "" : ": " + s->lastLog);
        return false;
    }
    s->vmg.reset(ifoOpen(s->reader, 0));
    if (!s->vmg || !s->vmg->tt_srpt || !s->vmg->vmgi_mat) {
        error_ = "The DVD at " + path + " has no readable title table (VIDEO_TS.IFO).";
        return false;
    }
    s_ = std::move(s);
    return true;
}

int DvdDisc::titleCount() const
{
    // A non-null s_ means open has already checked vmg and its title table.
    return s_ ? s_->vmg->tt_srpt->nr_of_srpts : 0;
}

bool DvdDisc::title(int index, TitleInfo& out)
{
    out = TitleInfo{};
    error_.clear();
    if (!s_) {
        error_ = "No DVD is open.";
        return false;
    }
    try {
        const title_info_t& entry = s_->titleEntry(index + 1);
        // The title set number is checked against the disc's count before its file is opened.
        if (entry.title_set_nr < 1 || entry.title_set_nr > s_->vmg->vmgi_mat->vmg_nr_of_title_sets)
            throw DvdError("Title " + std::to_string(index + 1) + " points to a missing title set.");
        ifo_handle_t* vts = s_->titleSet(entry.title_set_nr);
        const vtsi_mat_t* mat = vts->vtsi_mat;

        const video_attr_t& v = mat->vts_video_attr;
        out.video.type = v.mpeg_version == 0 ? kMpeg1 : kMpeg2;
        out.video.ntsc = v.video_format == 0;
        out.video.wide = v.display_aspect_ratio == 3;
        const int full = out.video.ntsc ? 480 : 576;
        static const int widths[4] = {720, 704, 352, 352};
        // Size code 3 is the half-height 352 picture. The result is only a first guess:
        // streamPictureSize overwrites it when the stream's own header is found.
        out.video.width = widths[v.picture_size & 3];
        out.video.height = (v.picture_size & 3) == 3 ? full / 2 : full;

        const int chapters = entry.nr_of_ptts;
        const State::ChapterPlace first = s_->chapterPlace(vts, entry.vts_ttn, 1);
        const pgc_t* pgc = first.pgc;
        const std::vector<CellRange> firstCells = s_->chapterCells(first);
        if (!firstCells.empty())
            streamPictureSize(s_->reader, entry.title_set_nr, firstCells.front().first, out.video.width,
                              out.video.height);

        // Streams: the title set declares them, the program chain says which are present
        // and under which stream number.
        const int audios = std::min<int>(mat->nr_of_vts_audio_streams, kMaxAudios);
        for (int i = 0; i < audios; ++i) {
            // Bit 15 marks a stream as present; bits 8 to 10 give its stream number.
            if (!(pgc->audio_control[i] & 0x8000))
                continue;
            const audio_attr_t& a = mat->vts_audio_attr[i];
            // audios is capped at kMaxAudios, so audioCount stays within the array; the same holds
            // for subtitles below.
            AudioInfo& info = out.audios[out.audioCount++];
            info.type = audioType(a.audio_format);
            info.id = audioIdBase(info.type) + ((pgc->audio_control[i] >> 8) & 0x07);
            info.channels = a.channels + 1;
            info.language = languageText(a.lang_code);
            info.title = audioTitle(a.code_extension);
        }
        const int subs = std::min<int>(mat->nr_of_vts_subp_streams, kMaxSubtitles);
        for (int i = 0; i < subs; ++i) {
            const uint32_t control = pgc->subp_control[i];
            if (!(control & 0x80000000u))
                continue;
            // Bit 31 marks a subpicture stream as present. The stream number is taken from bits 16
            // to 20 for wide pictures and from bits 24 to 28 otherwise, then offset from 0x20.
            const uint32_t number = out.video.wide ? (control >> 16) & 0x1F : (control >> 24) & 0x1F;
            SubtitleInfo& info = out.subtitles[out.subtitleCount++];
            info.id = 0x20 + number;
            info.language = languageText(mat->vts_subp_attr[i].lang_code);
        }

        // Only the first kMaxChapters chapter lengths are stored, but every chapter adds to
        // length. Every chapter is also checked, so one bad chapter fails the whole title.
        const int counted = std::min(chapters, kMaxChapters);
        for (int c = 1; c <= chapters; ++c) {
            double seconds = 0;
            for (const CellRange& cell : s_->chapterCells(s_->chapterPlace(vts, entry.vts_ttn, c)))
                seconds += cell.seconds;
            if (c <= counted)
                out.chapters[c - 1] = seconds;
            out.length += seconds;
        }
        out.chapterCount = counted;
        out.valid = true;
        return true;
    } catch (const DvdError& e) {
        // Reset so that a failure leaves no partly filled TitleInfo behind.
        out = TitleInfo{};
        error_ = e.what();
        return false;
    }
}

// The chapter range is 1-based and inclusive. toChapter is cut down to the title's chapter count,
// so any larger value means the title's end.
TitlePlayList DvdDisc::playList(int titleNumber, int fromChapter, int toChapter)
{
    if (!s_)
        throw DvdError("No DVD is open.");
    const title_info_t& entry = s_->titleEntry(titleNumber);
    if (entry.title_set_nr < 1 || entry.title_set_nr > s_->vmg->vmgi_mat->vmg_nr_of_title_sets)
        throw DvdError("Title " + std::to_string(titleNumber) + " points to a missing title set.");
    ifo_handle_t* vts = s_->titleSet(entry.title_set_nr);
    const int chapters = entry.nr_of_ptts;
    if (fromChapter < 1 || fromChapter > chapters)
        throw DvdError("Title " + std::to_string(titleNumber) + " has no chapter " +
                       std::to_string(fromChapter) + ".");
    toChapter = std::min(toChapter, chapters);
    if (toChapter < fromChapter)
        throw DvdError("The chapter range ends before it starts.");
    TitlePlayList list;
    list.titleSet = entry.title_set_nr;
    for (int c = fromChapter; c <= toChapter; ++c)
        for (const CellRange& cell : s_->chapterCells(s_->chapterPlace(vts, entry.vts_ttn, c))) {
            list.cells.push_back(cell);
            list.seconds += cell.seconds;
        }
    if (list.cells.empty())
        throw DvdError("The chapter range holds no video.");
    double tailSeconds = 0;
    // Whole chapters after the range are added until at least kTailSeconds have been gathered.
    // Chapters of 1.5 s and 3 s give a 4.5 s tail; a range ending at the last chapter gives an
    // empty tail.
    for (int c = toChapter + 1; c <= chapters && tailSeconds < kTailSeconds; ++c)
        for (const CellRange& cell : s_->chapterCells(s_->chapterPlace(vts, entry.vts_ttn, c))) {
            list.tail.push_back(cell);
            tailSeconds += cell.seconds;
        }
    // The 16 palette entries come from the program chain of the range's first chapter.
    const pgc_t* pgc = s_->chapterPlace(vts, entry.vts_ttn, fromChapter).pgc;
    list.palette.assign(pgc->palette, pgc->palette + 16);
    return list;
}

}  // namespace dvd
