/*
 * Tests the picture editor's model functions without any dialog. These include the mapping between
 * display-list rows and a stored motion (length plus direction), and the overlay list that loads,
 * edits and rebuilds the "|%|", "|&|" and "&" separated text and image strings. They also cover
 * the preview geometry that fits and centres a picture and turns drags into picture pixels and
 * percents, and the write-back of dialog choices into a record. Most checks compare against
 * hand-worked numbers. Only the write-back test touches disk, through temporary folders and a
 * language file it loads and then replaces.
 */
#include "album/dialogs/editor/EditorModel.h"
#include "album/render/pictures/PictureLoading.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>
#include <climits>

using namespace album;
using namespace album::editor;

// The asserts below fix the layout: row 0 is static, length 2 takes rows 1 + direction, length 1
// takes 10 + direction, and length 3 takes 18 + direction.
TEST(EditorDisplayList, RowsAndMotionBothWays)
{
    // Every row stores a motion that loads back as the same row.
    for (int row = 1; row < kDisplayRows; ++row) {
        // Row 0 is left out of the loop because its direction comes from the second argument,
        // which is checked on its own below.
        const Motion m = motionOfRow(row, 5);
        EXPECT_EQ(displayRow(m.PushPullLen, m.LenDirection), row) << row;
    }
    // Length 3 with direction 1 is 18 + 1 = 19, and with direction 8 it is 26, the last row.
    EXPECT_EQ(motionOfRow(19, 0), (Motion{3, 1}));
    EXPECT_EQ(displayRow(3, 8), 26);
    // Rows 1 and 10 are the first rows of the length 2 and length 1 blocks, so both carry
    // direction 0.
    EXPECT_EQ(motionOfRow(1, 0), (Motion{2, 0}));
    EXPECT_EQ(motionOfRow(10, 0), (Motion{1, 0}));
    // Static keeps the direction it had; unknown motions load as static.
    EXPECT_EQ(motionOfRow(0, 6), (Motion{0, 6}));
    // Directions 0 to 8 are covered; a length of 4 falls outside every block and maps to the
    // static row.
    for (uint8_t dir = 0; dir <= 8; ++dir) {
        EXPECT_EQ(displayRow(0, dir), 0);
        EXPECT_EQ(displayRow(1, dir), 10 + dir);
        EXPECT_EQ(displayRow(2, dir), 1 + dir);
        EXPECT_EQ(displayRow(4, dir), 0);
    }
    // 18 + 0 = 18 is also the row of length 1 with direction 8 (10 + 8), so this motion does not
    // load back as itself.
    EXPECT_EQ(displayRow(3, 0), 18);   // pan without a direction lands on the last pull row
    EXPECT_EQ(displayRow(3, 9), 0);    // beyond the list
}

