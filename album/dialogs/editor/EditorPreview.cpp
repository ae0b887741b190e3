/*
 * Decodes a picture file no larger than a 690 x 690 box and keeps its true size, then builds, on
 * first request, one fitted copy per orientation, upright or turned a quarter, together with its
 * scale. compose takes the fitted copy for the edits' rotation, lets transformPicture turn and
 * mirror it, then draws the overlays at that scale through a file cache. load or setPicture must
 * come first; both drop the fitted copies so the next compose fits again.
 */
#include "album/dialogs/editor/EditorPreview.h"

#include "album/render/pictures/PictureLoading.h"
#include "platform/media/pictures/PictureReader.h"

#include <QPainter>

namespace album::editor {

namespace {

bool quarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

}  // namespace

// Clears the decoded picture, the size and both fitted copies first, so a failed load keeps
// nothing of the previous picture.
bool EditorPreview::load(const QString& file, QString* error)
{
    decoded_ = {};
    size_ = {};
    fitted_[0] = fitted_[1] = {};
    const QSize original = media::PictureReader(file).size();
    try {
        // Either orientation fits inside 690 x 690.
        const QSize box(kEditCanvasWidth, kEditCanvasWidth);
        std::optional<QImage> image = loadPicture(file, box);
        if (!image || image->isNull()) {
            if (error)
                *error = QStringLiteral("Unknown picture kind: ") + file;
            return false;
        }
        decoded_ = std::move(*image);
    } catch (const PictureError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // decoded_ has been scaled down to the box, so the size comes from the reader; its decoded
    // size is used only when the reader gives an invalid or empty one.
    size_ = original.isValid() && !original.isEmpty() ? original : decoded_.size();
    return true;
}

void EditorPreview::setPicture(const QImage& picture)
{
    // The fitted copies belong to the old picture; they are dropped so fitted() builds them again
    // from this one.
    decoded_ = picture.convertToFormat(QImage::Format_RGB32);
    size_ = picture.size();
    fitted_[0] = fitted_[1] = {};
}

const QImage& EditorPreview::fitted(int rotation)
{
    // Slot 1 serves 90 and 270, which swap width and height; 0 and 180 keep the upright size and
    // share slot 0.
    const int k = quarterTurn(rotation) ? 1 : 0;
    if (!fitted_[k].isNull())
        return fitted_[k];
    // Fitted by the turned picture's size, then stretched before the turn so the turn itself
    // works on the small picture.
    const QSize turned = k ? size_.transposed() : size_;
    const std::optional<PreviewFit> fit0 = previewFit(turned, kEditCanvasWidth, kEditCanvasHeight);
    QSize fit = fit0 ? fit0->size : QSize(kEditCanvasWidth, kEditCanvasHeight);
    const double scale = fit0 ? fit0->scale : 1.0;
    // The fit was worked out for the turned shape; turning it back lets the picture be stretched
    // unturned, and the later turn gives the turned shape.
    if (k)
        fit.transpose();
    QImage out(fit, QImage::Format_RGB32);
    out.fill(Qt::black);
    if (!decoded_.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(out.rect(), decoded_);
    }
    fitted_[k] = out;
    scale_[k] = scale;
    return fitted_[k];
}

EditorPreview::Result EditorPreview::compose(const overlays::PictureEdits& edits,
                                             overlays::EditorOverlayState& state)
{
    Result r;
    const QImage& base = fitted(edits.Rotate);
    // Read after fitted(), which fills scale_ for this slot when it first builds the copy.
    r.scale = scale_[quarterTurn(edits.Rotate) ? 1 : 0];
    state.PreviewScale = r.scale;
    r.image = overlays::transformPicture(base, edits);
    // The result is brought back to RGB32 when transformPicture hands back another format, so the
    // overlays always draw on the fitted copy's format.
    if (r.image.format() != QImage::Format_RGB32)
        r.image = r.image.convertToFormat(QImage::Format_RGB32);
    r.error = overlays::drawOverlays(r.image, edits, true, r.scale, &state, &cache_).error;
    return r;
}

}  // namespace album::editor
