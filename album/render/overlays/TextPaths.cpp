/*
 * Shared helpers for drawing added texts. They turn Windows colour values into colours and find an
 * installed font family by name, with a Chinese-capable fallback. They build text outlines once at
 * a 512-pixel reference size and scale them, round bounds to whole pixels, and draw the
 * four-direction gradient and the layered dark outline. The family look-up and the outline store
 * are function statics, each behind its own mutex, so every thread shares them.
 */
#include "album/render/overlays/TextPaths.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace album::overlays {

namespace {

// The classic Windows colours of the system elements COLOR_SCROLLBAR (0) .. COLOR_MENUBAR (30),
// as 0x00BBGGRR.
constexpr uint32_t kSystemColours[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x544E43, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0xB5B5B5, 0xCC6600,
    0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

}  // namespace

QColor windowsColor(uint32_t value, int alpha)
{
    uint32_t bgr = value & 0xFFFFFF;
    if ((value & 0xFF000000u) == 0x80000000u) {
        const uint32_t index = value & 0xFF;
        bgr = index < std::size(kSystemColours) ? kSystemColours[index] : 0;
    }
    // The low byte is red: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives (0, 0, 255). A system
    // index past the table's end gives black. alpha is clamped to 0..255.
    return QColor(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF), std::clamp(alpha, 0, 255));
}

QString plainFamilyName(const QString& family)
{
    const QString f = family.trimmed();
    // Only a name that ends in ']' with a " [" after its first character is cut: "Sans [xyz]"
    // gives "Sans", while "[xyz]" stays whole.
    if (f.endsWith(QLatin1Char(']'))) {
        const qsizetype open = f.lastIndexOf(QStringLiteral(" ["));
        if (open > 0)
            return f.left(open).trimmed();
    }
    return f;
}

QStringList fontFamilyChoices()
{
    QStringList out;
    for (const QString& f : QFontDatabase::families()) {
        const QString plain = plainFamilyName(f);
        // Two foundries of one family give the same plain name, and the name is listed once.
        if (!plain.isEmpty() && !plain.contains(QLatin1Char('@')) && !out.contains(plain))
            out << plain;
    }
    return out;
}

QString resolveFontFamily(const QString& name)
{
    // Results are keyed by the name exactly as given and kept for the life of the process. A later
    // call for that name does not look at the font database again.
    static std::mutex mutex;
    static QHash<QString, QString> cache;
    std::lock_guard lock(mutex);
    const auto known = cache.constFind(name);
    if (known != cache.constEnd())
        return *known;
    QString chosen;
    const QString wanted = plainFamilyName(name);
    for (const QString& f : QFontDatabase::families()) {
        // The match ignores case, and the installed spelling is returned: "c059" resolves to
        // "C059" where that family is installed.
        if (plainFamilyName(f).compare(wanted, Qt::CaseInsensitive) == 0) {
            chosen = plainFamilyName(f);
            break;
        }
    }
    if (chosen.isEmpty()) {
        // The Chinese family the program's dependencies install comes first.
        QStringList chinese;
        for (const QString& f : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
            chinese << plainFamilyName(f);
        const QString preferred = QStringLiteral("WenQuanYi Micro Hei");
        chosen = chinese.contains(preferred) ? preferred
                 : chinese.isEmpty()         ? QFont().defaultFamily()
                                             : chinese.first();
    }
    // A last resort in case the default family comes back empty.
    if (chosen.isEmpty())
        chosen = QStringLiteral("sans-serif");
    cache.insert(name, chosen);
    return chosen;
}

QFont overlayFont(const QString& family, int pixelSize, int style)
{
    QFont f(family);
    // The pixel size is raised to at least 1, the smallest size QFont accepts.
    f.setPixelSize(std::max(pixelSize, 1));
    f.setBold(style == 1 || style == 3);
    f.setItalic(style == 2 || style == 3);
    f.setKerning(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath textPath(const QFont& font, const QString& text, QPointF origin)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    // addText takes the baseline's start point, so moving down by the ascent puts the top of the
    // line box at origin.
    path.addText(origin + QPointF(0, QFontMetricsF(font).ascent()), font, text);
    return path;
}

QPainterPath addedTextPath(const QString& family, int pixelSize, int style, const QString& text)
{
    constexpr int kReference = 512;
    static std::mutex mutex;
    static QHash<QString, QPainterPath> outlines;
    // The pixel size is not part of the key. One reference outline serves every size of the same
    // family, style and text.
    const QString key = family + QChar(0x1F) + QString::number(style) + QChar(0x1F) + text;
    QPainterPath outline;
    {
        std::lock_guard lock(mutex);
        const auto known = outlines.constFind(key);
        if (known != outlines.constEnd()) {
            outline = *known;
        } else {
            outline = textPath(overlayFont(family, kReference, style), text, QPointF(0, 0));
            // At 1024 stored outlines the store is emptied wholesale before the new one goes in.
            if (outlines.size() >= 1024)
                outlines.clear();
            outlines.insert(key, outline);
        }
    }
    // The reference outline is scaled down to the asked size: 64 pixels gives k = 64 / 512 =
    // 0.125. The scaling runs outside the lock on the copied path.
    const double k = double(std::max(pixelSize, 1)) / kReference;
    return QTransform::fromScale(k, k).map(outline);
}

QRect integerBounds(const QPainterPath& path)
{
    const QRectF r = path.boundingRect();
    if (r.isEmpty())
        return {};
    const int x = int(std::floor(r.left())), y = int(std::floor(r.top()));
    // The left and top edges round down and the right and bottom edges round up: 2.3..7.1 across
    // gives x 2 and width 6.
    return QRect(x, y, int(std::ceil(r.right())) - x, int(std::ceil(r.bottom())) - y);
}

std::optional<QLinearGradient> directionGradient(int direction, const QRect& box, const QColor& from,
                                                 const QColor& to)
{
    if (box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    const int x = box.x(), y = box.y(), w = box.width(), h = box.height();
    // The diagonals shift their end points by d. With w 100 and h 40, d is 30, and direction 2
    // runs from (x, y − 30) to (x + 100, y + 30).
    const int d = (w - h) / 2;
    QPointF p1, p2;
    switch (direction) {
    case 0:
        p1 = QPointF(x, y);
        p2 = QPointF(x, y + h);
        break;
    case 1:
        p1 = QPointF(x, y);
        p2 = QPointF(x + w, y);
        break;
    case 2:
        p1 = QPointF(x, y - d);
        p2 = QPointF(x + w, y + d);
        break;
    case 3:
        p1 = QPointF(x, y + d);
        p2 = QPointF(x + w, y - d);
        break;
    default:
        return std::nullopt;
    }
    QLinearGradient g(p1, p2);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    // Beyond its two points the gradient repeats, as a tiled gradient brush does.
    g.setSpread(QGradient::RepeatSpread);
    return g;
}

int fillAlpha(int percent)
{
    // 50 percent gives 127, and 100 or more gives 255.
    return std::clamp(percent, 0, 100) * 255 / 100;
}

int outlineAlpha(int percent)
{
    // 50 percent gives 31, and 100 gives 62.
    return std::clamp(percent, 0, 100) * 62 / 100;
}

void strokeOutline(QPainter& painter, const QPainterPath& path, int passes, int alpha)
{
    // A pass count of 0 or less draws nothing. Every pen has the same alpha, so pixels near the
    // glyph, which all the pens cover, build up the most darkness.
    for (int k = 1; k <= passes; ++k) {
        QPen pen(QColor(0, 2, 2, alpha), k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
}

}  // namespace album::overlays
