#include "album/render/lyrics/LyricDrawing.h"
#include "album/render/lyrics/LyricOverlay.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace album::lyrics;

namespace {

void ensureApp()
{
    static int argc = 1;
    static char name[] = "album_lyrics_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

QImage blackFrame(int w = 320, int h = 180)
{
    QImage f(w, h, QImage::Format_RGB32);
    f.fill(Qt::black);
    return f;
}

// The box of pixels that differ from black; empty when none.
QRect inkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

int maxChannel(const QImage& img, int shift)
{
    int m = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            m = std::max(m, int(img.pixel(x, y) >> shift & 0xFF));
    return m;
}

LyricTextParams plain(const QString& text, int w, int h)
{
    LyricTextParams p;
    p.text = text;
    p.fontName = QStringLiteral("黑体");
    p.width = w;
    p.height = h;
    p.size = 60;
    p.style = 1;
    p.shadow = 0;
    p.position = 3;
    p.fColor = p.tColor = 0xFFFFFF;
    p.direction = 0;
    p.alpha = 100;
    return p;
}

class LyricDrawing : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

}  // namespace

TEST_F(LyricDrawing, OpacityOfFillAndOutline)
{
    // A solid white fill at full opacity reaches 255 inside the glyphs; at 50 % it reaches 127.
    struct Case {
        int alpha;
        int peak;
    } cases[] = {{100, 255}, {50, 127}, {0, 0}, {200, 255}};
    for (const Case& c : cases) {
        QImage f = blackFrame();
        LyricTextParams p = plain(QStringLiteral("■歌"), f.width(), f.height());
        p.alpha = c.alpha;
        DrawLyricText(f, p);
        EXPECT_EQ(maxChannel(f, 0), c.peak) << c.alpha;
    }
    // The outline alone on white: at most 62 out of 255 darker per pass.
    QImage white(320, 180, QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    LyricTextParams p = plain(QStringLiteral("■"), 320, 180);
    p.shadow = 1;
    p.alpha = 100;
    p.fColor = p.tColor = 0xFFFFFF;
    DrawLyricText(painter, p);
    painter.end();
    int darkest = 255;
    for (int y = 0; y < white.height(); ++y)
        for (int x = 0; x < white.width(); ++x)
            darkest = std::min(darkest, qRed(white.pixel(x, y)));
    EXPECT_GE(darkest, 255 - 62 - 1);
    EXPECT_LT(darkest, 255);
}

TEST_F(LyricDrawing, PlacesTheTextByPosition)
{
    const QRect atOrigin(2, 5, 100, 30);
    EXPECT_EQ(lyricOrigin(0, 1280, 720, atOrigin, 40), QPoint((1280 - 100) / 2 - 2, 720 - 30 - 40));
    EXPECT_EQ(lyricOrigin(2, 1280, 720, atOrigin, 40), QPoint(1280 - 100 - 4, 720 - 30 - 40));
    EXPECT_EQ(lyricOrigin(3, 1280, 720, atOrigin, 40), lyricOrigin(9, 1280, 720, atOrigin, 40));
    EXPECT_EQ(lyricOrigin(7, 1280, 720, atOrigin, 40), QPoint(0, 40));
    EXPECT_EQ(lyricOrigin(10, 1280, 720, atOrigin, 40), QPoint(0, 0));

    // Drawn: bottom centre sits centred near the bottom, top left in the top-left corner.
    QImage bottom = blackFrame(640, 360);
    LyricTextParams p = plain(QStringLiteral("歌词 Lyric"), 640, 360);
    p.size = 40;
    p.position = 0;
    DrawLyricText(bottom, p);
    const QRect b = inkBox(bottom);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NEAR(b.center().x(), 320, 2);
    EXPECT_GT(b.top(), 360 / 2);
    EXPECT_LE(b.bottom(), 360 - 40 + 12);
    QImage topLeft = blackFrame(640, 360);
    p.position = 7;
    DrawLyricText(topLeft, p);
    const QRect t = inkBox(topLeft);
    EXPECT_LT(t.left(), 10);
    EXPECT_GE(t.top(), 40);
    EXPECT_LT(t.top(), 60);
}

TEST_F(LyricDrawing, ALineWiderThanThePictureFitsInsideIt)
{
    const QString latin = QStringLiteral(
        "This lyric line goes on and on well past the edges of any picture it could be drawn on, "
        "so it has to fit somehow in the end");
    ASSERT_EQ(latin.size(), 123);
    struct Case {
        const char* what;
        QString text;
        int position;
        bool twoLines;  // broken onto two lines rather than only shrunk
    } cases[] = {
        {"long Latin line, bottom centre", latin, 0, true},
        {"long Latin line, bottom left", latin, 1, true},
        {"long Latin line, top right", latin, 8, true},
        {"long Chinese line without blanks", QString(40, QChar(0x6B4C)), 0, true},
        {"a line a little too wide is only shrunk", QStringLiteral("Hello WORLD, hello"), 3, false},
    };
    // Drawn for a 640 x 360 picture onto a canvas with room around it: ink outside the
    // picture's place would be cut off in the picture.
    const QRect picture(200, 200, 640, 360);
    for (const Case& c : cases) {
        QImage f = blackFrame(picture.width() + 400, picture.height() + 400);
        LyricTextParams p = plain(c.text, picture.width(), picture.height());
        p.size = c.twoLines ? 40 : 64;
        p.shadow = 0;
        p.position = c.position;
        {
            QPainter painter(&f);
            painter.translate(picture.topLeft());
            ASSERT_TRUE(DrawLyricText(painter, p)) << c.what;
        }
        const QRect ink = inkBox(f);
        EXPECT_TRUE(picture.contains(ink)) << c.what << " " << ink.left() << "," << ink.top() << " " << ink.width() << "x" << ink.height();
        EXPECT_GT(ink.width(), picture.width() * 3 / 4) << c.what;  // fitted, not shrunk to a speck
        // Two lines: a row without ink between ink above and ink below.
        bool gap = false;
        for (int y = ink.top() + 1; y < ink.bottom() && !gap; ++y)
            gap = inkBox(f.copy(0, y, f.width(), 1)).isEmpty();
        EXPECT_EQ(gap, c.twoLines) << c.what << " " << ink.width() << "x" << ink.height();
    }
}

TEST_F(LyricDrawing, GradientRunsAlongItsDirection)
{
    QImage f = blackFrame(400, 200);
    LyricTextParams p = plain(QStringLiteral("■■■"), 400, 200);
    p.size = 100;
    p.fColor = 0x0000FF;  // red at the start
    p.tColor = 0xFF0000;  // blue at the end
    p.direction = 1;      // left to right
    DrawLyricText(f, p);
    const QRect b = inkBox(f);
    const QRgb left = f.pixel(b.left() + 8, b.center().y());
    const QRgb right = f.pixel(b.right() - 8, b.center().y());
    EXPECT_GT(qRed(left), qBlue(left));
    EXPECT_GT(qBlue(right), qRed(right));
}

TEST_F(LyricDrawing, NothingIsDrawnForWhatCannotBeDrawn)
{
    struct Case {
        const char* what;
        LyricTextParams p;
    };
    LyricTextParams base = plain(QStringLiteral("歌词"), 320, 180);
    Case cases[] = {{"direction 4", base}, {"direction 255", base}, {"empty text", base},
                    {"only blanks", base}, {"size 0", base}};
    cases[0].p.direction = 4;
    cases[1].p.direction = 255;
    cases[2].p.text.clear();
    cases[3].p.text = QStringLiteral("   ");
    cases[4].p.size = 0;
    for (Case& c : cases) {
        QImage f = blackFrame();
        EXPECT_FALSE(DrawLyricText(f, c.p)) << c.what;
        EXPECT_TRUE(inkBox(f).isEmpty()) << c.what;
    }
    // A font that is not installed is replaced, not skipped.
    QImage f = blackFrame();
    base.fontName = QStringLiteral("No Such Font 123");
    EXPECT_TRUE(DrawLyricText(f, base));
    EXPECT_FALSE(inkBox(f).isEmpty());
}

TEST_F(LyricDrawing, KaraokePreviewSplitsSungAndWaitingColours)
{
    QImage f = blackFrame(400, 200);
    LyricTextParams p = plain(QStringLiteral("■■■■"), 400, 200);
    p.size = 60;
    p.position = 9;
    p.fColor = p.tColor = 0xFFFFFF;            // waiting: white
    p.afterfColor = p.aftertColor = 0x00FF00;  // sung: green
    QPainter painter(&f);
    ASSERT_TRUE(DrawLyricPreviewText(painter, p));
    painter.end();
    const QRect b = inkBox(f);
    const QRgb left = f.pixel(b.left() + 10, b.center().y());
    const QRgb right = f.pixel(b.right() - 10, b.center().y());
    EXPECT_EQ(left & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(right & 0xFFFFFF, 0xFFFFFFu);

    QPainterPath square;
    square.addRect(0, 0, 100, 50);
    const QPainterPath leftPart = CutTextPath(square, 30, 0);
    const QPainterPath rightPart = CutTextPath(square, 30, 1);
    EXPECT_EQ(leftPart.boundingRect(), QRectF(0, 0, 30, 50));
    EXPECT_EQ(rightPart.boundingRect(), QRectF(30, 0, 70, 50));
    EXPECT_EQ(leftPart.elementCount(), square.elementCount());
    EXPECT_EQ(leftPart.fillRule(), Qt::OddEvenFill);
}

TEST_F(LyricDrawing, LinesAreBurnedIntoFramesAtTheirTimes)
{
    // A frame-sized picture at 25 fps over two songs of 4 s with a 1 s header; each frame is
    // compared with the one before it.
    LyricStyleStore styles(album::defaultLrcStyle(), album::defaultKscStyle());
    LyricOverlay overlay(styles);
    LyricTimelineBuild build;
    appendLyricFile(build.timeline, {QStringLiteral("[00:01.00]first"), QStringLiteral("[00:02.00]second")},
                    4000000, 0);
    appendLyricFile(build.timeline, {QStringLiteral("[00:00.50]third")}, 4000000, 4000000);
    overlay.publish(build.timeline);

    constexpr int64_t kHeader = 1000000;
    auto frameAt = [&](int64_t pts, bool trailer = false) {
        QImage f = blackFrame(320, 180);
        // The audio supply's clock origin: the second song starts 4 s into the music.
        const int64_t music = pts - kHeader;
        const int64_t fileStart = music >= 4000000 ? 4000000 : 0;
        const int64_t base = fileStart;
        overlay.drawFrame(f, lyricClock(pts, fileStart, kHeader, 0), base, trailer);
        return f;
    };
    struct Case {
        int64_t pts;
        bool lyric;    // something is drawn
        bool changed;  // differs from the frame 40 ms before
    } cases[] = {
        {1000000, false, false}, {1960000, false, false}, {2000000, false, false},
        {2040000, true, true},   {2080000, true, false},  {3040000, true, true},
        // The clearing of each song falls on a frame: that frame keeps the line, the next is clear.
        {4000000, true, false},  {4040000, false, true},  {4960000, false, false},
        {5000000, false, false}, {5520000, true, true},
        {8000000, true, false},  {8040000, false, true},
    };
    for (const Case& c : cases) {
        const QImage before = frameAt(c.pts - 40000);
        const QImage now = frameAt(c.pts);
        EXPECT_EQ(!inkBox(now).isEmpty(), c.lyric) << c.pts;
        EXPECT_EQ(now != before, c.changed) << c.pts;
    }
    // The trailer stops the lyrics.
    EXPECT_TRUE(inkBox(frameAt(3040000, true)).isEmpty());
    // The line laid over the frame looks as the line drawn straight onto it.
    const QImage white = frameAt(2500000);
    QImage direct = blackFrame(320, 180);
    DrawLyricText(direct, lyricParams(*styles.lrc(), QStringLiteral("first"), 320, 180));
    int worst = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x)
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int(white.pixel(x, y) >> shift & 0xFF) -
                                                 int(direct.pixel(x, y) >> shift & 0xFF)));
    EXPECT_LE(worst, 2);
    EXPECT_EQ(inkBox(white), inkBox(direct));
    // A style change reaches the next frame whole.
    ASSERT_EQ(styles.SetLrcProperty(QStringLiteral("0-Sans|40|1|6|0|255|255|0|100")), QString());
    const QImage red = frameAt(2500000);
    EXPECT_NE(red, white);
    EXPECT_LT(inkBox(red).top(), 90);
    EXPECT_EQ(maxChannel(red, 8), 0);  // no green: pure red
}

