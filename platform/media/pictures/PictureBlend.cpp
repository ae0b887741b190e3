/*
 * Lays pictures over frames in two ways. blendPremultipliedRgba works on the three planes of a
 * 4:2:0 frame: each RGBA pixel inside the clip rectangle becomes limited-range luma, and each
 * chroma sample takes the mean of its 2x2 block. blendPicture works on a 32-bit QImage: it first
 * brings the frame to one of three formats, then asks visiblePart for only the clipped part of the
 * picture as unpremultiplied ARGB32, and mixes that part in pixel by pixel.
 */
#include "platform/media/pictures/PictureBlend.h"

#include <QPainter>

#include <algorithm>
#include <cstddef>

namespace media {

void blendPremultipliedRgba(AVFrame* f, const uint8_t* rgba, int px0, int py0, int w, int h)
{
    // The clip rectangle is [x0, x1) by [y0, y1) in frame coordinates. For example, px0 = -3 and w
    // = 10 on a frame 640 wide give x0 = 0 and x1 = 7.
    const int x0 = std::max(px0, 0), y0 = std::max(py0, 0);
    const int x1 = std::min(px0 + w, f->width), y1 = std::min(py0 + h, f->height);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Maps frame coordinates back into the packed source. It is called only inside the clip
    // rectangle, so the offsets are never negative.
    auto px = [&](int x, int y) { return &rgba[(static_cast<size_t>(y - py0) * w + (x - px0)) * 4]; };
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = x0; x < x1; ++x) {
            const uint8_t* c = px(x, y);
            // The colour terms already carry alpha, because the source is premultiplied. The 16
            // offset is scaled by alpha too, so a transparent pixel adds nothing to the luma under
            // it.
            const double Y = 16.0 * c[3] / 255 + (65.738 * c[0] + 129.057 * c[1] + 25.064 * c[2]) / 256;
            row[x] = static_cast<uint8_t>(std::clamp(Y + row[x] * (255 - c[3]) / 255.0 + 0.5, 0.0, 255.0));
        }
    }
    // Chroma: the mean of the 2x2 luma block under each chroma sample.
    for (int cy = y0 / 2; cy <= (y1 - 1) / 2; ++cy)
        for (int cx = x0 / 2; cx <= (x1 - 1) / 2; ++cx) {
            double U = 0, V = 0, a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = cx * 2 + dx, y = cy * 2 + dy;
                    if (x < x0 || x >= x1 || y < y0 || y >= y1)
                        continue;
                    const uint8_t* c = px(x, y);
                    U += 128.0 * c[3] / 255 + (-37.945 * c[0] - 74.494 * c[1] + 112.439 * c[2]) / 256;
                    V += 128.0 * c[3] / 255 + (112.439 * c[0] - 94.154 * c[1] - 18.285 * c[2]) / 256;
                    a += c[3];
                }
            // The sums are divided by 4 even when fewer samples were added, so a block the picture
            // partly covers blends by its share: two covered pixels of alpha 255 give a = 127.5.
            U /= 4, V /= 4, a /= 4;
            // The chroma planes are half size both ways, so cx and cy index them directly.
            uint8_t* u = f->data[1] + cy * f->linesize[1] + cx;
            uint8_t* v = f->data[2] + cy * f->linesize[2] + cx;
            *u = static_cast<uint8_t>(std::clamp(U + *u * (255 - a) / 255 + 0.5, 0.0, 255.0));
            *v = static_cast<uint8_t>(std::clamp(V + *v * (255 - a) / 255 + 0.5, 0.0, 255.0));
        }
}

