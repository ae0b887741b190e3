#include "album/making/FrameRenderer.h"
#include "album/making/RenderAhead.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/QuarterPicture.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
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
    s.sequence.pictureTime = 3 * kFrame;
    s.sequence.transitionTime = 2 * kFrame;
    s.sequence.timeLength = 10 * kFrame;
    FrameRenderer r(s);
    const std::vector<std::string> got = requestAll(r, 12);
    const std::vector<std::string> want = {
        "kr", "r",                                 // 1-2: black into picture 0 at 50 % and 100 %
        "r",  "r",  "r",                           // 3-5: picture 0 shown
        "gr", "g",                                 // 6-7: into picture 1
        "g",  "g",  "g",                           // 8-10: picture 1 shown to the end of its time
        "E",  "E",                                 // the video's length: the end of the stream
    };
    EXPECT_EQ(got, want);

    // Played twice: the second round shows the pictures in their order again, each decoded
    // ahead while the one before is shown.
    s.sequence.vrTimes = 2;
    s.sequence.timeLength = 20 * kFrame;
    FrameRenderer twice(s);
    const std::vector<std::string> round2 = requestAll(twice, 20);
    const std::vector<std::string> want2 = {
        "kr", "r", "r", "r", "r", "gr", "g", "g", "g", "g",  // the first round
        "gr", "r", "r", "r", "r", "gr", "g", "g", "g", "g",  // the second, out of picture 1
    };
    EXPECT_EQ(round2, want2);
}

TEST(FrameRenderer, ATransitionStartsOneShareAwayFromTheOutgoingPicture)
{
    QTemporaryDir dir;
    RendererSetup s;
    s.frame = kSize;
    s.pictures << RendererPicture{writePicture(dir, "red.png", kSize, Qt::red), 37, {}}
               << RendererPicture{writePicture(dir, "green.png", kSize, Qt::green), 119, {}};
    s.sequence.pictureTime = 2 * kFrame;
    s.sequence.transitionTime = 4 * kFrame;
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
    s.sequence.pictureTime = 3 * kFrame;
    s.sequence.transitionTime = 2 * kFrame;
    s.sequence.headerEnabled = true;
    s.sequence.headerDuration = 2 * kFrame;  // requests at 0 and 1 frame: its time, no frame more
    s.sequence.trailerEnabled = true;
    s.sequence.trailerDuration = 3 * kFrame;
    s.sequence.backgroundEnabled = true;
    s.sequence.timeLength = 15 * kFrame;  // header 2 + pictures 10 + trailer 3
    s.header = plain(Qt::blue);
    s.trailer = plain(Qt::yellow);
    s.background = plain(Qt::magenta);
    FrameRenderer r(s);
    const std::vector<std::string> got = requestAll(r, 17);
    const std::vector<std::string> want = {
        "b",   "b",               // the header
        "bmr", "mr",              // from the header into picture 0, its bars on the background
        "mr",  "mr",  "mr",       // picture 0 with background bars
        "gmr", "g",               // into picture 1
        "g",   "g",   "g",        // picture 1 for its whole time
        "y",   "y",   "y",        // the trailer for its time, to the output length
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
    s.sequence.pictureTime = 50 * kFrame;
    s.sequence.transitionTime = 1 * kFrame;
    s.sequence.trailerEnabled = true;
    s.sequence.trailerDuration = 2 * kFrame;
    s.sequence.timeLength = 6 * kFrame;
    s.trailer = plain(Qt::yellow);
    FrameRenderer r(s);
    EXPECT_EQ(requestAll(r, 7), (std::vector<std::string>{"r", "r", "r", "r", "y", "y", "E"}));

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
        s.sequence.pictureTime = 10 * kFrame;
        s.sequence.transitionTime = 4 * kFrame;
        s.sequence.timeLength = 100 * kFrame;
        FrameRenderer r(s);
        QImage canvas(s.frame, QImage::Format_ARGB32);
        ASSERT_EQ(r.readFrameCanvas(canvas, 0), 0);
        EXPECT_EQ(classify(r.destination().pixel(1, 1)) == 'g', c.rimShown);
        EXPECT_EQ(classify(r.destination().pixel(32, 24)), 'r');
    }
}

