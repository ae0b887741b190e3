// Apply to All's workers: every other picture gets the chosen fields and an edited copy equal to
// the one the window's thread would make, the list is written on the window's thread only, and
// a run dropped half-way stops without a trace of its workers.
#include "album/dialogs/editor/ApplyToAll.h"
#include "album/dialogs/editor/EditedPicture.h"
#include "album/render/overlays/TextPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

using namespace album;
using namespace album::editor;

namespace {

// Creates one QGuiApplication the first time it is called and returns it on every later call. It
// is never deleted, so every test in the binary shares it. argc and argv are static because Qt
// needs them to stay valid for as long as the application lives.
QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "apply_to_all_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = new QGuiApplication(argc, argv);
    return *a;
}

// Builds an opaque picture whose three channels change with x and y, so each edit and each size
// gives pixels that can be told apart. For example, pixel (10, 4) is qRgb(50, 12, 28).
QImage stripes(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, ((x + y) * 2) % 256));
    return img;
}

// Each test gets a fresh temporary folder, the Temp/ path inside it where edited copies are
// written, and an empty pictures list that add fills.
class ApplyToAllWorkers : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // This initialiser reads dir, so dir must stay declared above temp, because members are built
    // in the order they are declared.
    QString temp = dir.filePath(QStringLiteral("Temp/"));
    AlbumListModel model{AlbumListModel::Kind::Pictures};

    // Makes sure the application exists before any image, model or event work. waitFor pumps its
    // event loop.
    void SetUp() override { app(); }

    // Gives the record the same file as its original and its current picture, and numbers its Id
    // from the model's count, so the first row is Pictrues1. A null image saves no file and
    // records a size of 0 x 0. The value append returns is used as the new row.
    int add(const QString& name, const QImage& image)
    {
        TMyRec r;
        r.Id = QStringLiteral("Pictrues%1").arg(model.count() + 1);
        r.OriginalImageFileName = r.ImageFileName = dir.filePath(name);
        if (!image.isNull()) {
            EXPECT_TRUE(image.save(r.OriginalImageFileName));
        }
        r.ImageSizeW = image.width();
        r.ImageSizeH = image.height();
        return model.append(r);
    }

    // The first picture with two texts (one in synthetic bold), a picture and a flip.
    TMyRec edited()
    {
        // The sticker is half transparent and saved as PNG, so drawing it blends with the picture
        // below.
        const QString sticker = dir.filePath(QStringLiteral("sticker.png"));
        QImage s(30, 20, QImage::Format_ARGB32);
        s.fill(QColor(0, 200, 0, 150));
        EXPECT_TRUE(s.save(sticker));
        const QString font = overlays::resolveFontFamily(QString());
        TMyRec r = model.at(0);
        r.hasAddText = true;
        // The two text entries, the second disabled, both name the font resolved above, so the run
        // and the window draw them the same way.
        r.AddTexts = QStringLiteral("|%|1&Ab|&|10&12&%1&30&2&255&65280&1&1&100|%|1&Cd|&|40&50&%1&24&1&65535&255&0&0&80")
                         .arg(font);
        r.hasAddImage = true;
        r.AddImages = QStringLiteral("|%|1&%1|&|60&20&100&100&70").arg(sticker);
        r.FlipHorizontal = true;
        // A transition that differs from the default, so a copied transition shows in the other
        // rows.
        r.TransitionID = 7;
        // Stores the edit in row 0 as well, so the run can find the edited picture in the list
        // too.
        model.replace(0, r);
        return r;
    }

    // Pumps events in waits of up to 20 ms until a signal handler sets the flag or two minutes
    // pass. It returns the flag, so a timeout fails the ASSERT instead of hanging. The flag is
    // taken by reference because the handlers change it while processEvents runs.
    static bool waitFor(const bool& flag)
    {
        QElapsedTimer clock;
        clock.start();
        while (!flag && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return flag;
    }
};

