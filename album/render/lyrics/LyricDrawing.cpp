#include "album/render/lyrics/LyricDrawing.h"

#include "album/render/overlays/TextPaths.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace album::lyrics {

namespace ov = album::overlays;

namespace {

struct PlacedText {
    QPainterPath path;
    QRect bounds;
};

// How far the outline reaches beyond the glyphs: half the widest pen, and a pixel of antialiasing.
int outlineReach(int shadow)
{
    return std::max(shadow, 0) / 2 + 2;
}

// Where a broken line is cut: at the blank nearest the middle; in text without blanks that is
// written without them (Chinese, Japanese), at the middle; -1 for one long word.
qsizetype breakAt(const QString& text)
{
    const qsizetype middle = text.size() / 2;
    qsizetype best = -1;
    for (qsizetype k = 1; k + 1 < text.size(); ++k)
        if (text[k].isSpace() && (best < 0 || std::abs(k - middle) < std::abs(best - middle)))
            best = k;
    if (best >= 0)
        return best;
    const bool unspaced = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
    if (!unspaced || text.size() < 2)
        return -1;
    return text[middle].isLowSurrogate() ? middle + 1 : middle;
}

// -1 left, 0 centre, 1 right: how the lines of a broken text line up for a position.
int alignmentOf(int position)
{
    switch (position) {
    case 1: case 4: case 7: return -1;
    case 2: case 5: case 8: return 1;
    case 0: case 3: case 6: case 9: return 0;
    default: return -1;
    }
}

// The outline of lines stacked at origin 0,0, lined up as alignment says.
QPainterPath stackedPath(const QFont& font, const QStringList& lines, int alignment)
{
    QList<QPainterPath> paths;
    qreal widest = 0;
    for (const QString& l : lines) {
        paths << ov::textPath(font, l, QPointF(0, 0));
        widest = std::max(widest, paths.last().boundingRect().right());
    }
    QPainterPath out;
    out.setFillRule(Qt::OddEvenFill);
    const qreal step = QFontMetricsF(font).lineSpacing();
    for (qsizetype k = 0; k < paths.size(); ++k) {
        const qreal w = paths[k].boundingRect().right();
        const qreal dx = alignment < 0 ? 0 : alignment > 0 ? widest - w : std::floor((widest - w) / 2);
        out.addPath(paths[k].translated(dx, step * qreal(k)));
    }
    return out;
}

// The text's outline at origin 0,0, fitted to the width it may take: a line wider than that is
// shrunk when a little smaller is enough, otherwise broken onto two lines, and shrunk further
// until it fits. A line is never cut off by the picture's edges.
QPainterPath fittedPath(const LyricTextParams& p, int available)
{
    const QString family = ov::resolveFontFamily(p.fontName);
    QPainterPath one = ov::textPath(ov::overlayFont(family, p.size, p.style), p.text, QPointF(0, 0));
    const int width = ov::integerBounds(one).width();
    if (available <= 0 || width <= available)
        return one;
    constexpr double kShrinkRather = 0.8;  // a line this much narrower keeps one line
    QStringList lines{p.text};
    const qsizetype cut = breakAt(p.text);
    if (double(available) / width < kShrinkRather && cut > 0)
        lines = QStringList{p.text.left(cut).trimmed(), p.text.mid(cut).trimmed()};
    const int align = alignmentOf(p.position);
    int size = p.size;
    QPainterPath path = lines.size() == 1 ? one : stackedPath(ov::overlayFont(family, size, p.style), lines, align);
    for (int w = ov::integerBounds(path).width(); w > available && size > 1; w = ov::integerBounds(path).width()) {
        // Outlines do not scale exactly with the size: step down until the text fits.
        size = std::max(1, std::min(size - 1, int(std::floor(double(size) * available / w))));
        path = stackedPath(ov::overlayFont(family, size, p.style), lines, align);
    }
    return path;
}

// The text's path placed by its position; nothing when it has no ink.
std::optional<PlacedText> placeText(const LyricTextParams& p, int margin)
{
    if (p.text.isEmpty() || p.size < 1)
        return std::nullopt;
    const QPainterPath atOriginPath = fittedPath(p, p.width - 2 * outlineReach(p.shadow));
    const QRect atOrigin = ov::integerBounds(atOriginPath);
    if (atOrigin.isEmpty())
        return std::nullopt;
    const QPoint origin = lyricOrigin(p.position, p.width, p.height, atOrigin, margin);
    PlacedText placed;
    placed.path = atOriginPath.translated(origin);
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
        const int reach = outlineReach(p.shadow);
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
