#pragma once
// Checks of our own on the bytes of a DVD information file (VIDEO_TS.IFO, VTS_nn_0.IFO or a
// backup of either), made before the disc library reads it: the library trusts the file's
// identifier, sizes and offsets and crashes, or asks for gigabytes, where they cannot be right.
// Only what no sound disc has is refused: a wrong identifier; a title, chapter or program chain
// table (what the programs read) that starts or ends outside the file, counts that do not fit
// it or entries that point outside it; any other table that starts inside the file but ends
// past it (the library allocates what its size says). The rest is the library's to read.
// Plain C++, no Qt: the disc checker program links it.

#include <cstddef>
#include <string>

namespace dvd {

// The information file of the disc's manager (title 0) or of a title set.
enum class InfoFile { Manager, TitleSet };

// Empty when the file may be handed to the library; else what is wrong, in a few words.
std::string infoFileFault(InfoFile kind, const unsigned char* bytes, size_t size);

}  // namespace dvd
