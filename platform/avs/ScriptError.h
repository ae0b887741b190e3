#pragma once
// The one error type of the script reader: a message and, when known, the script line.

#include <stdexcept>
#include <string>

namespace avs {

class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message, int line = 0)
        : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }
    // Attaches a line to an error raised without one (by a built-in function).
    ScriptError atLine(int line) const { return ScriptError(what(), line_ > 0 ? line_ : line); }

private:
    int line_;
};

}  // namespace avs
