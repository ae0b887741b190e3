#include "album/render/overlays/Overlays.h"
#include "album/render/pictures/PictureLoading.h"
#include "platform/media/PictureReader.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/QuarterPicture.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace album;

namespace {

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "album_pictures_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = new QGuiApplication(argc, argv);
    return *a;
}

// Left half red, right half blue: tells a stretched picture from a cropped one.
QImage halves(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return img;
}

bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }
bool bluish(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; }

class Pictures : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { app(); }
    QString save(const QImage& img, const QString& name, const char* format)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, format)) << name.toStdString();
        return path;
    }
};

TEST_F(Pictures, EachKindLoadsByItsExtension)
{
    struct Case {
        const char* name;
        const char* format;
        PictureKind kind;
    };
    const Case cases[] = {
        {"a.bmp", "BMP", PictureKind::Bmp},   {"a.jpg", "JPG", PictureKind::Jpeg},
        {"b.JPEG", "JPG", PictureKind::Jpeg}, {"a.png", "PNG", PictureKind::Png},
        {"a.tif", "TIFF", PictureKind::Tiff}, {"b.TIFF", "TIFF", PictureKind::Tiff},
    };
    for (const Case& c : cases) {
        const QString path = save(halves(64, 48), QString::fromLatin1(c.name), c.format);
        EXPECT_EQ(pictureKind(path), c.kind) << c.name;
        QImage bmp;
        ASSERT_TRUE(GetBitmap(bmp, path)) << c.name;
        EXPECT_EQ(bmp.size(), QSize(64, 48)) << c.name;
        EXPECT_EQ(bmp.format(), QImage::Format_RGB32) << c.name;
        EXPECT_TRUE(reddish(bmp.pixel(8, 24))) << c.name;
        EXPECT_TRUE(bluish(bmp.pixel(56, 24))) << c.name;
    }
}

TEST_F(Pictures, ATinyPictureAndAPortraitFillTheirPlaces)
{
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QImage bmp;
    ASSERT_TRUE(GetBitmap(bmp, save(dot, "dot.png", "PNG"), QSize(720, 576)));
    EXPECT_EQ(bmp.size(), QSize(1, 1));
    QImage frame(720, 576, QImage::Format_RGB32);
    frame.fill(Qt::black);
    ASSERT_TRUE(FitPictureToFrame(frame, bmp, {}));
    EXPECT_TRUE(reddish(frame.pixel(360, 288)));
    EXPECT_EQ(frame.pixel(10, 288), qRgb(0, 0, 0));  // pillarbox bar
    QImage preview;
    ASSERT_TRUE(FitPictureToPreview(preview, bmp, 250, 186));
    EXPECT_EQ(preview.size(), QSize(186, 186));

    // A portrait photograph decoded for the frame keeps its orientation and covers the frame.
    const QString portrait = save(halves(3000, 4000), "portrait.jpg", "JPG");
    ASSERT_TRUE(GetBitmap(bmp, portrait, QSize(720, 576)));
    EXPECT_EQ(bmp.width(), 720);
    EXPECT_EQ(bmp.height(), 960);
    frame.fill(Qt::black);
    ASSERT_TRUE(FitPictureToFrame(frame, bmp, {}));
    EXPECT_EQ(frame.pixel(100, 288), qRgb(0, 0, 0));
    EXPECT_TRUE(reddish(frame.pixel(200, 288)));
    EXPECT_TRUE(bluish(frame.pixel(520, 288)));
}

