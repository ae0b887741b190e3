/*
 * Tests for the overlay layer: exact pixel moves of the turn and mirror functions, parsing of the
 * editor's added-text and added-image strings, handle and gradient geometry, colour values,
 * drawing texts and images onto canvases while tracking editor selection state, and the order in
 * which composePicture and the loader apply rim, pictures, texts and turns. Each Overlays fixture
 * test first makes sure a QGuiApplication exists, since fonts and text drawing need one. The
 * fixture writes its pictures as PNG files into a temporary directory that lives only for that
 * test. The entry helpers build strings in the same layout the parsers read, so one test can mix
 * enabled, disabled and malformed entries.
 */
#include "album/render/overlays/Overlays.h"
#include "album/render/overlays/PictureComposition.h"
#include "album/render/overlays/TextPaths.h"
#include "album/render/overlays/Transforms.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace album::overlays;

namespace {

// Creates the application at most once per process, and only when no QCoreApplication already
// exists. The static argc and argv outlive the application, which holds on to them; the
// application is never deleted.
void ensureApp()
{
    static int argc = 1;
    static char name[] = "album_overlays_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// With Format_ARGB32 and Qt::transparent this gives a fully transparent canvas, which the rim
// picture relies on.
QImage filled(int w, int h, QColor c, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    img.fill(c);
    return img;
}

// Every pixel a different value.
QImage numbered(int w, int h)
{
    // The values stay distinct only while x and y are below 26, because qRgb keeps just the low
    // eight bits of each channel; the tests use 3 x 2.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 10, y * 10, x + y));
    return img;
}

// Unites a 1 x 1 rectangle for each pixel that differs from the background, so an untouched image
// gives a null rectangle whose isEmpty() is true.
QRect inkBox(const QImage& img, QRgb background = qRgb(0, 0, 0))
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// An added-text entry as the editor writes it; alpha < 0 leaves the field out.
QString textEntry(bool enabled, const QString& text, int left, int top, const QString& font, int size, int outline,
                  uint32_t c1, uint32_t c2, int style, int direction, int alpha = 100)
{
    // Layout: "|%|" opens an entry, then the enabled flag, "&", the text, "|&|", then left, top,
    // font, size, outline and both colours joined by "&". The colours pass through qint64 so the
    // unsigned value is written as its plain decimal number.
    QString s = QStringLiteral("|%|%1&%2|&|%3&%4&%5&%6&%7&%8&%9&")
                    .arg(enabled ? 1 : 0)
                    .arg(text)
                    .arg(left)
                    .arg(top)
                    .arg(font)
                    .arg(size)
                    .arg(outline)
                    .arg(qint64(c1))
                    .arg(qint64(c2));
    // Style and direction follow the second colour directly; the alpha field is appended only when
    // it is not negative, so that the parser's default can be tested.
    s += QStringLiteral("%1&%2").arg(style).arg(direction);
    if (alpha >= 0)
        s += QStringLiteral("&%1").arg(alpha);
    return s;
}

QString imageEntry(bool enabled, const QString& file, int left, int top, int wPercent, int hPercent, int alpha = 100)
{
    // Same entry frame as texts; the fields are left, top, width percent and height percent, then
    // an optional alpha.
    QString s = QStringLiteral("|%|%1&%2|&|%3&%4&%5&%6").arg(enabled ? 1 : 0).arg(file).arg(left).arg(top).arg(wPercent).arg(hPercent);
    if (alpha >= 0)
        s += QStringLiteral("&%1").arg(alpha);
    return s;
}

class Overlays : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
    // A failed save only records a test failure; the path is returned anyway, so the drawing under
    // test then reports the missing file.
    QString png(const QString& name, const QImage& img)
    {
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    QTemporaryDir dir;
    // Every text entry uses this name except the one that tests a missing font.
    const QString font = QStringLiteral("WenQuanYi Micro Hei");
};

}  // namespace

TEST(PictureTransforms, PixelsMoveExactly)
{
    const QImage src = numbered(3, 2);
    QImage out;
    MirrorHorizontal(out, src);
    EXPECT_EQ(out.pixel(0, 0), src.pixel(2, 0));
    EXPECT_EQ(out.pixel(2, 1), src.pixel(0, 1));
    MirrorVertical(out, src);
    EXPECT_EQ(out.pixel(1, 0), src.pixel(1, 1));
    // A clockwise quarter turn: output (x, y) takes source (y, H - 1 - x), with H = 2, so out(0,2)
    // = src(2,1).
    Rotate90(out, src);
    ASSERT_EQ(out.size(), QSize(2, 3));
    EXPECT_EQ(out.pixel(0, 0), src.pixel(0, 1));  // bottom-left comes to the top-left
    EXPECT_EQ(out.pixel(1, 0), src.pixel(0, 0));
    EXPECT_EQ(out.pixel(0, 2), src.pixel(2, 1));
    Rotate180(out, src);
    EXPECT_EQ(out.pixel(0, 0), src.pixel(2, 1));
    EXPECT_EQ(out.pixel(2, 1), src.pixel(0, 0));
    // The counter-clockwise turn: output (x, y) takes source (W - 1 - y, x), with W = 3.
    Rotate270(out, src);
    ASSERT_EQ(out.size(), QSize(2, 3));
    EXPECT_EQ(out.pixel(0, 0), src.pixel(2, 0));  // top-right comes to the top-left
    EXPECT_EQ(out.pixel(1, 2), src.pixel(0, 1));

    // In place, and a quarter turn four times gives the picture back.
    QImage same = src;
    // Source and destination are the same object here, so each turn has to read the whole source
    // before it writes the result.
    for (int k = 0; k < 4; ++k)
        Rotate90(same, same);
    EXPECT_EQ(same, src);
    // An RGB888 source comes back as RGB32, so the transforms do not keep the input format.
    QImage other = src.convertToFormat(QImage::Format_RGB888);
    Rotate180(other, other);
    EXPECT_EQ(other.format(), QImage::Format_RGB32);
    EXPECT_EQ(other.pixel(0, 0), src.pixel(2, 1));
    // A null source leaves a null output instead of a leftover earlier result.
    Rotate90(out, QImage());
    EXPECT_TRUE(out.isNull());
}

TEST(OverlayStrings, EnabledEntriesAndFields)
{
    // The second text contains "&", so the text field must end at "|&|" and not at the first "&";
    // 16711680 is 0xFF0000.
    const QString texts = textEntry(false, "off", 0, 0, "A", 10, 0, 0, 0, 0, 0) +
                          textEntry(true, "on & on", 5, 6, "Some Font", 30, 2, 255, 16711680, 3, 2, -1);
    EXPECT_TRUE(hasEnabledEntry(texts));
    EXPECT_FALSE(hasEnabledEntry(textEntry(false, "off", 0, 0, "A", 10, 0, 0, 0, 0, 0)));
    EXPECT_FALSE(hasEnabledEntry(QString()));
    // Only the enabled entry survives, with its flag stripped; its body is the "text|&|fields"
    // form that parseAddText reads directly, as in the literals below.
    const QStringList bodies = enabledBodies(texts);
    ASSERT_EQ(bodies.size(), 1);
    const ParsedText t = parseAddText(bodies.first());
    EXPECT_TRUE(t.error.isEmpty());
    EXPECT_EQ(t.entry.text, QStringLiteral("on & on"));
    EXPECT_EQ(t.entry.left, 5);
    EXPECT_EQ(t.entry.top, 6);
    EXPECT_EQ(t.entry.fontName, QStringLiteral("Some Font"));
    EXPECT_EQ(t.entry.size, 30);
    EXPECT_EQ(t.entry.outline, 2);
    EXPECT_EQ(t.entry.colour1, 255u);
    EXPECT_EQ(t.entry.colour2, 16711680u);
    EXPECT_EQ(t.entry.style, 3);
    EXPECT_EQ(t.entry.direction, 2);
    EXPECT_EQ(t.entry.alpha, 100);  // absent
    // A non-numeric alpha falls back to 100, while a non-numeric top, too few of the nine required
    // fields, or a missing "|&|" each give an error.
    EXPECT_EQ(parseAddText(QStringLiteral("x|&|1&2&F&10&0&0&0&0&1&abc")).entry.alpha, 100);
    EXPECT_EQ(parseAddText(QStringLiteral("x|&|1&2&F&10&0&0&0&0&1&40")).entry.alpha, 40);
    EXPECT_FALSE(parseAddText(QStringLiteral("x|&|1&two&F&10&0&0&0&0&1")).error.isEmpty());
    EXPECT_FALSE(parseAddText(QStringLiteral("x|&|1&2&F")).error.isEmpty());
    EXPECT_FALSE(parseAddText(QStringLiteral("no end")).error.isEmpty());

    // Percentages above 100 are accepted as they stand; 200 gives a double height later on.
    const ParsedImage i = parseAddImage(QStringLiteral("/p/a.png|&|3&4&50&200"));
    EXPECT_TRUE(i.error.isEmpty());
    EXPECT_EQ(i.entry.file, QStringLiteral("/p/a.png"));
    EXPECT_EQ(i.entry.widthPercent, 50);
    EXPECT_EQ(i.entry.heightPercent, 200);
    EXPECT_EQ(i.entry.alpha, 100);
    EXPECT_EQ(parseAddImage(QStringLiteral("/p/a.png|&|3&4&50&200&30")).entry.alpha, 30);
}

TEST(OverlayGeometry, HandlesAndGradientAxes)
{
    EditorOverlayState s;
    // SideRect holds left, top, right and bottom, and the handles run anticlockwise from the
    // top-left corner; the middles use integer halves, (20 + 61) / 2 = 40 and (10 + 31) / 2 = 20.
    s.SelectedImageRect = {10, 20, 31, 61};
    CalcHandlePoints(s);
    const std::array<QPoint, 8> expected = {QPoint(10, 20), QPoint(10, 40), QPoint(10, 61), QPoint(20, 61),
                                            QPoint(31, 61), QPoint(31, 40), QPoint(31, 20), QPoint(20, 20)};
    EXPECT_EQ(s.HandlePoints, expected);

    // Direction 0 runs down the left edge and direction 1 along the top edge; directions 2 and 3
    // are the two diagonals, reaching 40 beyond the top and the bottom of this 100 x 20 box.
    const QRect wide(10, 20, 100, 20);  // d = 40
    struct Case {
        int direction;
        QRect box;
        QPointF start, end;
    } cases[] = {
        {0, wide, {10, 20}, {10, 40}},
        {1, wide, {10, 20}, {110, 20}},
        {2, wide, {10, -20}, {110, 60}},
        {3, wide, {10, 60}, {110, -20}},
        {2, QRect(0, 0, 20, 100), {0, 40}, {20, -40}},  // higher than wide: tilts the other way
    };
    for (const Case& c : cases) {
        const auto g = directionGradient(c.direction, c.box, Qt::red, Qt::blue);
        ASSERT_TRUE(g.has_value()) << c.direction;
        EXPECT_EQ(g->start(), c.start) << c.direction;
        EXPECT_EQ(g->finalStop(), c.end) << c.direction;
    }
    // A direction outside 0..3 or an empty box gives no gradient at all.
    EXPECT_FALSE(directionGradient(4, wide, Qt::red, Qt::blue).has_value());
    EXPECT_FALSE(directionGradient(0, QRect(), Qt::red, Qt::blue).has_value());
    // Percent alpha maps onto 0..255 with truncation and clamping, so 50 gives 127 and 250 gives
    // 255; outline alpha is far weaker, 62 at full opacity.
    EXPECT_EQ(fillAlpha(100), 255);
    EXPECT_EQ(fillAlpha(50), 127);
    EXPECT_EQ(fillAlpha(250), 255);
    EXPECT_EQ(fillAlpha(-3), 0);
    EXPECT_EQ(outlineAlpha(100), 62);
    EXPECT_EQ(outlineAlpha(50), 31);
}

TEST(OverlayColours, WindowsColourValues)
{
    // The value is read as 0x00BBGGRR, so 0xC3781E has red 0x1E and blue 0xC3; with the top bit
    // set, the low byte picks a system element instead.
    EXPECT_EQ(windowsColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(windowsColor(0xC3781E), QColor(0x1E, 0x78, 0xC3));
    EXPECT_EQ(windowsColor(0x80000005), QColor(255, 255, 255));  // window background
    EXPECT_EQ(windowsColor(0x80000008), QColor(0, 0, 0));        // window text
    EXPECT_EQ(windowsColor(0x8000000F), QColor(240, 240, 240));  // button face
    EXPECT_EQ(windowsColor(0x800000FF), QColor(0, 0, 0));        // no such element
    // An alpha argument above the range clamps to full opacity.
    EXPECT_EQ(windowsColor(0x0000FF, 300).alpha(), 255);
}

TEST_F(Overlays, TextsCountEnabledEntriesAndScale)
{
    QImage canvas = filled(300, 200, Qt::black);
    EditorOverlayState s;
    // The index counts enabled entries only, from zero, so 1 selects the third entry, the square
    // at 101, 61.
    s.SelectedText = 1;
    const QString texts = textEntry(true, "A", 10, 10, font, 30, 0, 0xFFFFFF, 0xFFFFFF, 0, 0) +
                          textEntry(false, "B", 100, 10, font, 30, 0, 0xFFFFFF, 0xFFFFFF, 0, 0) +
                          textEntry(true, "■", 101, 61, font, 40, 0, 0xFFFFFF, 0xFFFFFF, 0, 0);
    const OverlayResult r = DrawAddTexts(canvas, texts, 2.0, &s);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.drawn, 2);
    // Scale 2: left 101 is drawn at x 50, top 61 at 30, the box is that of a 20-pixel glyph.
    EXPECT_EQ(s.SelectedTextBox.topLeft(), QPoint(50, 30));
    // The bounds are loose because the width of the square glyph depends on the installed font.
    EXPECT_GE(s.SelectedTextBox.width(), 8);
    EXPECT_LE(s.SelectedTextBox.width(), 21);
    QImage only = filled(300, 200, Qt::black);
    DrawAddTexts(only, textEntry(true, "■", 101, 61, font, 40, 0, 0xFFFFFF, 0xFFFFFF, 0, 0), 2.0);
    const QRect ink = inkBox(only);
    EXPECT_NEAR(ink.left(), 50, 1);
    EXPECT_NEAR(ink.top(), 30, 1);

    // The dragged text is left out; only disabled entries draw nothing and touch no state.
    QImage dragged = filled(300, 200, Qt::black);
    // With dragging set, the selected text is skipped and only the first enabled entry is drawn.
    s.TextDragging = true;
    EXPECT_EQ(DrawAddTexts(dragged, texts, 2.0, &s).drawn, 1);
    // When nothing is enabled, the selected box must stay null even though an index is set.
    EditorOverlayState untouched;
    untouched.SelectedText = 0;
    QImage none = filled(300, 200, Qt::black);
    EXPECT_EQ(DrawAddTexts(none, textEntry(false, "B", 1, 1, font, 30, 0, 0xFFFFFF, 0xFFFFFF, 0, 0), 1.0, &untouched)
                  .drawn,
              0);
    EXPECT_TRUE(inkBox(none).isEmpty());
    EXPECT_TRUE(untouched.SelectedTextBox.isNull());
}

TEST_F(Overlays, TextOpacityOutlineAndFailures)
{
    // No alpha field: fully opaque.
    QImage opaque = filled(200, 120, Qt::black);
    // Alpha omitted: the middle of the square's ink is exactly the entry's green.
    DrawAddTexts(opaque, textEntry(true, "■", 10, 10, font, 80, 0, 0x00FF00, 0x00FF00, 0, 0, -1));
    EXPECT_EQ(opaque.pixel(inkBox(opaque).center()), qRgb(0, 255, 0));
    QImage half = filled(200, 120, Qt::black);
    // At alpha 50 the green over black comes out near fillAlpha(50) = 127.
    DrawAddTexts(half, textEntry(true, "■", 10, 10, font, 80, 0, 0x00FF00, 0x00FF00, 0, 0, 50));
    EXPECT_NEAR(qGreen(half.pixel(inkBox(half).center())), 127, 1);

    // An outline widens the ink; outline 0 strokes nothing.
    QImage white = filled(200, 120, Qt::white);
    // White on white with outline 0 changes no pixel, so the ink box relative to white is empty.
    DrawAddTexts(white, textEntry(true, "■", 50, 30, font, 40, 0, 0xFFFFFF, 0xFFFFFF, 0, 0));
    EXPECT_TRUE(inkBox(white, qRgb(255, 255, 255)).isEmpty());
    QImage outlined = filled(200, 120, Qt::white);
    // Outline 3 reaches 1 to 4 pixels to the left of the entry's x of 50.
    DrawAddTexts(outlined, textEntry(true, "■", 50, 30, font, 40, 3, 0xFFFFFF, 0xFFFFFF, 0, 0));
    const QRect stroke = inkBox(outlined, qRgb(255, 255, 255));
    EXPECT_LE(stroke.left(), 49);
    EXPECT_GE(stroke.left(), 46);

    // A missing font is replaced for that text; an unreadable field stops the drawing after
    // the entries before it.
    QImage mixed = filled(300, 120, Qt::black);
    // The first entry substitutes a font and draws at x 10, and the second draws at x 100; the
    // third has "x" for its left, so drawing stops there and the fourth at x 200 never appears.
    const OverlayResult r = DrawAddTexts(
        mixed, textEntry(true, "字", 10, 10, "No Such Font 42", 40, 0, 0xFFFFFF, 0xFFFFFF, 0, 0) +
                   textEntry(true, "■", 100, 10, font, 40, 0, 0xFFFFFF, 0xFFFFFF, 0, 0) +
                   QStringLiteral("|%|1&bad|&|x&1&F&10&0&0&0&0&0") +
                   textEntry(true, "■", 200, 10, font, 40, 0, 0xFFFFFF, 0xFFFFFF, 0, 0));
    EXPECT_EQ(r.drawn, 2);
    EXPECT_FALSE(r.ok());
    EXPECT_LT(inkBox(mixed).left(), 20);
    EXPECT_LT(inkBox(mixed).right(), 200);
    // A direction outside 0..3 draws nothing.
    QImage odd = filled(200, 120, Qt::black);
    // The direction is checked per entry, and the count includes only entries that were actually
    // drawn.
    EXPECT_EQ(DrawAddTexts(odd, textEntry(true, "■", 10, 10, font, 40, 0, 0xFFFFFF, 0xFFFFFF, 0, 7)).drawn, 0);
    EXPECT_TRUE(inkBox(odd).isEmpty());
}

TEST_F(Overlays, ImagesSizeSelectionAndFailures)
{
    const QString big = png(QStringLiteral("big"), filled(400, 300, Qt::red));
    QImage canvas = filled(500, 700, Qt::black);
    EditorOverlayState s;
    // The index counts enabled entries, so 1 selects the third entry: 50 % of 400 by 200 % of 300
    // gives 200 x 600 at 20, 30.
    s.SelectedImage = 1;
    const QString images = imageEntry(true, big, 0, 0, 10, 10) + imageEntry(false, big, 0, 0, 10, 10) +
                           imageEntry(true, big, 20, 30, 50, 200, -1);
    EXPECT_TRUE(DrawAddImages(canvas, images, false, &s).ok());
    EXPECT_EQ(s.SelectedImageSize, QSize(200, 600));
    EXPECT_EQ(s.SelectedImageNaturalSize, QSize(400, 300));
    // The first entry covers 40 x 30 at the origin and the third reaches 20 + 200 = 220 and 30 +
    // 600 = 630, with its last pixel at 219, 629.
    EXPECT_EQ(inkBox(canvas), QRect(0, 0, 220, 630));
    EXPECT_EQ(canvas.pixel(219, 629), qRgb(255, 0, 0));

    // Preview at scale 2: positions and sizes halved, the rectangle and handles tracked, and the
    // image being moved left out.
    QImage preview = filled(250, 350, Qt::black);
    s.PreviewScale = 2.0;
    s.ImageMoving = true;
    // At preview scale 2 the selected image is tracked at 10, 15 with size 100 x 300, so right =
    // 110 and bottom = 315; while it is moving, only the first image is drawn, at 20 x 15.
    EXPECT_EQ(DrawAddImages(preview, images, true, &s).drawn, 1);
    EXPECT_EQ(s.SelectedImageRect, (SideRect{10, 15, 110, 315}));
    EXPECT_EQ(s.HandlePoints[4], QPoint(110, 315));
    EXPECT_EQ(inkBox(preview), QRect(0, 0, 20, 15));

    QImage failing = filled(50, 50, Qt::black);
    // The first image is drawn before the missing file fails, and the error text names that file.
    const OverlayResult r = DrawAddImages(failing, imageEntry(true, big, 0, 0, 5, 5) +
                                                       imageEntry(true, dir.filePath("none.png"), 0, 0, 5, 5));
    EXPECT_EQ(r.drawn, 1);
    EXPECT_TRUE(r.error.contains(QStringLiteral("none.png")));
    EXPECT_FALSE(DrawEdgeImage(failing, dir.filePath("none.png")).ok());
}

TEST_F(Overlays, OneOrderForRimPicturesAndTexts)
{
    // A 40 x 30 picture: a rim of red 4-pixel sides, a green picture overlapping the rim, a
    // blue square text over the green picture.
    QImage rim = filled(40, 30, Qt::transparent, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 4 || y < 4 || x >= 36 || y >= 26)
                rim.setPixel(x, y, qRgba(255, 0, 0, 255));
    PictureEdits edits;
    edits.EnableEdge = true;
    edits.AddEdgeImage = png(QStringLiteral("rim"), rim);
    edits.hasAddImage = true;
    edits.AddImages = imageEntry(true, png(QStringLiteral("green"), filled(12, 12, Qt::green)), 0, 0, 100, 100);
    edits.hasAddText = true;
    // The colour 0xFF0000 is read as blue-green-red, so the text is expected to appear blue.
    edits.AddTexts = textEntry(true, "■", 2, 2, font, 12, 0, 0xFF0000, 0xFF0000, 0, 0);
    const ComposedPicture c = composePicture(filled(40, 30, Qt::black), edits);
    EXPECT_TRUE(c.beEdited);
    EXPECT_TRUE(c.error.isEmpty());
    // The order is rim, then pictures, then texts: the rim shows at the corner, the green picture
    // covers the rim at 0, 0, and the text lies over the green. Alpha is masked off for the black
    // interior.
    EXPECT_EQ(c.image.pixel(39, 29), qRgb(255, 0, 0));  // rim
    EXPECT_EQ(c.image.pixel(20, 15) & 0xFFFFFF, 0u);    // inside the rim, nothing
    EXPECT_EQ(c.image.pixel(0, 0), qRgb(0, 255, 0));    // the picture lies on the rim
    // The text's ink covers the middle of the picture, and lies on top of it.
    EXPECT_EQ(c.image.pixel(6, 6), qRgb(0, 0, 255));

    // The turn and the mirrors come first, so overlays keep their places on the turned picture.
    PictureEdits turned;
    // The 3 x 2 source is turned and mirrored into 2 x 3 before the white dot is placed, so the
    // dot lands at the top-left of the turned picture.
    turned.Rotate = 90;
    turned.FlipHorizontal = true;
    turned.hasAddImage = true;
    turned.AddImages = imageEntry(true, png(QStringLiteral("dot"), filled(1, 1, Qt::white)), 0, 0, 100, 100);
    const QImage src = numbered(3, 2);
    const ComposedPicture t = composePicture(src, turned);
    ASSERT_EQ(t.image.size(), QSize(2, 3));
    EXPECT_EQ(t.image.pixel(0, 0), qRgb(255, 255, 255));
    QImage expected;
    Rotate90(expected, src);
    MirrorHorizontal(expected, expected);
    EXPECT_EQ(t.image.pixel(1, 2), expected.pixel(1, 2));
    // Header and trailer pictures take the same order; an overlay that fails gives the black
    // picture of the loader.
    const QString header = png(QStringLiteral("header"), filled(40, 30, Qt::black));
    QImage loaded;
    // The loader applies the same overlays as composePicture, giving the green picture at the
    // corner and the red rim.
    EXPECT_TRUE(album::LoadImage(header, loaded, 40, 30, headerTrailerOverlays(edits)));
    EXPECT_EQ(loaded.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(loaded.pixel(39, 29), qRgb(255, 0, 0));
    PictureEdits broken = edits;
    broken.AddImages = imageEntry(true, dir.filePath(QStringLiteral("gone.png")), 0, 0, 100, 100);
    // One missing overlay file makes the load fail and leaves the loader's black picture, with no
    // rim.
    EXPECT_FALSE(album::LoadImage(header, loaded, 40, 30, headerTrailerOverlays(broken)));
    EXPECT_EQ(loaded.pixel(39, 29), qRgb(0, 0, 0));

    // Empty edits report no editing and return the source unchanged.
    EXPECT_FALSE(composePicture(src, PictureEdits{}).beEdited);
    EXPECT_EQ(composePicture(src, PictureEdits{}).image, src);
}
