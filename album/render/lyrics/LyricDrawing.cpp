#include "album/render/lyrics/LyricDrawing.h"

#include "album/render/overlays/TextPaths.h"

#include <QPainter>

#include <algorithm>

namespace album::lyrics {

namespace ov = album::overlays;

namespace {

struct PlacedText {
    QPainterPath path;
    QRect bounds;
};

// The text's path placed by its position; nothing when it has no ink.
std::optional<PlacedText> placeText(const LyricTextParams& p, int margin)
{
    if (p.text.isEmpty() || p.size < 1)
        return std::nullopt;
    const QFont font = ov::overlayFont(ov::resolveFontFamily(p.fontName), p.size, p.style);
    const QRect atOrigin = ov::integerBounds(ov::textPath(font, p.text, QPointF(0, 0)));
    if (atOrigin.isEmpty())
        return std::nullopt;
    const QPoint origin = lyricOrigin(p.position, p.width, p.height, atOrigin, margin);
    PlacedText placed;
    placed.path = ov::textPath(font, p.text, origin);
    placed.bounds = ov::integerBounds(placed.path);
    if (placed.bounds.isEmpty())
        return std::nullopt;
    return placed;
}

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

}  // namespace

LyricTextParams lyricParams(const LyricStyle& style, const QString& text, int width, int height)
{
    LyricTextParams p;
    p.text = text;
    p.fontName = style.Name;
    p.width = width;
    p.height = height;
    p.size = style.Size;
    p.style = style.Style;
    p.shadow = style.Shadow;
    p.position = style.Position;
    p.fColor = style.fColor;
    p.tColor = style.tColor;
    p.afterfColor = style.AfterfColor;
    p.aftertColor = style.AftertColor;
    p.direction = style.Direction;
    p.alpha = style.AlphaValue;
    return p;
}

QPoint lyricOrigin(int position, int width, int height, const QRect& b, int margin)
{
    const int bx = b.x(), by = b.y(), bw = b.width(), bh = b.height();
    const int centreX = (width - bw) / 2 - bx;
    const int rightX = width - bw - 2 * bx;
    const int bottomY = height - bh - margin;
    const int middleY = (height - bh) / 2 - by;
    switch (position) {
    case 0: return {centreX, bottomY};
    case 1: return {0, bottomY};
    case 2: return {rightX, bottomY};
    case 3: return {centreX, middleY};
    case 4: return {0, middleY};
    case 5: return {rightX, middleY};
    case 6: return {centreX, margin};
    case 7: return {0, margin};
    case 8: return {rightX, margin};
    case 9: return {centreX, middleY};
    default: return {0, 0};
    }
}

bool DrawLyricText(QPainter& painter, const LyricTextParams& p, QRect* area)
{
    const auto placed = placeText(p, p.size);
    if (!placed)
        return false;
    const int a = ov::fillAlpha(p.alpha);
    const auto brush = ov::directionGradient(p.direction, placed->bounds, ov::windowsColor(p.fColor, a),
                                             ov::windowsColor(p.tColor, a));
    if (!brush)
        return false;
    painter.save();
    prepare(painter);
    ov::strokeOutline(painter, placed->path, p.shadow, ov::outlineAlpha(p.alpha));
    painter.fillPath(placed->path, *brush);
    painter.restore();
    if (area) {
        // The widest pen reaches half its width beyond the glyphs; antialiasing one more pixel.
        const int reach = std::max(p.shadow, 0) / 2 + 2;
        *area = placed->bounds.adjusted(-reach, -reach, reach, reach);
    }
    return true;
}

bool DrawLyricText(QImage& canvas, const LyricTextParams& p, QRect* area)
{
    if (canvas.isNull())
        return false;
    QPainter painter(&canvas);
    return DrawLyricText(painter, p, area);
}

bool DrawLyricPreviewText(QPainter& painter, const LyricTextParams& p)
{
    constexpr int kPreviewMargin = 20;
    const auto placed = placeText(p, kPreviewMargin);
    if (!placed)
        return false;
    const int a = ov::fillAlpha(p.alpha);
    const auto waiting = ov::directionGradient(p.direction, placed->bounds, ov::windowsColor(p.fColor, a),
                                               ov::windowsColor(p.tColor, a));
    const auto sung = ov::directionGradient(p.direction, placed->bounds, ov::windowsColor(p.afterfColor, a),
                                            ov::windowsColor(p.aftertColor, a));
    if (!waiting || !sung)
        return false;
    painter.save();
    prepare(painter);
    ov::strokeOutline(painter, placed->path, p.shadow, ov::outlineAlpha(p.alpha));
    const QRect& b = placed->bounds;
    const double split = b.width() / 2 + b.x() + p.size / 2;
    painter.fillPath(CutTextPath(placed->path, split, 1), *waiting);
    painter.fillPath(CutTextPath(placed->path, split, 0), *sung);
    painter.restore();
    return true;
}

QPainterPath CutTextPath(const QPainterPath& path, double x, int mode)
{
    auto cut = [x, mode](QPointF pt) {
        if (mode == 0 && pt.x() > x)
            pt.setX(x);
        else if (mode != 0 && pt.x() < x)
            pt.setX(x);
        return pt;
    };
    QPainterPath out;
    out.setFillRule(Qt::OddEvenFill);
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(cut(e));
            break;
        case QPainterPath::LineToElement:
            out.lineTo(cut(e));
            break;
        case QPainterPath::CurveToElement:
            if (k + 2 < path.elementCount()) {
                out.cubicTo(cut(e), cut(path.elementAt(k + 1)), cut(path.elementAt(k + 2)));
                k += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

}  // namespace album::lyrics