// Each entry is "|%|", an enabled flag of 0 or 1, "&" and a body, where the body is a caption,
// "|&|" and "&" separated fields.
TEST(EditorOverlayList, LoadBuildAndEdit)
{
    OverlayList list(OverlayKind::Text);
    const QString a = QStringLiteral("A|&|1&2&Tahoma&40&3&1&2&1&0&100");
    const QString b = QStringLiteral("B|&|5&6&Tahoma&40&3&1&2&1&0");
    list.load(QStringLiteral("|%|0&") + a + QStringLiteral("|%|0&") + b);
    // Disabled entries only: listed, unchecked, none selected.
    ASSERT_EQ(list.count(), 2);
    // With no entry enabled, nothing is selected on load; compare the image list below, whose
    // enabled entry is selected at once.
    EXPECT_EQ(list.selected(), -1);
    EXPECT_FALSE(list.hasEnabled());
    EXPECT_EQ(list.rows()[1].caption, QStringLiteral("B"));
    // Entry b has one field fewer than a, yet both rebuild unchanged, so fields are not padded on
    // build.
    EXPECT_EQ(list.build(), QStringLiteral("|%|0&") + a + QStringLiteral("|%|0&") + b);

    // An unchecked selected row counts as no selection for the renderers.
    list.select(1);
    // The selected index is the row's position among enabled entries, so an unchecked selected row
    // gives -1.
    EXPECT_EQ(list.selectedEnabledIndex(), -1);
    const QString c = QStringLiteral("C|&|7&8&Tahoma&40&3&1&2&1&0&50");
    // The added entry goes to the end, is enabled and becomes selected; as the only enabled entry
    // it is enabled index 0.
    EXPECT_EQ(list.add(c), 2);
    EXPECT_EQ(list.selectedEnabledIndex(), 0);
    list.setChecked(0, true);
    // Checking A puts one enabled entry ahead of C, so C's enabled index becomes 1.
    EXPECT_EQ(list.selectedEnabledIndex(), 1);

    // The selection follows the moved row, from 2 to 1.
    list.moveSelected(-1);
    EXPECT_EQ(list.selected(), 1);
    EXPECT_EQ(list.rows()[1].caption, QStringLiteral("C"));
    EXPECT_TRUE(list.canMoveUp());
    list.moveSelected(-1);
    list.moveSelected(-1);  // already first
    EXPECT_EQ(list.selected(), 0);
    EXPECT_FALSE(list.canMoveUp());
    // The rebuilt order is C, A, B, and each keeps its own flag.
    EXPECT_EQ(list.build(), QStringLiteral("|%|1&") + c + QStringLiteral("|%|1&") + a + QStringLiteral("|%|0&") + b);

    // Each removal deletes the selected row, so a row is selected before every delete; going from
    // the end keeps the indices valid.
    list.select(2);
    list.removeSelected();
    list.select(1);
    list.removeSelected();
    list.select(0);
    list.removeSelected();
    EXPECT_EQ(list.count(), 0);
    // An empty list builds an empty string, not a lone separator.
    EXPECT_EQ(list.build(), QString());
    EXPECT_FALSE(list.canDelete());

    OverlayList images(OverlayKind::Image);
    // An image caption is the file name without its folder.
    images.load(QStringLiteral("|%|1&/pics/star.png|&|1&2&50&60&70"));
    EXPECT_EQ(images.rows()[0].caption, QStringLiteral("star.png"));
    EXPECT_EQ(images.selected(), 0);
}

TEST(EditorOverlayList, BodiesAndSeparators)
{
    // Fields that are not numbers take the controls' defaults.
    const TextControls t = textControls(QStringLiteral("Hi|&|x&y&Arial&z&q&w&e&r&t"));
    EXPECT_EQ(t.text, QStringLiteral("Hi"));
    // With every number field unreadable, each control falls back to its default: left 10, size
    // 40, outline 3, style 1 and alpha 100.
    EXPECT_EQ(t.left, 10);
    EXPECT_EQ(t.size, 40);
    EXPECT_EQ(t.outline, 3);
    EXPECT_EQ(t.colour1, 16777215u);
    EXPECT_EQ(t.colour2, 12810270u);
    EXPECT_EQ(t.style, 1);
    EXPECT_EQ(t.alpha, 100);
    TextControls u;
    u.text = QStringLiteral("Hello");
    u.left = -20;
    u.alpha = 40;
    // A negative left and a changed alpha survive the trip through the body text.
    EXPECT_EQ(textControls(textBody(u)), u);
    ImageControls i;
    i.file = QStringLiteral("/a/b.png");
    i.widthPercent = 250;
    EXPECT_EQ(imageControls(imageBody(i)), i);
    // Four numbers after the file leave alpha missing, and it reads as 100.
    EXPECT_EQ(imageControls(QStringLiteral("/a/b.png|&|1&2&3&4")).alpha, 100);

    // A bare "&" is enough to count; "|" or "%" alone is not.
    for (const char* bad : {"a&b", "x|%|y", "x|&|y", "&"})
        EXPECT_TRUE(containsSeparator(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"a|b", "100%", "a and b", ""})
        EXPECT_FALSE(containsSeparator(QString::fromUtf8(good))) << good;
}

