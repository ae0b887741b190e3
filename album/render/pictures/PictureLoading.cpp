/*
 * Loads picture files through media::PictureReader and fits them to the frame, to preview boxes
 * and to header and trailer pictures. loadPicture is the single decoding path. It rejects unknown
 * extensions, asks decodeSizeFor for a reduced decode size when a target is given, throws
 * PictureError when decoding fails and flattens the result to RGB32. Each fit is split into a
 * geometry step (framePlacement, previewFit), which works in 64-bit integers, and a drawing step
 * that paints with a smoothing QPainter. LoadImage and LoadBGImage catch every exception and put a
 * black picture in its place, while GetBitmap lets PictureError through.
 */
#include "album/render/pictures/PictureLoading.h"

#include "common/FileNameBytes.h"

#include "platform/media/pictures/PictureReader.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace album {

namespace {

// Opaque images are converted directly; images with alpha are painted onto black first, so the
// result is the picture laid over black.
QImage toRgb32(QImage image)
{
    if (image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::black);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    // The painter is ended before flat is returned, so all drawing on the image has finished.
    p.end();
    return flat;
}

// A halftone stretch of the whole of src over target.
void stretchInto(QImage& dest, const QRect& target, const QImage& src)
{
    // An empty target or a null source draws nothing and leaves dest as it was.
    if (target.isEmpty() || src.isNull())
        return;
    QPainter p(&dest);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, src);
}

QImage blackImage(QSize size)
{
    // An empty size gives a null image instead of a zero-sized one.
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

}  // namespace

PictureError::PictureError(const QString& message) : std::runtime_error(message.toStdString()) {}

// The message shows only the file's base name, taken from its readable form; file_ keeps the full
// path and detail_ keeps the reader's text for detail().
PictureError::PictureError(const QString& file, const QString& readerText)
    : std::runtime_error(QStringLiteral("Cannot read the picture \"%1\": %2")
                             .arg(QFileInfo(common::readableFileName(file)).fileName(), readerText)
                             .toStdString()),
      file_(file),
      detail_(readerText)
{
}

// Only the extension decides, and case is ignored: "PHOTO.JPG" is Jpeg, and a name without a
// suffix is None.
PictureKind pictureKind(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return PictureKind::Jpeg;
    if (ext == QLatin1String("bmp"))
        return PictureKind::Bmp;
    if (ext == QLatin1String("png"))
        return PictureKind::Png;
    if (ext == QLatin1String("gif"))
        return PictureKind::Gif;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return PictureKind::Tiff;
    if (ext == QLatin1String("webp"))
        return PictureKind::WebP;
    return PictureKind::None;
}

QSize decodeSizeFor(QSize original, QSize needed)
{
    if (original.isEmpty() || needed.isEmpty())
        return original;
    // The larger ratio is used so the decoded picture still covers needed on both sides; e.g. 4000
    // x 3000 for 1000 x 500 gives max(0.25, 0.167) = 0.25 and a 1000 x 750 decode.
    const double factor = std::max(double(needed.width()) / original.width(),
                                   double(needed.height()) / original.height());
    // A factor of 1 or more would enlarge the picture, so the original size is kept.
    if (factor >= 1.0)
        return original;
    // ceil rounds up so coverage is never lost to truncation, and max(1, ...) keeps a very thin
    // picture from reaching a zero side.
    return QSize(std::max(1, int(std::ceil(original.width() * factor))),
                 std::max(1, int(std::ceil(original.height() * factor))));
}

