#include "album/render/overlays/PictureComposition.h"

#include "album/render/overlays/Transforms.h"

namespace album::overlays {

OverlayResult drawOverlays(QImage& picture, const PictureEdits& edits, bool preview, double scale,
                           EditorOverlayState* state)
{
    OverlayResult total;
    auto add = [&total](const OverlayResult& r) {
        total.drawn += r.drawn;
        total.error = r.error;
        return r.ok();
    };
    if (edits.EnableEdge && !edits.AddEdgeImage.isEmpty() && !add(DrawEdgeImage(picture, edits.AddEdgeImage)))
        return total;
    if (edits.hasAddImage && !add(DrawAddImages(picture, edits.AddImages, preview, state)))
        return total;
    if (edits.hasAddText)
        add(DrawAddTexts(picture, edits.AddTexts, scale, state));
    return total;
}

ComposedPicture composePicture(const QImage& picture, const PictureEdits& edits)
{
    ComposedPicture out;
    out.image = picture;
    if (edits.FlipHorizontal) {
        MirrorHorizontal(out.image, out.image);
        out.beEdited = true;
    }
    if (edits.FlipVertical) {
        MirrorVertical(out.image, out.image);
        out.beEdited = true;
    }
    if (edits.Rotate == 90 || edits.Rotate == 180 || edits.Rotate == 270) {
        RotateBy(out.image, out.image, edits.Rotate);
        out.beEdited = true;
    }
    if ((edits.EnableEdge && !edits.AddEdgeImage.isEmpty()) || edits.hasAddImage || edits.hasAddText) {
        out.beEdited = true;
        if (out.image.format() != QImage::Format_RGB32 && out.image.format() != QImage::Format_ARGB32)
            out.image = out.image.convertToFormat(QImage::Format_RGB32);
        out.error = drawOverlays(out.image, edits).error;
    }
    return out;
}

PictureOverlays headerTrailerOverlays(const PictureEdits& edits)
{
    return [edits](QImage& picture) {
        if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        const OverlayResult r = drawOverlays(picture, edits);
        if (!r.ok())
            throw PictureError(r.error);
    };
}

}  // namespace album::overlays
