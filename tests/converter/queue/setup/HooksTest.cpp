/*
 * Checks the overlay hooks on one-colour QImages. BlendOverlayBitmap is tested for its per-channel
 * blend, its key colour, its clamped opacity and its clipping to the frame. ApplyOverlays is
 * tested for picture and text windows that leave out both their start and end stamps, with a PNG
 * logo set through CopyOverlaySettings. FilterChannel is tested for zeroing one channel of
 * interleaved 16-bit stereo. Filled frames let changedPixels count exactly what a call touched,
 * and tests that load a file or draw text first make sure a QGuiApplication exists.
 */
#include "converter/queue/setup/OverlayHooks.h"
#include "converter/queue/options/OptionStrings.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace converter;

namespace {

// One colour over the whole RGB32 image, so any pixel a blend touches can be told from the rest.
QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Counts positions whose colours differ; it walks a's size, and every call passes b as a copy of
// the same size.
int changedPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(BlendOverlayBitmap, KeyColourAndAlpha)
{
    // A 4x4 overlay of one colour with white at (1,1), the pixel the white key leaves out.
    QImage overlay = filled(4, 4, qRgb(200, 100, 50));
    overlay.setPixel(1, 1, qRgb(255, 255, 255));
    const uint32_t white = 0xFFFFFF;

    QImage frame = filled(8, 8, qRgb(100, 100, 100));
    // Placed at (2,2), overlay pixel (1,1) lands on frame (3,3), while frame (1,1) lies outside
    // the overlay.
    BlendOverlayBitmap(frame, overlay, 2, 2, 255, white);
    EXPECT_EQ(frame.pixel(2, 2), qRgb(200, 100, 50));
    EXPECT_EQ(frame.pixel(3, 3), qRgb(100, 100, 100));  // the key colour is not drawn
    EXPECT_EQ(frame.pixel(1, 1), qRgb(100, 100, 100));

    QImage untouched = filled(8, 8, qRgb(100, 100, 100));
    QImage zero = untouched.copy();
    // Opacity 0 leaves all 64 pixels as they were.
    BlendOverlayBitmap(zero, overlay, 2, 2, 0, white);
    EXPECT_EQ(changedPixels(zero, untouched), 0);

    QImage half = untouched.copy();
    // With a black key the white pixel counts as well; at (0,0) red is (128*200+127*100)/255 =
    // 38300/255 = 150, blue 19100/255 = 74, and green stays 100.
    BlendOverlayBitmap(half, overlay, 0, 0, 128, 0x000000);
    // (128 * o + 127 * f) div 255 for each channel
    EXPECT_EQ(half.pixel(0, 0), qRgb((128 * 200 + 127 * 100) / 255, 100, (128 * 50 + 127 * 100) / 255));

    // A key colour is a Windows value, low byte red: 0x0000FF keys out pure red.
    QImage red = filled(2, 2, qRgb(255, 0, 0));
    QImage target = untouched.copy();
    // Key 0x0000FF equals the pure red of every overlay pixel, so the whole overlay is left out.
    BlendOverlayBitmap(target, red, 0, 0, 255, 0x0000FF);
    EXPECT_EQ(changedPixels(target, untouched), 0);
}

// A PNG logo read as the conversion reads it keeps its transparency: each pixel counts with its
// own alpha times the opacity, and the key colour stays out. Pixels: opaque green, red at half
// transparency, fully transparent, opaque white; laid over grey 100.
TEST(BlendOverlayBitmap, AlphaPictureOpacityAndKeyColour)
{
    // QGuiApplication keeps references to argc and argv, hence the statics; it is created once and
    // left for the later tests.
    static int argc = 1;
    static char name[] = "hooks";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QTemporaryDir dir;
    // ARGB32 so each pixel keeps its own alpha through the PNG save and load.
    QImage logo(4, 1, QImage::Format_ARGB32);
    logo.setPixel(0, 0, qRgba(0, 200, 0, 255));
    logo.setPixel(1, 0, qRgba(200, 0, 0, 128));
    logo.setPixel(2, 0, qRgba(0, 0, 0, 0));
    logo.setPixel(3, 0, qRgba(255, 255, 255, 255));
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(png));

