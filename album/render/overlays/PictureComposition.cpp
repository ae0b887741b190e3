/*
 * Applies a picture's edits in one fixed order. transformPicture does the turn and then the
 * mirrors, and drawOverlays then lays the rim, the added pictures and the added texts.
 * composePicture joins the two steps and reports whether anything was edited. The header and
 * trailer helpers run the same overlay pass with no turn or mirrors.
 */
#include "album/render/overlays/PictureComposition.h"

#include "common/FileNameBytes.h"

#include "album/render/overlays/Transforms.h"


namespace album::overlays {

bool rimInForce(bool enabled, const QString& file)
{
    // The rim counts only when switched on and common::isFileAt accepts its path.
    return enabled && common::isFileAt(file);
}

OverlayResult drawOverlays(QImage& picture, const PictureEdits& edits, bool preview, double scale,
                           EditorOverlayState* state, PictureFileCache* cache)
{
    OverlayResult total;
    // Adds up the counts and keeps the latest call's error. Its result stops the chain, so a
    // failed rim or picture keeps the later layers from drawing.
    auto add = [&total](const OverlayResult& r) {
        total.drawn += r.drawn;
        total.error = r.error;
        return r.ok();
    };
    if (rimInForce(edits.EnableEdge, edits.AddEdgeImage) && !add(DrawEdgeImage(picture, edits.AddEdgeImage, cache)))
        return total;
    if (edits.hasAddImage && !add(DrawAddImages(picture, edits.AddImages, preview, state, cache)))
        return total;
    if (edits.hasAddText)
        add(DrawAddTexts(picture, edits.AddTexts, scale, state));
    return total;
}

int turnedAsSeen(const PictureEdits& edits, int step)
{
    // With exactly one mirror on, the seen turn is reversed: Rotate 90 with one mirror and step 90
    // gives stored 270, so (90 + 270) % 360 is 0. Without a mirror it gives 180.
    const int stored = edits.FlipHorizontal != edits.FlipVertical ? 360 - step : step;
    return (edits.Rotate + stored) % 360;
}

QImage transformPicture(const QImage& picture, const PictureEdits& edits)
{
    // The flips act on the picture as the user sees it, so they come after the turn: a
    // picture turned right and flipped left to right is mirrored left to right on screen.
    QImage out = picture;
    // Any other Rotate value leaves the picture unturned. beEdited below uses the same three
    // values.
    if (edits.Rotate == 90 || edits.Rotate == 180 || edits.Rotate == 270)
        RotateBy(out, out, edits.Rotate);
    if (edits.FlipHorizontal)
        MirrorHorizontal(out, out);
    if (edits.FlipVertical)
        MirrorVertical(out, out);
    return out;
}

ComposedPicture composePicture(const QImage& picture, const PictureEdits& edits, PictureFileCache* cache)
{
    ComposedPicture out;
    out.image = transformPicture(picture, edits);
    out.beEdited = edits.FlipHorizontal || edits.FlipVertical || edits.Rotate == 90 || edits.Rotate == 180 ||
                   edits.Rotate == 270;
    if (rimInForce(edits.EnableEdge, edits.AddEdgeImage) || edits.hasAddImage || edits.hasAddText) {
        out.beEdited = true;
        // Other formats, such as indexed ones that QPainter cannot paint on, become RGB32. ARGB32
        // keeps its transparency.
        if (out.image.format() != QImage::Format_RGB32 && out.image.format() != QImage::Format_ARGB32)
            out.image = out.image.convertToFormat(QImage::Format_RGB32);
        out.error = drawOverlays(out.image, edits, false, 1.0, nullptr, cache).error;
    }
    return out;
}

PictureEdits headerTrailerEdits(const QString& texts, const QString& images, const QString& edge, bool edgeOn)
{
    PictureEdits e;
    e.AddTexts = texts;
    e.hasAddText = hasEnabledEntry(texts);
    e.AddImages = images;
    e.hasAddImage = hasEnabledEntry(images);
    e.AddEdgeImage = edge;
    e.EnableEdge = edgeOn;
    return e;
}

PictureOverlays headerTrailerOverlays(const PictureEdits& edits)
{
    // The edits are captured by value, so the loader can call the closure after the caller's
    // PictureEdits are gone.
    return [edits](QImage& picture) {
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        const OverlayResult r = drawOverlays(picture, edits);
        if (!r.ok())
            throw PictureError(r.error);
    };
}

}  // namespace album::overlays