TEST(EditorGeometry, FitsOffsetsAndMouseArithmetic)
{
    // 1380 x 840 halves exactly into the 690 x 420 canvas, so the scale is 2 and the offset is
    // zero.
    const auto fit1 = previewFit(QSize(1380, 840), kEditCanvasWidth, kEditCanvasHeight);
    ASSERT_TRUE(fit1);
    EXPECT_EQ(fit1->size, QSize(690, 420));
    EXPECT_DOUBLE_EQ(fit1->scale, 2.0);
    EXPECT_EQ(previewPlace(fit1->size).offset, QPoint(0, 0));
    const auto fit2 = previewFit(QSize(1000, 1000), kEditCanvasWidth, kEditCanvasHeight);
    ASSERT_TRUE(fit2);
    // A square picture is limited by the height of 420, and (690 − 420) / 2 = 135 centres it
    // across.
    EXPECT_EQ(fit2->size, QSize(420, 420));
    EXPECT_EQ(previewPlace(fit2->size).offset, QPoint(135, 0));
    // (420 − 300) / 2 = 60 centres a wide picture down the canvas.
    EXPECT_EQ(previewPlace(QSize(690, 300)).offset, QPoint(0, 60));
    // A drag of 30 preview pixels at scale 2 moves by 60.
    EXPECT_EQ(toPicture(30, 2.0), 60);
    // 1e12 × 1e6 exceeds int, and the result saturates at INT_MAX instead of wrapping.
    EXPECT_EQ(toPicture(1e12, 1e6), INT_MAX);

    // Proportional resize by the bottom-right handle keeps 2:1 of a 400 x 200 picture.
    overlays::SideRect r{0, 0, 100, 50};
    // Each step reads from the point the previous step returned, just as a mouse drag would.
    QPoint last(100, 50);
    for (int k = 0; k < 5; ++k) {
        const ResizeStep s = resizeStep(r, 4, last, last + QPoint(7, 1), QSize(400, 200), true);
        r = s.rect;
        last = s.point;
    }
    // Five steps of 7 pixels widen 100 to 135; the height follows to keep roughly 2:1 and ignores
    // the 1 pixel moves down.
    EXPECT_EQ(r.right - r.left, 135);
    EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top), 2.0, 0.1);
    // Free resize by the left handle; a picture that could not be read (zero size) resizes
    // freely instead of dividing by zero.
    EXPECT_EQ(resizeStep({10, 10, 50, 50}, 1, {10, 30}, {4, 90}, {}, false).rect, (overlays::SideRect{4, 10, 50, 50}));
    // With an empty picture size, the proportional flag is ignored, and the corner goes exactly
    // where the mouse went.
    EXPECT_EQ(resizeStep({10, 10, 50, 50}, 4, {50, 50}, {60, 55}, {}, true).rect, (overlays::SideRect{10, 10, 60, 55}));

    ImageControls c;
    c.widthPercent = 77;
    c.heightPercent = 66;
    // Percents from the rectangle at scale 2 of a 400 x 200 picture: 100 preview pixels = 50 %.
    const ImageControls placed = placeImage(c, {5, 6, 105, 56}, 2.0, QSize(400, 200), false, true);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 12);
    EXPECT_EQ(placed.widthPercent, 50);
    EXPECT_EQ(placed.heightPercent, 50);
    // A huge width clamps to 1000 %.
    EXPECT_EQ(placeImage(c, {0, 0, 100000, 5}, 2.0, QSize(10, 10), true, true).widthPercent, 1000);
    // A zero-sized rectangle still gives at least 1 %.
    EXPECT_EQ(placeImage(c, {0, 0, 0, 0}, 2.0, QSize(400, 200), false, true).heightPercent, 1);
    // At scale 0 with an unread picture, the old percents 77 and 66 are kept.
    const ImageControls unread = placeImage(c, {1, 1, 50, 50}, 0.0, QSize(), false, true);
    EXPECT_EQ(unread.widthPercent, 77);
    EXPECT_EQ(unread.heightPercent, 66);
    // steppedRow wraps around: one step before row 0 of 3 is row 2, and one step past row 2 is row
    // 0.
    EXPECT_EQ(steppedRow(0, 3, -1), 2);
    EXPECT_EQ(steppedRow(2, 3, +1), 0);
}

