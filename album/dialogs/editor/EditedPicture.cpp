/*
 * Turns a record's stored edits into a composed picture and writes the outcome back into the
 * record. editsOf copies the record's edit fields into the composer's input. storeEditedPicture
 * composes, records the size, and either keeps a JPEG copy named after Id or falls back to the
 * original file. storeEditedPictureFromFile loads the original first and reports whether loading
 * worked.
 */
#include "album/dialogs/editor/EditedPicture.h"

#include "album/render/pictures/PictureLoading.h"

#include <QDir>
#include <QFile>

namespace album::editor {

overlays::PictureEdits editsOf(const TMyRec& record)
{
    overlays::PictureEdits e;
    e.FlipHorizontal = record.FlipHorizontal;
    e.FlipVertical = record.FlipVertical;
    e.Rotate = record.Rotate;
    e.EnableEdge = record.EnableEdge;
    e.AddEdgeImage = record.AddEdgeImage;
    e.hasAddImage = record.hasAddImage;
    e.AddImages = record.AddImages;
    e.hasAddText = record.hasAddText;
    e.AddTexts = record.AddTexts;
    return e;
}

overlays::ComposedPicture storeEditedPicture(TMyRec& record, const QImage& source, const QString& tempFolder,
                                             overlays::PictureFileCache* cache)
{
    overlays::ComposedPicture composed = overlays::composePicture(source, editsOf(record), cache);
    // A composing error is only logged; the record is still updated from whatever image came back.
    if (!composed.error.isEmpty())
        qWarning("%s: %s", qPrintable(record.OriginalImageFileName), qPrintable(composed.error));
    record.beEdited = composed.beEdited;
    record.ImageSizeW = composed.image.width();
    record.ImageSizeH = composed.image.height();
    QDir().mkpath(tempFolder);
    const QString copy = tempFolder + record.Id + QStringLiteral(".jpg");
    // The copy is kept only when something was drawn and the save worked. Otherwise the record
    // points at its original and any older copy with the same name is deleted.
    if (record.beEdited && composed.image.save(copy, "JPEG", 100)) {
        record.ImageFileName = copy;
    } else {
        record.ImageFileName = record.OriginalImageFileName;
        QFile::remove(copy);
    }
    return composed;
}

bool storeEditedPictureFromFile(TMyRec& record, const QString& tempFolder, overlays::PictureFileCache* cache)
{
    QImage source;
    // Both a false return and a PictureError leave the record untouched.
    try {
        if (!GetBitmap(source, record.OriginalImageFileName))
            return false;
    } catch (const PictureError&) {
        return false;
    }
    storeEditedPicture(record, source, tempFolder, cache);
    return true;
}

}  // namespace album::editor
