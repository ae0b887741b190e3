#include "album/making/FrameRenderer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

using namespace album;
using namespace album::making;

namespace {

constexpr int64_t kFrame = 40000;  // 25 frames per second
const QSize kSize(32, 24);

QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = dir.filePath(name);
    img.save(path);
    return path;
}

QImage plain(QColor colour)
{
    QImage img(kSize, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// One letter per pixel colour class: k black, r red, g green, b blue, y yellow, m magenta.
char classify(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    auto hi = [](int v) { return v > 180; };
    auto lo = [](int v) { return v < 70; };
    if (lo(r) && lo(g) && lo(b)) return 'k';
    if (hi(r) && lo(g) && lo(b)) return 'r';
    if (lo(r) && hi(g) && lo(b)) return 'g';
    if (lo(r) && lo(g) && hi(b)) return 'b';
    if (hi(r) && hi(g) && lo(b)) return 'y';
    if (hi(r) && lo(g) && hi(b)) return 'm';
    return '?';
}

// The colour classes a frame holds, in a fixed order, e.g. "k", "kr".
std::string colours(const QImage& frame)
{
    std::string seen;
    for (char c : std::string("kbgmry?")) {
        for (int y = 0; y < frame.height(); ++y) {
            bool found = false;
            for (int x = 0; x < frame.width() && !found; ++x)
                found = classify(frame.pixel(x, y)) == c;
            if (found) {
                seen += c;
                break;
            }
        }
    }
    return seen;
}

// Requests frames until the end (or max); one entry per request: the colours drawn, or "E".
std::vector<std::string> requestAll(FrameRenderer& r, int max)
{
    std::vector<std::string> out;
    for (int i = 0; i < max; ++i) {
        QImage canvas(kSize, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        if (r.readFrameCanvas(canvas, i * kFrame) < 0) {
            out.push_back("E");
            continue;
        }
        out.push_back(colours(canvas));
    }
    return out;
}

}  // namespace

TEST(FrameRenderer, TwoPicturesFifteenRequests)
{
    QTemporaryDir dir;
    RendererSetup s;
    s.frame = kSize;
    s.pictures << RendererPicture{writePicture(dir, "red.png", kSize, Qt::red), 1, {}}
               << RendererPicture{writePicture(dir, "green.bmp", kSize, Qt::green), 1, {}};
    s.sequence.pictureRepeats = 3;
    s.sequence.effectRepeats = 2;
    s.sequence.timeLength = 100 * kFrame;
    FrameRenderer r(s);
    const std::vector<std::string> got = requestAll(r, 15);
    const std::vector<std::string> want = {
        "kr", "r",                                 // 1-2: black into picture 0 at 50 % and 100 %
        "r",  "r",  "r",                           // 3-5: picture 0 shown
        "gr", "g",                                 // 6-7: into picture 1
        "g",  "g",  "g",                           // 8-10: picture 1 shown
        "kg", "k",                                 // 11-12: into black
        "k",  "k",                                 // 13 the end picture, 14 a black frame
        "E",                                       // 15 the end of the stream
    };
    EXPECT_EQ(got, want);
}

TEST(FrameRenderer, ATransitionStartsOneShareAwayFromTheOutgoingPicture)
{
    QTemporaryDir dir;
    RendererSetup s;
    s.frame = kSize;
    s.pictures << RendererPicture{writePicture(dir, "red.png", kSize, Qt::red), 37, {}}
               << RendererPicture{writePicture(dir, "green.png", kSize, Qt::green), 119, {}};
    s.sequence.pictureRepeats = 2;
    s.sequence.effectRepeats = 4;
    s.sequence.timeLength = 100 * kFrame;
    FrameRenderer r(s);
    QImage canvas(kSize, QImage::Format_ARGB32);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(r.readFrameCanvas(canvas, i * kFrame), 0);
    EXPECT_EQ(canvas.convertToFormat(QImage::Format_RGB32), plain(Qt::red));
    // Request 7 starts the fade into picture 1: a quarter of the way, not the red frame again.
    ASSERT_EQ(r.readFrameCanvas(canvas, 6 * kFrame), 0);
    EXPECT_EQ(r.lastStep().composePercent, 25);
    EXPECT_EQ(canvas.pixel(5, 5), r.target().pixel(5, 5));
    EXPECT_NEAR(qGreen(canvas.pixel(5, 5)), 64, 2);
    EXPECT_NEAR(qRed(canvas.pixel(5, 5)), 191, 2);
}

TEST(FrameRenderer, HeaderTrailerAndBackground)
{
    QTemporaryDir dir;
    RendererSetup s;
    s.frame = kSize;
    // A tall picture: the bars at its sides show the background.
    s.pictures << RendererPicture{writePicture(dir, "red.jpg", QSize(12, 24), Qt::red), 1, {}}
               << RendererPicture{writePicture(dir, "green.png", kSize, Qt::green), 1, {}};
    s.sequence.pictureRepeats = 3;
    s.sequence.effectRepeats = 2;
    s.sequence.headerEnabled = true;
    s.sequence.headerDuration = 1 * kFrame;  // requests at 0 and 1 frame
    s.sequence.trailerEnabled = true;
    s.sequence.trailerDuration = 3 * kFrame;
    s.sequence.backgroundEnabled = true;
    s.sequence.timeLength = 17 * kFrame;  // header 2 + pictures 12 + trailer 3
    s.header = plain(Qt::blue);
    s.trailer = plain(Qt::yellow);
    s.background = plain(Qt::magenta);
    FrameRenderer r(s);
    const std::vector<std::string> got = requestAll(r, 20);
    const std::vector<std::string> want = {
        "b",   "b",               // the header
        "bmr", "mr",              // from the header into picture 0, its bars on the background
        "mr",  "mr",  "mr",       // picture 0 with background bars
        "gmr", "g",               // into picture 1
        "g",   "g",   "g",        // picture 1
        "gy",  "y",               // the last transition goes into the trailer picture
        "y",   "y",   "y",  "y",  // the trailer holds until the output length
        "E",   "E",
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(r.trailerShowing());
}

TEST(FrameRenderer, TrailerCutsIntoADisplayAndAPictureThatCannotBeReadThrows)
{
    QTemporaryDir dir;
    RendererSetup s;
    s.frame = kSize;
    s.pictures << RendererPicture{writePicture(dir, "red.png", kSize, Qt::red), 1, {}};
    s.sequence.pictureRepeats = 50;
    s.sequence.effectRepeats = 1;
    s.sequence.trailerEnabled = true;
    s.sequence.trailerDuration = 2 * kFrame;
    s.sequence.timeLength = 6 * kFrame;
    s.trailer = plain(Qt::yellow);
    FrameRenderer r(s);
    EXPECT_EQ(requestAll(r, 7), (std::vector<std::string>{"r", "r", "r", "r", "y", "y", "y"}));

    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    RendererSetup bad;
    bad.frame = kSize;
    bad.pictures << RendererPicture{junk.fileName(), 1, {}};
    bad.sequence.timeLength = 10 * kFrame;
    FrameRenderer b(bad);
    QImage canvas(kSize, QImage::Format_ARGB32);
    EXPECT_THROW(b.readFrameCanvas(canvas, 0), PictureError);
}

TEST(FrameRenderer, PushStartsFromTheFittedPicturePullFromAnEnlargedOne)
{
    QTemporaryDir dir;
    // A red picture with a green rim: the rim shows only while the picture is not enlarged.
    QImage rimmed(QSize(64, 48), QImage::Format_RGB32);
    rimmed.fill(Qt::green);
    for (int y = 3; y < 45; ++y)
        for (int x = 3; x < 61; ++x)
            rimmed.setPixel(x, y, qRgb(255, 0, 0));
    const QString file = dir.filePath("rimmed.png");
    ASSERT_TRUE(rimmed.save(file));
    struct Case {
        int mode;
        bool rimShown;
    };
    for (const Case c : {Case{MotionPush, true}, Case{MotionPull, false}, Case{MotionStatic, true}}) {
        SCOPED_TRACE(c.mode);
        RendererSetup s;
        s.frame = QSize(64, 48);
        s.pictures << RendererPicture{file, 1, 0, 0, {c.mode, 4}};
        s.sequence.pictureRepeats = 10;
        s.sequence.effectRepeats = 4;
        s.sequence.timeLength = 100 * kFrame;
        FrameRenderer r(s);
        QImage canvas(s.frame, QImage::Format_ARGB32);
        ASSERT_EQ(r.readFrameCanvas(canvas, 0), 0);
        EXPECT_EQ(classify(r.destination().pixel(1, 1)) == 'g', c.rimShown);
        EXPECT_EQ(classify(r.destination().pixel(32, 24)), 'r');
    }
}
