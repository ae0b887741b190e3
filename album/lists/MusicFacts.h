#pragma once
// What the music list needs to know of a file, read through the media engine's decoder: its
// length in microseconds, measured by decoding the whole sound (a header's claim is not
// trusted: a truncated file says it is longer than it plays), the description of its first
// audio stream, and the file's size and time, so a later change is noticed. A file the decoder
// cannot open, one without sound and one that gives no sound are refused, so no item ever
// joins the list with a made-up length; so is a damaged one, whose sound ends far before its
// header says (a truncated file would be looped for the whole video). A whole song is listed
// however short.

#include "album/lists/AlbumItem.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace album {

struct MusicFacts {
    int64_t duration = 0;  // microseconds, > 0
    QString format;        // codec description, "mp3(...)", "aac(LC)"
    int64_t fileSize = 0;  // bytes, when measured
    int64_t fileTime = 0;  // last change, ms since the epoch (UTC), when measured
};

struct MusicProbe {
    enum class Failure { None, CannotOpen, NoAudio, UnknownLength, Damaged };
    std::optional<MusicFacts> facts;
    Failure failure = Failure::None;
    QString error;        // the decoder's own text, when it has one
    int64_t decoded = 0;  // Damaged: what the sound plays, microseconds
    int64_t claimed = 0;  // Damaged: what the header says, microseconds; 0 when it says nothing
};

// Whether a sound that decodes to `decoded` is damaged against its header's `claimed` length
// (0: none; a length estimated from the bit rate is none): no sound at all, or less than a
// third of what the header says. A song cut short by less keeps the length it plays.
bool soundDamaged(int64_t decoded, int64_t claimed);

// Opens and decodes the whole file with a decoder of its own; safe on any thread, and as slow
// as decoding the song: call it off the main thread.
MusicProbe probeMusic(const QString& fileName);
// Why a file is not added to the music list, in the interface language, naming the file, with
// the decoder's text as the detail.
QString musicRefusalText(const MusicProbe& probe, const QString& fileName);

// One message for the files of a drop the music list refused: each file on a line of its own
// under the interface's words, its reason (and the decoder's text) on the next.
struct RefusedSong {
    QString file;
    MusicProbe probe;
};
QString refusedSongsText(const QList<RefusedSong>& refused);

// Only whether the decoder opens the file and finds sound in it; quick.
bool hasAudio(const QString& fileName);

// Whether a length stored for a song is one its file can have: more than nothing, and within a
// factor of three either way of what its header claims (the damage rule's ratio) or, when the
// header claims nothing, no longer than its bytes last at 1 kbit/s. Quick: opens the file and
// decodes nothing. A length that does not fit is not trusted: the song is measured again.
bool storedLengthFits(const QString& fileName, int64_t length);

// A ticked song that cannot be used as it was measured when added.
struct SongProblem {
    QString file;
    QString detail;  // the decoder's text, or what changed
};
// Opens every checked song again: gone, changed since it was measured (size, time or a length
// it cannot have), or
// unreadable (no sound, or its first block does not decode). Quick: no song is decoded whole.
QList<SongProblem> checkSongs(const QList<TMyRec>& music);

// The lyric file beside a music file (its extension replaced by ".lrc"), when it exists and is
// text (platform::os::isTextFile).
std::optional<QString> lyricFileBeside(const QString& musicFile);

}  // namespace album
