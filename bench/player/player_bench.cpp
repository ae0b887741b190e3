// Plays a clip into an offscreen widget for a number of seconds and prints what the player
// reports: pictures shown and dropped, the largest picture/clock drift and the CPU time used.
// With --preview it plays as Quorvid's editing dialog does (its filter text with live colour
// values, its crop frame hook), makes three edits while playing (colour, crop frame, shape) and
// prints how long each takes to reach the screen, and which picture is on the screen at 2, 4 and
// 6 s of playing (after its first picture) against the player's clock; then it pauses and takes
// the colour back, as a redraw of the paused picture. What is on the screen is read back from the
// screen itself: the video hook stamps each picture with its time and the edits it carries.
// Usage: player_bench [--seconds N] [--size WxH] [--preview] FILE

#include "converter/editing/PreviewHooks.h"
#include "converter/editing/PreviewRules.h"
#include "platform/media/filters/LiveValues.h"
#include "platform/media/filters/NativeEqFilter.h"
#include "platform/media/filters/NativeHueFilter.h"
#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>
#include <sys/resource.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The edits a picture carries, as stamp bits.
enum EditBit { kColour = 1, kCrop = 2, kShape = 4 };
constexpr double kEditShape = 4.0 / 3.0;
// How often the screen is read back: often enough to time an edit, seldom enough to leave the
// player its share of a busy machine.
constexpr int kWatchMs = 20;

// Every channel of a stamp pixel has its top bit set, so black bars never read as one.
QRgb stampPixel(int value) // 21 bits
{
    return qRgb(0x80 | ((value >> 14) & 0x7f), 0x80 | ((value >> 7) & 0x7f), 0x80 | (value & 0x7f));
}

bool isStamp(QRgb p) { return qRed(p) >= 0x80 && qGreen(p) >= 0x80 && qBlue(p) >= 0x80; }

int stampValue(QRgb p) { return ((qRed(p) & 0x7f) << 14) | ((qGreen(p) & 0x7f) << 7) | (qBlue(p) & 0x7f); }

// Rows 0-1: the picture's time in milliseconds; rows 2-3: its edit bits.
void stamp(QImage& picture, int ms, int edits)
{
    for (int y = 0; y < 4 && y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const QRgb v = stampPixel(y < 2 ? ms : edits);
        for (int x = 0; x < picture.width(); ++x)
            line[x] = v;
    }
}

struct Shown {
    bool ok = false;
    int ms = 0;
    int edits = 0;
};

// The stamp of the picture on the screen: the first stamped rows down the middle column.
Shown readScreen(QWidget& screen)
{
    auto* s = screen.findChild<media::PlayerScreen*>();
    if (!s)
        return {};
    const QImage g = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int x = g.width() / 2;
    for (int y = 0; y + 3 < g.height(); ++y) {
        if (!isStamp(g.pixel(x, y)))
            continue;
        Shown r;
        r.ok = isStamp(g.pixel(x, y + 2));
        r.ms = stampValue(g.pixel(x, y));
        r.edits = stampValue(g.pixel(x, y + 2));
        return r;
    }
    return {};
}

// Whether the colour edit (saturation -100) shows: the picture is grey.
bool grey(const QImage& p)
{
    int worst = 0;
    for (int y = p.height() / 8; y < p.height(); y += p.height() / 8 + 1)
        for (int x = 0; x < p.width(); x += p.width() / 16 + 1) {
            const QRgb c = p.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(c) - qGreen(c)), std::abs(qGreen(c) - qBlue(c))});
        }
    return worst < 12;
}

