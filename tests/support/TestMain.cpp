// Entry point of every test program: each test process gets per-user folders of its own,
// so tests that CTest runs in parallel never share settings, data or sockets.
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::path(testpaths::homeRoot().toStdString()) / std::to_string(::getpid());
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
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    fs::remove_all(home, ec);
    return result;
}
