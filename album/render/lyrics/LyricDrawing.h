#pragma once
// Drawing one lyric line: the text as an outline path at one of nine places, stroked with
// widening translucent dark pens (outline and soft shadow) and filled with a two-colour
// gradient. DrawLyricPreviewText draws the karaoke look: left of a split line in the sung
// colours, right of it in the colours not yet sung.
//
// Positions: 0 bottom centre, 1 bottom left, 2 bottom right, 3 centre, 4 middle left,
// 5 middle right, 6 top centre, 7 top left, 8 top right, 9 centre (the previews), above 9 the
// top-left corner. The bottom and top rows keep a margin of Size pixels (20 in the karaoke
// preview). A font that is not installed is replaced by a CJK-capable one; a direction outside
// 0..3, a size below 1 or a text with no ink draws nothing. A line wider than the area is
// fitted inside it with its outline: shrunk, or broken onto two lines (lined up as its position
// says) and shrunk as far as needed; never cut off at the edges.
// Any thread; nothing is kept between calls.

#include "album/render/lyrics/LyricStyleText.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <cstdint>

class QPainter;

namespace album::lyrics {

struct LyricTextParams {
    QString text;
    QString fontName;
    int width = 0, height = 0;  // the area the position refers to
    int size = 40;              // em height in pixels
    int style = 1;
    int shadow = 3;             // outline passes
    int position = 0;
    uint32_t fColor = 0xFFFFFF, tColor = 0xFFFFFF;            // gradient (not yet sung)
    uint32_t afterfColor = 0xFFFFFF, aftertColor = 0x00FF00;  // sung part (karaoke)
    int direction = 0;
    int alpha = 100;            // percent
};

// The fields of an LRC or karaoke style for a text on a width x height area.
LyricTextParams lyricParams(const LyricStyle& style, const QString& text, int width, int height);

// Where the path's origin goes for a position, given the path's bounds at origin 0,0.
QPoint lyricOrigin(int position, int width, int height, const QRect& atOrigin, int margin);

// False when nothing was drawn. area, when given, receives a rectangle that holds all the ink.
bool DrawLyricText(QPainter& painter, const LyricTextParams& p, QRect* area = nullptr);
bool DrawLyricText(QImage& canvas, const LyricTextParams& p, QRect* area = nullptr);
bool DrawLyricPreviewText(QPainter& painter, const LyricTextParams& p);

// The part of a path left of x (mode 0: points right of x moved onto x) or right of x
// (mode 1: points left of x moved onto x); element kinds are kept, odd-even filling.
QPainterPath CutTextPath(const QPainterPath& path, double x, int mode);

}  // namespace album::lyrics
