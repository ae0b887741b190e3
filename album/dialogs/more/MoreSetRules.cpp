/*
 * Converts between the album extras and the state of the more-settings pages. moreSetForm fills
 * the pages from the extras and moreSetOk writes them back, turning microsecond durations into
 * clamped whole seconds and back. checkChosenPicture test-decodes a browsed file through the
 * picture loader and builds the refusal text. overlayRecord and takeOverlays carry a header's or
 * trailer's file and overlays into a picture editor record and back again. None of the functions
 * keep state, so the form may call them in any order.
 */
#include "album/dialogs/more/MoreSetRules.h"

#include "album/render/overlays/Overlays.h"
#include "album/render/pictures/PictureLoading.h"
#include "album/render/texts/AlbumTexts.h"

#include <QFileInfo>
#include <algorithm>

namespace album {

namespace {

// Microseconds per second: the extras keep durations in microseconds, the pages in whole seconds.
constexpr int64_t kMicroseconds = 1000000;

// Zero or negative durations show the default of 5 seconds. Others are truncated and clamped, so
// 2,500,000 gives 2, and 250,000 gives 0, which the clamp raises to 1.
int secondsOf(int64_t duration)
{
    if (duration <= 0)
        return kDefaultExtraSeconds;
    return int(std::clamp<int64_t>(duration / kMicroseconds, kMinExtraSeconds, kMaxExtraSeconds));
}

// Clamps before scaling, so a spin value of 0 stores 1,000,000 and 150 stores 100,000,000.
int64_t durationOf(int seconds)
{
    return int64_t(std::clamp(seconds, kMinExtraSeconds, kMaxExtraSeconds)) * kMicroseconds;
}

}  // namespace

bool extraFileUsable(const QString& file)
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}

MoreSetForm moreSetForm(const AlbumExtras& x)
{
    MoreSetForm f;
    f.headerChecked = x.HeaderEnabled;
    f.headerFile = x.HeaderFile;
    // A disabled header shows the form's default seconds, not its stored duration.
    if (x.HeaderEnabled)
        f.headerSeconds = secondsOf(x.HeaderDuration);
    f.playFromHeader = x.PlaySongFromHeader;
    f.trailerChecked = x.TrailerEnabled;
    f.trailerFile = x.TrailerFile;
    if (x.TrailerEnabled)
        f.trailerSeconds = secondsOf(x.TrailerDuration);
    f.frameFile = x.FrameImageFile;
    // Frame and background are also shown unchecked when their file is not there; header and
    // trailer show their stored enabled state as it is.
    f.frameChecked = x.FrameImageEnabled && extraFileUsable(x.FrameImageFile);
    f.backgroundFile = x.BackgroundFile;
    f.backgroundChecked = x.BackgroundEnabled && extraFileUsable(x.BackgroundFile);
    return f;
}

AlbumExtras moreSetOk(const AlbumExtras& before, const MoreSetForm& f)
{
    AlbumExtras x = before;
    x.HeaderEnabled = f.headerChecked && extraFileUsable(f.headerFile);
    x.HeaderMode = 0;  // only pictures are made
    x.HeaderFile = f.headerFile;
    // Only an emptied file edit drops the overlays; a different file name keeps the overlays made
    // for the earlier picture.
    if (f.headerFile.isEmpty()) {
        x.HeaderAddTexts.clear();
        x.HeaderAddImages.clear();
        x.HeaderEdgeImage.clear();
        x.HeaderEnableEdge = false;
    }
    x.PlaySongFromHeader = f.playFromHeader;
    x.HeaderDuration = x.HeaderEnabled ? durationOf(f.headerSeconds) : 0;
    // When the music starts under the header, the audio is moved back by the header's length, e.g.
    // a 5 s header gives -5,000,000; in every other case the offset is set to 0.
    x.AudioStartOffset = x.HeaderEnabled && x.PlaySongFromHeader ? -x.HeaderDuration : 0;

    x.TrailerEnabled = f.trailerChecked && extraFileUsable(f.trailerFile);
    x.TrailerMode = 0;
    x.TrailerFile = f.trailerFile;
    if (f.trailerFile.isEmpty()) {
        x.TrailerAddTexts.clear();
        x.TrailerAddImages.clear();
        x.TrailerEdgeImage.clear();
        x.TrailerEnableEdge = false;
    }
    x.TrailerDuration = x.TrailerEnabled ? durationOf(f.trailerSeconds) : 0;

    x.FrameImageFile = f.frameFile;
    x.FrameImageEnabled = f.frameChecked && extraFileUsable(f.frameFile);
    x.BackgroundFile = f.backgroundFile;
    x.BackgroundEnabled = f.backgroundChecked && extraFileUsable(f.backgroundFile);
    return x;
}

// A 64x64 decode is asked for. A false result gives the generic unsupported text, and a thrown
// PictureError gives its own detail; an empty reason means the file is taken.
PictureChoice checkChosenPicture(const QString& file)
{
    QString reason;
    try {
        // A small decode is enough to know the renderer can read it.
        if (!loadPicture(file, QSize(64, 64)))
            reason = albumText(QStringLiteral("Dialog"), QStringLiteral("NotSupImage"));
    } catch (const PictureError& e) {
        reason = e.detail();
    }
    PictureChoice c;
    if (reason.isEmpty())
        return c;
    c.refused = true;
    c.message = albumText(QStringLiteral("Selectfrm"), QStringLiteral("PictureUnusable")) + QLatin1Char('\n') + file +
                QLatin1Char('\n') + reason;
    return c;
}

// Builds one checked item for the picture editor with fixed delays and transition; the hasAdd
// flags are set when any overlay entry is enabled.
TMyRec overlayRecord(const AlbumExtras& x, bool trailer, const QString& file)
{
    TMyRec r;
    r.Text.clear();
    r.ImageIndex = 0;
    r.Id = trailer ? QStringLiteral("Trailer") : QStringLiteral("Header");
    r.CheckState = Qt::Checked;
    r.OriginalImageFileName = file;
    r.ImageFileName = file;
    r.PictureDelay = 2.0;
    r.TransitionDelay = 1.0;
    r.TransitionID = 0;
    r.AddTexts = trailer ? x.TrailerAddTexts : x.HeaderAddTexts;
    r.hasAddText = overlays::hasEnabledEntry(r.AddTexts);
    r.AddImages = trailer ? x.TrailerAddImages : x.HeaderAddImages;
    r.hasAddImage = overlays::hasEnabledEntry(r.AddImages);
    r.AddEdgeImage = trailer ? x.TrailerEdgeImage : x.HeaderEdgeImage;
    r.EnableEdge = trailer ? x.TrailerEnableEdge : x.HeaderEnableEdge;
    return r;
}

// Copies back the editor's original file name, not its ImageFileName, plus the overlay lists and
// edge setting; enabled state and duration are left to moreSetOk.
void takeOverlays(AlbumExtras& x, bool trailer, const TMyRec& edited)
{
    (trailer ? x.TrailerFile : x.HeaderFile) = edited.OriginalImageFileName;
    (trailer ? x.TrailerAddTexts : x.HeaderAddTexts) = edited.AddTexts;
    (trailer ? x.TrailerAddImages : x.HeaderAddImages) = edited.AddImages;
    (trailer ? x.TrailerEdgeImage : x.HeaderEdgeImage) = edited.AddEdgeImage;
    (trailer ? x.TrailerEnableEdge : x.HeaderEnableEdge) = edited.EnableEdge;
}

}  // namespace album
