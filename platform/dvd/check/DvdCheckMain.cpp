// DvdCheck: reads the tables of the disc whose path is its standard input (its bytes up to the
// end: a path need not be UTF-8) in a process of its own, so that a crash, hang or huge
// allocation of the disc library on a damaged disc ends this process only. Exit status 0: the
// disc reads soundly; 1: it does not, and the last line of the output says why; anything else
// (a signal, a limit) counts as damaged too.

#include "platform/dvd/check/DiscTables.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <sys/resource.h>

namespace {

void limit(int resource, rlim_t value)
{
    const rlimit r{value, value};
    setrlimit(resource, &r);
}

}  // namespace

int main()
{
    const std::string path{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    // The tables of a sound disc take a few megabytes and milliseconds.
    limit(RLIMIT_AS, rlim_t(256) << 20);
    limit(RLIMIT_CPU, 10);
    limit(RLIMIT_CORE, 0);
    const std::string fault = dvd::readDiscTables(path);
    if (fault.empty())
        return 0;
    std::printf("%s\n", fault.c_str());
    return 1;
}
