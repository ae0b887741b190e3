#pragma once
// A script opened as an input like any media file: the script is read and evaluated when it
// is opened, and its clip delivers pictures (YV12) and sound (planar float) with time stamps
// in microseconds. A script that cannot be read or evaluated fails the open with a message
// naming the file and line. A newer place to move to (supersede) is passed on to the files its
// clips read, so a read on its way through them gives up with AVERROR(EAGAIN).

#include "platform/media/input/InputSource.h"

#include <QByteArray>

#include <memory>
#include <string>

namespace avs {

// A script file's bytes as UTF-8 text: a mark or valid UTF-8 decide (the text reader's one
// rule, platform/os/TextLoading), else the local 8-bit code page. Scripts and the files they
// import are read through it.
std::string scriptText(const QByteArray& bytes);

// The input format name the sources are registered under.
inline constexpr const char* kScriptFormat = "avs";

// Opens a script file as a source; nullptr and error on failure.
std::unique_ptr<media::InputSource> openScriptSource(const media::InputRequest& request, std::string& error);

// Registers the reader with media::registerInputFormat(kScriptFormat, ...). Idempotent.
void registerScriptInput();

}  // namespace avs
