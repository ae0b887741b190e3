#pragma once
// The drawing pieces the added texts and the lyric lines share: Windows colour values, fonts
// by family name with a CJK-capable stand-in, text outlines as paths, the two-colour gradient
// along one of four directions and the soft dark outline.
// Everything here is safe on any thread (the font look-up is serialised).

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QPainter;

namespace album::overlays {

// A Windows colour value (0x00BBGGRR) as a colour. System colour values (0x800000nn) resolve
// to the standard colour of that system element; other high bytes are ignored.
QColor windowsColor(uint32_t value, int alpha = 255);

// The family to draw with: the installed family of that name (in any case, with or without the
// foundry), else a family that has Chinese glyphs (WenQuanYi Micro Hei where installed), else
// the default family. Never empty.
QString resolveFontFamily(const QString& name);

// A family name without the foundry Qt adds in brackets when two foundries make one family:
// "C059 [urw]" is "C059".
QString plainFamilyName(const QString& family);

// The installed families a dialog offers: each once, by its plain name, in the font database's
// order; vertical-writing families (names with "@") left out. The picture editor and the
// lyrics dialog list these.
QStringList fontFamilyChoices();

// The font of a family at an em height in pixels and a style 0 regular, 1 bold, 2 italic,
// 3 bold italic (other values regular).
QFont overlayFont(const QString& family, int pixelSize, int style);

// The outline of a one-line text whose line box has its top-left corner at origin.
QPainterPath textPath(const QFont& font, const QString& text, QPointF origin);

// The outline of an added text at an em height of pixelSize in a family and style (as for
// overlayFont), with its line box's top-left corner at (0, 0). The font's outline at one large
// reference size, kept per text and scaled: the font engine's outline at the asked size can move
// by 1/64 pixel with what the engine drew before (its synthetic bold in particular), so the
// editor's preview, the stored picture and every thread draw one outline instead.
QPainterPath addedTextPath(const QString& family, int pixelSize, int style, const QString& text);

// The smallest whole-pixel rectangle around a path.
QRect integerBounds(const QPainterPath& path);

// Gradient axis for a direction over an ink box: 0 top to bottom, 1 left to right, 2 top left
// to bottom right, 3 bottom left to top right (the diagonals offset by (w - h) / 2). Nothing
// for another direction or an empty box: such a text is not drawn.
std::optional<QLinearGradient> directionGradient(int direction, const QRect& box, const QColor& from,
                                                 const QColor& to);

// Opacity percent (clamped to 0..100) as the fill's alpha 0..255 and the outline's 0..62.
int fillAlpha(int percent);
int outlineAlpha(int percent);

// Strokes the path `passes` times with near-black pens 1, 2, ... passes pixels wide at the
// outline alpha, so the edge is darkest at the glyph and fades outward.
void strokeOutline(QPainter& painter, const QPainterPath& path, int passes, int alpha);

}  // namespace album::overlays
