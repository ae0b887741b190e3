#pragma once
// Whether a JPEG or PNG file holds its whole picture, found by walking its markers or chunks
// without decoding. Qt's readers take a cut JPEG without an error and give its missing part
// grey, so a picture that would decode only in part is told here:
// - a JPEG must reach its end-of-image marker (what follows it, such as a phone's trailer, is
//   not read);
// - a PNG must reach its IEND chunk, and every critical chunk's CRC must match (a damaged
//   ancillary chunk is skipped by the decoder, so it passes here too).
// Other files pass. Reads the file once, in blocks; any thread.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace media {

// Empty when the file is whole (or not a JPEG or PNG); else why not, in English, for logs. A
// JPEG whose frame needs a quantization table that no segment before its scan defines is not
// whole either: the decoder stops there.
QString pictureFileEndProblem(const QString& file);
QString pictureFileEndProblem(QIODevice& device);

// A JPEG whose metadata segment (APPn, COM; a damaged EXIF block) says it is longer than it is:
// the decoder would follow that length into the next segment and lose it, where viewers that
// look for the next marker read on. Gives the file's bytes with that segment ended where the
// segments that lead to the picture's scan begin; empty when the file needs no mending or is
// no JPEG. Reads the head up to the first scan, and the whole file only when it mends.
QByteArray mendedJpeg(const QString& file);

// Whether a PNG file carries an ICC profile (an iCCP chunk before its picture data). Qt also
// makes a colour space of a bare gAMA chunk, which is no profile; reads only the chunk heads.
bool pngCarriesIccProfile(const QString& file);

}  // namespace media