    struct Row {
        int opacity;
        uint32_t key;
        QRgb expected[4];
    };
    const QRgb grey = qRgb(100, 100, 100);
    // Worked row two: the half-transparent red counts with alpha 128*128/255, about 64, giving red
    // (64*200+191*100)/255 = 125 and green 19100/255 = 74. The opaque white gives
    // (128*255+127*100)/255 = 177. It is drawn because key 0x030201 matches no logo pixel, while
    // row one's white key drops it.
    const Row rows[] = {
        {255, 0xFFFFFF, {qRgb(0, 200, 0), qRgb(150, 49, 49), grey, grey}},
        {128, 0x030201, {qRgb(49, 150, 49), qRgb(125, 74, 74), grey, qRgb(177, 177, 177)}},
        {0, 0x030201, {grey, grey, grey, grey}},
    };
    // A fresh task and options per row, so no row's settings carry into the next.
    for (const Row& r : rows) {
        TOutFileSet task;
        task.chkAddImageChecked = true;
        task.edtImageFileText = png;
        task.sEdAddImageLeftValue = 1;
        task.sEdAddImageTopValue = 1;
        task.edtAlphaBlendValue = r.opacity;
        task.btnTransparentColorColorValue = r.key;
        // The window 0 to 1000000 holds the stamp 500000 that ApplyOverlays is given.
        task.AddImgStartTimeValue = 0;
        task.AddImgEndTimeValue = 1000000;
        media::TOutputOptions o;
        CopyOverlaySettings(o, task);
        // A 6x3 frame with the 4x1 logo at (1,1): columns 0 and 5 of row 1 must stay grey,
        // bounding where drawing may land.
        QImage frame = filled(6, 3, grey);
        ApplyOverlays(frame, o, 500000);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame.pixel(1 + x, 1), r.expected[x]) << "opacity " << r.opacity << ", pixel " << x;
        EXPECT_EQ(frame.pixel(0, 1), grey);
        EXPECT_EQ(frame.pixel(5, 1), grey);
    }
}

TEST(BlendOverlayBitmap, OnlyTheOverlapInsideTheFrameIsDrawn)
{
    const QImage overlay = filled(100, 100, qRgb(0, 255, 0));
    struct Case {
        int left, top, expected;
    };
    // The overlay is 100x100 on a 640x480 frame. At (600,400), 40 columns and 80 rows fit (3200);
    // at (-50,-30) its lower-right 50x70 shows; at or past any edge nothing is drawn; and
    // (270,190) lies wholly inside.
    const Case cases[] = {
        {600, 400, 40 * 80}, {-50, -30, 50 * 70}, {640, 0, 0}, {-100, 0, 0}, {0, 480, 0}, {270, 190, 100 * 100},
    };
    const QImage blank = filled(640, 480, qRgb(0, 0, 0));
    for (const Case& c : cases) {
        QImage frame = blank.copy();
        BlendOverlayBitmap(frame, overlay, c.left, c.top, 255, 0xFFFFFF);
        EXPECT_EQ(changedPixels(frame, blank), c.expected) << c.left << "," << c.top;
    }
    // Alpha outside 0..255 is clamped, never wraps.
    QImage frame = blank.copy();
    // An alpha of 1000 acts as 255, so the pixel takes the overlay colour unmixed.
    BlendOverlayBitmap(frame, overlay, 0, 0, 1000, 0xFFFFFF);
    EXPECT_EQ(frame.pixel(5, 5), qRgb(0, 255, 0));
}

