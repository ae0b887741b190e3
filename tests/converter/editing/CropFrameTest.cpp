// The crop rectangle without a window: placing, dragging, the mapping back to frame pixels
// and its drawing into luma planes of odd sizes (run under the sanitizers: every plane here
// is exactly as large as its picture, so a write past it is caught).

#include "converter/editing/CropFrame.h"
#include "converter/editing/PreviewHooks.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace converter::editing;

namespace {

struct Plane {
    int width, height;
    std::vector<uint8_t> bytes;
    Plane(int w, int h, uint8_t v) : width(w), height(h), bytes(size_t(w) * size_t(h), v) {}
    uint8_t at(int x, int y) const { return bytes[size_t(y) * size_t(width) + size_t(x)]; }
    void draw(const EdgeRect& r) { DrawCropFrame(bytes.data(), width, width, height, r); }
};

}  // namespace

TEST(CropDrawing, LightensOutsideDrawsFrameAndHandles)
{
    Plane p(101, 77, 100);
    const EdgeRect r{20, 10, 81, 61};
    p.draw(r);
    EXPECT_EQ(p.at(0, 0), 176);          // outside: 100 + 76
    EXPECT_EQ(p.at(100, 76), 176);
    EXPECT_EQ(p.at(19, 30), 176);
    EXPECT_EQ(p.at(81, 30), 176);
    EXPECT_EQ(p.at(20, 10), 252);        // frame line: 100 + 152
    EXPECT_EQ(p.at(80, 60), 252);
    EXPECT_EQ(p.at(23 + 1, 13 + 1), 255); // handle (4 pixels at width 101): 100 + 178, clipped
    EXPECT_EQ(p.at(50, 30), 100);        // inside stays
    Plane bright(33, 21, 200);
    bright.draw({5, 5, 28, 16});
    EXPECT_EQ(bright.at(0, 0), 255);     // 200 + 76 clipped
}

TEST(CropDrawing, WholePictureShowsOnlyTheFrameLines)
{
    Plane p(63, 35, 50);
    p.draw({0, 0, 63, 35});
    EXPECT_EQ(p.at(31, 1), 50 + 152);
    EXPECT_EQ(p.at(31, 17), 50);
    int lightened = 0;
    for (uint8_t v : p.bytes)
        lightened += v == 50 + 76;
    EXPECT_EQ(lightened, 0);
}

TEST(CropDrawing, RectanglesReachingPastTheOddPlaneAreClipped)
{
    // Rectangles that a display mapping can give: past every edge, tiny, and empty.
    const EdgeRect cases[] = {{-5, -7, 200, 150}, {90, 60, 140, 99}, {-30, 5, 3, 40}, {0, 0, 1, 1},
                              {10, 10, 10, 30}, {50, 40, 20, 10}, {97, 73, 103, 79}};
    for (const EdgeRect& r : cases) {
        Plane p(99, 75, 10);
        p.draw(r);
        EXPECT_EQ(p.bytes.size(), 99u * 75u);
    }
    Plane one(1, 1, 0);
    one.draw({0, 0, 1, 1});
    EXPECT_EQ(one.at(0, 0), 152);
}

TEST(CropDrawing, HandleSizeFollowsFrameWidth)
{
    const std::pair<int, int> table[] = {{1920, 10}, {1001, 10}, {1000, 8}, {800, 8}, {799, 6}, {720, 6},
                                         {640, 6},   {601, 6},   {600, 4},  {160, 4}};
    for (const auto& [w, m] : table)
        EXPECT_EQ(CropHandleSize(w), m) << w;
}

TEST(CropDrawing, ChromaPlanesOfOddFramesRoundUp)
{
    EXPECT_EQ(ChromaPlaneSize(101, 77, 1, 1).width, 51);
    EXPECT_EQ(ChromaPlaneSize(101, 77, 1, 1).height, 39);
    EXPECT_EQ(ChromaPlaneSize(100, 76, 1, 1).width, 50);
    EXPECT_EQ(ChromaPlaneSize(101, 77, 1, 0).height, 77);
    EXPECT_EQ(ChromaPlaneSize(3, 3, 2, 0).width, 1);
}

