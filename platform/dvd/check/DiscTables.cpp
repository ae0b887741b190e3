#include "platform/dvd/check/DiscTables.h"

#include "platform/dvd/check/IfoChecks.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

namespace dvd {

namespace {

void quiet(void*, dvd_logger_level_t, const char*, va_list) {}
// DVDOpen2 gets this so the library prints nothing; faults reach the caller only as text.
const dvd_logger_cb kQuiet{&quiet};

struct ReaderCloser {
    void operator()(dvd_reader_t* r) const { DVDClose(r); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* h) const { ifoClose(h); }
};

// For example, title set 3 as a backup gives "VTS_03_0.BUP", and 0 names the manager's files.
std::string fileName(int titleSet, bool backup)
{
    char name[32];
    if (titleSet == 0)
        std::snprintf(name, sizeof name, "VIDEO_TS.%s", backup ? "BUP" : "IFO");
    else
        std::snprintf(name, sizeof name, "VTS_%02d_0.%s", titleSet, backup ? "BUP" : "IFO");
    return name;
}

// Our own checks on the information file and its backup. A missing backup is no fault (the
// library then reads the file alone); a missing file is, unless its backup stands in.
std::string filesFault(dvd_reader_t* reader, int titleSet)
{
    const InfoFile kind = titleSet == 0 ? InfoFile::Manager : InfoFile::TitleSet;
    bool found = false;
    // The file is checked before its backup, and the first fault returns even when the other copy
    // would pass.
    for (const bool backup : {false, true}) {
        dvd_file_t* file = DVDOpenFile(reader, titleSet, backup ? DVD_READ_INFO_BACKUP_FILE : DVD_READ_INFO_FILE);
        if (!file)
            continue;
        found = true;
        const ssize_t blocks = DVDFileSize(file);
        // No information file is larger than a few megabytes; a size beyond is a damaged entry.
        constexpr ssize_t kMostBlocks = 64 * 1024 * 1024 / DVD_VIDEO_LB_LEN;
        // The limit is 32768 blocks of 2048 bytes. A size of zero, an error, or more than the
        // limit gives an empty buffer, reported as unreadable.
        std::vector<unsigned char> bytes(blocks > 0 && blocks <= kMostBlocks ? size_t(blocks) * DVD_VIDEO_LB_LEN : 0);
        const ssize_t got = bytes.empty() ? -1 : DVDReadBytes(file, bytes.data(), bytes.size());
        DVDCloseFile(file);
        std::string fault = got == ssize_t(bytes.size()) ? infoFileFault(kind, bytes.data(), bytes.size())
                                                         : std::string("it cannot be read");
        if (!fault.empty())
            return fileName(titleSet, backup) + ": " + fault;
    }
    return found ? std::string() : fileName(titleSet, false) + ": it is missing";
}

}  // namespace

std::string readDiscTables(const std::string& path)
{
    std::unique_ptr<dvd_reader_t, ReaderCloser> reader(DVDOpen2(nullptr, &kQuiet, path.c_str()));
    if (!reader)
        return "the disc cannot be opened";
    if (std::string fault = filesFault(reader.get(), 0); !fault.empty())
        return fault;
    std::unique_ptr<ifo_handle_t, IfoCloser> vmg(ifoOpen(reader.get(), 0));
    if (!vmg || !vmg->vmgi_mat || !vmg->tt_srpt)
        return fileName(0, false) + ": the title table cannot be read";
    // The title sets the program opens: those its titles name.
    std::vector<bool> named(size_t(vmg->vmgi_mat->vmg_nr_of_title_sets) + 1, false);
    // Index 0 stays unused. A title naming a set outside 1..nr_of_title_sets is skipped: with 3
    // sets, a title naming set 5 checks nothing.
    for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
        const int set = vmg->tt_srpt->title[t].title_set_nr;
        if (set >= 1 && set < int(named.size()))
            named[size_t(set)] = true;
    }
    for (int set = 1; set < int(named.size()); ++set) {
        if (!named[size_t(set)])
            continue;
        if (std::string fault = filesFault(reader.get(), set); !fault.empty())
            return fault;
        std::unique_ptr<ifo_handle_t, IfoCloser> vts(ifoOpen(reader.get(), set));
        if (!vts || !vts->vtsi_mat || !vts->vts_ptt_srpt || !vts->vts_pgcit)
            return fileName(set, false) + ": the title set cannot be read";
    }
    return {};
}

}  // namespace dvd
