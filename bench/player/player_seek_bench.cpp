// Times paused seeks in a clip, each run on a newly opened player resting on its first picture:
// a seek to 1 s alone; the same asked 30 ms after a seek to 59 s; the same after seeks to 59 s
// and 19 s, 30 ms apart; a seek to 33 s alone, and a drag over the seek bar, 200 seeks within
// 2 s ending at 33 s, from its last request. A seek counts as done when the picture of its place
// is on the screen. Prints each run's milliseconds and their median.
// Usage: player_seek_bench [--runs N] [--size WxH] FILE

#include "platform/media/player/Player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Run {
    std::vector<int64_t> leadUps;   // seeks asked before the timed one, 30 ms apart
    int64_t place = 0;              // the timed seek's place
};

class SeekTimer {
public:
    SeekTimer(QWidget& screen, const QString& file) : screen_(screen), file_(file) {}

    // Milliseconds from the last seek asked to its picture on the screen; -1 when it never came.
    double time(const Run& run, int spacingMs)
    {
        media::TFFPlayer player;
        // Paused, the pictures of an older place are refused once a seek is asked, and the
        // place's first picture is painted: the timed seek is done when a picture is painted
        // after it and its place's picture was hooked on its way to the screen (the next one is
        // hooked too, before it waits for the clock).
        std::mutex hookedLock;
        std::vector<int64_t> hooked;
        player.OnVideoHook = [&](const media::TVideoHookInfo& i) {
            std::lock_guard lock(hookedLock);
            hooked.push_back(i.pts);
        };
        const auto placeHooked = [&](int64_t place, int64_t frameUs) {
            std::lock_guard lock(hookedLock);
            return std::any_of(hooked.begin(), hooked.end(),
                               [&](int64_t pts) { return pts >= place && pts < place + frameUs; });
        };
        if (!player.Open(file_, &screen_, true)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file_), qPrintable(player.LastErrMsg()));
            return -1;
        }
        if (!waitFor([&] { return player.Stats().framesShown > 0; }))
            return -1;
        runEventsFor(500);   // the reader's queues fill, as by the time a user seeks
        for (const int64_t at : run.leadUps) {
            player.Seek(at);
            runEventsFor(spacingMs);
        }
        const int64_t frameUs = player.FileInfo().frameRate > 0 ? int64_t(1e6 / player.FileInfo().frameRate) : 40000;
        const int64_t shown = player.Stats().framesShown;
        {
            std::lock_guard lock(hookedLock);
            hooked.clear();
        }
        QElapsedTimer t;
        t.start();
        player.Seek(run.place);
        const bool came =
            waitFor([&] { return player.Stats().framesShown > shown && placeHooked(run.place, frameUs); });
        const double ms = t.nsecsElapsed() / 1e6;
        if (!came)
            std::fprintf(stderr, "the picture at %lld us never came (%lld painted after the seek)\n",
                         static_cast<long long>(run.place), static_cast<long long>(player.Stats().framesShown - shown));
        player.Close();
        return came ? ms : -1;
    }

private:
    template <class Done>
    static bool waitFor(Done done)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(500);
        }
        return true;
    }

    QWidget& screen_;
    QString file_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

void print(const char* name, const std::vector<double>& runs)
{
    std::printf("%s_ms", name);
    for (const double r : runs)
        std::printf(" %.0f", r);
    std::printf(" median %.0f\n", median(runs));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 3;
    int width = 480, height = 270;
    QString file;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == "--size" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split('x');
            width = wh.value(0).toInt();
            height = wh.value(1).toInt();
        } else
            file = args[i];
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: player_seek_bench [--runs N] [--size WxH] FILE\n");
        return 2;
    }
    QWidget screen;
    screen.resize(width, height);
    screen.show();
    SeekTimer timer(screen, file);

    // The drag: places over the first 59 s, spread as a hand moves, 10 ms apart.
    Run drag;
    uint32_t seed = 12345;
    for (int i = 0; i < 199; ++i) {
        seed = seed * 1664525u + 1013904223u;
        drag.leadUps.push_back(int64_t(seed % 59000) * 1000);
    }
    drag.place = 33000000;
    const struct {
        const char* name;
        Run run;
        int spacingMs;
    } cases[] = {
        {"seek_1s_alone", {{}, 1000000}, 30},
        {"seek_59s_alone", {{}, 59000000}, 30},
        {"seek_1s_after_59s", {{59000000}, 1000000}, 30},
        {"seek_1s_after_59s_19s", {{59000000, 19000000}, 1000000}, 30},
        {"seek_33s_alone", {{}, 33000000}, 10},
        {"drag_200_in_2s_last_place_33s", drag, 10},
    };
    int failed = 0;
    for (const auto& c : cases) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const double ms = timer.time(c.run, c.spacingMs);
            if (ms < 0)
                ++failed;
            times.push_back(ms);
        }
        print(c.name, times);
    }
    return failed ? 1 : 0;
}
