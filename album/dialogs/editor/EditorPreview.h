#pragma once
// The picture editor's preview picture, without a window: the record's picture fitted into the
// 690 x 420 preview area, with its quarter turn and mirrors in the order the video's copy gets
// them (PictureComposition.h), then the rim, the added pictures and the added texts drawn at
// the preview's scale.
//
// The picture is decoded once, no larger than the preview needs, and fitted once per
// orientation; a redraw (a drag, a changed control) starts from the fitted copy and reads added
// pictures and rims through a cache, so it never decodes or scales the full picture again.
// Main thread.

#include "album/render/overlays/PictureComposition.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace album::editor {

class EditorPreview {
public:
    // Decodes the picture file; false (and error) when it cannot be read. The preview then
    // shows black and the scale is 1.
    bool load(const QString& file, QString* error = nullptr);
    // A picture already in memory (its own size is the picture's size).
    void setPicture(const QImage& picture);

    // The picture's size as seen (before the user's turn); empty when nothing could be loaded.
    QSize pictureSize() const { return size_; }

    struct Result {
        QImage image;        // the fitted, edited preview
        double scale = 1.0;  // picture pixels per preview pixel (PreviewScale)
        QString error;       // an overlay that could not be drawn
    };
    // The preview of the edits; state receives the selection's boxes and handles.
    Result compose(const overlays::PictureEdits& edits, overlays::EditorOverlayState& state);

    // The fitted picture before any edit, for the orientation of a turn.
    const QImage& fitted(int rotation);

private:
    QImage decoded_;  // no larger than the preview needs
    QSize size_;
    QImage fitted_[2];  // upright and turned by a quarter, before the turn itself
    double scale_[2] = {1.0, 1.0};
    overlays::PictureFileCache cache_;
};

}  // namespace album::editor
