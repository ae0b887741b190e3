// Times the picture editor as a user meets it, through the real dialog offscreen:
// - a preview refresh of a 6000 x 4000 JPEG with 3 texts, 2 added pictures and a rim;
// - a drag step: one mouse move of a text by a few pixels;
// - Apply to All of texts and pictures over 200 pictures, with the longest time the main
//   thread went without answering.
#include "album/dialogs/editor/EditFrm.h"
#include "album/dialogs/editor/EditedPicture.h"
#include "album/render/overlays/TextPaths.h"
#include "album/render/pictures/PictureLoading.h"

#include <QApplication>
#include <QDir>
#include "bench/support/EventWait.h"
#include "bench/support/Photo.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QAction>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <QFile>
#include <QThread>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace album;
using namespace album::editor;

namespace {

// Paints a filled ellipse inset 2 pixels from each edge on a transparent w x h image, so the saved
// PNG keeps its alpha. The colours passed in carry alpha 200 and 230, which makes the added
// pictures partly see-through.
QImage sticker(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c);
    p.drawEllipse(img.rect().adjusted(2, 2, -2, -2));
    return img;
}

// The path holds the full 800 x 600 rectangle and a rounded rectangle inset 26 pixels. With
// QPainterPath's default odd-even fill, only the band between them is painted and the middle stays
// transparent.
QImage rim()
{
    QImage img(800, 600, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QPainterPath frame;
    frame.addRect(0, 0, 800, 600);
    frame.addRoundedRect(26, 26, 748, 548, 70, 70);
    p.fillPath(frame, QColor(201, 160, 58));
    return img;
}

// Keeps this thread on the first processor it may use (the preview goals are for one core);
// returns the processors it had, for restoring.
cpu_set_t pinToOneCore()
{
    cpu_set_t all;
    CPU_ZERO(&all);
    // Pid 0 means the calling thread. The mask read here is returned so main can restore it before
    // Apply to All.
    sched_getaffinity(0, sizeof all, &all);
    // Picks the lowest-numbered allowed processor; a mask of {2, 3, 5} pins to 2. Threads started
    // later from this thread inherit the one-core mask.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            sched_setaffinity(0, sizeof one, &one);
            break;
        }
    return all;
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    // Gives the kernel's load line without its trailing newline, or "?" when the file cannot be
    // opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// Seconds of processor time this process has used, so a loaded machine does not count.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Adds user and system time of every thread in the process. For example, 1 s 400000 us of user
    // time plus 100000 us of system time gives 1.5.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double median = 0, worst = 0;
};

// Sorts its own copy of the samples, and ms must not be empty. With an even count the upper middle
// sample is taken, so 60 samples give index 30, the 31st smallest.
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // Press and release name the left button as the one that changed, while a move names none;
    // buttons carries what is held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget's handler has finished when this returns and
    // the caller's clock covers it.
    QApplication::sendEvent(w, &e);
}

}  // namespace

