// Damages the information files of a good DVD folder at random and reads each copy twice: by the
// disc library alone in a forked process (does the library crash?), and as the programs open a
// disc (DvdDisc: the tables checked in the DvdCheck child first, then the titles read here).
// Prints how many inputs the library crashed on and what the programs' reading made of them;
// this process ending early is the fault it looks for. Inputs the library crashed on are kept.
// --other-tables damages only the tables the programs do not read (menus, time maps, cell
// addresses, ...), which are the library's to read in the checker's child.
//   dvd_table_fuzz <good disc folder> <work folder> <inputs> [seed [--other-tables]]

#include "platform/dvd/DiscCheck.h"
#include "platform/dvd/DvdDisc.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
}

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> load(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void save(const fs::path& p, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The library's own reading of every information file, in a child: how it ended.
enum class Ending { Read, Refused, Crashed, Hung };
Ending libraryAlone(const std::string& disc)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        std::freopen("/dev/null", "w", stderr);
        dvd_reader_t* r = DVDOpen(disc.c_str());
        if (!r)
            _exit(1);
        ifo_handle_t* vmg = ifoOpen(r, 0);
        if (!vmg)
            _exit(1);
        for (int set = 1; set <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++set)
            if (ifo_handle_t* vts = ifoOpen(r, set))
                ifoClose(vts);
        ifoClose(vmg);
        DVDClose(r);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? Ending::Hung : Ending::Crashed;
    return WEXITSTATUS(status) == 0 ? Ending::Read : Ending::Refused;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: dvd_table_fuzz <good disc folder> <work folder> <inputs> [seed]\n");
        return 2;
    }
    const fs::path good = fs::path(argv[1]) / "VIDEO_TS";
    const fs::path work = argv[2];
    const int inputs = std::atoi(argv[3]);
    std::mt19937 random(argc > 4 ? unsigned(std::atoi(argv[4])) : 1u);
    const bool otherTables = argc > 5 && std::string(argv[5]) == "--other-tables";
    dvd::setDiscChecker(PROGRAM_DIR "/DvdCheck");
    std::signal(SIGALRM, SIG_IGN);

    std::vector<std::string> tables;
    for (const auto& e : fs::directory_iterator(good))
        if (e.path().extension() == ".IFO")
            tables.push_back(e.path().stem().string());
    const fs::path disc = work / "disc", videoTs = disc / "VIDEO_TS";
    fs::remove_all(disc);
    fs::create_directories(videoTs);
    for (const auto& e : fs::directory_iterator(good))
        if (e.path().extension() == ".VOB")
            fs::create_symlink(e.path(), videoTs / e.path().filename());

    int crashed = 0, hung = 0, libraryRead = 0, refused = 0, opened = 0, titlesRead = 0;
    // Of the inputs the library alone crashed on: refused by our own checks, refused because the
    // library crashed in the checker, opened all the same (the checker found them sound).
    int crashOwnChecks = 0, crashInChild = 0, crashOpened = 0;
    double slowest = 0;
    for (int n = 0; n < inputs; ++n) {
        for (const std::string& t : tables)
            for (const char* ext : {".IFO", ".BUP"})
                fs::copy_file(good / (t + ext), videoTs / (t + ext), fs::copy_options::overwrite_existing);
        // One table file damaged: bytes changed in its first sectors (headers and tables), in
        // the file and its backup alike, or in the file alone.
        const std::string& t = tables[random() % tables.size()];
        const bool both = random() % 4 != 0;
        std::vector<unsigned char> bytes = load(good / (t + ".IFO"));
        const int changes = 1 + int(random() % 24);
        std::string what = t + (both ? " both" : " IFO");
        const auto field = [&](size_t at, int width, uint32_t v) {
            char change[48];
            std::snprintf(change, sizeof change, " %zu:%d=%u", at, width, v);
            what += change;
            for (int i = width - 1; i >= 0 && at + size_t(i) < bytes.size(); --i, v >>= 8)
                bytes[at + size_t(i)] = (unsigned char)v;
        };
        // The tables the header names: where counts, sizes and offsets lie.
        std::vector<size_t> tableStarts;
        if (!otherTables)
            tableStarts.push_back(0);
        for (size_t p = 0xC4; p <= 0xE4 && p + 4 <= bytes.size(); p += 4) {
            const bool read = t == "VIDEO_TS" ? p == 0xC4 : p == 0xC8 || p == 0xCC;
            const size_t sector = size_t(bytes[p]) << 24 | size_t(bytes[p + 1]) << 16 | size_t(bytes[p + 2]) << 8 |
                                  bytes[p + 3];
            if (sector > 0 && sector * 2048 < bytes.size() && !(otherTables && read))
                tableStarts.push_back(sector * 2048);
        }
        if (tableStarts.empty())
            continue;
        if (!otherTables && random() % 20 == 0) {
            // The identifier of the other kind of file.
            const char* other = t == "VIDEO_TS" ? "VTS" : "VMG";
            for (int i = 0; i < 3; ++i)
                bytes[9 + size_t(i)] = (unsigned char)other[i];
            what += " identifier";
        }
        for (int c = 0; c < changes; ++c) {
            const int kind = 1 + int(random() % 4);
            const size_t base = tableStarts[random() % tableStarts.size()];
            const size_t at = base + (kind == 4 ? random() % 2048 : random() % 256);
            if (at >= bytes.size())
                continue;
            if (kind == 1 || kind == 2) {
                static const uint32_t extremes[] = {0, 1, 2, 3, 0x7F, 0xFF, 0x100, 0x7FF, 0x800, 0xFFFF, 0x10000,
                                                    0x7FFFFFFF, 0xFFFFFFFF, 0x1000000};
                field(at & ~size_t(1), kind == 1 ? 2 : 4, extremes[random() % std::size(extremes)]);
            } else {
                field(at, 1, (unsigned char)random());
            }
        }
        save(videoTs / (t + ".IFO"), bytes);
        if (both)
            save(videoTs / (t + ".BUP"), bytes);

        const Ending alone = libraryAlone(disc.string());
        if (alone == Ending::Crashed || alone == Ending::Hung) {
            (alone == Ending::Crashed ? crashed : hung)++;
            const fs::path keep = work / "crashes" / std::to_string(n);
            fs::create_directories(keep);
            for (const char* ext : {".IFO", ".BUP"})
                fs::copy_file(videoTs / (t + ext), keep / (t + ext), fs::copy_options::overwrite_existing);
            std::ofstream(keep / "what.txt") << what << "\n";
        } else if (alone == Ending::Read) {
            ++libraryRead;
        }

        // As the programs open it.
        const auto start = std::chrono::steady_clock::now();
        dvd::DvdDisc d;
        const bool libraryCrashed = alone == Ending::Crashed || alone == Ending::Hung;
        if (d.open(disc.string())) {
            ++opened;
            crashOpened += libraryCrashed;
            for (int i = 0; i < d.titleCount(); ++i) {
                dvd::TitleInfo info;
                if (d.title(i, info)) {
                    ++titlesRead;
                    try {
                        d.playList(i + 1, 1, dvd::kMaxChapters);
                    } catch (const dvd::DvdError&) {
                    }
                }
            }
        } else {
            ++refused;
            if (libraryCrashed)
                (d.error().find("fails on its tables") != std::string::npos ? crashInChild : crashOwnChecks)++;
        }
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if ((n + 1) % 500 == 0)
            std::fprintf(stderr, "%d inputs, library crashed on %d\n", n + 1, crashed);
    }
    std::printf("inputs %d\nlibrary alone: read %d, crashed %d, hung %d\n", inputs, libraryRead, crashed, hung);
    std::printf("as the programs open it: opened %d (titles read %d), refused %d, slowest %.3f s\n", opened,
                titlesRead, refused, slowest);
    std::printf("of the library's crashes: refused by our checks %d, refused as the checker crashed %d, opened %d\n",
                crashOwnChecks, crashInChild, crashOpened);
    return 0;
}
