// Prints how long the picture list file takes to read as it grows (1,000 to 10,000 pictures; time
// per picture stays flat when reading is linear), and how long VexaPro's real window, offscreen,
// takes from its start until it shows a saved list of 10,000 pictures.

#include "album/listfiles/ListFile.h"
#include "album/render/startup/StartupDecisions.h"
#include "apps/vexapro/VexaEnvironment.h"
#include "apps/vexapro/VextoFrm.h"
#include "bench/support/EventWait.h"
#include "common/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// count pictures, each its own name (hard links of one small photo).
QList<album::TMyRec> pictures(const QString& folder, int count)
{
    // One 64 x 48 photo is written once, and every picture is a hard link to it, so thousands of
    // names cost little disk space.
    const QString photo = folder + QStringLiteral("photo.png");
    if (!QFile::exists(photo)) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(photo);
    }
    QList<album::TMyRec> items;
    for (int i = 0; i < count; ++i) {
        // Zero-padded to five digits, as in p00042.png.
        const QString name = folder + QStringLiteral("p%1.png").arg(i, 5, 10, QLatin1Char('0'));
        // Existing names are kept, so later calls with larger counts reuse the links made earlier
        // and only add the rest.
        if (!QFile::exists(name))
            ::link(QFile::encodeName(photo).constData(), QFile::encodeName(name).constData());
        album::TMyRec r;
        r.Text = QFileInfo(name).fileName();
        r.ImageIndex = 6;
        r.Id = QStringLiteral("Pictrues%1").arg(i + 1);
        r.OriginalImageFileName = r.ImageFileName = name;
        r.ImageSizeW = 64;
        r.ImageSizeH = 48;
        r.PictureDelay = 3.0;
        r.TransitionDelay = 1.0;
        r.TransitionID = 1;
        items << r;
    }
    return items;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
    QApplication app(argc, argv);
    const QString media = root.filePath(QStringLiteral("media/"));
    const QString dataFolder = root.filePath(QStringLiteral("data/"));
    QDir().mkpath(media);
    QDir().mkpath(dataFolder);

    std::printf("picture list file read (readListFile):\n");
    for (const int n : {1000, 2000, 4000, 10000}) {
        const QString file = root.filePath(QStringLiteral("list%1.lif").arg(n));
        // Writing happens before the timer starts; only readListFile is timed.
        album::writeListFile(file, pictures(media, n), nullptr);
        int pics = 0, songs = 0;
        QElapsedTimer timer;
        timer.start();
        // pics and songs are out values filled by the read.
        const album::ListFileContents got = album::readListFile(file, pics, songs, dataFolder);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The per-picture time divides by the requested n, not by the count read back.
        std::printf("  %6d pictures (%lld KB): %8.1f ms, %.1f us per picture\n", int(got.items.size()),
                    QFileInfo(file).size() / 1024, ms, ms * 1000 / n);
    }

    // An optional first argument sets the size of the window's list, and text that is not a number
    // gives 0.
    const int kWindowPictures = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Saved under the list file name the window reads when it starts.
    album::writeListFile(dataFolder + QLatin1String(album::kPictureListFileName), pictures(media, kWindowPictures),
                         nullptr);
    {
        // Scoped so the settings file object is gone before the window is built.
        common::IniFile f(dataFolder + QStringLiteral("Settings.kts"));
        f.writeString(QStringLiteral("options"), QStringLiteral("AutoSaveLoadList"), QStringLiteral("1"));
    }
    vexapro::VexaEnvironment env;
    env.programFolder = QStringLiteral(PROGRAM_DIR "/");
    env.dataFolder = dataFolder;
    env.documentsFolder = root.filePath(QStringLiteral("Documents"));
    env.processorCount = 2;
    QElapsedTimer timer;
    timer.start();
    vexapro::TfrmVexto w(env);
    w.show();
    w.activateWindow();
    // Waits for both the full row count and visibility, since either can come first.
    runEventsUntil([&w, kWindowPictures] { return w.pictureModel->count() == kWindowPictures && w.isVisible(); });
    // The list is drawn once the rows are in.
    QApplication::processEvents();
    std::printf("VexaPro window, start until its list shows %d saved pictures: %.2f s\n", int(w.pictureModel->count()),
                double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
