// Makes one album video through VexaPro's making run, headless, and prints its wall time and
// the process's peak memory.
// Usage: album_making_bench --out FILE --song FILE [--display S] [--transition S]
//        [--profile LINE] [--song-seconds S --lrc FILE --mode N] PICTURE...
// --song-seconds gives the song's length (else it outlasts the album), --lrc its lyric file,
// --mode the length policy (MakingPlan.h).
// Every picture gets pan or zoom motion (pull, push and pan in turn).

#include "album/making/MakingRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>
#include <cstdio>
#include <optional>
#include <sys/resource.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace album;
using namespace album::making;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");  // headless: the run opens no window
    QGuiApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);
    MakingJob job;
    job.profileLine = QStringLiteral("MP4||mp4&mp4@1280*720&h264&25&aac+1280*720&h264&25&aac");
    job.screen = QSize(1920, 1080);
    job.outputMode = ModeEndWithPictures;
    job.pictureDelayTime = 3e6;
    job.transitionDelayTime = 1e6;
    job.lrcStyle = defaultLrcStyle();
    job.kscStyle = defaultKscStyle();
    job.cpuCount = QThread::idealThreadCount();
    QString song, lrc;
    double songSeconds = 0;
    const QStringList args = app.arguments().mid(1);
    int motion = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--out") {
            job.outputFile = value();
        } else if (a == "--song") {
            song = value();
        } else if (a == "--display") {
            job.pictureDelayTime = value().toDouble() * 1e6;
        } else if (a == "--transition") {
            job.transitionDelayTime = value().toDouble() * 1e6;
        } else if (a == "--profile") {
            job.profileLine = value();
        } else if (a == "--song-seconds") {
            songSeconds = value().toDouble();
        } else if (a == "--lrc") {
            lrc = value();
        } else if (a == "--mode") {
            job.outputMode = value().toInt();
        } else {
            TMyRec r;
            r.ImageFileName = r.OriginalImageFileName = a;
            const QSize size = QImageReader(a).size();
            r.ImageSizeW = size.width();
            r.ImageSizeH = size.height();
            r.TransitionID = 1 + (motion * 37) % 176;
            r.PushPullLen = 1 + motion % 3;  // pull, push, pan
            r.LenDirection = 1 + motion % 8;
            ++motion;
            job.pictures << r;
        }
    }
    if (job.outputFile.isEmpty() || job.pictures.isEmpty()) {
        std::fprintf(stderr, "usage: album_making_bench --out FILE [--song FILE] PICTURE...\n");
        return 2;
    }
    if (!song.isEmpty()) {
        TMyRec m;
        m.ImageFileName = m.OriginalImageFileName = song;
        m.MusicDuration = songSeconds > 0 ? int64_t(songSeconds * 1e6)
                                          : int64_t(3600) * 1000000;  // longer than the album: it ends with the pictures
        m.LrcFileName = lrc;
        job.music << m;
    }
    QElapsedTimer clock;
    clock.start();
    MakingRun run;
    const MakingPrepared p = run.prepare(job);
    if (!p.ok) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(p.message));
        return 1;
    }
    std::optional<MakingOutcome> outcome;
    QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) {
        outcome = o;
        QCoreApplication::quit();
    });
    run.start();
    app.exec();
    const double seconds = clock.elapsed() / 1000.0;
    if (!outcome || !outcome->succeeded) {
        std::fprintf(stderr, "failed: %s\n", outcome ? qPrintable(outcome->message) : "no end");
        return 1;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("options %s\n", qPrintable(run.figures().outputOptions));
    std::printf("video_seconds %.3f\n", run.figures().timeLength / 1e6);
    std::printf("run_seconds %.3f\n", seconds);
    std::printf("peak_kb %ld\n", u.ru_maxrss);
    return 0;
}