TEST(OverlayWindows, StrictTimeWindows)
{
    static int argc = 1;
    static char name[] = "hooks";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);

    media::TMakerFields t;
    // A 4x4 red picture under a white key, so all 16 pixels draw whenever the stamp is inside the
    // window.
    t.AddImgEnabled = true;
    t.FBitmapImg = filled(4, 4, qRgb(255, 0, 0));
    t.AddImageLeft = 1;
    t.AddImageTop = 1;
    t.AlphaBlendValue = 255;
    t.TransparentColor = 0xFFFFFF;
    t.AddImgStartTime = 2000000;
    t.AddImgEndTime = 5000000;
    const QImage blank = filled(16, 16, qRgb(0, 0, 0));
    // Stamps equal to either end, 2000000 or 5000000, draw nothing, like stamps outside: the
    // window is open at both ends.
    for (int64_t pts : {2000000LL, 5000000LL, 1999999LL, 7000000LL}) {
        QImage f = blank.copy();
        ApplyOverlays(f, t, pts);
        EXPECT_EQ(changedPixels(f, blank), 0) << pts;
    }
    // One unit inside either end draws all 16 pixels.
    for (int64_t pts : {2000001LL, 4999999LL}) {
        QImage f = blank.copy();
        ApplyOverlays(f, t, pts);
        EXPECT_EQ(changedPixels(f, blank), 16) << pts;
    }

    media::TMakerFields text;
    text.AddTxetEnabled = true;
    text.AddTxet = QStringLiteral("WWW");
    text.AddTextFontDalogName = QStringLiteral("DejaVu Sans");
    text.AddTextFontDalogSize = 20;
    // A Windows-order colour, low byte red.
    text.AddTextFontDalogColor = 0x0000FF;  // red
    text.AddTextLeft = 600;                 // runs past the right edge
    text.AddTextTop = 10;
    text.AddTextStartTime = 0;
    text.AddTextEndTime = 1000000;
    const QImage big = filled(640, 120, qRgb(0, 0, 0));
    QImage f = big.copy();
    ApplyOverlays(f, text, 500000);
    // Any non-black pixel counts as text; one left of x 600 or above y 10 would mean drawing
    // outside the box that starts at the text's corner.
    int red = 0, outsideBox = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.pixel(x, y) != qRgb(0, 0, 0)) {
                ++red;
                outsideBox += x < 600 || y < 10;
            }
    // More than 30 pixels must survive, even though the text runs past the frame's right edge and
    // is cut there.
    EXPECT_GT(red, 30);
    EXPECT_EQ(outsideBox, 0);
    QImage late = big.copy();
    // At the end stamp the text window, like the picture's, draws nothing.
    ApplyOverlays(late, text, 1000000);
    EXPECT_EQ(changedPixels(late, big), 0);
}

TEST(FilterChannel, SilencesOneChannelOfStereoOnly)
{
    std::vector<int16_t> stereo = {1, 2, 3, 4, 5, 6};
    // The length is in bytes, 12 for six samples. Channel 1 zeroes the second sample of each pair,
    // and channel 2 zeroes the first.
    FilterChannel(reinterpret_cast<uint8_t*>(stereo.data()), 12, 2, AV_SAMPLE_FMT_S16, 1);
    EXPECT_EQ(stereo, (std::vector<int16_t>{1, 0, 3, 0, 5, 0}));
    stereo = {1, 2, 3, 4, 5, 6};
    FilterChannel(reinterpret_cast<uint8_t*>(stereo.data()), 12, 2, AV_SAMPLE_FMT_S16, 2);
    EXPECT_EQ(stereo, (std::vector<int16_t>{0, 2, 0, 4, 0, 6}));
    std::vector<int16_t> mono = {1, 2, 3, 4};
    // With one channel the buffer is left unchanged.
    FilterChannel(reinterpret_cast<uint8_t*>(mono.data()), 8, 1, AV_SAMPLE_FMT_S16, 1);
    EXPECT_EQ(mono, (std::vector<int16_t>{1, 2, 3, 4}));
    // A buffer with a partial sample frame at its end: only whole frames are touched.
    std::vector<int16_t> partial = {1, 2, 3, 4, 7};
    // 10 bytes are two 4-byte stereo frames plus 2 bytes; the trailing 7 belongs to neither frame
    // and is kept.
    FilterChannel(reinterpret_cast<uint8_t*>(partial.data()), 10, 2, AV_SAMPLE_FMT_S16, 2);
    EXPECT_EQ(partial, (std::vector<int16_t>{0, 2, 0, 4, 7}));
}

}  // namespace
