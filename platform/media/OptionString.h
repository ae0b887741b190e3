#pragma once
// Option strings in the syntax of the ffmpeg command-line tool: split on blanks, with
// double-quoted arguments kept whole (the quotes themselves are dropped).

#include <string>
#include <vector>

namespace media {

std::vector<std::string> splitOptionString(const std::string& text);

}  // namespace media
