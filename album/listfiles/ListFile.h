#pragma once
// The list files "lastimage.lif" (pictures, then the album extras [Header], [Trailer], [VFrame],
// [BG]) and "lastMusic.lif" (music): INI text with one section per item, named by its index,
// and numeric keys. Written as UTF-8 with numbers in the C locale and times as 64-bit
// microseconds; read from that form, from UTF-16 and from the older 32-bit times.
//
// A save goes to a temporary name beside the file and is renamed into place once complete, so
// a crash during a save leaves the previous list whole. Every value read is checked before it
// is used: out-of-range transitions, motions, directions and rotations are clamped, items whose
// file has gone are dropped, and each correction is reported as a line of text.

#include "album/lists/AlbumItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace album {

// Album-wide values of the header, trailer, album frame and background.
struct AlbumExtras {
    bool HeaderEnabled = false;
    int HeaderMode = 0;
    QString HeaderFile, HeaderAddTexts, HeaderAddImages, HeaderEdgeImage;
    bool HeaderEnableEdge = false;
    int64_t HeaderDuration = 0;  // microseconds
    bool PlaySongFromHeader = false;
    int64_t AudioStartOffset = 0;  // -HeaderDuration when the song starts with the header

    bool TrailerEnabled = false;
    int TrailerMode = 0;
    QString TrailerFile, TrailerAddTexts, TrailerAddImages, TrailerEdgeImage;
    bool TrailerEnableEdge = false;
    int64_t TrailerDuration = 0;

    QString FrameImageFile;
    bool FrameImageEnabled = false;
    QString BackgroundFile;
    bool BackgroundEnabled = false;

    bool operator==(const AlbumExtras&) const = default;
};

// Called after each item written (index, count); used to show progress or, in tests, to stop
// a writer in the middle.
using ListWriteProgress = std::function<void(int index, int count)>;

// AutoSaveLastImageAudio: writes the items (and, when given, the extras) to fn. An empty list
// writes nothing and leaves an existing file alone. False with error set when the file could
// not be written; the previous file is then unchanged.
bool writeListFile(const QString& fn, const QList<TMyRec>& items, const AlbumExtras* extras, QString* error = nullptr,
                   const ListWriteProgress& progress = {});

// One item as read, before its Id is given.
struct ListFileItem {
    TMyRec item;
    QString section;
    bool editedCopyMissing = false;  // beEdited, and its copy in the cache is to be made again
};

struct ListFileContents {
    QList<ListFileItem> items;        // in file order, files present
    std::optional<AlbumExtras> extras;  // only after a picture item of the same file
    QStringList problems;             // one line per value corrected or item dropped
};

// Reads fn. The Ids of the items are renumbered in load order from the two counters, which are
// advanced ("Pictrues" + n for a stored picture Id, "Musics" + n for any other). tempFolder is
// where the edited copies live ("<Id>.jpg").
ListFileContents readListFile(const QString& fn, int& picIdCount, int& musicIdCount, const QString& tempFolder);

}  // namespace album
