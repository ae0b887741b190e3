// Loads 6000 x 4000 JPEG photographs as the album does: one decoded at the 1280 x 720 frame's
// size, twenty in a row fitted to the frame, and one decoded whole. Each step runs in a process
// of its own, so the peak memory it prints is that step's.

#include "album/render/pictures/PictureLoading.h"

#include "bench/support/Photo.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

namespace {

long peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        // Made in a child, so the steps below start without the photograph's pixels.
        const pid_t child = fork();
        if (child == 0) {
            benchPhoto(6000, 4000).save(path, "JPG", 90);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    std::printf("pictures-bench: 6000x4000 JPEG (%lld KB)\n", (long long)(QFileInfo(path).size() / 1024));
    std::fflush(stdout);

    // Runs a step in a child process and waits for it.
    const auto step = [](const std::function<void()>& work) {
        const pid_t child = fork();
        if (child == 0) {
            work();
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    };
    const QSize frame(1280, 720);
    step([&] {
        QElapsedTimer t;
        t.start();
        const auto scaled = album::loadPicture(path, frame);
        std::printf("  decoded for the 1280x720 frame: %dx%d in %lld ms, peak %ld MB\n", scaled->width(),
                    scaled->height(), (long long)t.elapsed(), peakMegabytes());
    });
    step([&] {
        QElapsedTimer t;
        t.start();
        QImage dest(frame, QImage::Format_RGB32);
        for (int i = 0; i < 20; ++i) {
            const auto picture = album::loadPicture(path, frame);
            dest.fill(Qt::black);
            album::FitPictureToFrame(dest, *picture, {});
        }
        std::printf("  20-picture album loaded and fitted: %lld ms, peak %ld MB\n", (long long)t.elapsed(),
                    peakMegabytes());
    });
    step([&] {
        QElapsedTimer t;
        t.start();
        const auto whole = album::loadPicture(path);
        std::printf("  decoded whole: %dx%d in %lld ms, peak %ld MB\n", whole->width(), whole->height(),
                    (long long)t.elapsed(), peakMegabytes());
    });
    return 0;
}
