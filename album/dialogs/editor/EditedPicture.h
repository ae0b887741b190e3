#pragma once
// The edited copy of a picture item: the picture composed with the item's edits in the one order
// (PictureComposition.h), its size written into the item, and the copy kept in the edited-picture
// cache as tempFolder + Id + ".jpg" when anything was drawn (ImageFileName then names it), else
// removed (ImageFileName is the original again). The main window, the editor and apply-to-all
// store through here, so the video always reads what the editor showed.
// Main thread.

#include "album/lists/AlbumItem.h"
#include "album/render/overlays/PictureComposition.h"

#include <QImage>
#include <QString>

namespace album::editor {

overlays::PictureEdits editsOf(const TMyRec& record);

// Composes from an already loaded picture.
overlays::ComposedPicture storeEditedPicture(TMyRec& record, const QImage& source, const QString& tempFolder,
                                             overlays::PictureFileCache* cache = nullptr);

// Loads the item's original picture and stores as above; false when it cannot be loaded (the
// item is left as it was).
bool storeEditedPictureFromFile(TMyRec& record, const QString& tempFolder,
                                overlays::PictureFileCache* cache = nullptr);

}  // namespace album::editor
