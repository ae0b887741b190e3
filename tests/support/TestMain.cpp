// Entry point of every test program. Each test gets per-user folders of its own, as if it ran
// alone: settings, data and sockets one test leaves never reach the next, and test programs that
// CTest runs in parallel never share them.
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Where the program's per-user folders go: below the build folder, but the runtime folder
// (local sockets) below the temporary folder, as a socket's path holds 107 bytes at most
// whatever folder the clone is in.
struct FolderRoots {
    fs::path home;
    fs::path runtime;
};

// Points the per-user folder variables at new folders named `name` under the roots.
void useFreshFolders(const FolderRoots& roots, const std::string& name)
{
    const fs::path home = roots.home / name;
    const std::pair<const char*, fs::path> folders[] = {
        {"XDG_DATA_HOME", home / "data"}, {"XDG_CONFIG_HOME", home / "config"},
        {"XDG_CACHE_HOME", home / "cache"}, {"XDG_RUNTIME_DIR", roots.runtime / name}};
    std::error_code ec;
    for (const auto& [variable, p] : folders) {
        fs::create_directories(p, ec);
        ::setenv(variable, p.c_str(), 1);
    }
    fs::permissions(roots.runtime / name, fs::perms::owner_all, ec);
    // No test reaches the internet: the programs' web host is a closed loopback port unless a
    // test points it at its own server.
    fs::create_directories(home / "config" / "norvel", ec);
    if (FILE* web = std::fopen((home / "config" / "norvel" / "Web.ini").c_str(), "w")) {
        std::fputs("[Web]\nHost=http://127.0.0.1:9/\n", web);
        std::fclose(web);
    }
}

// Folders of the previous test stay until the program ends: an object a test left behind may
// still hold a path into them.
class FreshFoldersPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit FreshFoldersPerTest(FolderRoots roots) : roots_(std::move(roots)) {}
    void OnTestStart(const ::testing::TestInfo&) override { useFreshFolders(roots_, std::to_string(++count_)); }

private:
    FolderRoots roots_;
    int count_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string pid = std::to_string(::getpid());
    const FolderRoots roots{fs::path(testpaths::homeRoot().toStdString()) / pid,
                            fs::temp_directory_path() / ("norvel-run-" + pid)};
    // Suite set-ups run before the first test's folders exist.
    useFreshFolders(roots, "0");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest(roots));
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(roots.home, ec);
    fs::remove_all(roots.runtime, ec);
    return result;
}