TEST_F(Pictures, AGifGivesItsFirstFrame)
{
    const QString path = dir.filePath(QStringLiteral("two.gif"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {"-v", "error", "-y", "-f", "lavfi", "-i",
              "color=c=red:s=32x24:r=5:d=0.4[a];color=c=blue:s=32x24:r=5:d=0.4[b];[a][b]concat=n=2:v=1[out0]",
              path});
    ASSERT_TRUE(ff.waitForFinished(30000));
    ASSERT_EQ(ff.exitCode(), 0) << ff.readAllStandardError().toStdString();
    QImage bmp;
    ASSERT_TRUE(GetBitmap(bmp, path));
    EXPECT_EQ(bmp.size(), QSize(32, 24));
    EXPECT_TRUE(reddish(bmp.pixel(16, 12)));
}

TEST_F(Pictures, TransparencyIsLaidOverBlack)
{
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(0, 0, qRgba(255, 255, 255, 255));
    QImage bmp;
    ASSERT_TRUE(GetBitmap(bmp, save(img, "alpha.png", "PNG")));
    EXPECT_EQ(bmp.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(bmp.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(Pictures, ACorruptFileFailsClearlyAndAnUnknownKindLoadsNothing)
{
    const QString corrupt = dir.filePath(QStringLiteral("broken.jpg"));
    {
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a picture");
    }
    QImage bmp = halves(4, 4);
    try {
        GetBitmap(bmp, corrupt);
        FAIL() << "no error";
    } catch (const PictureError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("broken.jpg")));
    }
    EXPECT_EQ(bmp.size(), QSize(4, 4));
    EXPECT_THROW(GetBitmap(bmp, dir.filePath(QStringLiteral("missing.png"))), PictureError);

    // WebP is read through Qt's plugin; an icon file is no picture of the album's.
    const QString webp = save(halves(6, 6), "picture.webp", "WEBP");
    EXPECT_EQ(pictureKind(webp), PictureKind::WebP);
    QImage fromWebp;
    EXPECT_TRUE(GetBitmap(fromWebp, webp));
    EXPECT_EQ(fromWebp.size(), QSize(6, 6));
    const QString other = save(halves(8, 8), "picture.ico", "ICO");
    EXPECT_EQ(pictureKind(other), PictureKind::None);
    EXPECT_FALSE(GetBitmap(bmp, other));
    EXPECT_EQ(bmp.size(), QSize(4, 4));
    EXPECT_EQ(loadPicture(QStringLiteral("noextension")), std::nullopt);
}

TEST_F(Pictures, ALargePhotoIsDecodedAtTheSizeItsTargetNeeds)
{
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const QString path = save(big, "big.jpg", "JPG");
    const std::optional<QImage> frame = loadPicture(path, QSize(720, 576));
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->width(), 720);
    EXPECT_GE(frame->height(), 576);
    EXPECT_LE(frame->width(), 1500);  // scaled while decoding, never the full 24 megapixels
    EXPECT_NEAR(double(frame->width()) / frame->height(), 1.5, 0.01);

    EXPECT_EQ(decodeSizeFor(QSize(6000, 4000), QSize(720, 576)), QSize(864, 576));
    EXPECT_EQ(decodeSizeFor(QSize(4000, 6000), QSize(720, 576)), QSize(720, 1080));
    EXPECT_EQ(decodeSizeFor(QSize(300, 200), QSize(720, 576)), QSize(300, 200));
    EXPECT_EQ(decodeSizeFor(QSize(10000, 1), QSize(720, 576)), QSize(10000, 1));
    EXPECT_EQ(decodeSizeFor(QSize(6000, 4000), QSize()), QSize(6000, 4000));
}

// A photo marked with an EXIF orientation is read as it is seen, whichever way it is read: its
// size before decoding, the whole picture, a decode scaled for its target, the album frame's
// reader and an added picture. The stored picture is quarterPicture() at 240 x 160.
TEST_F(Pictures, EveryExifOrientationReadsAsSeen)
{
    const QImage stored = quarterPicture().scaled(240, 160);
    const QSize needed(60, 60);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(orientation));
        ASSERT_TRUE(saveMarkedJpeg(stored, path, orientation));
        const std::string seen = kExifSeenCorners[orientation];
        const QSize seenSize = exifQuarterTurned(orientation) ? QSize(160, 240) : QSize(240, 160);

        EXPECT_EQ(media::PictureReader(path).size(), seenSize) << "before decoding";
        const std::optional<QImage> whole = loadPicture(path);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->size(), seenSize);
        EXPECT_EQ(quarterCorners(*whole), seen) << "whole";

        // 60 x 60 is covered by a third of the picture, whichever way it stands.
        const std::optional<QImage> scaled = loadPicture(path, needed);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->size(), decodeSizeFor(seenSize, needed)) << "scaled";
        EXPECT_EQ(quarterCorners(*scaled), seen) << "scaled";

        const std::optional<QImage> frame = LoadFrameImage(path);
        ASSERT_TRUE(frame);
        EXPECT_EQ(quarterCorners(*frame), seen) << "album frame";

        // An added picture at 100 % is drawn at its size as seen.
        QImage canvas(300, 300, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        overlays::EditorOverlayState state;
        state.SelectedImage = 0;
        const QString entry = QStringLiteral("|%|1&") + path + QStringLiteral("|&|0&0&100&100");
        EXPECT_EQ(overlays::DrawAddImages(canvas, entry, false, &state).drawn, 1);
        EXPECT_EQ(state.SelectedImageNaturalSize, seenSize) << "added picture";
        EXPECT_EQ(quarterCorners(canvas.copy(QRect(QPoint(0, 0), seenSize))), seen) << "added picture";
    }
}

