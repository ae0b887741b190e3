#include "album/render/motion/Motion.h"
#include "album/render/motion/ScaledDraw.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

using namespace album;

namespace {

// Four coloured quadrants with a diagonal ramp: a wrong crop, offset or scale shows.
QImage testPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int ramp = (x * 255 / w + y * 255 / h) / 2;
            const bool right = x >= w / 2, bottom = y >= h / 2;
            line[x] = qRgb(right ? 255 : ramp, bottom ? 255 : ramp, right == bottom ? 200 : 40);
        }
    }
    return img;
}

double meanDifference(const QImage& a, const QImage& b, QRect area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * area.width() * area.height());
}

}  // namespace

TEST(MotionGeometry, ZoomPlacementsFollowTheAnchorTable)
{
    struct Case {
        QSize frame, picture;
        double z;
        int dir;
        QRectF picRect;
        QRect bar1, bar2;
    };
    const Case cases[] = {
        // Pillarbox: pw 720, g 280. A display push at half time, R 100: z 0.07, exact sizes.
        {{1280, 720}, {1000, 1000}, zoomFactor(-1, 50, 100, 0), 0, {280, 0, 770.4, 770.4}, {0, 0, 280, 720}, {1000, 0, 280, 720}},
        // The same push anchored at the centre doubles: z 0.14.
        {{1280, 720}, {1000, 1000}, zoomFactor(-1, 50, 100, 4), 4, {229.6, -50.4, 820.8, 820.8}, {0, 0, 280, 720}, {1000, 0, 280, 720}},
        // Letterbox: ph 640, g 40; bottom-right anchor.
        {{1280, 720}, {2000, 1000}, 0.1, 2, {-128, -24, 1408, 704}, {0, 0, 1280, 40}, {0, 680, 1280, 40}},
        // Letterbox, right edge centred: y = 40 - 32.
        {{1280, 720}, {2000, 1000}, 0.1, 7, {-128, 8, 1408, 704}, {0, 0, 1280, 40}, {0, 680, 1280, 40}},
        // Pillarbox top-right: x = FW - g - zw.
        {{1280, 720}, {1000, 1000}, 0.1, 3, {1280 - 280 - 792, 0, 792, 792}, {0, 0, 280, 720}, {1000, 0, 280, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        const MotionPlacement p = zoomPlacement(c.frame, c.picture, c.z, c.dir);
        EXPECT_TRUE(p.drawPicture);
        EXPECT_EQ(p.picture, c.picRect);
        ASSERT_TRUE(p.bars);
        EXPECT_EQ(p.bar1, c.bar1);
        EXPECT_EQ(p.bar2, c.bar2);
    }
    // A picture of the frame's aspect has no bars.
    EXPECT_FALSE(zoomPlacement({1280, 720}, {1920, 1080}, 0.0, 0).bars);
    EXPECT_FALSE(pictureArea({0, 720}, {100, 100}).has_value());
    EXPECT_FALSE(pictureArea({1280, 720}, {0, 100}).has_value());
}

TEST(MotionGeometry, MotionRunsOnWithoutAJumpFromTransitionIntoDisplay)
{
    const int R = 75, ER = 25;
    const double peRate = double(R) / ER;
    for (int dir : {0, 5}) {
        const double k = dir >= 4 ? 2 : 1;
        // Pull: starts larger than 0.1 by ER / (10 R), reaches 0.1 as the display begins.
        EXPECT_DOUBLE_EQ(zoomFactorInTransition(0, ER - 0, ER, dir, peRate), k * (0.1 + double(ER) / (10.0 * R)));
        EXPECT_DOUBLE_EQ(zoomFactorInTransition(0, ER - ER, ER, dir, peRate), k * 0.1);
        EXPECT_DOUBLE_EQ(zoomFactor(0, R - 0, R, dir), k * 0.1);
        // Loaded for its transition, a pull is drawn at 0.1 (doubled for centred anchors).
        EXPECT_DOUBLE_EQ(zoomFactorInTransition(0, R, 0, dir, peRate), k * 0.1);
        // Push: 0 -> 0.02 over the transition, 0.02 -> 0.12 over the display.
        EXPECT_DOUBLE_EQ(zoomFactorInTransition(-1, 0, ER, dir, peRate), 0.0);
        EXPECT_DOUBLE_EQ(zoomFactorInTransition(-1, ER, ER, dir, peRate), k * 0.02);
        EXPECT_DOUBLE_EQ(zoomFactor(-1, 0, R, dir), k * 0.02);
        EXPECT_DOUBLE_EQ(zoomFactor(-1, R, R, dir), k * 0.12);
    }
    // Pan: the transition's last position is the display's first, and the display travels
    // the whole 10 % enlargement.
    const QSize frame(640, 360), pic(800, 450);
    for (int dir = 1; dir <= 8; ++dir) {
        SCOPED_TRACE(dir);
        const QRectF endOfTransition = panPlacement(frame, pic, R, ER, dir, true, peRate).picture;
        const QRectF startOfDisplay = panPlacement(frame, pic, R, 0, dir, false, peRate).picture;
        EXPECT_NEAR(endOfTransition.x(), startOfDisplay.x(), 1e-9);
        EXPECT_NEAR(endOfTransition.y(), startOfDisplay.y(), 1e-9);
        const QRectF endOfDisplay = panPlacement(frame, pic, R, R, dir, false, peRate).picture;
        const double travelled = std::abs(endOfDisplay.x() - startOfDisplay.x()) + std::abs(endOfDisplay.y() - startOfDisplay.y());
        EXPECT_GE(travelled, 36.0 - 1e-9);  // at least one axis moves PW/10 or PH/10
        EXPECT_EQ(startOfDisplay.size(), QSizeF(704, 396));
        // Every frame moves by the same fraction of a pixel: no whole-pixel jumps.
        const double step = panPlacement(frame, pic, R, 1, dir, false, peRate).picture.x() - startOfDisplay.x();
        for (int p = 1; p < R; ++p) {
            const double x0 = panPlacement(frame, pic, R, p, dir, false, peRate).picture.x();
            const double x1 = panPlacement(frame, pic, R, p + 1, dir, false, peRate).picture.x();
            ASSERT_NEAR(x1 - x0, step, 1e-9) << p;
        }
    }
    EXPECT_FALSE(panPlacement(frame, pic, R, 10, 0, false, peRate).drawPicture);
}

TEST(MotionSource, PreparedCopyIsBoundedByTheMotionAndTwiceTheFrame)
{
    const QSize frame(320, 180);
    const QImage photo = testPicture(3200, 1800);
    const MotionTiming normal{75, 25};
    const MotionSource push(photo, frame, {MotionPush, 0}, normal);
    EXPECT_LE(push.preparedSize().width(), int(std::ceil(1.12 * 320)) + 1);
    EXPECT_GE(push.preparedSize().width(), int(1.12 * 320));
    // A pull whose transition is far longer than the display would want a huge zoom: capped.
    const MotionSource pull(photo, frame, {MotionPull, 4}, MotionTiming{1, 100});
    EXPECT_LE(pull.preparedSize().width(), 2 * 320 + 1);
    EXPECT_LE(pull.preparedSize().height(), 2 * 180 + 1);
    // A small picture is never enlarged ahead of time.
    const MotionSource small(testPicture(100, 50), frame, {MotionPan, 5}, normal);
    EXPECT_EQ(small.preparedSize(), QSize(100, 50));
    EXPECT_TRUE(MotionSource(QImage(), frame, {MotionPush, 0}, normal).isNull());
}

TEST(MotionSource, FramesDrawnFromTheCopyMatchTheFullPictureStretched)
{
    const QSize frame(320, 240);  // the 16:9 photo letterboxes
    const QImage photo = testPicture(2400, 1350);
    const MotionTiming timing{50, 10};
    struct Case {
        MotionParams params;
        int progress;
    };
    const Case cases[] = {{{MotionPush, 4}, 50}, {{MotionPull, 1}, 10}, {{MotionPan, 6}, 25}, {{MotionPush, 2}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.PushPullLen * 10 + c.params.LenDirection);
        MotionSource source(photo, frame, c.params, timing);
        QImage drawn(frame, QImage::Format_RGB32);
        drawn.fill(Qt::green);
        source.drawDisplay(drawn, c.progress);

        // The reference: the whole photograph stretched straight into the placement.
        const int R = timing.PictureRepeats;
        const int dir = c.params.LenDirection;
        MotionPlacement p;
        if (c.params.PushPullLen == MotionPan)
            p = panPlacement(frame, photo.size(), R, c.progress, dir, false, timing.PERate());
        else
            p = zoomPlacement(frame, photo.size(),
                              c.params.PushPullLen == MotionPush ? zoomFactor(-1, c.progress, R, dir)
                                                                 : zoomFactor(0, R - c.progress, R, dir),
                              dir);
        QImage reference(frame, QImage::Format_RGB32);
        reference.fill(Qt::black);
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(p.picture, photo);
            painter.fillRect(p.bar1, Qt::black);
            painter.fillRect(p.bar2, Qt::black);
        }
        EXPECT_LT(meanDifference(drawn, reference, QRect(QPoint(0, 0), frame)), 3.0);
        // Bars are black, the picture covers the rest: no green left.
        EXPECT_EQ(drawn.pixel(5, 2), qRgb(0, 0, 0));
        for (int y = 0; y < frame.height(); y += 7)
            for (int x = 0; x < frame.width(); x += 7)
                ASSERT_NE(drawn.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;
    }
}

TEST(MotionSource, BarsShowTheBackgroundAndAPanTowardsNothingStaysBlack)
{
    const QSize frame(320, 180);
    QImage white(400, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage background(frame, QImage::Format_RGB32);
    background.fill(qRgb(200, 0, 0));
    MotionSource source(white, frame, {MotionPush, 4}, MotionTiming{10, 5});
    source.setBackground(&background);
    QImage out(frame, QImage::Format_RGB32);
    source.drawDisplay(out, 5);
    EXPECT_EQ(out.pixel(3, 90), qRgb(200, 0, 0));     // left bar
    EXPECT_EQ(out.pixel(316, 90), qRgb(200, 0, 0));   // right bar
    EXPECT_EQ(out.pixel(160, 90), qRgb(255, 255, 255));

    MotionSource pan(white, frame, {MotionPan, 0}, MotionTiming{10, 5});
    out.fill(Qt::green);
    pan.drawDisplay(out, 3);
    EXPECT_EQ(out.pixel(160, 90), qRgb(0, 0, 0));

    // Loaded for its transition: a pull is drawn enlarged, a push is left to the plain fit.
    QImage loaded(frame, QImage::Format_RGB32);
    EXPECT_TRUE(MotionSource(white, frame, {MotionPull, 0}, MotionTiming{10, 5}).drawLoaded(loaded));
    EXPECT_FALSE(MotionSource(white, frame, {MotionPush, 0}, MotionTiming{10, 5}).drawLoaded(loaded));
}

// The motion's own bilinear drawing gives what the painter gives: the same pixels covered (edges
// through pixel centres on every side, targets reaching past the frame, shrunk and enlarged,
// a sliver), the same colours within rounding; other formats go to the painter.
TEST(ScaledDraw, CoversAndColoursWhatThePainterDoes)
{
    const QImage picture = testPicture(161, 91);
    const QRectF targets[] = {
        {10.3, 5.7, 200.5, 112.8}, {10.5, 5.5, 150, 80}, {0, 0, 150.5, 80.5},  {-30.25, -12.6, 260.4, 150.2},
        {20, 10, 80, 45},          {0, 20, 240, 135},    {100.4, 60.2, 0.7, 0.9}, {-500, -500, 100, 100},
    };
    for (const QRectF& t : targets) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(t.x()).arg(t.y()).arg(t.width()).arg(t.height()).toStdString());
        QImage drawn(240, 135, QImage::Format_RGB32), reference(240, 135, QImage::Format_RGB32);
        drawn.fill(qRgb(0, 255, 0));
        reference.fill(qRgb(0, 255, 0));
        drawScaledPicture(drawn, t, picture);
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(t, picture);
        }
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb p = drawn.pixel(x, y), q = reference.pixel(x, y);
                ASSERT_EQ(p == qRgb(0, 255, 0), q == qRgb(0, 255, 0)) << "covered at " << x << "," << y;
                ASSERT_LE(std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)), 9)
                    << x << "," << y;
            }
    }
    QImage argb(40, 30, QImage::Format_ARGB32);
    argb.fill(Qt::transparent);
    drawScaledPicture(argb, QRectF(2.5, 3.5, 20, 10), picture);
    EXPECT_NE(argb.pixel(10, 8), QColor(Qt::transparent).rgba());
}