// A phone photo marked with an EXIF orientation stands in the frame as it is seen (as
// `convert -auto-orient` shows it), decoded at twice its place as seen: a 320 x 180 picture
// marked as turned stands 27 x 48 in a 64 x 48 frame.
TEST(FrameRenderer, AMarkedPhotoStandsAsSeenDecodedForItsPlace)
{
    QTemporaryDir dir;
    const QImage stored = quarterPicture().scaled(320, 180);
    for (int orientation : {1, 2, 3, 6, 8}) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const QString file = dir.filePath(QStringLiteral("phone%1.jpg").arg(orientation));
        ASSERT_TRUE(saveMarkedJpeg(stored, file, orientation));
        RendererSetup s;
        s.frame = QSize(64, 48);
        s.pictures << RendererPicture{file, 1, 0, 0, {}};
        s.sequence.pictureTime = 3 * kFrame;
        s.sequence.transitionTime = 2 * kFrame;
        s.sequence.timeLength = 100 * kFrame;

        const std::shared_ptr<const LoadedPicture> loaded = FrameRenderer::loaderOf(s, 0)();
        ASSERT_TRUE(loaded->image);
        EXPECT_EQ(loaded->image->size(), exifQuarterTurned(orientation) ? QSize(54, 96) : QSize(128, 72));

        FrameRenderer r(s);
        QImage canvas(s.frame, QImage::Format_ARGB32);
        ASSERT_EQ(r.readFrameCanvas(canvas, 0), 0);
        const QImage& shown = r.destination();
        QRect picture;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (classify(shown.pixel(x, y)) != 'k')
                    picture |= QRect(x, y, 1, 1);
        EXPECT_EQ(picture.size(), exifQuarterTurned(orientation) ? QSize(26, 48) : QSize(64, 36));
        EXPECT_EQ(quarterCorners(shown.copy(picture)), kExifSeenCorners[orientation]);
    }
}

