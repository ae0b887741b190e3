#include "album/render/overlays/Overlays.h"
#include "album/render/pictures/PictureLoading.h"
#include "common/FileCrc32.h"
#include "platform/media/pictures/PictureReader.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/FlatPictures16.h"
#include "tests/support/QuarterPicture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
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

bool near(QRgb c, QRgb want, int tolerance)
{
    return std::abs(qRed(c) - qRed(want)) <= tolerance && std::abs(qGreen(c) - qGreen(want)) <= tolerance
           && std::abs(qBlue(c) - qBlue(want)) <= tolerance;
}

std::string rgbText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)) + ")";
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

// Pictures as phones, cameras and raw converters make them read in their colours and at any
// size the list takes: an Adobe RGB photo comes in sRGB; 16-bit pictures of 24 megapixels and a
// 48-megapixel photo marked to be turned (Qt's own limit refuses all three) read for the frame,
// and the photo whole, turned.
TEST_F(Pictures, CameraPicturesReadInTheirColoursAtAnySize)
{
    // (0,200,0) in sRGB, stored in Adobe RGB's numbers with its profile, as a camera set to
    // Adobe RGB writes it.
    QImage green(64, 48, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    green.setColorSpace(QColorSpace::SRgb);
    green.convertToColorSpace(QColorSpace::AdobeRgb);
    ASSERT_GT(qRed(green.pixel(0, 0)), 40);  // other numbers than sRGB's
    const QString adobe = save(green, "adobe.jpg", "JPG"), adobePng = save(green, "adobe.png", "PNG");

    // A bare gamma chunk is no profile: the picture is taken as sRGB, as it is stored.
    const QString gamma = dir.filePath(QStringLiteral("gamma.png"));
    {
        QImage grey(64, 48, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && grey.save(&buffer, "PNG"));
        QByteArray gAMA;
        flat16::put32(gAMA, 55556, true);  // a gamma of 1.8
        QFile f(gamma);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png.left(33) + flat16::pngChunk("gAMA", gAMA) + png.mid(33));  // after the header
        f.close();
        ASSERT_TRUE(QImageReader(gamma).read().colorSpace().isValid());
    }
    const QString tiff16 = dir.filePath(QStringLiteral("raw16.tif")), png16 = dir.filePath(QStringLiteral("raw16.png"));
    ASSERT_TRUE(flat16::writeTiff(tiff16, QSize(6000, 4000), 0x33, 0x66, 0xCC));
    ASSERT_TRUE(flat16::writePng(png16, QSize(6000, 4000), 0x33, 0x66, 0xCC));
    const QString big = dir.filePath(QStringLiteral("phone48.jpg"));
    // Stored as 8000 x 6000 with the quarters rgby, marked to be turned right (orientation 6).
    ASSERT_TRUE(saveMarkedJpeg(quarterPicture().scaled(8000, 6000), big, 6));

    struct Case {
        QString file;
        QSize whole;
        QRgb colour;  // at the centre of the top left quarter
    };
    const Case cases[] = {
        {adobe, {64, 48}, qRgb(0, 200, 0)},
        {adobePng, {64, 48}, qRgb(0, 200, 0)},
        {gamma, {64, 48}, qRgb(128, 128, 128)},
        {tiff16, {6000, 4000}, qRgb(0x33, 0x66, 0xCC)},
        {png16, {6000, 4000}, qRgb(0x33, 0x66, 0xCC)},
        {big, {6000, 8000}, qRgb(0, 0, 255)},  // turned right: the blue quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString());
        EXPECT_EQ(media::PictureReader(c.file).problem(), QString());
        // As the video and the previews read it: at the size it is drawn at.
        std::optional<QImage> framed;
        ASSERT_NO_THROW(framed = loadPicture(c.file, QSize(1440, 1152)));
        ASSERT_TRUE(framed);
        EXPECT_EQ(framed->size(), decodeSizeFor(c.whole, QSize(1440, 1152)));
        const QRgb seen = framed->pixel(framed->width() / 4, framed->height() / 4);
        EXPECT_TRUE(near(seen, c.colour, 10)) << rgbText(seen);
    }

    // Whole, as turning and editing read it.
    std::optional<QImage> whole;
    ASSERT_NO_THROW(whole = loadPicture(big));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), QSize(6000, 8000));
    EXPECT_EQ(quarterCorners(*whole), kExifSeenCorners[6]);
}