TEST(EditorWriteBack, FlipsRimsAndApplyToAll)
{
    QTemporaryDir dir;
    const QString rim = dir.filePath(QStringLiteral("rim.png"));
    // A real 4 x 4 image is saved so that the rim file exists when the rim is checked.
    QImage(4, 4, QImage::Format_ARGB32).save(rim);

    TMyRec r;
    r.LenDirection = 4;
    // Choices start from the record, so only the changed fields differ on write-back.
    EditorChoices c = choicesOf(r);
    c.flipHorizontal = true;
    writeBack(c, r);
    EXPECT_TRUE(r.beEdited);  // a flip alone is an edit
    EXPECT_EQ(r.LenDirection, 4);
    EXPECT_EQ(r.TransitionID, 1);

    c.flipHorizontal = false;
    c.rimChecked = true;
    c.rimFile = dir.filePath(QStringLiteral("gone.png"));
    writeBack(c, r);
    // The rim check alone is not enough: the file must exist, or the edge is stored as off with no
    // image.
    EXPECT_FALSE(r.EnableEdge);  // a rim whose file is gone is no rim
    EXPECT_TRUE(r.AddEdgeImage.isEmpty());
    // With the flip cleared and the rim rejected, nothing marks the record as edited.
    EXPECT_FALSE(r.beEdited);
    c.rimFile = rim;
    // Display row 19 is length 3 with direction 1, as the first test shows.
    c.displayRow = 19;
    c.transitionRow = 175;
    c.addTexts = QStringLiteral("|%|0&x|&|1&1&T&40&3&1&1&1&0");
    writeBack(c, r);
    EXPECT_TRUE(r.EnableEdge);
    EXPECT_EQ(r.AddEdgeImage, rim);
    // The only text entry has flag 0, so the record has no active text even though the string is
    // stored.
    EXPECT_FALSE(r.hasAddText);
    EXPECT_EQ(r.PushPullLen, 3);
    EXPECT_EQ(r.LenDirection, 1);
    // The stored transition ID is the list row plus one: 175 becomes 176.
    EXPECT_EQ(r.TransitionID, 176);

    const QStringList captions{QStringLiteral("Plain White"), QStringLiteral("Film")};
    // The match ignores case in both the folder and the extension, and "film" finds the caption
    // "Film" at row 1.
    EXPECT_EQ(rimRowOf(captions, QStringLiteral("/prog/"), QStringLiteral("/PROG/pictures/rim/film.PNG")), 1);
    EXPECT_EQ(rimRowOf(captions, QStringLiteral("/prog/"), QString()), -1);

    // The shipped frames show by their name in the interface language, a frame of the user's by
    // its file's name; the row is still found by the file.
    QTemporaryDir languages;
    const QString lang = languages.filePath(QStringLiteral("Vexa_CHS.lang"));
    // The language file is written as UTF-16. Its key is the caption with its space removed.
    ASSERT_TRUE(common::IniFile::createUtf16(lang, QStringLiteral("[Rims]\r\nDoubleBlue=蓝色双线\r\n")));
    albumTexts().LoadLanguageFile(lang);
    EXPECT_EQ(rimDisplayName(QStringLiteral("Double Blue")), QStringLiteral("蓝色双线"));
    // Captions with no key in the language file are returned unchanged.
    EXPECT_EQ(rimDisplayName(QStringLiteral("Film Strip")), QStringLiteral("Film Strip"));
    EXPECT_EQ(rimDisplayName(QStringLiteral("My Frame")), QStringLiteral("My Frame"));
    // Loading a file that does not exist stops the translation from reaching later tests.
    albumTexts().LoadLanguageFile(languages.filePath(QStringLiteral("none.lang")));

    ApplyChoice only;
    only.checked[ApplyTransition] = true;
    EXPECT_TRUE(only.transitionOnly());
    // Changing only the transition, or only the display, is not counted as changing the picture;
    // applying everything is.
    EXPECT_FALSE(only.changesPicture());
    ApplyChoice display;
    display.checked[ApplyDisplay] = true;
    EXPECT_FALSE(display.changesPicture());
    ApplyChoice all;
    all.checked[ApplyAll] = true;
    EXPECT_TRUE(all.changesPicture());
    TMyRec to;
    to.TransitionID = 9;
    // Copying all choices overwrites the target's own transition 9 and brings over the rim, the
    // motion and the texts.
    copyChosen(all, r, to);
    EXPECT_EQ(to.TransitionID, 176);
    EXPECT_EQ(to.AddEdgeImage, rim);
    EXPECT_EQ(to.PushPullLen, 3);
    EXPECT_EQ(to.AddTexts, r.AddTexts);

    QList<TMyRec> list(2);
    // Two default records have equal sizes; one changed width is enough to make them differ.
    EXPECT_FALSE(sizesDiffer(list));
    list[1].ImageSizeW = 5;
    EXPECT_TRUE(sizesDiffer(list));
}