// Drawing threads that take turns at the frames give exactly the frames one renderer draws:
// motion, transitions, header, trailer and background included; the end and a picture that
// cannot be decoded reach the reader at their own frame.
TEST(RenderAhead, ThreadsTakingTurnsDrawWhatOneRendererDraws)
{
    QTemporaryDir dir;
    auto textured = [&](const QString& name, int seed) {
        QImage img(QSize(80, 60), QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 7 + seed * 50) % 256, (y * 11 + seed * 30) % 256, (x * y + seed) % 256));
        const QString path = dir.filePath(name);
        img.save(path);
        return path;
    };
    RendererSetup s;
    s.frame = QSize(64, 48);
    s.pictures << RendererPicture{textured("a.png", 1), 119, 0, 0, {MotionPan, 6}}
               << RendererPicture{textured("b.png", 2), 37, 0, 0, {MotionPush, 4}}
               << RendererPicture{textured("c.png", 3), 90, 0, 0, {MotionPull, 0}}
               << RendererPicture{textured("d.png", 4), 12, 0, 0, {MotionStatic, 0}};
    s.sequence.vrTimes = 2;
    s.sequence.pictureTime = 5 * kFrame;
    s.sequence.transitionTime = 3 * kFrame;
    s.sequence.headerEnabled = true;
    s.sequence.headerDuration = 3 * kFrame;
    s.sequence.trailerEnabled = true;
    s.sequence.trailerDuration = 4 * kFrame;
    s.sequence.backgroundEnabled = true;
    s.sequence.timeLength = 50 * kFrame;
    s.header = plain(Qt::blue).scaled(s.frame);
    s.trailer = plain(Qt::yellow).scaled(s.frame);
    s.background = plain(Qt::magenta).scaled(s.frame);

    auto all = [&](int workers) {
        RenderAhead ahead(s, workers);
        std::vector<QImage> frames;
        for (int n = 0; n < 80; ++n) {
            QImage canvas(s.frame, QImage::Format_RGB32);
            if (ahead.read(canvas, n, RenderAhead::timeStampOf(n, 25, 1)) < 0)
                break;
            frames.push_back(canvas);
        }
        EXPECT_TRUE(ahead.trailerShowing());
        return frames;
    };
    const std::vector<QImage> one = all(1);
    ASSERT_GT(one.size(), size_t(40));
    for (int workers : {2, 3, 4}) {
        SCOPED_TRACE(workers);
        const std::vector<QImage> many = all(workers);
        ASSERT_EQ(many.size(), one.size());
        for (size_t n = 0; n < one.size(); ++n)
            ASSERT_EQ(many[n], one[n]) << "frame " << n;
    }
    // A canvas of another format gets the frames by copy: the same pictures.
    FrameRenderer single(s);
    for (size_t n = 0; n < one.size(); ++n) {
        QImage canvas(s.frame, QImage::Format_ARGB32);
        ASSERT_EQ(single.readFrameCanvas(canvas, RenderAhead::timeStampOf(int64_t(n), 25, 1)), 0);
        ASSERT_EQ(canvas.convertToFormat(QImage::Format_RGB32), one[n]) << "frame " << n;
    }

    // The third picture breaks: every frame before its transition comes, then its error.
    RendererSetup broken = s;
    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    broken.pictures[2].file = junk.fileName();
    RenderAhead ahead(broken, 3);
    int drawn = 0;
    QImage canvas(s.frame, QImage::Format_RGB32);
    EXPECT_THROW(
        {
            for (int n = 0; n < 80; ++n, ++drawn)
                ahead.read(canvas, n, RenderAhead::timeStampOf(n, 25, 1));
        },
        PictureError);
    // Header 3, then two pictures of 3 + 5 frames: the third picture loads at frame 19.
    EXPECT_EQ(drawn, 3 + 2 * (3 + 5));
}

// A picture asked for ahead is decoded once, on the store's own thread, and handed to the
// renderer that asks for it; a renderer that comes before the store's thread begins decodes it
// itself and the store passes over it; a failure decoded ahead reaches the renderer that asks;
// a store whose thread is busy ends once that load is done.
TEST(PictureStore, PicturesAskedForAheadAreDecodedOnceWhoeverComesFirst)
{
    std::atomic<int> loads{0};
    auto pictureOf = [&loads](int width) -> PictureStore::Loader {
        return [&loads, width] {
            auto p = std::make_shared<LoadedPicture>();
            p->image = QImage(width, 1, QImage::Format_RGB32);
            ++loads;
            return std::shared_ptr<const LoadedPicture>(std::move(p));
        };
    };
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> second;
    std::shared_future<void> busy = second.get_future().share();
    std::thread release;
    {
        PictureStore store;
        std::promise<void> began;
        store.prefetch(1, [&, opened] {
            began.set_value();
            opened.wait();  // the store's thread stays busy with picture 1
            return pictureOf(10)();
        });
        began.get_future().wait();
        store.prefetch(1, pictureOf(11));  // asked again: nothing more
        store.prefetch(2, pictureOf(20));  // queued behind picture 1
        EXPECT_EQ(store.get(2, pictureOf(21))->image->width(), 21);  // came first: decoded here
        gate.set_value();
        EXPECT_EQ(store.get(1, pictureOf(12))->image->width(), 10);  // waits for the one ahead
        EXPECT_EQ(loads.load(), 2);

        store.prefetch(3, [&loads]() -> std::shared_ptr<const LoadedPicture> {
            ++loads;
            throw std::runtime_error("unreadable");
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (loads.load() < 3 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(loads.load(), 3);
        EXPECT_THROW(store.get(3, pictureOf(30)), std::runtime_error);

        store.prefetch(4, [&, busy] {
            busy.wait();
            return pictureOf(40)();
        });
        store.prefetch(5, pictureOf(50));
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            second.set_value();
        });
    }  // ends after picture 4's load
    release.join();
}