std::optional<QImage> loadPicture(const QString& fileName, QSize needed)
{
    if (pictureKind(fileName) == PictureKind::None)
        return std::nullopt;
    media::PictureReader reader(fileName);
    const QSize original = reader.size();
    // A scaled size is set only when the reader reports a valid size, a target is given and the
    // result differs from the original.
    if (original.isValid() && !needed.isEmpty()) {
        const QSize scaled = decodeSizeFor(original, needed);
        if (scaled != original)
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    // A null image means the read failed; the reader's errorString becomes the detail of the
    // thrown PictureError.
    if (image.isNull())
        throw PictureError(fileName, reader.errorString());
    return toRgb32(std::move(image));
}

bool GetBitmap(QImage& bmp, const QString& fn, QSize needed)
{
    std::optional<QImage> image = loadPicture(fn, needed);
    if (!image)
        return false;
    bmp = std::move(*image);
    return true;
}

std::optional<FitPlacement> framePlacement(QSize dest, QSize src, const FrameFit& fit)
{
    // The sizes are widened to 64 bits so that products such as DW * SH cannot overflow int.
    const int64_t DW = dest.width(), DH = dest.height(), SW = src.width(), SH = src.height();
    if (DW <= 0 || DH <= 0 || SW <= 0 || SH <= 0)
        return std::nullopt;
    const QRect whole(0, 0, int(DW), int(DH));
    // The picture's height at the full width, made even.
    const int64_t ph = 2 * ((DW * SH / SW) / 2);
    // The picture at full width leaves spare height, so it is letterboxed; e.g. a 1000 x 500
    // picture in a 1920 x 1080 frame gives ph = 960.
    if (DH - ph >= 0) {
        // An exact fit or Tensile stretches over the whole frame; StretchForAspect is not read on
        // this branch, so wide pictures keep their bars.
        if (DH - ph == 0 || fit.Tensile)
            return FitPlacement{whole, true};
        // For ph 960 in DH 1080, m = 60 and the target is (0, 60, 1920, 960); with DH 1081 the
        // height DH - 2 * m becomes 961 and takes the odd pixel.
        const int64_t m = (DH - ph) / 2;
        return FitPlacement{QRect(0, int(m), int(DW), int(DH - 2 * m)), false};
    }
    // Here the picture is too tall, so its width at full height, made even, gives a pillarbox;
    // e.g. 800 x 600 in 1920 x 1080 gives pw = 1440.
    const int64_t pw = 2 * ((DH * SW / SH) / 2);
    // On this branch StretchForAspect also stretches, so it only affects pictures narrower than
    // the frame's aspect.
    if (pw == DW || fit.Tensile || fit.StretchForAspect)
        return FitPlacement{whole, true};
    // For pw 1440 in DW 1920, m = 240 and the target is (240, 0, 1440, 1080).
    const int64_t m = (DW - pw) / 2;
    return FitPlacement{QRect(int(m), 0, int(DW - 2 * m), int(DH)), false};
}

bool FitPictureToFrame(QImage& dest, const QImage& src, const FrameFit& fit)
{
    const std::optional<FitPlacement> place = framePlacement(dest.size(), src.size(), fit);
    if (!place)
        return false;
    // The background is drawn at its own size from the top-left, and only when bars show; a
    // stretched picture covers the whole frame.
    if (!place->stretched && fit.Background && !fit.Background->isNull()) {
        QPainter p(&dest);
        p.drawImage(0, 0, *fit.Background);
    }
    stretchInto(dest, place->target, src);
    return true;
}

std::optional<PreviewFit> previewFit(QSize src, int maxW, int maxH)
{
    const int64_t SW = src.width(), SH = src.height();
    if (SW <= 0 || SH <= 0 || maxW <= 0 || maxH <= 0)
        return std::nullopt;
    // h is the picture's height at the box's full width, made even. If it exceeds maxH, the height
    // limits instead: a 1000 x 1000 picture in 690 x 420 gives 420 x 420 with scale 1000/420 ≈
    // 2.38.
    const int64_t h = 2 * ((SH * maxW / SW) / 2);
    if (maxH - h < 0)
        return PreviewFit{QSize(int(std::max<int64_t>(1, maxH * SW / SH)), maxH), double(SH) / maxH};
    // When the width limits, scale counts picture pixels per box pixel along the width; e.g. 2000
    // x 500 gives 690 x 172 with scale ≈ 2.9.
    return PreviewFit{QSize(maxW, int(std::max<int64_t>(1, maxW * SH / SW))), double(SW) / maxW};
}

bool FitPictureToPreview(QImage& dest, const QImage& src, int maxW, int maxH, double* previewScale)
{
    const std::optional<PreviewFit> fit = previewFit(src.size(), maxW, maxH);
    if (!fit)
        return false;
    // dest is replaced by a fresh black image, so its old size and contents never show through.
    dest = blackImage(fit->size);
    stretchInto(dest, dest.rect(), src);
    // previewScale may be null, and it is written only on success.
    if (previewScale)
        *previewScale = fit->scale;
    return true;
}

bool FitPictureToEditCanvas(QImage& dest, const QImage& src, double* previewScale)
{
    return FitPictureToPreview(dest, src, kEditCanvasWidth, kEditCanvasHeight, previewScale);
}

bool LoadImage(const QString& fn, QImage& bmp, int W, int H, const PictureOverlays& overlays)
{
    // With a target size the failure picture has that size, so a bad file never leaves a
    // picture of another size in the frame.
    const QSize failSize = W >= 1 ? QSize(W, std::max(1, H)) : bmp.size();
    // Every failure in this block lands in the catch below: from loadPicture, from the
    // unknown-kind throw or from an overlay.
    try {
        // No needed size is passed, so the picture is decoded in full and the overlays draw on it
        // at its own size before any stretch.
        std::optional<QImage> work = loadPicture(fn);
        // An unknown kind is turned into a throw so it takes the same black-picture path as a
        // damaged file.
        if (!work)
            throw PictureError(QStringLiteral("Unknown picture kind: ") + fn);
        if (overlays)
            overlays(*work);
        if (W < 1) {
            bmp = std::move(*work);
            return true;
        }
        // H below 1 is raised to 1, so W x 0 gives a picture one pixel high.
        bmp = blackImage(QSize(W, std::max(1, H)));
        stretchInto(bmp, bmp.rect(), *work);
        return true;
    } catch (...) {
        bmp = blackImage(failSize);
        return false;
    }
}

bool LoadBGImage(const QString& fn, int W, int H, QImage& background)
{
    // Both sides are at least 1, so the result is never empty, even for a zero or negative W or H.
    const QSize size(std::max(1, W), std::max(1, H));
    try {
        // The target size is passed, so a large photograph is decoded only as large as it must be
        // to cover the background.
        std::optional<QImage> work = loadPicture(fn, size);
        if (!work)
            throw PictureError(QStringLiteral("Unknown picture kind: ") + fn);
        background = blackImage(size);
        stretchInto(background, background.rect(), *work);
        return true;
    } catch (...) {
        background = blackImage(size);
        return false;
    }
}

std::optional<QImage> LoadFrameImage(const QString& fn)
{
    // An empty name, or a name whose openablePath does not exist, gives nothing without any read.
    if (fn.isEmpty() || !QFileInfo::exists(common::openablePath(fn)))
        return std::nullopt;
    const QImage image = media::readPicture(fn);
    if (image.isNull())
        return std::nullopt;
    // Converted to ARGB32 so the frame keeps its transparency, unlike loadPicture, which flattens
    // to RGB32.
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace album
