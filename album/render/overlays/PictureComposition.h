#pragma once
// The one order in which a picture's edits are applied, for the editor's preview, the edited
// copy the video is made from, and the header and trailer pictures alike:
//   the quarter turn, the mirrors of the turned picture (left-right, then top-bottom), the
//   rim, the added pictures, the added texts.
// So a flip mirrors what the user sees, and the rim never covers a text in one place and lies
// under it in another.
//
// PictureEdits are the fields of a picture list item (and of the header and trailer extras)
// that describe these edits; the list item keeps them as they are.

#include "album/render/overlays/Overlays.h"

#include "album/render/pictures/PictureLoading.h"

#include <QImage>
#include <QString>

namespace album::overlays {

struct PictureEdits {
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    int Rotate = 0;             // 0, 90, 180 or 270 degrees clockwise
    bool EnableEdge = false;
    QString AddEdgeImage;       // rim PNG
    bool hasAddImage = false;
    QString AddImages;
    bool hasAddText = false;
    QString AddTexts;
};

struct ComposedPicture {
    QImage image;
    bool beEdited = false;  // any edit applied
    QString error;          // an overlay that could not be drawn; the ones before it are drawn
};

// Whether a rim draws: it is switched on and its file is there. A rim chosen without a file,
// or whose file has gone, is no rim: the picture's other edits still draw.
bool rimInForce(bool enabled, const QString& file);

// Draws the rim, the added pictures and the added texts onto a picture, in that order.
// preview/scale/state as for DrawAddImages and DrawAddTexts (the editor's preview).
OverlayResult drawOverlays(QImage& picture, const PictureEdits& edits, bool preview = false, double scale = 1.0,
                           EditorOverlayState* state = nullptr, PictureFileCache* cache = nullptr);

// The stored turn after a turn button turned the picture as seen by step degrees clockwise
// (90 right, 270 left, 180). The turn is drawn before the mirrors, so with exactly one mirror
// on, a quarter turn of what the user sees is the opposite quarter turn of the stored one.
int turnedAsSeen(const PictureEdits& edits, int step);

// The quarter turn and the mirrors alone, in the one order: what the overlays are drawn on.
QImage transformPicture(const QImage& picture, const PictureEdits& edits);

// The picture with all its edits; added pictures and rims are read through cache when given.
ComposedPicture composePicture(const QImage& picture, const PictureEdits& edits, PictureFileCache* cache = nullptr);

// The edits of a header or trailer: its added texts, added pictures and rim, nothing else.
PictureEdits headerTrailerEdits(const QString& texts, const QString& images, const QString& edge, bool edgeOn);

// The overlays of a header or trailer picture for LoadImage: drawOverlays, throwing
// PictureError when one cannot be drawn (the loader then shows a black picture).
PictureOverlays headerTrailerOverlays(const PictureEdits& edits);

}  // namespace album::overlays
