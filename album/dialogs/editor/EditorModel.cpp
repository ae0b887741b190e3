/*
 * Converts between a picture record and the editor's controls. Overlay strings are split into rows
 * and rebuilt, and text and picture bodies are parsed field by field with defaults and rebuilt in
 * the same field order. The display-mode row maps to and from the stored motion pair, and preview
 * coordinates become picture coordinates. writeBack and choicesOf are the two directions of the
 * record-to-controls mapping. copyChosen carries the Apply to All items from one record to
 * another, and steppedRow wraps Previous and Next around the list.
 */
#include "album/dialogs/editor/EditorModel.h"

#include "album/render/overlays/PictureComposition.h"
#include "album/render/pictures/PictureLoading.h"
#include "album/render/texts/AlbumTexts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace album::editor {

namespace {

// An overlay string is a run of entries, each starting with this mark and a '1' or '0' enabled
// flag. Within an entry the text or file name ends at kTextEnd, and the fields after it are
// separated by '&', as in "|%|1&Hi|&|10&10&...".
const QString kEntryMark = QStringLiteral("|%|");
const QString kTextEnd = QStringLiteral("|&|");

// Rounds toward zero and clamps to int; NaN and infinities give 0, and the lower bound is one
// above the int minimum.
int clampToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min() + 1),
                          double(std::numeric_limits<int>::max())));
}

// The fields after the "|&|" of a body, or nothing when it has none.
QStringList fieldsOf(const QString& body, QString* head)
{
    // Only the first kTextEnd splits. A body without it yields no fields, so textControls and
    // imageControls fall back to all their defaults.
    const qsizetype end = body.indexOf(kTextEnd);
    if (end < 0) {
        *head = body;
        return {};
    }
    *head = body.left(end);
    return body.mid(end + kTextEnd.size()).split(QLatin1Char('&'));
}

