/*
 * Tests the pure layout and composition functions behind the picture show. pictureRect places a
 * picture within a frame under the Center, Stretch and Proportional flags. composeBackground fills
 * a frame with a colour, a tiled image or a centred image. composePicture lays a picture over that
 * background and returns an RGB32 image the size of the frame. pictureFillsFrame tells whether a
 * picture would hide the whole background.
 */
#include "platform/ui/PicShowFrame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::ui;

namespace {

TEST(PicShowFrameTest, PictureLandsWhereTheLayoutSays)
{
    struct Case {
        QSize picture;
        bool center, stretch, proportional;
        QRect expected;
    };
    const QSize frame(640, 480);
    // For example, 400 x 300 centred in 640 x 480 starts at ((640 - 400) / 2, (480 - 300) / 2),
    // which is (120, 90). Proportional 2000 x 1000 scales by 640 / 2000 = 0.32 to 640 x 320, so y
    // = (480 - 320) / 2 = 80. A centred picture that is too large and not stretched gets negative
    // offsets.
    const std::vector<Case> cases = {
        {{400, 300}, true, false, false, {120, 90, 400, 300}},
        {{400, 300}, false, false, false, {0, 0, 400, 300}},
        {{400, 300}, true, true, false, {0, 0, 640, 480}},
        {{400, 300}, true, true, true, {120, 90, 400, 300}},    // small pictures stay as they are
        {{2000, 1000}, true, true, true, {0, 80, 640, 320}},    // large ones shrink to fit
        {{1000, 2000}, false, true, true, {0, 0, 240, 480}},
        {{2000, 1000}, true, false, false, {-680, -260, 2000, 1000}},
    };
    for (const Case& c : cases) {
        TPicShowLayout layout;
        layout.Center = c.center;
        layout.Stretch = c.stretch;
        layout.Proportional = c.proportional;
        EXPECT_EQ(pictureRect(frame, c.picture, layout), c.expected)
            << c.picture.width() << "x" << c.picture.height() << " " << c.center << c.stretch
            << c.proportional;
    }
}

TEST(PicShowFrameTest, BackgroundModesFillTheFrame)
{
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(Qt::red);
    tile.setPixel(0, 0, qRgb(0, 0, 255));
    TPicShowLayout layout;
    layout.BgColor = Qt::green;

    layout.BgMode = TBgMode::Tile;
    QImage frame = composeBackground(QSize(5, 3), tile, layout);
    EXPECT_EQ(frame.format(), QImage::Format_RGB32);
    // In tile mode, pixel (x, y) takes the tile's pixel (x % 2, y % 2): (2, 2) maps to the blue
    // (0, 0), and (4, 1) maps to red.
    EXPECT_EQ(frame.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(frame.pixel(4, 1), qRgb(255, 0, 0));

    layout.BgMode = TBgMode::Center;
    frame = composeBackground(QSize(6, 4), tile, layout);
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 255, 0));
    // The centred tile starts at ((6 - 2) / 2, (4 - 2) / 2), which is (2, 1); (3, 2) is its red
    // pixel (1, 1), and (0, 0) shows the background colour.
    EXPECT_EQ(frame.pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(frame.pixel(3, 2), qRgb(255, 0, 0));

    layout.BgMode = TBgMode::None;
    frame = composeBackground(QSize(0, 0), tile, layout);
    // Even an empty size gives a 1 x 1 frame filled with the background colour.
    EXPECT_EQ(frame.size(), QSize(1, 1));
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 255, 0));
}

TEST(PicShowFrameTest, PictureIsLaidOverTheBackground)
{
    TPicShowLayout layout;
    layout.BgColor = Qt::black;
    layout.BgMode = TBgMode::None;
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 255, 255, 255));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 0));  // transparent: the background shows through
    const QImage frame = composePicture(composeBackground(QSize(4, 4), {}, layout), picture, layout);
    // The 2 x 2 picture is centred at (1, 1), so frame (2, 2) is its transparent pixel and shows
    // the black background.
    EXPECT_EQ(frame.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(frame.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(frame.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(PicShowFrameTest, OnlyAnOpaquePictureFillingTheFrameIsTheFrameItself)
{
    TPicShowLayout layout;
    layout.BgColor = Qt::blue;
    const QImage background = composeBackground(QSize(4, 3), {}, layout);
    QImage opaque(4, 3, QImage::Format_RGB32);
    opaque.fill(Qt::green);
    QImage clear(4, 3, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 0, 0));
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::green);
    const struct {
        QImage picture;
        bool fills;
        QRgb corner;  // what the composed frame shows at (0, 0)
    } cases[] = {
        {opaque, true, qRgb(0, 255, 0)},
        {clear, false, qRgb(0, 0, 255)},  // the background shows through
        {small, false, qRgb(0, 0, 255)},
    };
    // Whatever the picture, the composed frame is RGB32 and the size of the frame; it shows only
    // the opaque full-size picture at the corner.
    for (const auto& c : cases) {
        EXPECT_EQ(pictureFillsFrame(QSize(4, 3), c.picture, layout), c.fills);
        const QImage frame = composePicture(background, c.picture, layout);
        EXPECT_EQ(frame.format(), QImage::Format_RGB32);
        EXPECT_EQ(frame.size(), QSize(4, 3));
        EXPECT_EQ(frame.pixel(0, 0), c.corner);
    }
}

}  // namespace
