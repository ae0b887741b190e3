#pragma once
// The rules of the header, trailer, frame and background dialog, without a window: what its
// four pages show when it opens, what OK writes into the album extras, when a page's Edit and
// Remove act, which chosen pictures are refused, and the picture editor's record for the
// header or trailer overlays with the copy back into the extras.
//
// - File names keep their case: the extras name files as the file system does.
// - Durations are whole seconds 1 to 100 in the dialog and microseconds in the extras.
// Plain data; main thread or any other.

#include "album/listfiles/ListFile.h"
#include "album/lists/AlbumItem.h"

#include <QString>
#include <cstdint>

namespace album {

enum class ExtraPage { Header = 0, Trailer = 1, Frame = 2, Background = 3 };

inline constexpr int kMinExtraSeconds = 1;
inline constexpr int kMaxExtraSeconds = 100;
inline constexpr int kDefaultExtraSeconds = 5;

// What the pages show: group checks, file edits, duration spins and the music box.
struct MoreSetForm {
    bool headerChecked = false;
    QString headerFile;
    int headerSeconds = kDefaultExtraSeconds;
    bool playFromHeader = false;
    bool trailerChecked = false;
    QString trailerFile;
    int trailerSeconds = kDefaultExtraSeconds;
    bool frameChecked = false;
    QString frameFile;
    bool backgroundChecked = false;
    QString backgroundFile;
    bool operator==(const MoreSetForm&) const = default;
};

// The pages at creation: header and trailer as stored; the frame and background groups
// checked only when enabled and their file is there.
MoreSetForm moreSetForm(const AlbumExtras& x);

// OK: the extras with the pages' choices. A header or trailer counts as enabled only when its
// group is checked and its file is there; an emptied file edit drops that picture's overlays.
AlbumExtras moreSetOk(const AlbumExtras& x, const MoreSetForm& f);

// Whether a page's file is there to be previewed, edited and removed.
bool extraFileUsable(const QString& file);

// A picture chosen with Browse is refused when the renderer's loader cannot read it; the
// message names the file and the loader's reason.
struct PictureChoice {
    bool refused = false;
    QString message;
};
PictureChoice checkChosenPicture(const QString& file);

// The picture editor's record for the header (trailer = false) or trailer overlays of file.
TMyRec overlayRecord(const AlbumExtras& x, bool trailer, const QString& file);
// The edited record's file and overlays back into the header's or trailer's extras.
void takeOverlays(AlbumExtras& x, bool trailer, const TMyRec& edited);

}  // namespace album
