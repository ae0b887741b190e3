#pragma once
// How a conversion fails inside the engine: the task run and its tracks throw a TaskFailure with
// a readable message; the encoder catches it at its edge and reports it as the task's error.

#include "platform/media/FFmpegUtil.h"

#include <stdexcept>
#include <string>

namespace media {

struct TaskFailure : std::runtime_error {
    explicit TaskFailure(const std::string& text, std::string cause = {})
        : std::runtime_error(text), cause(std::move(cause))
    {
    }
    std::string cause;  // the library's or the system's own words ("No space left on device"), when known

    // A negative AVERROR as a failure: "what: «the library's words»", those words the cause.
    static void check(int r, const std::string& what)
    {
        if (r < 0)
            throw TaskFailure(what + ": " + avErrorText(r), avErrorText(r));
    }
};

}  // namespace media