struct Edit {
    const char* name;
    double atSeconds;
    int bit;
    bool paused = false;   // made while paused (the colour taken back): shown by a redraw
    qint64 madeMs = -1;    // wall time since open
    qint64 shownMs = -1;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    double seconds = 10;
    int width = 960, height = 540;
    bool preview = false;
    QString file;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == "--size" && i + 1 < args.size()) {
            const QStringList wh = args[++i].split('x');
            width = wh.value(0).toInt();
            height = wh.value(1).toInt();
        } else if (args[i] == "--preview")
            preview = true;
        else
            file = args[i];
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: player_bench [--seconds N] [--size WxH] [--preview] FILE\n");
        return 2;
    }
    QWidget screen;
    screen.resize(width, height);
    screen.show();
    media::TFFPlayer player;
    player.SetDeinterlace(true);  // as the preview plays

    // The editing dialog's preview: live colour values, the crop frame hook, stamped pictures.
    media::LiveValue brightness, contrast, hue, saturation;
    converter::editing::PreviewHooks hooks;
    std::atomic<int64_t> cropDrawnPts{INT64_MIN};
    if (preview) {
        media::RegisterNativeEq(true);
        media::RegisterNativeHue(true);
        player.SetVideoFilters(converter::editing::PreviewFilterText(
            0, 0, 0, 0, {brightness.token(), contrast.token(), hue.token(), saturation.token()}, 0));
        player.OnFrameHook = [&](const media::TFrameHookInfo& i) {
            hooks.frameHook(i.frame);
            if (hooks.cropping())
                cropDrawnPts = i.pts;
        };
        player.OnVideoHook = [&](const media::TVideoHookInfo& i) {
            QImage& p = *i.picture;
            int edits = 0;
            if (grey(p))
                edits |= kColour;
            if (cropDrawnPts.load() == i.pts)
                edits |= kCrop;
            if (std::abs(double(p.width()) / p.height() - kEditShape) < 0.02)
                edits |= kShape;
            stamp(p, int(std::max<int64_t>(i.pts, 0) / 1000), edits);
        };
        player.FrameHookEnabled = false;
    }
    // Both counted from the first picture on the screen, when a user could start editing.
    std::vector<Edit> edits = {{"colour", 1.0, kColour},
                               {"crop", 2.5, kCrop},
                               {"shape", 4.0, kShape},
                               {"paused_colour", 7.0, kColour, true}};
    constexpr double kPauseSeconds = 6.5;
    bool pausedYet = false;
    const std::vector<double> samples = {2, 4, 6};
    std::vector<std::pair<double, double>> sampled(samples.size(), {-1, -1});   // clock, picture

    bool ended = false;
    QObject::connect(&player, &media::TFFPlayer::OnState, [&](media::TPlayState s) {
        if (s == media::TPlayState::psEnd)
            ended = true;
    });
    int sourceWidth = 0, sourceHeight = 0;
    QObject::connect(&player, &media::TFFPlayer::OnFileOpen, [&](const media::TPlayerFileInfo& info) {
        sourceWidth = info.videoWidth;
        sourceHeight = info.videoHeight;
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
    // Preview: make the edits on time and watch the screen for them.
    QTimer watch;
    size_t nextSample = 0;
    qint64 firstShownMs = -1;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = wall.elapsed();
        const Shown shown = readScreen(screen);
        if (shown.ok && firstShownMs < 0)
            firstShownMs = now;
        if (!pausedYet && firstShownMs >= 0 && now >= firstShownMs + qint64(kPauseSeconds * 1000)) {
            pausedYet = true;
            if (!player.Paused())
                player.TogglePause();
        }
        for (Edit& e : edits) {
            if (e.madeMs < 0 && firstShownMs >= 0 && now >= firstShownMs + qint64(e.atSeconds * 1000)) {
                e.madeMs = now;
                if (e.paused) {
                    saturation.set(0);
                    player.Redraw();   // as the dialog does for a paused picture
                } else if (e.bit == kColour) {
                    saturation.set(-100);
                } else if (e.bit == kCrop) {
                    {
                        std::lock_guard hold(hooks.cropLock());
                        hooks.sourceWidth = sourceWidth;
                        hooks.sourceHeight = sourceHeight;
                        hooks.crop = {sourceHeight / 8, sourceHeight / 8, sourceWidth / 4, sourceWidth / 8};
                    }
                    hooks.setCropping(true);
                    player.FrameHookEnabled = true;
                } else {
                    player.SetAspectRatio(kEditShape);
                }
            }
            if (e.madeMs >= 0 && e.shownMs < 0 && shown.ok && bool(shown.edits & e.bit) != e.paused)
                e.shownMs = now;
        }
        if (nextSample < samples.size() && firstShownMs >= 0
            && now >= firstShownMs + qint64(samples[nextSample] * 1000)) {
            sampled[nextSample] = {player.CurrentPosition() / 1e6, shown.ok ? shown.ms / 1e3 : -1};
            ++nextSample;
        }
    });
    if (preview)
        watch.start(kWatchMs);
    app.exec();
    const media::TPlayerStats s = player.Stats();
    const double played = wall.elapsed() / 1000.0;
    player.Close();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("played_seconds %.2f\n", played);
    std::printf("frames_shown %lld\n", static_cast<long long>(s.framesShown));
    std::printf("frames_dropped %lld\n", static_cast<long long>(s.framesDropped));
    std::printf("max_drift_ms %.1f\n", s.maxDriftUs / 1000.0);
    std::printf("cpu_seconds %.2f\n", cpu);
    std::printf("sound_clock %s\n", s.ownClock ? "own" : "device");
    std::printf("ended %d\n", ended ? 1 : 0);
    if (preview) {
        std::printf("shown_per_second %.1f\n", s.framesShown / played);
        std::printf("first_picture_ms %lld\n", static_cast<long long>(firstShownMs));
        for (const Edit& e : edits)
            std::printf("edit_%s_ms %lld\n", e.name,
                        e.shownMs < 0 ? -1LL : static_cast<long long>(e.shownMs - e.madeMs));
        for (size_t i = 0; i < samples.size(); ++i)
            std::printf("at_%gs clock %.2f picture %.2f\n", samples[i], sampled[i].first, sampled[i].second);
    }
    return 0;
}