TEST_F(ApplyToAllWorkers, EveryPictureGetsTheFieldsAndTheCopyTheWindowThreadWouldMake)
{
    add(QStringLiteral("first.png"), stripes(120, 90));
    // Seven more pictures that alternate PNG and JPEG and differ in size. For example, i = 3 gives
    // p3.jpg at 140 x 60.
    for (int i = 0; i < 7; ++i)
        add(QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? QStringLiteral("jpg") : QStringLiteral("png")),
            stripes(80 + 20 * i, 60 + 10 * (i % 3)));
    // A picture that cannot be read keeps its old copy but still gets the fields.
    const int broken = add(QStringLiteral("broken.jpg"), QImage());
    // add saved nothing for the null image, so bytes that no image reader accepts are written
    // under the JPEG name.
    QFile f(model.at(broken).OriginalImageFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // The records as they were before the edit, used to work out what each other row should
    // become.
    const QList<TMyRec> before = model.items();
    const TMyRec e = edited();

    ApplyChoice choice;
    choice.checked[ApplyAll] = true;
    ApplyToAllRun run(model, temp);
    // Each progress report as (value, maximum), in the order it arrived.
    std::vector<std::pair<int, int>> steps;
    int finished = 0;
    bool done = false;
    QObject::connect(&run, &ApplyToAllRun::progress, [&](int v, int m) {
        // Progress must reach its handlers on the application's thread, not on a worker.
        EXPECT_EQ(QThread::currentThread(), app().thread());
        steps.emplace_back(v, m);
    });
    QObject::connect(&run, &ApplyToAllRun::finished, [&] {
        ++finished;
        done = true;
    });
    // Every change to the list must be announced on the application's thread, so writes to the
    // model happen only there.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [] { EXPECT_EQ(QThread::currentThread(), app().thread()); });
    run.start(choice, e, true);
    // start returns while the work is still going, so the result is read only after finished
    // arrives.
    EXPECT_TRUE(run.running());
    ASSERT_TRUE(waitFor(done));
    // Delivers any signals still queued, so a second finished would be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(run.running());
    // The picture that could not be read is named for the editor to say so.
    EXPECT_EQ(run.unreadableFiles(), QStringList{model.at(broken).OriginalImageFileName});
    ASSERT_FALSE(steps.empty());
    // Nine rows make the last report (8, 8), one step for each picture other than the edited one.
    EXPECT_EQ(steps.back(), std::make_pair(model.count() - 1, model.count() - 1));
    // Progress values never go backwards.
    for (size_t k = 1; k < steps.size(); ++k)
        EXPECT_GE(steps[k].first, steps[k - 1].first);

    // The edited picture's own copy is made too, with its own fields untouched.
    EXPECT_EQ(model.at(0).AddTexts, e.AddTexts);
    EXPECT_TRUE(model.at(0).beEdited);
    EXPECT_EQ(model.at(0).ImageFileName, temp + e.Id + QStringLiteral(".jpg"));

    for (int row = 0; row < model.count(); ++row) {
        const TMyRec& got = model.at(row);
        // Row 0 should equal the edit itself. Every other row should be its old record with the
        // chosen fields copied by the same copyChosen the run uses.
        TMyRec expected = row == 0 ? e : before[row];
        if (row != 0)
            copyChosen(choice, e, expected);
        EXPECT_EQ(got.AddTexts, expected.AddTexts) << row;
        EXPECT_EQ(got.AddImages, expected.AddImages) << row;
        EXPECT_EQ(got.FlipHorizontal, expected.FlipHorizontal) << row;
        EXPECT_EQ(got.TransitionID, expected.TransitionID) << row;
        if (row == broken) {
            EXPECT_EQ(got.ImageFileName, before[row].ImageFileName);
            continue;
        }
        ASSERT_EQ(got.ImageFileName, temp + got.Id + QStringLiteral(".jpg")) << row;
        // What the window's thread stores for the same record, byte for byte.
        TMyRec here = expected;
        // The reference copy goes to a separate mine/ folder, so it cannot overwrite the worker's
        // file.
        const QString mine = dir.filePath(QStringLiteral("mine/"));
        // Takes the worker's Id, so the stored copy is named the same way.
        here.Id = got.Id;
        ASSERT_TRUE(storeEditedPictureFromFile(here, mine)) << row;
        EXPECT_EQ(QSize(got.ImageSizeW, got.ImageSizeH), QSize(here.ImageSizeW, here.ImageSizeH)) << row;
        const QImage worker(got.ImageFileName), window(here.ImageFileName);
        ASSERT_FALSE(worker.isNull()) << row;
        // QImage equality compares the decoded pixels, so any difference in composition or
        // encoding fails here.
        EXPECT_EQ(worker, window) << row;
    }
}

TEST_F(ApplyToAllWorkers, DroppedHalfWayStopsItsWorkers)
{
    // Forty 300 x 200 pictures, so the run is still going when the first progress arrives.
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("p%1.png").arg(i), stripes(300, 200));
    const TMyRec e = edited();
    ApplyChoice choice;
    choice.checked[ApplyTexts] = true;
    auto run = std::make_unique<ApplyToAllRun>(model, temp);
    bool stepped = false, finished = false;
    QObject::connect(run.get(), &ApplyToAllRun::progress, [&] { stepped = true; });
    QObject::connect(run.get(), &ApplyToAllRun::finished, [&] { finished = true; });
    // With only texts chosen, a written row can be recognised by its AddTexts.
    run->start(choice, e, false);
    ASSERT_TRUE(waitFor(stepped));
    // Destroys the run while its workers are going. Destruction must stop them, so no finished
    // arrives even after the queued events are processed.
    run.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
    // The rows written before are whole: their fields and their copy belong together.
    for (int row = 1; row < model.count(); ++row) {
        const TMyRec& r = model.at(row);
        if (r.AddTexts == e.AddTexts)
            EXPECT_TRUE(QFile::exists(r.ImageFileName)) << row;
        else
            EXPECT_EQ(r.ImageFileName, r.OriginalImageFileName) << row;
    }
}

}  // namespace