TEST(CropRectangle, PlacedFromTheBoxesAndMappedBack)
{
    const EdgeRect video{10, 20, 10 + 320, 20 + 180};   // 640x360 shown at half size
    EXPECT_EQ(PlaceCropRect(video, 640, 360, {}), video);
    const EdgeRect r = PlaceCropRect(video, 640, 360, {40, 20, 100, 60});
    EXPECT_EQ(r, (EdgeRect{10 + 50, 20 + 20, 10 + 50 + 240, 20 + 20 + 150}));
    const EdgeRect f = DisplayRectToFrame(r, video, 640, 360);
    EXPECT_EQ(f, (EdgeRect{100, 40, 580, 340}));
    EXPECT_EQ(CropFromFrameRect(f, 640, 360), (CropAmounts{40, 20, 100, 60}));
    // Halves round to even.
    EXPECT_EQ(DisplayToFrame(1, 0, 4, 2), 0);
    EXPECT_EQ(DisplayToFrame(3, 0, 4, 2), 2);
    EXPECT_EQ(PositionToDisplay(5, 1, 2), 2);
}

TEST(CropRectangle, ZonesAndDragLimits)
{
    EXPECT_EQ(CropZone({0, 0}, 100, 80), 1);
    EXPECT_EQ(CropZone({50, 3}, 100, 80), 2);
    EXPECT_EQ(CropZone({97, 2}, 100, 80), 3);
    EXPECT_EQ(CropZone({99, 40}, 100, 80), 4);
    EXPECT_EQ(CropZone({100, 80}, 100, 80), 5);
    EXPECT_EQ(CropZone({50, 76}, 100, 80), 6);
    EXPECT_EQ(CropZone({2, 79}, 100, 80), 7);
    EXPECT_EQ(CropZone({3, 40}, 100, 80), 8);
    EXPECT_EQ(CropZone({50, 40}, 100, 80), 9);

    const EdgeRect video{0, 0, 320, 180};
    const EdgeRect r{50, 50, 150, 130};
    // Moving stays inside the picture.
    EXPECT_EQ(DragCrop(r, 9, {90, 40}, {10, 10}, video, false), (EdgeRect{130, 80, 230, 160}));
    EXPECT_EQ(DragCrop(r, 9, {400, 400}, {10, 10}, video, false), (EdgeRect{220, 100, 320, 180}));
    // Never narrower or lower than 30.
    EXPECT_EQ(DragCrop(r, 4, {5, 40}, {}, video, false).width(), 30);
    EXPECT_EQ(DragCrop(r, 6, {40, 2}, {}, video, false).height(), 30);
    EXPECT_EQ(DragCrop(r, 2, {40, 75}, {}, video, false), r);     // would leave 5 rows: refused
    EXPECT_EQ(DragCrop(r, 1, {20, 10}, {}, video, false), (EdgeRect{70, 60, 150, 130}));
    // A press outside moves the corner, no closer than 30 to the right and bottom edges.
    const EdgeRect moved = PressOutsideCrop(r, {310, 175}, video);
    EXPECT_EQ(moved.left, 290);
    EXPECT_EQ(moved.top, 150);
    EXPECT_EQ(moved.right, 320);
    EXPECT_EQ(moved.bottom, 180);
}

// The preview's frame hook on whole frames of odd sizes: the rectangle comes from the display,
// only the luma plane is drawn on, and nothing is written past any plane.
TEST(CropDrawing, FrameHookOnOddFramesDrawsOnlyTheLumaPlane)
{
    for (const auto& [w, h] : {std::pair{101, 77}, {33, 19}, {7, 5}}) {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_YUV420P;
        f->width = w;
        f->height = h;
        ASSERT_EQ(av_frame_get_buffer(f, 1), 0);
        const PlaneSize c = ChromaPlaneSize(w, h, 1, 1);
        for (int y = 0; y < h; ++y)
            std::memset(f->data[0] + y * f->linesize[0], 100, size_t(w));
        for (int p = 1; p <= 2; ++p)
            for (int y = 0; y < c.height; ++y)
                std::memset(f->data[p] + y * f->linesize[p], 128, size_t(c.width));
        PreviewHooks hooks;
        hooks.setCropping(true);
        hooks.sourceWidth = w;
        hooks.sourceHeight = h;
        hooks.crop = {2, 1, -5, -5};   // past the picture on both sides
        hooks.frameHook(f);
        if (w > 20)
            EXPECT_EQ(f->data[0][0], 176) << w;                   // above the rectangle
        for (int p = 1; p <= 2; ++p)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(f->data[p][y * f->linesize[p] + x], 128) << w << " plane " << p;
        av_frame_free(&f);
    }
}

