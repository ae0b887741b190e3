// Snapshot files: their names, every format written and read back, and the folder checks.

#include "converter/queue/FolderChoice.h"
#include "converter/queue/preview/Snapshots.h"
#include "platform/media/pictures/PictureWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace converter;

namespace {

// Creates the one QGuiApplication on the first call and keeps it for the whole test run. The
// static pointer is never deleted, so later calls return the same object.
QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "converter_queue_preview_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = new QGuiApplication(argc, argv);
    return *a;
}

// Four coloured quarters, so that a swapped channel or a flipped picture shows.
QImage quarters()
{
    // A 64 × 48 picture split into four 32 × 24 blocks; the sample points (8,8), (56,8), (8,40)
    // and (56,40) each fall inside a different block.
    QImage img(64, 48, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 32, 24, QColor(220, 30, 30));
    p.fillRect(32, 0, 32, 24, QColor(30, 200, 40));
    p.fillRect(0, 24, 32, 24, QColor(40, 50, 210));
    p.fillRect(32, 24, 32, 24, QColor(240, 240, 240));
    return img;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    // Compares red, green and blue separately against the tolerance and ignores alpha.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

TEST(Snapshots, NamesNeverTakeAnExistingFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/shots";  // stored without its slash
    QDir().mkpath(folder);
    const QString input = dir.filePath("My Clip.v1.mp4");
    QFile(input).open(QIODevice::WriteOnly);

    // Only the last extension is dropped, so My Clip.v1.mp4 keeps My Clip.v1, and format 3 is PNG.
    // Each later call skips the file the previous step created.
    EXPECT_EQ(GetSaveImageFile(folder, input, "caption", 3), folder + "/My Clip.v1.png");
    QFile(folder + "/My Clip.v1.png").open(QIODevice::WriteOnly);
    EXPECT_EQ(GetSaveImageFile(folder, input, "caption", 3), folder + "/My Clip.v1_1.png");
    QFile(folder + "/My Clip.v1_1.png").open(QIODevice::WriteOnly);
    EXPECT_EQ(GetSaveImageFile(folder, input, "caption", 3), folder + "/My Clip.v1_2.png");
    // Another format is a name of its own.
    EXPECT_EQ(GetSaveImageFile(folder + "/", input, "caption", 1), folder + "/My Clip.v1.jpg");
    // A missing input (a DVD title, a merged item): the caption, kept inside the folder.
    EXPECT_EQ(GetSaveImageFile(folder, dir.filePath("gone.mp4"), "Title 1/Chapter 2", 0),
              folder + "/Title 1_Chapter 2.bmp");
    // Unknown format numbers count as BMP.
    EXPECT_EQ(SnapshotExtension(9), ".bmp");
}

TEST(Snapshots, EveryFormatIsWrittenAndReadsBack)
{
    app();
    QTemporaryDir dir;
    const QString input = dir.filePath("clip.mp4");
    QFile(input).open(QIODevice::WriteOnly);
    const QImage frame = quarters();
    struct Case {
        int format;
        const char* ext;
        int tolerance;  // lossy formats and the GIF palette
    };
    // Format numbers 0 to 5 map to BMP, JPEG, GIF, PNG, TIFF and HD Photo; the tolerances allow
    // for JPEG loss, the GIF palette and small HD Photo rounding.
    const Case cases[] = {{0, ".bmp", 0}, {1, ".jpg", 24}, {2, ".gif", 24},
                          {3, ".png", 0}, {4, ".tiff", 0}, {5, ".hdp", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // Each format is saved twice from the same input, so the second file must take the _1
        // name.
        for (int copy = 0; copy < 2; ++copy) {
            const SnapshotResult r = SaveSnapshot(frame, dir.path(), input, "caption", c.format);
            ASSERT_TRUE(r.written) << r.error.toStdString();
            const QString expected =
                dir.path() + "/clip" + (copy ? QStringLiteral("_1") : QString()) + QLatin1String(c.ext);
            EXPECT_EQ(r.fileName, expected);
            // Format 5 is read back through media::readHdPhoto, the others through QImage's own
            // readers.
            const QImage back = c.format == 5 ? media::readHdPhoto(r.fileName) : QImage(r.fileName);
            ASSERT_FALSE(back.isNull());
            // The size is checked first, so the four sample points are sure to lie inside the
            // picture.
            ASSERT_EQ(back.size(), frame.size());
            for (const QPoint p : {QPoint(8, 8), QPoint(56, 8), QPoint(8, 40), QPoint(56, 40)})
                EXPECT_TRUE(near(back.pixel(p), frame.pixel(p), c.tolerance))
                    << p.x() << "," << p.y() << " " << std::hex << back.pixel(p);
        }
    }
    // No frame, no file.
    const SnapshotResult none = SaveSnapshot(QImage(), dir.path(), input, "caption", 0);
    // A null image writes nothing and returns no file name.
    EXPECT_FALSE(none.written);
    EXPECT_TRUE(none.fileName.isEmpty());
}

TEST(Snapshots, FolderChecks)
{
    QTemporaryDir dir;
    EXPECT_EQ(CheckChosenFolder(dir.path()), FolderState::Valid);
    // A path below a folder that does not exist is reported Missing, just as an empty path is.
    EXPECT_EQ(CheckChosenFolder(dir.path() + "/missing/"), FolderState::Missing);
    EXPECT_EQ(CheckChosenFolder(QString()), FolderState::Missing);
    if (::geteuid() != 0) {   // root writes anywhere
        // Removing the owner's write bit makes the folder NotWritable; the bit is restored
        // afterwards so the temporary folder can still be removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(CheckChosenFolder(dir.path()), FolderState::NotWritable);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The folder text is cleaned of the double slash and the .. step, and it ends with a slash.
    EXPECT_EQ(SnapshotFolderText(dir.path() + "//a/../b"), dir.path() + "/b/");
}
