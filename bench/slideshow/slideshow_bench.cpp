// Runs the slide-show preview over the given pictures with 1 s transitions and prints how well
// the transitions keep their step cadence and how long the main thread was ever held up.
// Usage: slideshow_bench [--full-screen] [--transitions N] PICTURE...
//
// step lateness: the longest time between two 1 % steps of one transition, less the step
// delay (10 ms for a 1 s transition); the goal is no step later than twice its delay. Also
// printed: how many steps came later than that, and the 99th percentile of the step times.
// main-thread stall: the longest gap between two turns of a 1 ms timer on the main thread,
// less its interval, from the end of the first transition on (before it, the window and its
// first full-screen frame are made); picture loads must never hold it up for more than 16 ms,
// so the longest gap while a picture was being loaded is printed apart.

#include "album/dialogs/preview/PreviewFrm.h"
#include "platform/ui/PicShow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool fullScreen = false;
    int transitions = 10;
    album::preview::SlideShowSetup setup;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--full-screen")
            fullScreen = true;
        else if (args[i] == "--transitions" && i + 1 < args.size())
            transitions = args[++i].toInt();
        else
            setup.pictures << args[i];
    }
    if (setup.pictures.isEmpty()) {
        std::fprintf(stderr, "usage: slideshow_bench [--full-screen] [--transitions N] PICTURE...\n");
        return 2;
    }
    for (int i = 0; i < setup.pictures.size(); ++i)
        setup.transitions << 1 + (i * 17) % 176;  // slides, regions and pixel effects alike
    setup.PictureDelayTime = 300000;
    setup.TransitionDelayTime = 1000000;

    album::preview::TfrmPreview show(setup, {}, QStringLiteral("slideshow_bench"));
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    const int stepDelay = show.TransitionDelay();
    QElapsedTimer clock;
    clock.start();
    qint64 lastStep = -1, worstStep = 0, worstGap = 0, worstLoadGap = 0, lastTick = -1;
    std::vector<qint64> steps;  // every step's time since the one before
    bool loadingAtLastTick = false;
    int done = 0;
    QObject::connect(show.PicShow, &platform::ui::TPicShow::OnStart, [&] { lastStep = clock.nsecsElapsed(); });
    QObject::connect(show.PicShow, &platform::ui::TPicShow::OnProgress, [&](int) {
        const qint64 now = clock.nsecsElapsed();
        if (lastStep >= 0) {
            worstStep = std::max(worstStep, now - lastStep);
            steps.push_back(now - lastStep);
        }
        lastStep = now;
    });
    QObject::connect(show.PicShow, &platform::ui::TPicShow::OnStop, [&] {
        lastStep = -1;
        if (done == 0)
            ticker.start();
        if (++done >= transitions)
            app.quit();
    });
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const bool loading = show.FileLoading();
        if (lastTick >= 0) {
            worstGap = std::max(worstGap, now - lastTick - 1000000);
            if (loading || loadingAtLastTick)
                worstLoadGap = std::max(worstLoadGap, now - lastTick - 1000000);
        }
        lastTick = now;
        loadingAtLastTick = loading;
    });
    show.show();
    if (fullScreen)
        show.SetFullScreen(true);
    app.exec();

    const QSize area = show.PicShow->size();
    std::printf("area %dx%d\n", area.width(), area.height());
    std::printf("transitions %d\n", done);
    std::printf("step_delay_ms %d\n", stepDelay);
    std::printf("worst_step_ms %.1f\n", worstStep / 1e6);
    std::printf("worst_step_lateness_ms %.1f\n", std::max<qint64>(0, worstStep - stepDelay * 1000000LL) / 1e6);
    // On a shared machine one stall of the whole process decides the worst step; how many steps
    // were late at all tells the show's own cadence apart from that.
    const qint64 lateAfter = 2LL * stepDelay * 1000000;
    std::printf("steps %zu\n", steps.size());
    std::printf("late_steps %lld\n",
                static_cast<long long>(std::count_if(steps.begin(), steps.end(), [&](qint64 g) { return g > lateAfter; })));
    std::sort(steps.begin(), steps.end());
    std::printf("p99_step_ms %.1f\n", steps.empty() ? 0.0 : steps[steps.size() * 99 / 100] / 1e6);
    std::printf("longest_main_thread_stall_ms %.1f\n", worstGap / 1e6);
    std::printf("longest_stall_while_loading_ms %.1f\n", worstLoadGap / 1e6);
    show.reject();
    return 0;
}