// The boxes hold the source's crop: turning or mirroring the preview moves the rectangle on the
// screen with the picture, and the rectangle maps back to the very same amounts.
TEST(CropRectangle, TurnedAndMirroredPicturesKeepTheSourceCrop)
{
    const CropAmounts source{86, 147, 135, 207};   // top, bottom, left, right of 1280x720
    struct Case {
        const char* name;
        PictureTurn turn;
        CropAmounts shown;
    };
    const Case cases[] = {
        {"none", {0, false, false}, {86, 147, 135, 207}},
        {"clockwise", {1, false, false}, {135, 207, 147, 86}},
        {"counter-clockwise", {2, false, false}, {207, 135, 86, 147}},
        {"vertical flip", {0, true, false}, {147, 86, 135, 207}},
        {"horizontal flip", {0, false, true}, {86, 147, 207, 135}},
        {"clockwise, both flips", {1, true, true}, {207, 135, 86, 147}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnCrop(source, c.turn), c.shown) << c.name;
        EXPECT_EQ(UnturnCrop(c.shown, c.turn), source) << c.name;
        // Shown at the picture's own size, the rectangle maps back without loss.
        const QSize s = TurnedSize(1280, 720, c.turn);
        const EdgeRect v{10, 20, 10 + s.width(), 20 + s.height()};
        const EdgeRect r = PlaceTurnedCrop(v, 1280, 720, source, c.turn);
        EXPECT_EQ(SourceCropOfDisplay(r, v, 1280, 720, c.turn), source) << c.name;
    }
    EXPECT_EQ(TurnedSize(1280, 720, {1, false, false}), QSize(720, 1280));
}

// Dragging one edge of the rectangle on a scaled-down preview changes that amount only, and
// moving the whole rectangle keeps its size: the edges the drag left alone keep the amounts
// the user typed, whatever the screen's rounding, turn or mirror.
TEST(CropRectangle, ADragChangesOnlyWhatItMoved)
{
    const CropAmounts source{86, 147, 135, 207};   // top, bottom, left, right of 1280x720
    const PictureTurn turns[] = {{0, false, false}, {1, false, false}, {2, false, true}, {0, true, true}};
    for (const PictureTurn& t : turns) {
        SCOPED_TRACE(testing::Message() << "turn " << t.degree << " flips " << t.vertFlip << t.horiFlip);
        const QSize s = TurnedSize(1280, 720, t);
        const EdgeRect v{7, 3, 7 + s.width() * 19 / 40, 3 + s.height() * 19 / 40};   // about 0.475 of the picture
        const EdgeRect placed = PlaceTurnedCrop(v, 1280, 720, source, t);
        const CropAmounts shown = TurnCrop(source, t);

        EdgeRect lowered = placed;
        lowered.top += 30;
        const CropAmounts topMoved = TurnCrop(SourceCropAfterDrag(source, lowered, v, 1280, 720, t), t);
        EXPECT_NEAR(topMoved.top, shown.top + 30 * 40 / 19, 3);
        EXPECT_EQ(topMoved.bottom, shown.bottom);
        EXPECT_EQ(topMoved.left, shown.left);
        EXPECT_EQ(topMoved.right, shown.right);

        EdgeRect moved = placed;
        moved.left += 11;
        moved.right += 11;
        const CropAmounts whole = TurnCrop(SourceCropAfterDrag(source, moved, v, 1280, 720, t), t);
        EXPECT_EQ(whole.top, shown.top);
        EXPECT_EQ(whole.bottom, shown.bottom);
        EXPECT_EQ(whole.left + whole.right, shown.left + shown.right);
        EXPECT_NE(whole.left, shown.left);

        EXPECT_EQ(SourceCropAfterDrag(source, placed, v, 1280, 720, t), source);
    }
}
