// Opens each file as the lists do and prints the length they show, what it rests on, the
// clock's parts, and the time the length reader took (the opening itself apart).
// Usage: file_length_bench FILE...

#include "platform/media/input/FileLength.h"

#include <chrono>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Maps each Basis value to the word printed, and any value outside these cases prints "?".
const char* basisName(media::FileLength::Basis b)
{
    using B = media::FileLength::Basis;
    switch (b) {
    case B::None: return "none";
    case B::Stated: return "stated";
    case B::Parts: return "parts";
    case B::Index: return "index";
    case B::ReadThrough: return "read through";
    case B::Estimate: return "estimate";
    }
    return "?";
}

// Formats microseconds as hh:mm:ss.mmm; for example, 3723456789 gives 01:02:03.456. Negative input
// prints "unknown".
std::string clock(int64_t us)
{
    if (us < 0)
        return "unknown";
    char text[32];
    const int64_t ms = us / 1000;
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", (long long)(ms / 3600000), (long long)(ms / 60000 % 60),
                  (long long)(ms / 1000 % 60), (long long)(ms % 1000));
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        AVFormatContext* fmt = nullptr;
        // Either failure counts the file as failed, and fmt is closed before moving on.
        if (avformat_open_input(&fmt, argv[i], nullptr, nullptr) < 0 || avformat_find_stream_info(fmt, nullptr) < 0) {
            std::printf("%s: cannot be opened\n", argv[i]);
            avformat_close_input(&fmt);
            ++failed;
            continue;
        }
        // Timing starts after opening and stream probing, so only the length reader is measured.
        const auto start = std::chrono::steady_clock::now();
        const media::FileLength length = media::measureFileLength(fmt, argv[i]);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Lengths that are not known pass -1 and show as "unknown", and the part count shows at
        // least 1.
        std::printf("%s: %s (%s, %zu parts) read in %.1f ms\n", argv[i], clock(length.known() ? length.us : -1).c_str(),
                    basisName(length.basis), std::max<size_t>(length.parts.size(), 1), ms);
        avformat_close_input(&fmt);
    }
    // Exit code 1 when any file could not be opened.
    return failed ? 1 : 0;
}
