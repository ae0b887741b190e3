/*
 * Parses the added-text and added-picture overlay strings and draws their enabled entries onto an
 * image, and stretches a rim picture over a whole image. enabledBodies cuts a string into entry
 * bodies. parseAddText and parseAddImage split each body into fields through FieldReader, which
 * keeps only the first unreadable field's message. DrawAddTexts and DrawAddImages go through the
 * bodies in order and stop at the first parse or read failure, returning that error with the count
 * drawn so far. In preview, positions and sizes are divided by a scale, the selected entry's box
 * or handle points go into the editor state, and a dragged entry is skipped. PictureFileCache
 * rereads a file only when its time or size changes.
 */
#include "album/render/overlays/Overlays.h"

#include "album/render/overlays/TextPaths.h"
#include "platform/media/pictures/PictureBlend.h"
#include "platform/media/pictures/PictureReader.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace album::overlays {

namespace {

// An entry starts after kEntryMark. Its free text or file name runs up to the first kTextEnd, so
// it may hold '&', and the numeric fields after it are split on '&'.
const QString kEntryMark = QStringLiteral("|%|");
const QString kTextEnd = QStringLiteral("|&|");

// Rounds toward zero, not down: 7 / 2 gives 3 and -7 / 2 gives -3. A zero, negative or NaN scale
// counts as 1. The quotient is clamped to the int range before conversion.
int truncDiv(long long v, double scale)
{
    if (!(scale > 0))
        scale = 1.0;
    const double r = std::trunc(double(v) / scale);
    return int(std::clamp(r, -2147483647.0, 2147483647.0));
}

void preparePainter(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// Reads fields of one body in order, naming the first one that is not a number.
class FieldReader {
public:
    FieldReader(const QString& what, const QString& body) : what_(what), body_(body) {}
    // Surrounding spaces are ignored. A field that fails gives 0, so parsing runs on, but only the
    // first failure's message is kept; the caller looks at error once all fields are read.
    long long number(const QString& field, const char* name)
    {
        bool ok = false;
        const long long v = field.trimmed().toLongLong(&ok);
        if (!ok && error.isEmpty())
            error = QStringLiteral("The %1 \"%2\" has an unreadable %3 (\"%4\").")
                        .arg(what_, body_, QLatin1String(name), field);
        return ok ? v : 0;
    }
    // Follows the same first-message-wins rule as number, so an earlier unreadable field is not
    // overwritten.
    void missing(const char* name)
    {
        if (error.isEmpty())
            error = QStringLiteral("The %1 \"%2\" has no %3.").arg(what_, body_, QLatin1String(name));
    }
    QString error;

private:
    QString what_;
    QString body_;
};

// rest holds every field after the required ones, joined back with '&'. "80" gives 80, "80&x"
// cannot be read and gives 100. The value is not clamped here; the drawing code clamps it.
int optionalAlpha(const QStringList& rest)
{
    if (rest.isEmpty())
        return 100;
    bool ok = false;
    const int v = rest.join(QLatin1Char('&')).trimmed().toInt(&ok);
    return ok ? v : 100;
}

// With a cache, the cache does the reading, and it calls back here without one. error is written
// only when the read fails and is left untouched on success.
QImage readPicture(const QString& file, QString& error, PictureFileCache* cache = nullptr)
{
    if (cache)
        return cache->read(file, error);
    // Read by the one rule, as the editor's drag image is: an added picture's natural size, which
    // its width and height percents and the editor's handles refer to, is the same everywhere.
    QString reason;
    QImage img = media::readPicture(file, &reason);
    if (img.isNull())
        error = QStringLiteral("The picture \"%1\" cannot be opened: %2").arg(file, reason);
    return img;
}

}  // namespace

// The lock is taken before the file is checked, so the check and the reread cannot interleave with
// another thread's.
QImage PictureFileCache::read(const QString& file, QString& error)
{
    // Held while reading, so a picture several threads ask for at once is read once.
    std::lock_guard<std::mutex> lock(mutex_);
    const QFileInfo info(file);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    const auto found = entries_.constFind(file);
    // A stored image is reused only while the file still exists and both its modification time and
    // its size match what was stored.
    if (found != entries_.constEnd() && info.exists() && found->modified == modified && found->size == size)
        return found->image;
    QImage image = readPicture(file, error);
    // A failed read drops any stale entry, so the next call tries the file again instead of
    // returning an old picture.
    if (image.isNull())
        entries_.remove(file);
    else
        entries_.insert(file, Entry{modified, size, image});
    return image;
}

// Looks for the mark followed by the enabled flag and its separator anywhere in the string:
// "|%|0&a|%|1&b" holds one.
bool hasEnabledEntry(const QString& overlays)
{
    return overlays.contains(QStringLiteral("|%|1&"));
}

QStringList enabledBodies(const QString& overlays)
{
    QStringList bodies;
    // Piece 0 is whatever comes before the first mark and is never a body. For
    // "|%|1&A|%|0&B|%|1&C" the bodies are "A" and "C", and the editor's selection indexes count
    // these two.
    const QStringList pieces = overlays.split(kEntryMark);
    for (qsizetype k = 1; k < pieces.size(); ++k)
        if (pieces[k].startsWith(QStringLiteral("1&")))
            bodies << pieces[k].mid(2);
    return bodies;
}

ParsedText parseAddText(const QString& body)
{
    ParsedText out;
    FieldReader r(QStringLiteral("added text"), body);
    const qsizetype end = body.indexOf(kTextEnd);
    if (end < 0) {
        r.missing("end of text");
        out.error = r.error;
        return out;
    }
    AddTextEntry& e = out.entry;
    e.text = body.left(end);
    const QStringList f = body.mid(end + kTextEnd.size()).split(QLatin1Char('&'));
    static const char* const kNames[] = {"left", "top", "font", "size", "outline", "colour 1", "colour 2",
                                         "font style", "direction"};
    // split always yields at least one field, so the index names the first absent field. With 5
    // fields, kNames[5] reports the missing "colour 1".
    if (f.size() < 9) {
        r.missing(kNames[f.size()]);
        out.error = r.error;
        return out;
    }
    e.left = int(r.number(f[0], "left"));
    e.top = int(r.number(f[1], "top"));
    e.fontName = f[2];
    e.size = int(r.number(f[3], "size"));
    e.outline = int(r.number(f[4], "outline"));
    e.colour1 = uint32_t(r.number(f[5], "colour 1"));
    e.colour2 = uint32_t(r.number(f[6], "colour 2"));
    // Only the first character is read, so "1x" gives 1 and an empty field is unreadable.
    e.style = int(r.number(f[7].left(1), "font style"));
    e.direction = int(r.number(f[8].left(1), "direction"));
    e.alpha = optionalAlpha(f.mid(9));
    out.error = r.error;
    return out;
}

ParsedImage parseAddImage(const QString& body)
{
    ParsedImage out;
    FieldReader r(QStringLiteral("added picture"), body);
    const qsizetype end = body.indexOf(kTextEnd);
    if (end < 0) {
        r.missing("end of file name");
        out.error = r.error;
        return out;
    }
    AddImageEntry& e = out.entry;
    e.file = body.left(end);
    const QStringList f = body.mid(end + kTextEnd.size()).split(QLatin1Char('&'));
    static const char* const kNames[] = {"left", "top", "width percent", "height percent"};
    // As for texts: with 2 fields present, kNames[2] reports the missing "width percent".
    if (f.size() < 4) {
        r.missing(kNames[f.size()]);
        out.error = r.error;
        return out;
    }
    e.left = int(r.number(f[0], "left"));
    e.top = int(r.number(f[1], "top"));
    e.widthPercent = int(r.number(f[2], "width percent"));
    e.heightPercent = int(r.number(f[3], "height percent"));
    e.alpha = optionalAlpha(f.mid(4));
    out.error = r.error;
    return out;
}

void CalcHandlePoints(EditorOverlayState& state)
{
    const SideRect& r = state.SelectedImageRect;
    // Midpoints use integer division: left 10 and right 21 give mx 15.
    const int mx = r.left + (r.right - r.left) / 2;
    const int my = r.top + (r.bottom - r.top) / 2;
    state.HandlePoints = {QPoint(r.left, r.top),  QPoint(r.left, my),   QPoint(r.left, r.bottom),
                          QPoint(mx, r.bottom),   QPoint(r.right, r.bottom), QPoint(r.right, my),
                          QPoint(r.right, r.top), QPoint(mx, r.top)};
}

OverlayResult DrawAddTexts(QImage& canvas, const QString& texts, double scale, EditorOverlayState* state)
{
    OverlayResult result;
    const QStringList bodies = enabledBodies(texts);
    if (bodies.isEmpty() || canvas.isNull())
        return result;
    QPainter p(&canvas);
    preparePainter(p);
    // counter counts enabled entries, including skipped ones, so it lines up with SelectedText.
    int counter = -1;
    for (const QString& body : bodies) {
        ++counter;
        const ParsedText parsed = parseAddText(body);
        if (!parsed.error.isEmpty()) {
            result.error = parsed.error;
            return result;
        }
        const AddTextEntry& e = parsed.entry;
        const bool selected = state && counter == state->SelectedText;
        // The text being dragged is left out before its box is updated, so SelectedTextBox keeps
        // its last value during the drag.
        if (selected && state->TextDragging)
            continue;
        const int left = truncDiv(e.left, scale), top = truncDiv(e.top, scale);
        const int size = truncDiv(e.size, scale), outline = truncDiv(e.outline, scale);
        // Scaling can shrink a size to nothing: size 3 at scale 4 truncates to 0, and the text is
        // skipped.
        if (size <= 0 || e.text.isEmpty())
            continue;
        const QPainterPath shape = addedTextPath(resolveFontFamily(e.fontName), size, e.style, e.text);
        // The ink box of the outline at origin usually starts away from (0, 0) because of ascent
        // and side bearings. Its offset is subtracted below.
        const QRect atOrigin = integerBounds(shape);
        if (selected)
            state->SelectedTextBox = QRect(left, top, atOrigin.width(), atOrigin.height());
        // The ink box's top-left corner lands on (left, top).
        const QPainterPath path = shape.translated(left - atOrigin.x(), top - atOrigin.y());
        // The gradient spans the ink box after the move. A direction outside 0..3 or an empty box
        // gives none, and the text is skipped.
        const auto gradient = directionGradient(e.direction, integerBounds(path),
                                                windowsColor(e.colour1, fillAlpha(e.alpha)),
                                                windowsColor(e.colour2, fillAlpha(e.alpha)));
        if (!gradient)
            continue;
        // The outline pens are drawn first, so the fill covers their inner halves and the dark
        // edge shows only outside the glyphs.
        strokeOutline(p, path, outline, outlineAlpha(e.alpha));
        p.fillPath(path, *gradient);
        ++result.drawn;
    }
    return result;
}

OverlayResult DrawAddImages(QImage& bitmap, const QString& images, bool preview, EditorOverlayState* state,
                            PictureFileCache* cache)
{
    OverlayResult result;
    const QStringList bodies = enabledBodies(images);
    if (bodies.isEmpty() || bitmap.isNull())
        return result;
    // The divisor differs from 1 only in preview mode with a state that carries a positive
    // PreviewScale.
    const double s = preview && state && state->PreviewScale > 0 ? state->PreviewScale : 1.0;
    int counter = -1;
    for (const QString& body : bodies) {
        ++counter;
        const ParsedImage parsed = parseAddImage(body);
        if (!parsed.error.isEmpty()) {
            result.error = parsed.error;
            return result;
        }
        const AddImageEntry& e = parsed.entry;
        // A file that cannot be read ends the whole pass, with its message already in
        // result.error.
        const QImage img = readPicture(e.file, result.error, cache);
        if (img.isNull())
            return result;
        const long long natW = img.width(), natH = img.height();
        // Sizes use integer percent arithmetic: 640 pixels at 50% give 320. A negative percent
        // clamps to 0, and the entry is skipped further down.
        const int W = int(std::clamp(natW * e.widthPercent / 100, 0LL, 1LL << 30));
        const int H = int(std::clamp(natH * e.heightPercent / 100, 0LL, 1LL << 30));
        const bool selected = state && counter == state->SelectedImage;
        if (selected) {
            state->SelectedImageSize = QSize(W, H);
            state->SelectedImageNaturalSize = QSize(int(natW), int(natH));
            // The selection rectangle and handles are refreshed even while the image is being
            // moved or resized. Only its drawing is left out below.
            if (preview) {
                SideRect& r = state->SelectedImageRect;
                r.left = truncDiv(e.left, s);
                r.top = truncDiv(e.top, s);
                // Width and height are divided on their own and added to the divided corner: left
                // 301, W 100 and s 2 give left 150 and right 200.
                r.right = r.left + truncDiv(W, s);
                r.bottom = r.top + truncDiv(H, s);
                CalcHandlePoints(*state);
            }
        }
        if (preview && selected && (state->ImageMoving || state->ImageResizing))
            continue;
        const QRect dest = preview ? QRect(truncDiv(e.left, s), truncDiv(e.top, s), truncDiv(W, s), truncDiv(H, s))
                                   : QRect(e.left, e.top, W, H);
        if (dest.width() <= 0 || dest.height() <= 0)
            continue;
        // The converter's picture overlay is laid by the same routine.
        media::blendPicture(bitmap, img, dest, std::clamp(e.alpha, 0, 100) * 255 / 100, std::nullopt,
                            media::PictureScaling::Smooth);
        ++result.drawn;
    }
    return result;
}

OverlayResult DrawEdgeImage(QImage& bitmap, const QString& pngFile, PictureFileCache* cache)
{
    OverlayResult result;
    const QImage rim = readPicture(pngFile, result.error, cache);
    // A rim that cannot be read returns its error. A null bitmap returns with nothing drawn and no
    // error.
    if (rim.isNull() || bitmap.isNull())
        return result;
    media::blendPicture(bitmap, rim, bitmap.rect(), 255, std::nullopt, media::PictureScaling::Smooth);
    result.drawn = 1;
    return result;
}

}  // namespace album::overlays
