#pragma once
// A script opened as an input like any media file: the script is read and evaluated when it
// is opened, and its clip delivers pictures (YV12) and sound (planar float) with time stamps
// in microseconds. A script that cannot be read or evaluated fails the open with a message
// naming the file and line.

#include "platform/media/InputSource.h"

#include <memory>
#include <string>

namespace avs {

// The input format name the sources are registered under.
inline constexpr const char* kScriptFormat = "avs";

// Opens a script file as a source; nullptr and error on failure.
std::unique_ptr<media::InputSource> openScriptSource(const media::InputRequest& request, std::string& error);

// Registers the reader with media::registerInputFormat(kScriptFormat, ...). Idempotent.
void registerScriptInput();

}  // namespace avs
