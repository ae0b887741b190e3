#pragma once
// The picture editor's rules, without a window: the display-mode list and the record's motion
// fields, the added-text and added-image lists and their overlay strings, the controls' values
// of one entry, the mouse's move and resize arithmetic on the preview, the write-back into the
// record and the copy of chosen fields to the other pictures.
//
// Overlay strings are "|%|" flag "&" body per entry (Overlays.h); a row's body never holds the
// separators "|%|", "|&|" or "&" inside its text or file name: such a text is refused before it
// reaches a body, so a stored list can always be read back.
// Everything here is plain data; main thread or any other.

#include "album/lists/AlbumItem.h"
#include "album/render/overlays/Overlays.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace album::editor {

// ---- Display mode: 27 rows, static, push, pull and pan.
inline constexpr int kDisplayRows = 27;
struct Motion {
    uint8_t PushPullLen = 0;
    uint8_t LenDirection = 0;
    bool operator==(const Motion&) const = default;
};
// The row a record's motion shows as; anything unknown is row 0 (static).
int displayRow(uint8_t pushPullLen, uint8_t lenDirection);
// The motion a row stores; row 0 (and any unknown row) keeps the current direction.
Motion motionOfRow(int row, uint8_t currentDirection);

// ---- Separators of the overlay strings.
// Whether a user's text or file name would break an overlay string.
bool containsSeparator(const QString& text);

// ---- One entry's controls and its body.
struct TextControls {
    QString text;
    int left = 10, top = 10;
    QString font = QStringLiteral("Tahoma");
    int size = 40;
    int outline = 3;
    uint32_t colour1 = 16777215;   // white
    uint32_t colour2 = 12810270;
    int style = 1;                 // bold
    int direction = 0;             // top to bottom
    int alpha = 100;
    bool operator==(const TextControls&) const = default;
};
struct ImageControls {
    QString file;
    int left = 10, top = 10;
    int widthPercent = 100, heightPercent = 100;
    int alpha = 100;
    bool operator==(const ImageControls&) const = default;
};
// The controls of a body; a field that is not a number takes the control's default.
TextControls textControls(const QString& body);
ImageControls imageControls(const QString& body);
QString textBody(const TextControls& c);
QString imageBody(const ImageControls& c);

// ---- The added-text or added-image list of the editor.
enum class OverlayKind { Text, Image };

struct OverlayRow {
    QString caption;  // the text, or the file name without folder
    QString body;
    bool checked = false;
    bool operator==(const OverlayRow&) const = default;
};

class OverlayList {
public:
    explicit OverlayList(OverlayKind kind) : kind_(kind) {}

    // Rows from an overlay string; the first checked row is selected (none without one).
    void load(const QString& overlays);
    // The overlay string of the rows in order.
    QString build() const;
    bool hasEnabled() const;

    const QList<OverlayRow>& rows() const { return rows_; }
    int count() const { return int(rows_.size()); }
    int selected() const { return selected_; }
    // The selected row among the enabled ones (what the renderers call SelectedText and
    // SelectedImage): -1 without a selection or when the selected row is unchecked.
    int selectedEnabledIndex() const;

    void select(int row);  // -1 drops the selection
    void setChecked(int row, bool checked);
    // Appends a checked row and selects it; returns its row.
    int add(const QString& body);
    // The selected row's body (and, for texts, its caption) from the controls.
    void setSelectedBody(const QString& body);
    void removeSelected();
    // Swaps the selected row with its neighbour (-1 up, +1 down) and keeps it selected.
    void moveSelected(int delta);

    bool canMoveUp() const { return selected_ > 0; }
    bool canMoveDown() const { return selected_ >= 0 && selected_ + 1 < count(); }
    bool canDelete() const { return selected_ >= 0; }

    static QString captionOf(OverlayKind kind, const QString& body);

private:
    OverlayKind kind_;
    QList<OverlayRow> rows_;
    int selected_ = -1;
};

// ---- Preview geometry.
// Where the fitted picture lies in the 690 x 420 preview area.
struct PreviewPlace {
    QPoint offset;  // offX, offY
    QRect area;     // ImageR
};
PreviewPlace previewPlace(QSize fitted);

// A preview distance in picture pixels: Trunc(v * rate), kept inside the integer range.
int toPicture(double previewValue, double rate);

// ---- Moving and resizing an added image with the mouse (preview pixels, picture-area
// coordinates). Handles 0..7 as CalcHandlePoints places them.
struct ResizeStep {
    overlays::SideRect rect;
    QPoint point;  // the mouse point to measure the next step from
};
ResizeStep resizeStep(const overlays::SideRect& rect, int handle, QPoint last, QPoint now, QSize natural,
                      bool proportional);

// The image controls for a rectangle: left and top always, the percents when sizeToo. A
// natural size that is empty (the picture could not be read) leaves the percents as they were.
// Percents stay within 1..1000.
ImageControls placeImage(ImageControls c, const overlays::SideRect& rect, double rate, QSize natural,
                         bool keepProportion, bool sizeToo);

// ---- Rim frames.
// The shipped rim frames' folder of a program folder.
QString rimFolder(const QString& programFolder);
QString rimFileOfCaption(const QString& programFolder, const QString& caption);
// The name the rim list shows for a rim file's caption (its name without ".png"): the text
// table's name of a frame the program ships, else the caption itself.
QString rimDisplayName(const QString& caption);
// The row whose file is `file`, compared ignoring case; -1 for none.
int rimRowOf(const QStringList& captions, const QString& programFolder, const QString& file);

// ---- Write-back and apply to all.
struct EditorChoices {
    int transitionRow = 0;
    int displayRow = 0;
    QString addTexts;
    QString addImages;
    QString rimFile;
    bool rimChecked = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
    int rotation = 0;
};

// The record's fields from the dialog's choices; beEdited says whether any edit draws on the
// picture (a flip alone counts). A rim that does not draw is stored as none.
void writeBack(const EditorChoices& c, TMyRec& record);
// The choices a record shows.
EditorChoices choicesOf(const TMyRec& record);
// Whether the choices would draw anything on the picture.
bool drawsOnPicture(const EditorChoices& c);

// The Apply to All menu, in its order.
enum ApplyItem { ApplyAll, ApplyTransition, ApplyTexts, ApplyImages, ApplyFlipHorizontal, ApplyFlipVertical,
                 ApplyRotation, ApplyRim, ApplyDisplay, kApplyItems };
struct ApplyChoice {
    std::array<bool, kApplyItems> checked{};
    bool any() const;
    bool transitionOnly() const;
    bool has(ApplyItem item) const { return checked[ApplyAll] || checked[item]; }
    // Whether the copy changes what the picture looks like, so it is composed again.
    bool changesPicture() const;
};
// Copies the chosen fields of `from` into `to`; the strings come from the editor.
void copyChosen(const ApplyChoice& choice, const TMyRec& from, TMyRec& to);

// Whether some picture's size differs from the first one's.
bool sizesDiffer(const QList<TMyRec>& pictures);

// The neighbour of a row in a list of count rows, wrapping at both ends.
int steppedRow(int row, int count, int delta);

}  // namespace album::editor