TEST(FrameFit, PlacementsOfTheFrameFit)
{
    struct Case {
        QSize src;
        FrameFit fit;
        QRect expected;
        bool stretched;
    };
    const Case cases[] = {
        {{1000, 500}, {}, {0, 108, 720, 360}, false},   // letterbox
        {{1000, 1001}, {}, {73, 0, 574, 576}, false},   // pillarbox
        {{720, 576}, {}, {0, 0, 720, 576}, true},
        {{1000, 500}, {true, false, nullptr}, {0, 0, 720, 576}, true},
        {{1000, 1001}, {false, true, nullptr}, {0, 0, 720, 576}, true},   // narrower: stretched
        {{1000, 500}, {false, true, nullptr}, {0, 108, 720, 360}, false},  // wider: bars stay
        {{1, 1}, {}, {72, 0, 576, 576}, false},
        {{3000, 4000}, {}, {144, 0, 432, 576}, false},  // portrait
        {{100000, 1}, {}, {0, 288, 720, 0}, false},
    };
    for (const Case& c : cases) {
        const auto p = framePlacement(QSize(720, 576), c.src, c.fit);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->target, c.expected) << c.src.width() << "x" << c.src.height();
        EXPECT_EQ(p->stretched, c.stretched) << c.src.width() << "x" << c.src.height();
    }
    EXPECT_FALSE(framePlacement(QSize(720, 576), QSize(0, 0), {}));
    EXPECT_FALSE(framePlacement(QSize(0, 576), QSize(10, 10), {}));
}

