// Plays a clip into an offscreen widget for a number of seconds and prints what the player
// reports: pictures shown and dropped, the largest picture/clock drift and the CPU time used.
// Usage: player_bench [--seconds N] [--size WxH] FILE

#include "platform/media/player/Player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    double seconds = 10;
    int width = 960, height = 540;
    QString file;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == "--size" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split('x');
            width = wh.value(0).toInt();
            height = wh.value(1).toInt();
        } else
            file = args[i];
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: player_bench [--seconds N] [--size WxH] FILE\n");
        return 2;
    }
    QWidget screen;
    screen.resize(width, height);
    screen.show();
    media::TFFPlayer player;
    player.SetDeinterlace(true);  // as the preview plays
    bool ended = false;
    QObject::connect(&player, &media::TFFPlayer::OnState, [&](media::TPlayState s) {
        if (s == media::TPlayState::psEnd)
            ended = true;
    });
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (!player.Open(file, &screen)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(player.LastErrMsg()));
        return 1;
    }
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &app, &QApplication::quit);
    stop.start(int(seconds * 1000));
    QObject::connect(&player, &media::TFFPlayer::OnState, &app, [&](media::TPlayState s) {
        if (s == media::TPlayState::psEnd)
            app.quit();
    });
    app.exec();
    const media::TPlayerStats s = player.Stats();
    player.Close();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("played_seconds %.2f\n", wall.elapsed() / 1000.0);
    std::printf("frames_shown %lld\n", static_cast<long long>(s.framesShown));
    std::printf("frames_dropped %lld\n", static_cast<long long>(s.framesDropped));
    std::printf("max_drift_ms %.1f\n", s.maxDriftUs / 1000.0);
    std::printf("cpu_seconds %.2f\n", cpu);
    std::printf("sound_clock %s\n", s.ownClock ? "own" : "device");
    std::printf("ended %d\n", ended ? 1 : 0);
    return 0;
}
