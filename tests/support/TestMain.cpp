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

// Points the per-user folder variables at new folders under `home`.
void useFreshFolders(const fs::path& home)
{
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"}};
    std::error_code ec;
    for (const auto& [variable, name] : folders) {
        const fs::path p = home / name;
        fs::create_directories(p, ec);
        ::setenv(variable, p.c_str(), 1);
    }
    fs::permissions(home / "run", fs::perms::owner_all, ec);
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
    explicit FreshFoldersPerTest(fs::path home) : home_(std::move(home)) {}
    void OnTestStart(const ::testing::TestInfo&) override { useFreshFolders(home_ / std::to_string(++count_)); }

private:
    fs::path home_;
    int count_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const fs::path home = fs::path(testpaths::homeRoot().toStdString()) / std::to_string(::getpid());
    // Suite set-ups run before the first test's folders exist.
    useFreshFolders(home / "0");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest(home));
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(home, ec);
    return result;
}