TEST_F(Pictures, TheFrameFitDrawsThePictureAndTheBackgroundUnderTheBars)
{
    QImage dest(720, 576, QImage::Format_RGB32);
    dest.fill(Qt::black);
    QImage bg(720, 576, QImage::Format_RGB32);
    bg.fill(Qt::green);
    FrameFit fit;
    fit.Background = &bg;
    ASSERT_TRUE(FitPictureToFrame(dest, halves(1000, 500), fit));
    EXPECT_EQ(dest.pixel(360, 50), qRgb(0, 255, 0));
    EXPECT_TRUE(reddish(dest.pixel(100, 288)));
    EXPECT_TRUE(bluish(dest.pixel(620, 288)));
    EXPECT_EQ(dest.pixel(360, 520), qRgb(0, 255, 0));

    QImage untouched(720, 576, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    EXPECT_FALSE(FitPictureToFrame(untouched, QImage(), {}));
    EXPECT_EQ(untouched.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(Pictures, EditCanvasAndPreviewBox)
{
    struct Case {
        QSize src;
        int maxW, maxH;
        QSize expected;
        double scale;
    };
    const Case cases[] = {
        {{4000, 3000}, 690, 420, {560, 420}, 3000.0 / 420},
        {{4000, 1000}, 690, 420, {690, 172}, 4000.0 / 690},
        {{1600, 900}, 250, 186, {250, 140}, 1600.0 / 250},
        {{900, 1600}, 250, 186, {104, 186}, 1600.0 / 186},
        {{1, 1}, 690, 420, {420, 420}, 1.0 / 420},
        {{1, 5000}, 690, 420, {1, 420}, 5000.0 / 420},
    };
    for (const Case& c : cases) {
        QImage dest;
        double scale = 0;
        ASSERT_TRUE(FitPictureToPreview(dest, halves(c.src.width(), c.src.height()), c.maxW, c.maxH, &scale));
        EXPECT_EQ(dest.size(), c.expected) << c.src.width() << "x" << c.src.height();
        EXPECT_DOUBLE_EQ(scale, c.scale);
    }
    QImage dest(3, 3, QImage::Format_RGB32);
    EXPECT_TRUE(FitPictureToEditCanvas(dest, halves(4000, 3000)));
    EXPECT_EQ(dest.size(), QSize(560, 420));
    EXPECT_FALSE(FitPictureToEditCanvas(dest, QImage()));
    EXPECT_EQ(dest.size(), QSize(560, 420));
    EXPECT_FALSE(FitPictureToPreview(dest, halves(10, 10), 0, 186));
}

TEST_F(Pictures, HeaderTrailerAndBackgroundNeverFailOutward)
{
    const QString good = save(halves(400, 100), "header.png", "PNG");
    QImage bmp;
    int overlaysDrawn = 0;
    const PictureOverlays overlays = [&](QImage& picture) {
        ++overlaysDrawn;
        EXPECT_EQ(picture.size(), QSize(400, 100));  // drawn at the picture's own size
    };
    EXPECT_TRUE(LoadImage(good, bmp, 0, 0, overlays));
    EXPECT_EQ(bmp.size(), QSize(400, 100));
    EXPECT_TRUE(LoadImage(good, bmp, 720, 576, overlays));
    EXPECT_EQ(bmp.size(), QSize(720, 576));  // stretched whatever its aspect
    EXPECT_TRUE(reddish(bmp.pixel(10, 10)));
    EXPECT_TRUE(bluish(bmp.pixel(710, 566)));
    EXPECT_EQ(overlaysDrawn, 2);

    // Missing, unknown, or an overlay that throws: black at the frame size.
    for (const QString& fn : {dir.filePath("gone.jpg"), dir.filePath("header.xyz"), good}) {
        bmp = halves(50, 50);
        const PictureOverlays failing = [](QImage&) { throw std::runtime_error("overlay"); };
        EXPECT_FALSE(LoadImage(fn, bmp, 720, 576, fn == good ? failing : PictureOverlays{})) << fn.toStdString();
        EXPECT_EQ(bmp.size(), QSize(720, 576));
        EXPECT_EQ(bmp.pixel(360, 288), qRgb(0, 0, 0));
    }
    // Without a target size the picture keeps the size it had.
    bmp = halves(50, 40);
    EXPECT_FALSE(LoadImage(dir.filePath("gone.jpg"), bmp, 0, 0));
    EXPECT_EQ(bmp.size(), QSize(50, 40));

    QImage background;
    EXPECT_TRUE(LoadBGImage(good, 720, 576, background));
    EXPECT_EQ(background.size(), QSize(720, 576));
    EXPECT_FALSE(LoadBGImage(dir.filePath("gone.png"), 720, 576, background));
    EXPECT_EQ(background.size(), QSize(720, 576));
    EXPECT_EQ(background.pixel(0, 0), qRgb(0, 0, 0));

    QImage rim(20, 10, QImage::Format_ARGB32);
    rim.fill(qRgba(255, 0, 0, 128));
    const auto frame = LoadFrameImage(save(rim, "rim.png", "PNG"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(qAlpha(frame->pixel(3, 3)), 128);
    EXPECT_FALSE(LoadFrameImage(QString()));
    EXPECT_FALSE(LoadFrameImage(dir.filePath("gone.png")));
}

}  // namespace
