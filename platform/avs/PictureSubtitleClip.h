#pragma once
// Burning DVD picture subtitles into the picture: an ".idx" index with its ".sub" stream of
// subtitle pictures beside it, both named by one path without extension. The language the
// index marks with "langidx:" is shown; the pictures are scaled from the index's frame size
// to the clip's.

#include "platform/avs/Clip.h"

#include <string>

namespace avs {

// Throws ScriptError when the index or its stream cannot be read, or the clip has no picture.
ClipPtr burnPictureSubtitles(ClipPtr clip, const std::string& basePath);

}  // namespace avs
