/*
 * Produces mirrored and quarter-turned copies of a picture through one shared loop. Each public
 * transform gives remap a lambda that names, for every output pixel, the source pixel to copy, and
 * says whether the output's sides swap. remap first brings the source to a 32-bit format so each
 * scanline can be read as QRgb words. It then builds the result in a fresh image and assigns it to
 * out only at the end, which lets out be the same object as source. RotateBy picks one of the
 * three turns by degrees and otherwise assigns the source as it is.
 */
#include "album/render/overlays/Transforms.h"

namespace album::overlays {

namespace {

QImage thirtyTwoBit(const QImage& source)
{
    // A source already in a 32-bit layout is returned as it is, with no conversion; ARGB32 keeps
    // its alpha.
    if (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32)
        return source;
    return source.convertToFormat(QImage::Format_RGB32);
}

// Builds the result pixel by pixel: at(x, y) gives the source position of out(x, y).
template <typename Map>
void remap(QImage& out, const QImage& source, bool swapSides, Map at)
{
    // src is a local image, so assigning out at the end cannot disturb the pixels being read, even
    // when out and source are one object.
    const QImage src = thirtyTwoBit(source);
    if (src.isNull()) {
        out = QImage();
        return;
    }
    // For the quarter turns the output is H x W; e.g. a 400 x 300 source gives a 300 x 400 result.
    const int w = swapSides ? src.height() : src.width();
    const int h = swapSides ? src.width() : src.height();
    QImage result(w, h, src.format());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The lambda gets the source's width and height, not the output's, because the
            // coordinates it returns must lie inside src.
            const QPoint p = at(x, y, src.width(), src.height());
            line[x] = reinterpret_cast<const QRgb*>(src.constScanLine(p.y()))[p.x()];
        }
    }
    out = result;
}

}  // namespace

void MirrorHorizontal(QImage& out, const QImage& source)
{
    remap(out, source, false, [](int x, int y, int W, int) { return QPoint(W - 1 - x, y); });
}

void MirrorVertical(QImage& out, const QImage& source)
{
    remap(out, source, false, [](int x, int y, int, int H) { return QPoint(x, H - 1 - y); });
}

void Rotate90(QImage& out, const QImage& source)
{
    // Clockwise: output (x, y) takes source (y, H-1-x); for a 4 x 3 source, output (0, 0) takes
    // source (0, 2), so the bottom-left pixel becomes the top-left one.
    remap(out, source, true, [](int x, int y, int, int H) { return QPoint(y, H - 1 - x); });
}

void Rotate180(QImage& out, const QImage& source)
{
    remap(out, source, false, [](int x, int y, int W, int H) { return QPoint(W - 1 - x, H - 1 - y); });
}

void Rotate270(QImage& out, const QImage& source)
{
    // Counter-clockwise: output (x, y) takes source (W-1-y, x), so output (0, 0) takes the
    // source's top-right pixel.
    remap(out, source, true, [](int x, int y, int W, int) { return QPoint(W - 1 - y, x); });
}

void RotateBy(QImage& out, const QImage& source, int degrees)
{
    switch (degrees) {
    case 90:
        Rotate90(out, source);
        break;
    case 180:
        Rotate180(out, source);
        break;
    case 270:
        Rotate270(out, source);
        break;
    // Any other angle, including 0, negative values and 360, assigns the source unchanged.
    default:
        out = source;
        break;
    }
}

}  // namespace album::overlays
