#pragma once
// Whether a JPEG or PNG file holds its whole picture, found by walking its markers or chunks
// without decoding. Qt's readers take a cut JPEG without an error and give its missing part
// grey, so a picture that would decode only in part is told here:
// - a JPEG must reach its end-of-image marker (what follows it, such as a phone's trailer, is
//   not read);
// - a PNG must reach its IEND chunk, and every critical chunk's CRC must match (a damaged
//   ancillary chunk is skipped by the decoder, so it passes here too).
// Other files pass. Reads the file once, in blocks; any thread.

#include <QString>

namespace media {

// Empty when the file is whole (or not a JPEG or PNG); else why not, in English, for logs.
QString pictureFileEndProblem(const QString& file);

// Whether a PNG file carries an ICC profile (an iCCP chunk before its picture data). Qt also
// makes a colour space of a bare gAMA chunk, which is no profile; reads only the chunk heads.
bool pngCarriesIccProfile(const QString& file);

}  // namespace media
