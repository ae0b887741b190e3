#pragma once
// A picture's added texts, added pictures and rim, and the editor's selection state.
//
// AddTexts and AddImages hold entries "|%|" flag "&" body, flag "1" enabled and "0" disabled;
// entries are drawn in the order they stand (a later one on top) and only when enabled.
//   text body:  text "|&|" left "&" top "&" font "&" size "&" outline "&" colour1 "&" colour2
//               "&" style(one digit) "&" direction(one digit) ["&" alpha percent]
//   image body: file "|&|" left "&" top "&" width% "&" height% ["&" alpha percent]
// Colours are Windows colour values; an absent or unreadable alpha means 100. Indexes of the
// editor's selection count enabled entries only. Added pictures and rims are read as seen
// (media::PictureReader); an added picture's natural size is its size as seen.
//
// The routines draw only what they are given; composePicture (PictureComposition.h) fixes
// the order. Drawing stops at the first entry that cannot be read (a field that is not a
// number, a picture file that cannot be opened) and says so; the entries before it stay drawn.
// A font that is not installed is replaced by a CJK-capable one for that text alone. Opacity
// is clamped to 0..100 percent. A direction outside 0..3 or a text with no ink draws nothing.
// Main thread or a worker; each call uses only what it is given.

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <mutex>

class QPainter;

namespace album::overlays {

// Whether an overlay string holds an enabled entry (hasAddText / hasAddImage).
bool hasEnabledEntry(const QString& overlays);

// The bodies of the enabled entries, in order.
QStringList enabledBodies(const QString& overlays);

struct AddTextEntry {
    QString text;
    int left = 0, top = 0;
    QString fontName;
    int size = 0;
    int outline = 0;
    uint32_t colour1 = 0, colour2 = 0;
    int style = 0;
    int direction = 0;
    int alpha = 100;
};

struct AddImageEntry {
    QString file;
    int left = 0, top = 0;
    int widthPercent = 100, heightPercent = 100;
    int alpha = 100;
};

// Pictures read from their files, kept while a file keeps its size and time, so a preview that
// is redrawn many times a second reads each added picture and rim once. Safe to share between
// threads (the pictures it hands out are only read).
class PictureFileCache {
public:
    // The picture of a file, or a null image and the error text.
    QImage read(const QString& file, QString& error);

private:
    std::mutex mutex_;  // guards entries_
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        QImage image;
    };
    QHash<QString, Entry> entries_;
};

// One entry's body, or an error text naming the field that is not a number.
struct ParsedText { AddTextEntry entry; QString error; };
struct ParsedImage { AddImageEntry entry; QString error; };
ParsedText parseAddText(const QString& body);
ParsedImage parseAddImage(const QString& body);

// A rectangle by its four sides (right and bottom are the far edges, not the last pixels).
struct SideRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SideRect&) const = default;
};

// The picture editor's selection and drag state, read and written by the renderers. The
// defaults are those of a plain picture (nothing selected, nothing dragged).
struct EditorOverlayState {
    double PreviewScale = 1.0;
    int SelectedText = -1;
    bool TextDragging = false;
    QRect SelectedTextBox;           // left, top, width, height in preview pixels
    int SelectedImage = -1;
    bool ImageMoving = false;
    bool ImageResizing = false;
    SideRect SelectedImageRect;      // preview pixels, picture area coordinates
    QSize SelectedImageSize;
    QSize SelectedImageNaturalSize;
    std::array<QPoint, 8> HandlePoints{};
};

// The eight handles around the selected image: corners and side middles, counter-clockwise
// from the top-left corner down the left side.
void CalcHandlePoints(EditorOverlayState& state);

// What a drawing routine did: the entries drawn, and the reason it stopped early.
struct OverlayResult {
    int drawn = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Draws the enabled added texts; left, top, size and outline are divided by scale (1 on the
// picture itself, PreviewScale in the editor's preview).
OverlayResult DrawAddTexts(QImage& canvas, const QString& texts, double scale = 1.0,
                           EditorOverlayState* state = nullptr);

// Draws the enabled added pictures, each with its own transparency times its opacity
// (media::blendPicture, as the converter lays its picture overlay); in preview mode positions and
// sizes are divided by PreviewScale, the selection is tracked and the image being moved or
// resized is left out.
OverlayResult DrawAddImages(QImage& bitmap, const QString& images, bool preview = false,
                            EditorOverlayState* state = nullptr, PictureFileCache* cache = nullptr);

// Stretches the rim picture over the whole bitmap; its transparent parts leave the picture.
OverlayResult DrawEdgeImage(QImage& bitmap, const QString& pngFile, PictureFileCache* cache = nullptr);

}  // namespace album::overlays