TEST_F(LyricDrawing, StyleChangesFromAnotherThreadReachFramesWhole)
{
    LyricStyleStore styles(album::defaultLrcStyle(), album::defaultKscStyle());
    LyricOverlay overlay(styles);
    LyricTimeline t;
    t.times = {0, 100000000};
    t.texts = {QStringLiteral("歌词"), QString()};
    overlay.publish(t);
    // The audio supply moves the clock origin as a pair: the file start and its base always
    // differ by the same amount here, so a torn pair would show as another position.
    MusicClockOrigin origin;
    std::atomic<bool> stop{false};
    std::thread supply([&] {
        for (int k = 0; !stop; ++k) {
            styles.SetLrcProperty(k % 2 ? QStringLiteral("0-Sans|30|1|0|2|255|255|0|100")
                                        : QStringLiteral("1-Sans|30|1|2|255|255|255|255|0|100"));
            origin.set(k % 1000, k % 1000);
        }
    });
    for (int frame = 0; frame < 20; ++frame) {
        QImage f = blackFrame(160, 90);
        const MusicClockOrigin::Origin o = origin.get();
        EXPECT_EQ(o.musicFileStart, o.musicFilePreDuration);
        const int64_t pts = 1000000 + frame * 40000;
        EXPECT_EQ(overlay.drawFrame(f, lyricClock(pts, o.musicFileStart, 0, 0), o.musicFilePreDuration, false), 0);
    }
    stop = true;
    supply.join();
}
