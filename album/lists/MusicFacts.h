#pragma once
// What the music list needs to know of a file, read through the media engine's decoder: its
// length in microseconds and the description of its first audio stream. A file the decoder
// cannot open, one without sound and one whose length cannot be told are refused with a text
// a user can act on, so no item ever joins the list with a made-up length.

#include <QString>
#include <cstdint>
#include <optional>

namespace album {

struct MusicFacts {
    int64_t duration = 0;  // microseconds, > 0
    QString format;        // codec description, "mp3(...)", "aac(LC)"
};

struct MusicProbe {
    enum class Failure { None, CannotOpen, NoAudio, UnknownLength };
    std::optional<MusicFacts> facts;
    Failure failure = Failure::None;
    QString error;  // the decoder's text, or which length could not be read
};

// Opens the file with a decoder of its own; safe on any thread.
MusicProbe probeMusic(const QString& fileName);

// The lyric file beside a music file (its extension replaced by ".lrc"), when it exists.
std::optional<QString> lyricFileBeside(const QString& musicFile);

}  // namespace album