// A missing or non-numeric field gives the fallback; " 25 " is trimmed and read as 25, while "abc"
// gives the fallback.
long long numberOr(const QStringList& f, int i, long long fallback)
{
    if (i >= f.size())
        return fallback;
    bool ok = false;
    const long long v = f[i].trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

// Values outside int are clamped rather than wrapped: "9999999999" gives the int maximum.
int intOr(const QStringList& f, int i, int fallback)
{
    return int(std::clamp<long long>(numberOr(f, i, fallback), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

}  // namespace

// Maps the stored motion pair to a display-mode row, computed as LenDirection plus 10 for kind 1,
// plus 1 for kind 2 and plus 18 for kind 3. Kind 0, unknown kinds and rows outside kDisplayRows
// give row 0. PushPullLen 1 with LenDirection 3 gives row 13.
int displayRow(uint8_t pushPullLen, uint8_t lenDirection)
{
    int row = 0;
    switch (pushPullLen) {
    case 1:
        row = lenDirection + 10;
        break;
    case 2:
        row = lenDirection + 1;
        break;
    case 3:
        row = lenDirection + 18;
        break;
    default:
        return 0;
    }
    return row >= 0 && row < kDisplayRows ? row : 0;
}

// Reverse of displayRow: rows 1 to 9 give kind 2 with directions 0 to 8, rows 10 to 18 kind 1 with
// 0 to 8, and rows 19 to 26 kind 3 with 1 to 8. Any other row gives kind 0 and keeps the current
// direction, so row 13 gives {1, 3}.
Motion motionOfRow(int row, uint8_t currentDirection)
{
    if (row >= 1 && row <= 9)
        return {2, uint8_t(row - 1)};
    if (row >= 10 && row <= 18)
        return {1, uint8_t(row - 10)};
    if (row >= 19 && row <= 26)
        return {3, uint8_t(row - 18)};
    return {0, currentDirection};
}

// Either mark or any single '&' counts, so a text containing '&' on its own is refused too.
bool containsSeparator(const QString& text)
{
    return text.contains(kEntryMark) || text.contains(kTextEnd) || text.contains(QLatin1Char('&'));
}

// Fields are read in this order: left, top, font, size, outline, colour1, colour2, style,
// direction, alpha. A body with no fields gives position 10,10, an empty font, size 40, outline 3,
// style 1, direction 0 and alpha 100.
TextControls textControls(const QString& body)
{
    TextControls c;
    const QStringList f = fieldsOf(body, &c.text);
    c.left = intOr(f, 0, 10);
    c.top = intOr(f, 1, 10);
    if (f.size() > 2)
        c.font = f[2];
    c.size = intOr(f, 3, 40);
    c.outline = intOr(f, 4, 3);
    c.colour1 = uint32_t(numberOr(f, 5, 16777215));
    c.colour2 = uint32_t(numberOr(f, 6, 12810270));
    // Only the first character of style and direction is read, so "12" reads as 1, and a non-digit
    // first character gives the default.
    c.style = f.size() > 7 ? intOr(QStringList{f[7].left(1)}, 0, 1) : 1;
    c.direction = f.size() > 8 ? intOr(QStringList{f[8].left(1)}, 0, 0) : 0;
    c.alpha = intOr(f, 9, 100);
    return c;
}

// Fields are left, top, width percent, height percent and alpha; missing ones default to 10, 10,
// 100, 100 and 100.
ImageControls imageControls(const QString& body)
{
    ImageControls c;
    const QStringList f = fieldsOf(body, &c.file);
    c.left = intOr(f, 0, 10);
    c.top = intOr(f, 1, 10);
    c.widthPercent = intOr(f, 2, 100);
    c.heightPercent = intOr(f, 3, 100);
    c.alpha = intOr(f, 4, 100);
    return c;
}

// Writes all ten fields in the order textControls reads them, with the colours as unsigned
// decimals.
QString textBody(const TextControls& c)
{
    return c.text + kTextEnd +
           QStringList{QString::number(c.left), QString::number(c.top), c.font, QString::number(c.size),
                       QString::number(c.outline), QString::number(c.colour1), QString::number(c.colour2),
                       QString::number(c.style), QString::number(c.direction), QString::number(c.alpha)}
               .join(QLatin1Char('&'));
}

QString imageBody(const ImageControls& c)
{
    return c.file + kTextEnd +
           QStringList{QString::number(c.left), QString::number(c.top), QString::number(c.widthPercent),
                       QString::number(c.heightPercent), QString::number(c.alpha)}
               .join(QLatin1Char('&'));
}

// The caption is the head before kTextEnd; for pictures only its file name, so "dir/b.png|&|..."
// shows "b.png".
QString OverlayList::captionOf(OverlayKind kind, const QString& body)
{
    const qsizetype end = body.indexOf(kTextEnd);
    const QString head = end < 0 ? body : body.left(end);
    return kind == OverlayKind::Image ? QFileInfo(head).fileName() : head;
}

// Anything before the first entry mark is dropped. Each entry's first character is its flag, with
// only '1' meaning enabled, and one '&' after it is skipped. The first enabled row becomes
// selected, or none when no row is enabled.
void OverlayList::load(const QString& overlays)
{
    rows_.clear();
    selected_ = -1;
    const QStringList pieces = overlays.split(kEntryMark);
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        const QString& entry = pieces[k];
        OverlayRow row;
        row.checked = entry.startsWith(QLatin1Char('1'));
        row.body = entry.mid(1);
        if (row.body.startsWith(QLatin1Char('&')))
            row.body.remove(0, 1);
        row.caption = captionOf(kind_, row.body);
        rows_ << row;
    }
    for (int r = 0; r < count(); ++r)
        if (rows_[r].checked) {
            selected_ = r;
            break;
        }
}

QString OverlayList::build() const
{
    QString out;
    for (const OverlayRow& r : rows_)
        out += kEntryMark + (r.checked ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('&') + r.body;
    return out;
}

bool OverlayList::hasEnabled() const
{
    return std::any_of(rows_.begin(), rows_.end(), [](const OverlayRow& r) { return r.checked; });
}

// Gives the selected row's position counting enabled rows only, or -1 when nothing enabled is
// selected. With rows off, on, on and row 2 selected, n reaches 2 and the result is 1.
int OverlayList::selectedEnabledIndex() const
{
    if (selected_ < 0 || selected_ >= count() || !rows_[selected_].checked)
        return -1;
    int n = 0;
    for (int r = 0; r <= selected_; ++r)
        n += rows_[r].checked ? 1 : 0;
    return n - 1;
}

void OverlayList::select(int row)
{
    // An out-of-range row clears the selection.
    selected_ = row >= 0 && row < count() ? row : -1;
}

void OverlayList::setChecked(int row, bool checked)
{
    if (row >= 0 && row < count())
        rows_[row].checked = checked;
}

int OverlayList::add(const QString& body)
{
    // New rows are appended enabled and become the selection.
    rows_ << OverlayRow{captionOf(kind_, body), body, true};
    selected_ = count() - 1;
    return selected_;
}

void OverlayList::setSelectedBody(const QString& body)
{
    if (selected_ < 0)
        return;
    rows_[selected_].body = body;
    rows_[selected_].caption = captionOf(kind_, body);
}

void OverlayList::removeSelected()
{
    if (selected_ < 0)
        return;
    rows_.removeAt(selected_);
    // After removal nothing is selected.
    selected_ = -1;
}

void OverlayList::moveSelected(int delta)
{
    const int to = selected_ + delta;
    // A move past either end, or with nothing selected, does nothing; otherwise the selection
    // follows the swapped row.
    if (selected_ < 0 || to < 0 || to >= count())
        return;
    rows_.swapItemsAt(selected_, to);
    selected_ = to;
}

// Centres the fitted picture on the edit canvas: a picture as tall as the canvas is centred
// across, any other down. A 560 x 420 picture on a 690 x 420 canvas gives offX 65 and the area
// 65,0 560 x 420.
PreviewPlace previewPlace(QSize fitted)
{
    PreviewPlace p;
    if (fitted.height() >= kEditCanvasHeight) {
        const int offX = (kEditCanvasWidth - fitted.width()) / 2;
        p.offset = QPoint(offX, 0);
        p.area = QRect(offX, 0, kEditCanvasWidth - 2 * offX, kEditCanvasHeight);
    } else {
        const int offY = (kEditCanvasHeight - fitted.height()) / 2;
        p.offset = QPoint(0, offY);
        p.area = QRect(0, offY, kEditCanvasWidth, kEditCanvasHeight - 2 * offY);
    }
    return p;
}

int toPicture(double previewValue, double rate)
{
    // Scales a preview coordinate to picture pixels, truncating; 50 at rate 2.5 gives 125.
    return clampToInt(previewValue * rate);
}

ResizeStep resizeStep(const overlays::SideRect& rect, int handle, QPoint last, QPoint now, QSize natural,
                      bool proportional)
{
    // Handles run top-left, left, bottom-left, bottom, bottom-right, right, top-right, top (0 to
    // 7). The result holds the new rect and the point the next drag step measures from.
    ResizeStep out{rect, now};
    overlays::SideRect& r = out.rect;
    const int dx = now.x() - last.x(), dy = now.y() - last.y();
    const bool ratio = proportional && natural.width() > 0 && natural.height() > 0;
    // Without proportion, or with an unknown natural size, each held side follows the mouse delta
    // and the next point is the mouse. An unknown handle leaves the rect and point as they were.
    if (!ratio) {
        switch (handle) {
        case 0: r.left += dx; r.top += dy; break;
        case 1: r.left += dx; break;
        case 2: r.left += dx; r.bottom += dy; break;
        case 3: r.bottom += dy; break;
        case 4: r.right += dx; r.bottom += dy; break;
        case 5: r.right += dx; break;
        case 6: r.right += dx; r.top += dy; break;
        case 7: r.top += dy; break;
        default: out.point = last; break;
        }
        return out;
    }
    // With proportion one axis follows the mouse and the other is derived from the natural aspect,
    // and the point moves by the applied delta instead of jumping to the mouse. For a 400 x 200
    // picture, dx 10 gives byX 5 and dy 10 gives byY 20.
    const double w = natural.width(), h = natural.height();
    const int byX = clampToInt(dx * h / w);  // height change for a width change
    const int byY = clampToInt(dy * w / h);  // width change for a height change
    switch (handle) {
    case 0:
        r.left += dx;
        r.top += byX;
        out.point = last + QPoint(dx, byX);
        break;
    // Side handles act as a neighbouring corner: 1 as 2, 5 as 4 and 7 as 6.
    case 1:
    case 2:
        r.left += dx;
        r.bottom -= byX;
        out.point = last + QPoint(dx, -byX);
        break;
    case 3:
        r.right += byY;
        r.bottom += dy;
        out.point = last + QPoint(byY, dy);
        break;
    case 4:
    case 5:
        r.right += dx;
        r.bottom += byX;
        out.point = last + QPoint(dx, byX);
        break;
    case 6:
    case 7:
        r.right -= byY;
        r.top += dy;
        out.point = last + QPoint(-byY, dy);
        break;
    default:
        out.point = last;
        break;
    }
    return out;
}

ImageControls placeImage(ImageControls c, const overlays::SideRect& rect, double rate, QSize natural,
                         bool keepProportion, bool sizeToo)
{
    // A zero, negative or NaN rate is taken as 1.
    if (!(rate > 0))
        rate = 1.0;
    c.left = toPicture(rect.left, rate);
    c.top = toPicture(rect.top, rate);
    // The position is always updated; the size only with sizeToo and a known natural size.
    if (!sizeToo || natural.width() <= 0 || natural.height() <= 0)
        return c;
    const auto percent = [](double shown, double naturalShown) {
        return std::clamp(clampToInt(shown * 100.0 / naturalShown), 1, 1000);
    };
    // The percent is taken of the natural size at preview scale and clamped to 1..1000. At rate 2
    // a 400-wide picture shows 200 wide, so a rect 100 wide gives 50; with keepProportion the
    // height copies it.
    c.widthPercent = percent(double(rect.right) - rect.left, natural.width() / rate);
    c.heightPercent = keepProportion ? c.widthPercent
                                     : percent(double(rect.bottom) - rect.top, natural.height() / rate);
    return c;
}

QString rimFolder(const QString& programFolder)
{
    // Rim captions map to files here, so a caption "Gold" becomes pictures/rim/Gold.png under the
    // program folder.
    return programFolder + QStringLiteral("pictures/rim/");
}

QString rimFileOfCaption(const QString& programFolder, const QString& caption)
{
    return rimFolder(programFolder) + caption + QStringLiteral(".png");
}

QString rimDisplayName(const QString& caption)
{
    // The caption is looked up with spaces removed in the "Rims" text section, falling back to the
    // caption itself.
    const QString section = QStringLiteral("Rims");
    QString key = caption;
    key.remove(QLatin1Char(' '));
    return AlbumTextTable::contains(section, key) ? albumText(section, key) : caption;
}

int rimRowOf(const QStringList& captions, const QString& programFolder, const QString& file)
{
    if (file.isEmpty())
        return -1;
    // Paths are cleaned and compared without case, so a stored file differing only in case or
    // redundant separators still finds its row. An empty or unknown file gives -1.
    const QString wanted = QDir::cleanPath(file);
    for (int r = 0; r < captions.size(); ++r)
        if (QDir::cleanPath(rimFileOfCaption(programFolder, captions[r])).compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

bool drawsOnPicture(const EditorChoices& c)
{
    // Rotation counts only at 90, 180 or 270, a rim only when rimInForce accepts it, and overlays
    // only when an entry is enabled.
    return c.flipHorizontal || c.flipVertical || c.rotation == 90 || c.rotation == 180 || c.rotation == 270 ||
           overlays::rimInForce(c.rimChecked, c.rimFile) || overlays::hasEnabledEntry(c.addTexts) ||
           overlays::hasEnabledEntry(c.addImages);
}

void writeBack(const EditorChoices& c, TMyRec& record)
{
    // TransitionID is the list row plus one, clamped to the transition range. Display row 0 keeps
    // the record's direction, a rim not in force clears the file, and beEdited follows
    // drawsOnPicture.
    record.TransitionID = std::clamp(c.transitionRow + 1, kFirstTransition, kLastTransition);
    const Motion m = motionOfRow(c.displayRow, record.LenDirection);
    record.PushPullLen = m.PushPullLen;
    record.LenDirection = m.LenDirection;
    record.AddTexts = c.addTexts;
    record.hasAddText = overlays::hasEnabledEntry(c.addTexts);
    record.AddImages = c.addImages;
    record.hasAddImage = overlays::hasEnabledEntry(c.addImages);
    const bool rim = overlays::rimInForce(c.rimChecked, c.rimFile);
    record.AddEdgeImage = rim ? c.rimFile : QString();
    record.EnableEdge = rim;
    record.FlipHorizontal = c.flipHorizontal;
    record.FlipVertical = c.flipVertical;
    record.Rotate = c.rotation == 90 || c.rotation == 180 || c.rotation == 270 ? c.rotation : 0;
    record.beEdited = drawsOnPicture(c);
}

EditorChoices choicesOf(const TMyRec& record)
{
    EditorChoices c;
    // An out-of-range TransitionID is clamped before becoming a row, and any rotation other than
    // 90, 180 or 270 reads as 0.
    c.transitionRow = std::clamp(record.TransitionID, kFirstTransition, kLastTransition) - 1;
    c.displayRow = displayRow(record.PushPullLen, record.LenDirection);
    c.addTexts = record.AddTexts;
    c.addImages = record.AddImages;
    c.rimFile = record.AddEdgeImage;
    c.rimChecked = record.EnableEdge;
    c.flipHorizontal = record.FlipHorizontal;
    c.flipVertical = record.FlipVertical;
    c.rotation = record.Rotate == 90 || record.Rotate == 180 || record.Rotate == 270 ? record.Rotate : 0;
    return c;
}

bool ApplyChoice::any() const
{
    return std::any_of(checked.begin(), checked.end(), [](bool b) { return b; });
}

bool ApplyChoice::transitionOnly() const
{
    // True only when the transition item is the sole one checked.
    for (int i = 0; i < kApplyItems; ++i)
        if (checked[i] != (i == ApplyTransition))
            return false;
    return true;
}

bool ApplyChoice::changesPicture() const
{
    // Transition and display mode are not in this list; they change the record but draw nothing on
    // the picture.
    for (ApplyItem i : {ApplyTexts, ApplyImages, ApplyFlipHorizontal, ApplyFlipVertical, ApplyRotation, ApplyRim})
        if (has(i))
            return true;
    return false;
}

void copyChosen(const ApplyChoice& choice, const TMyRec& from, TMyRec& to)
{
    // Each checked item copies its fields as a group, overlays with their has-flag and the rim
    // with both flag and file. Unchecked items leave the target as it was.
    if (choice.has(ApplyTexts)) {
        to.hasAddText = from.hasAddText;
        to.AddTexts = from.AddTexts;
    }
    if (choice.has(ApplyImages)) {
        to.hasAddImage = from.hasAddImage;
        to.AddImages = from.AddImages;
    }
    if (choice.has(ApplyFlipHorizontal))
        to.FlipHorizontal = from.FlipHorizontal;
    if (choice.has(ApplyFlipVertical))
        to.FlipVertical = from.FlipVertical;
    if (choice.has(ApplyRotation))
        to.Rotate = from.Rotate;
    if (choice.has(ApplyTransition))
        to.TransitionID = from.TransitionID;
    if (choice.has(ApplyDisplay)) {
        to.PushPullLen = from.PushPullLen;
        to.LenDirection = from.LenDirection;
    }
    if (choice.has(ApplyRim)) {
        to.EnableEdge = from.EnableEdge;
        to.AddEdgeImage = from.AddEdgeImage;
    }
}

bool sizesDiffer(const QList<TMyRec>& pictures)
{
    // True when any picture's stored size differs from the first's; an empty list gives false.
    if (pictures.isEmpty())
        return false;
    const TMyRec& first = pictures.first();
    return std::any_of(pictures.begin(), pictures.end(), [&first](const TMyRec& r) {
        return r.ImageSizeW != first.ImageSizeW || r.ImageSizeH != first.ImageSizeH;
    });
}

int steppedRow(int row, int count, int delta)
{
    // Wraps both ways: in 5 rows, row 0 with -1 gives 4 and row 4 with +1 gives 0. An empty list
    // gives -1.
    if (count <= 0)
        return -1;
    return ((row + delta) % count + count) % count;
}

}  // namespace album::editor