int main(int argc, char* argv[])
{
    // This must be set before QApplication is constructed, because that is when Qt picks the
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pinned before QApplication, so threads the application starts afterwards share the one core.
    const cpu_set_t everyCore = pinToOneCore();
    QApplication app(argc, argv);
    // Every file below lives in this folder, and QTemporaryDir deletes it when main returns.
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("Temp/"));
    const QString program = dir.filePath(QStringLiteral("prog/"));
    // Only the rim subfolder of the program folder is made here. The Temp folder is made later,
    // before the probe images are saved into it.
    QDir().mkpath(program + QStringLiteral("pictures/rim"));
    const QString big = dir.filePath(QStringLiteral("photo.jpg"));
    benchPhoto(6000, 4000).save(big, "JPG", 90);
    const QString a = dir.filePath(QStringLiteral("a.png")), b = dir.filePath(QStringLiteral("b.png"));
    sticker(900, 600, QColor(240, 60, 60, 200)).save(a);
    sticker(400, 400, QColor(60, 200, 90, 230)).save(b);
    const QString rimFile = program + QStringLiteral("pictures/rim/Gold.png");
    rim().save(rimFile);
    const QString font = overlays::resolveFontFamily(QString());
    // Fills the record's placeholders in order with the text, left, top, font, size and size / 30
    // (integer division). The default size 220 gives 7, and 90 gives 3.
    const auto text = [&font](const char* t, int left, int top, int size = 220) {
        return QStringLiteral("|%|1&%1|&|%2&%3&%4&%5&%6&16777215&12810270&1&1&100")
            .arg(QString::fromUtf8(t))
            .arg(left)
            .arg(top)
            .arg(font)
            .arg(size)
            .arg(size / 30);
    };

    TMyRec r;
    r.Id = QStringLiteral("Pictrues1");
    r.OriginalImageFileName = r.ImageFileName = big;
    r.ImageSizeW = 6000;
    r.ImageSizeH = 4000;
    r.TransitionID = 1;
    r.hasAddText = true;
    r.AddTexts = text("Summer 2026", 300, 300) + text("Our holiday", 300, 3200) + text("到海边去", 3600, 1800);
    r.hasAddImage = true;
    r.AddImages = QStringLiteral("|%|1&%1|&|400&900&150&150&90|%|1&%2|&|4200&400&200&200&100").arg(a, b);
    r.EnableEdge = true;
    r.AddEdgeImage = rimFile;

    // The model and the cache must outlive every dialog built from s, because s holds a pointer to
    // the model and storePicture refers to the cache.
    AlbumListModel model(AlbumListModel::Kind::Pictures);
    model.append(r);
    EditorSetup s;
    s.pictures = &model;
    s.page = 2;
    s.programFolder = program;
    overlays::PictureFileCache cache;
    // Captures temp and cache by reference. Both are locals of main and outlive both dialogs.
    s.storePicture = [&temp, &cache](TMyRec& rec) { storeEditedPictureFromFile(rec, temp, &cache); };
    s.editedFolder = temp;
    QElapsedTimer clock;
    // The opening time covers building the dialog, showing it and one pass of pending events.
    clock.start();
    {
        // Scoped so this dialog is destroyed before the Apply to All dialog is built.
        TfrmEdit d(s);
        d.show();
        QApplication::processEvents();
        std::printf("open the editor on the 6000x4000 photograph: %.1f ms\n", clock.nsecsElapsed() / 1e6);

        std::vector<double> refresh;
        for (int i = 0; i < 60; ++i) {
            clock.restart();
            // Each refresh is called directly and timed alone, and the 60 samples feed the median
            // and worst figures.
            d.UpdatePreview();
            refresh.push_back(clock.nsecsElapsed() / 1e6);
        }
        const Figures f = figures(refresh);
        std::printf("preview refresh (690x420, 3 texts, 2 pictures, rim): median %.2f ms, worst %.2f ms (goal < 16 ms)\n",
                    f.median, f.worst);

        // A text drag: the press leaves the text out of the preview once, then each move only
        // moves the drag image.
        clock.restart();
        mouse(d.Image1, QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton);
        const double press = clock.nsecsElapsed() / 1e6;
        std::vector<double> steps;
        for (int i = 1; i <= 100; ++i) {
            clock.restart();
            // x alternates between 7 and 4 while y cycles 5, 6, 4, so each move shifts the text by
            // at most 3 pixels. For example, i = 1 goes to (7, 5) and i = 2 to (4, 6).
            mouse(d.Image1, QEvent::MouseMove, {4 + 3 * (i % 2 ? 1 : 0), 4 + (i % 3)}, Qt::LeftButton);
            // Processing events inside the timed span counts any repaint the move posted as part
            // of the step.
            QApplication::processEvents();
            steps.push_back(clock.nsecsElapsed() / 1e6);
        }
        clock.restart();
        mouse(d.Image1, QEvent::MouseButtonRelease, {4, 4}, Qt::NoButton);
        const double release = clock.nsecsElapsed() / 1e6;
        const Figures g = figures(steps);
        std::printf("text drag: press %.2f ms, step median %.3f ms, worst %.3f ms (goal < 8 ms), release %.2f ms\n",
                    press, g.median, g.worst, release);
    }

    // Apply to All of texts and pictures over 200 pictures of 1600 x 1200.
    AlbumListModel many(AlbumListModel::Kind::Pictures);
    const QString shot = dir.filePath(QStringLiteral("shot.jpg"));
    benchPhoto(1600, 1200).save(shot, "JPG", 90);
    for (int i = 0; i < 200; ++i) {
        TMyRec p;
        p.Id = QStringLiteral("Pictrues%1").arg(i + 1);
        p.OriginalImageFileName = p.ImageFileName = shot;
        p.ImageSizeW = 1600;
        p.ImageSizeH = 1200;
        p.TransitionID = 1;
        many.append(p);
    }
    // The record is changed on a copy and written back at index 0 with replace.
    TMyRec first = many.at(0);
    first.hasAddText = true;
    first.AddTexts = text("Summer", 100, 100, 90) + text("2026", 100, 900, 90);
    // The probe images below are saved into temp, which does not exist before this line.
    QDir().mkpath(temp);
    first.hasAddImage = true;
    first.AddImages = QStringLiteral("|%|1&%1|&|900&200&40&40&90|%|1&%2|&|1200&700&50&50&100").arg(a, b);
    many.replace(0, first);
    {
        // Where one picture's time goes.
        std::vector<double> decode, compose, save;
        // Each of the 10 rounds starts from a fresh copy of the second record, gives it the first
        // record's texts and pictures, and then times decoding, composing and saving separately.
        for (int i = 0; i < 10; ++i) {
            TMyRec p = many.at(1);
            // The immediately called lambda builds a choice with only texts and pictures checked.
            copyChosen([] {
                ApplyChoice c;
                c.checked[ApplyTexts] = c.checked[ApplyImages] = true;
                return c;
            }(), first, p);
            clock.restart();
            QImage src;
            GetBitmap(src, p.OriginalImageFileName);
            decode.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            const overlays::ComposedPicture c = overlays::composePicture(src, editsOf(p), &cache);
            compose.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            // Every round overwrites the same probe file at quality 100.
            c.image.save(temp + QStringLiteral("probe.jpg"), "JPEG", 100);
            save.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::printf("one picture of 1600x1200: decode %.1f ms, compose %.1f ms, store %.1f ms (medians)\n",
                    figures(decode).median, figures(compose).median, figures(save).median);
    }
    // Apply to All works on every core it may use; the window's thread is the one measured.
    sched_setaffinity(0, sizeof everyCore, &everyCore);
    std::printf("load average before apply to all: %s; %d cores, one of them left to the window\n",
                loadAverage().constData(), QThread::idealThreadCount());
    // Reuses the earlier setup, so the store step and the folders stay as they were. Only the
    // model and the page change.
    s.pictures = &many;
    s.page = 0;
    TfrmEdit d(s);
    d.show();
    QApplication::processEvents();
    // Checks the same two choices the probe rounds used, so OK applies texts and pictures.
    d.applyItems[ApplyTexts]->setChecked(true);
    d.applyItems[ApplyImages]->setChecked(true);
    qint64 longest = 0;
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(5);
    // Each tick, due every 5 ms, records the time since the previous tick. Ticks fire only while
    // the main thread runs its event loop, so an 80 ms block shows as a gap of about 80 ms instead
    // of 5.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.elapsed());
        gap.restart();
    });
    gap.start();
    tick.start();
    clock.restart();
    const double cpu0 = cpuSeconds();
    // click runs the OK handler at once. The wait keeps events, and with them the ticks, flowing
    // until the dialog hides.
    d.btnOk->click();
    runEventsUntil([&d] { return !d.isVisible(); });
    const double total = clock.nsecsElapsed() / 1e9;
    // Processor seconds are summed over all threads, so they can exceed the wall time when the
    // work spreads over several cores.
    const double cpu = cpuSeconds() - cpu0;
    tick.stop();
    std::printf("apply to all (texts and pictures) over 200 pictures of 1600x1200: %.2f s wall, %.2f s processor "
                "(goal < 10 s), longest main-thread stall %lld ms (goal < 100 ms)\n",
                total, cpu, static_cast<long long>(longest));
    return 0;
}
