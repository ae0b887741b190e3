#pragma once
// Burning text subtitles into the picture with libass. A ".srt" file is given its styles by
// the style file written beside it ("<subtitle>.style": script info and styles in the ASS
// form); an ".ssa" or ".ass" file keeps its own styles, with those of a style file beside
// it taking the place of the ones of the same name.

#include "platform/avs/Clip.h"

#include <string>

namespace avs {

// charset: a Windows character-set number for texts that are neither UTF-8 nor marked, or -1
// for the one the style file names. Throws ScriptError when the file cannot be read or its
// format is not a text subtitle.
ClipPtr burnTextSubtitles(ClipPtr clip, const std::string& path, int charset);

// The subtitle document as handed to libass (UTF-8 ASS text); exposed for tests.
std::string buildSubtitleDocument(const std::string& path, int charset);

}  // namespace avs
