/*
 * Locates the build folder by walking up from the running executable to the first folder holding
 * CMakeCache.txt, then reads the source folder from that cache. The results are computed once and
 * kept in function statics; any failure prints a message and ends the process with status 2.
 */
#include "TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace testpaths {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "test paths: %s\n", what.c_str());
    std::exit(2);
}

fs::path executable()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        fail("cannot read /proc/self/exe: " + ec.message());
    return exe;
}

}  // namespace

const std::string& buildRoot()
{
    static const std::string root = [] {
        for (fs::path dir = executable().parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::exists(dir / "CMakeCache.txt"))
                return dir.string();
            // The root's parent is the root itself, so without this stop the loop would never end.
            if (dir == dir.root_path())
                break;
        }
        fail("no CMakeCache.txt above " + executable().string());
    }();
    return root;
}

const std::string& sourceRoot()
{
    static const std::string root = [] {
        std::ifstream cache(buildRoot() + "/CMakeCache.txt");
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);) {
            // Matches only lines that begin with the key.
            if (line.rfind(key, 0) == 0)
                return line.substr(key.size());
        }
        fail("no source folder named in " + buildRoot() + "/CMakeCache.txt");
    }();
    return root;
}

QString homeRoot()
{
    // For example, a test binary named foo_test gets <build root>/test-home/foo_test.
    return QString::fromStdString(buildRoot() + "/test-home/" + executable().filename().string());
}

}  // namespace testpaths