namespace {

// The part of picture stretched to dest that falls on visible, unpremultiplied.
QImage visiblePart(const QImage& picture, const QRect& dest, const QRect& visible, PictureScaling scaling)
{
    if (dest.size() == picture.size()) {
        const QImage part = picture.copy(visible.translated(-dest.topLeft()));
        return part.format() == QImage::Format_ARGB32 ? part : part.convertToFormat(QImage::Format_ARGB32);
    }
    // Only what shows is scaled: a picture stretched far beyond the frame costs no more.
    QImage part(visible.size(), QImage::Format_ARGB32_Premultiplied);
    if (part.isNull())
        return part;
    part.fill(Qt::transparent);
    QPainter p(&part);
    // Source mode stores the drawn pixels as they are, instead of composing them over the
    // transparent fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaling == PictureScaling::Smooth);
    // The whole picture is stretched to dest and shifted so that visible's top-left lands at
    // part's origin; whatever falls outside part is dropped.
    p.drawImage(QRect(dest.topLeft() - visible.topLeft(), dest.size()), picture, picture.rect());
    p.end();
    return part.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

void blendPicture(QImage& frame, const QImage& picture, const QRect& dest, int opacity, std::optional<QRgb> key,
                  PictureScaling scaling)
{
    if (frame.isNull() || picture.isNull() || dest.isEmpty())
        return;
    const QRect visible = dest.intersected(frame.rect());
    const uint32_t opacityValue = static_cast<uint32_t>(std::clamp(opacity, 0, 255));
    if (visible.isEmpty() || opacityValue == 0)
        return;
    switch (frame.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        frame = frame.convertToFormat(frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    }
    const QImage part = visiblePart(picture, dest, visible, scaling);
    if (part.isNull())
        return;
    // An RGB32 frame keeps its top byte as it was, and its pixels count as opaque (fa = 255).
    const bool keepFourth = frame.format() == QImage::Format_RGB32;
    const bool premultiplied = frame.format() == QImage::Format_ARGB32_Premultiplied;
    // Only red, green and blue are compared, so the key's alpha byte never matters.
    const QRgb keyRgb = key ? (*key & 0xFFFFFFu) : 0;
    for (int v = 0; v < part.height(); ++v) {
        const auto* o = reinterpret_cast<const QRgb*>(part.constScanLine(v));
        auto* f = reinterpret_cast<QRgb*>(frame.scanLine(visible.top() + v)) + visible.left();
        for (int u = 0; u < part.width(); ++u) {
            const QRgb op = o[u];
            if (key && (op & 0xFFFFFFu) == keyRgb)
                continue;
            // This is the pixel's weight. Opacity 128 over a pixel of alpha 255 gives a = 128;
            // over alpha 0 it gives a = 0, and the pixel is skipped.
            const uint32_t a = opacityValue * uint32_t(qAlpha(op)) / 255;
            if (a == 0)
                continue;
            const QRgb fp = f[u];
            const uint32_t fa = keepFourth ? 255 : uint32_t(qAlpha(fp));
            const uint32_t channels[3] = {uint32_t(qRed(op)), uint32_t(qGreen(op)), uint32_t(qBlue(op))};
            const uint32_t under[3] = {uint32_t(qRed(fp)), uint32_t(qGreen(fp)), uint32_t(qBlue(fp))};
            uint32_t out[3];
            uint32_t outAlpha = fa;
            // A premultiplied frame takes the same formula, because its stored channels already
            // include its alpha.
            if (premultiplied || fa == 255) {
                // Over an opaque pixel this is the plain blend, whole-number exact.
                for (int i = 0; i < 3; ++i)
                    out[i] = (a * channels[i] + (255 - a) * under[i]) / 255;
                outAlpha = (a * 255 + (255 - a) * fa) / 255;
            } else {
                // Over a see-through pixel of an unpremultiplied frame: the colours weighed by
                // what each contributes.
                const uint32_t total = a * 255 + (255 - a) * fa;
                for (int i = 0; i < 3; ++i)
                    out[i] = total ? (a * 255 * channels[i] + (255 - a) * fa * under[i]) / total : 0;
                outAlpha = total / 255;
            }
            const uint32_t fourth = keepFourth ? (fp >> 24) : outAlpha;
            f[u] = (fourth << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
        }
    }
}

}  // namespace media