// Whether a picture reads whole is found before it is decoded: cut or damaged JPEG and PNG files
// and a picture larger than a decode may take are told; a JPEG with a phone's trailer after its
// end, a progressive JPEG and a PNG with a damaged ancillary chunk read as before.
TEST_F(Pictures, APictureThatWouldReadOnlyInPartIsFoundBeforeDecoding)
{
    const QString jpeg = save(halves(640, 480), "whole.jpg", "JPG");
    const QString png = save(halves(640, 480), "whole.png", "PNG");
    QFile in(jpeg);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray jpegBytes = in.readAll();
    in.close();
    QFile pin(png);
    ASSERT_TRUE(pin.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pin.readAll();
    pin.close();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QImageWriter progressive(dir.filePath(QStringLiteral("progressive.jpg")), "jpeg");
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(halves(640, 480)));

    // A PNG chunk: length, type, data and CRC.
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray c;
        const quint32 n = quint32(data.size());
        c.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        QByteArray body = type + data;
        const quint32 crc = common::Crc32Update(0, body);
        c.append(body).append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
        return c;
    };
    // Only the header of a 12000 x 9000 picture at 16 bits a channel: 824 MiB to decode.
    QByteArray ihdr;
    for (quint32 v : {12000u, 9000u})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    ihdr.append(char(16)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    const QByteArray hugePng = signature + chunk("IHDR", ihdr) + chunk("IEND", {});

    // Past the header (33 bytes) a text chunk goes in, then spoilt.
    QByteArray badText = pngBytes.left(33) + chunk("tEXt", QByteArray("Comment\0x", 9)) + pngBytes.mid(33);
    badText[33 + 8 + 3] = 'X';
    QByteArray badData = pngBytes;
    const qsizetype idat = badData.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    badData[idat + 40] = char(badData[idat + 40] ^ 0x55);

    // An EXIF block that says it is 40 bytes longer than it is would swallow the start of the
    // segments after it; stray bytes before a marker are skipped; a lost quantization table
    // stops the decoder.
    const QByteArray exif = withExifOrientation(jpegBytes, 1);
    QByteArray damagedExif = exif;
    const int exifLength = (uchar(exif[4]) << 8 | uchar(exif[5])) + 40;
    damagedExif[4] = char(exifLength >> 8);
    damagedExif[5] = char(exifLength & 0xff);
    const qsizetype dqt = jpegBytes.indexOf("\xFF\xDB");
    ASSERT_GT(dqt, 0);
    const QByteArray strayBytes = jpegBytes.left(dqt) + QByteArray(7, '\x00') + jpegBytes.mid(dqt);
    const QByteArray noTable = jpegBytes.left(dqt) + jpegBytes.mid(dqt + 2 + (uchar(jpegBytes[dqt + 2]) << 8 |
                                                                              uchar(jpegBytes[dqt + 3])));

    struct Case {
        QString file;
        bool whole;
    };
    const Case cases[] = {
        {jpeg, true},
        {write("damagedexif.jpg", damagedExif), true},
        {write("straybytes.jpg", strayBytes), true},
        {write("notable.jpg", noTable), false},
        {dir.filePath(QStringLiteral("progressive.jpg")), true},
        {write("trailer.jpg", jpegBytes + QByteArray(5000, '\x11') + QByteArray("\xFF\xD8\xFF", 3)), true},
        {write("cut.jpg", jpegBytes.left(jpegBytes.size() / 2)), false},
        {write("noend.jpg", jpegBytes.left(jpegBytes.size() - 2)), false},
        {png, true},
        {write("badtext.png", badText), true},
        {write("baddata.png", badData), false},
        {write("cut.png", pngBytes.left(pngBytes.size() - 12)), false},
        {write("huge.png", hugePng), false},
    };
    for (const Case& c : cases) {
        const QString problem = media::PictureReader(c.file).problem();
        EXPECT_EQ(problem.isEmpty(), c.whole) << QFileInfo(c.file).fileName().toStdString() << ": "
                                              << problem.toStdString();
        // What passes reads, and a JPEG read through its damage reads as the whole one.
        if (c.whole && c.file.endsWith(QStringLiteral(".jpg"))) {
            std::optional<QImage> seen;
            EXPECT_NO_THROW(seen = loadPicture(c.file)) << QFileInfo(c.file).fileName().toStdString();
            if (!c.file.endsWith(QStringLiteral("progressive.jpg")))
                EXPECT_TRUE(seen && *seen == *loadPicture(jpeg)) << QFileInfo(c.file).fileName().toStdString();
        }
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
