// A making run with every thread busy at once: the frames drawn ahead, two songs of different
// rates moving the lyric clock, the hook drawing the album frame and the lyrics, a pause and a
// resume. Made without outside tools, so it also runs under ThreadSanitizer.

#include "album/making/MakingRun.h"

#include "tests/support/EventWait.h"
#include "tests/support/WavWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <thread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <optional>

extern "C" {
#include <libavutil/log.h>
}

using namespace album;
using namespace album::making;

namespace {

// Builds one job that turns on four pictures with varied transitions, two songs at 44.1 and 48 kHz
// each with lyrics, a frame image, and header and trailer pictures. It then drives a MakingRun
// through prepare, start, pause and resume while a second thread keeps calling progress(). The
// finished signal fills an optional that the main thread waits on. Once that optional has a value,
// the poller is told to stop and is joined before any assertion. The test passes when the run
// reports success, the output file has bytes and the state reads Ended.
constexpr int64_t S = 1000000;

}  // namespace

TEST(MakingRunThreads, EverythingOnAtOnce)
{
    // Static, because the application keeps using argc and argv for its whole life and must not
    // see them go out of scope.
    static int argc = 1;
    static char name[] = "making_threads_test";
    static char* argv[] = {name, nullptr};
    // The application is made once per process and never deleted, so later tests in the same
    // binary reuse it.
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
    av_log_set_level(AV_LOG_QUIET);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    MakingJob j;
    j.profileLine = QStringLiteral("MP4||mp4&mp4@160*120&h264&25&aac+160*120&h264&25&aac");
    j.outputFile = dir.filePath("threads.mp4");
    j.screen = QSize(1920, 1080);
    j.outputMode = ModeEndWithPictures;
    j.pictureDelayTime = 0.6 * S;
    j.transitionDelayTime = 0.4 * S;
    j.lrcStyle = defaultLrcStyle();
    j.kscStyle = defaultKscStyle();
    j.cpuCount = 6;  // three drawing threads taking turns at the frames
    for (int i = 0; i < 4; ++i) {
        QImage img(320, 240, QImage::Format_RGB32);
        // Hues 0, 80, 160 and 240 give every picture a different colour.
        img.fill(QColor::fromHsv(i * 80, 255, 255));
        const QString file = dir.filePath(QStringLiteral("p%1.png").arg(i));
        img.save(file);
        TMyRec r;
        r.ImageFileName = r.OriginalImageFileName = file;
        r.ImageSizeW = 320;
        r.ImageSizeH = 240;
        // Transition IDs 1, 41, 81 and 121 and push-pull lengths 1, 2, 3 and 1 put a different
        // combination on each picture.
        r.TransitionID = 1 + i * 40;
        r.PushPullLen = 1 + i % 3;
        r.LenDirection = 4;
        j.pictures << r;
    }
    const int rates[] = {44100, 48000};
    for (int i = 0; i < 2; ++i) {
        TMyRec m;
        m.ImageFileName = m.OriginalImageFileName = dir.filePath(QStringLiteral("s%1.wav").arg(i));
        writeWav(m.ImageFileName, rates[i], 1.5, 440 * (i + 1));
        // The song's length, 1.5 s, goes both into the written file and into MusicDuration.
        m.MusicDuration = int64_t(1.5 * S);
        QFile lrc(dir.filePath(QStringLiteral("s%1.lrc").arg(i)));
        ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
        // Lyric times 0.2, 0.7 and 1.1 s all fall inside the 1.5 s song; the QFile closes at the
        // end of the iteration, so the text is on disk before prepare reads it.
        lrc.write("[00:00.20]one\n[00:00.70]two\n[00:01.10]three\n");
        m.LrcFileName = lrc.fileName();
        j.music << m;
    }
    QImage frame(64, 48, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    for (int x = 0; x < 64; ++x)
        frame.setPixelColor(x, 0, Qt::white);
    j.extras.FrameImageFile = dir.filePath("frame.png");
    frame.save(j.extras.FrameImageFile);
    j.extras.FrameImageEnabled = true;
    j.extras.HeaderEnabled = j.extras.TrailerEnabled = true;
    // Header and trailer reuse the first two pictures, half a second each, and the song's audio
    // offset is minus the header's length, -0.5 s, with the song playing from the header.
    j.extras.HeaderFile = j.pictures[0].ImageFileName;
    j.extras.TrailerFile = j.pictures[1].ImageFileName;
    j.extras.HeaderDuration = j.extras.TrailerDuration = S / 2;
    j.extras.PlaySongFromHeader = true;
    j.extras.AudioStartOffset = -j.extras.HeaderDuration;

    MakingRun run;
    const MakingPrepared p = run.prepare(j);
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    std::optional<MakingOutcome> outcome;
    QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) { outcome = o; });
    ASSERT_TRUE(run.start());
    // Paused before the poller starts, so resume is exercised from a paused run while progress()
    // is being read.
    run.pause();
    std::atomic<int> polls{0};
    std::atomic<bool> ended{false};
    // The 100000-poll cap ends the loop even if the run stays busy longer than the polls last.
    std::thread poller([&] {
        // The progress window polls from wherever it likes.
        while (!ended && polls < 100000) {
            (void)run.progress();
            ++polls;
        }
    });
    run.resume();
    // The result is kept rather than asserted at once: an ASSERT returning here would destroy the
    // still-joinable poller thread, and std::thread's destructor then calls std::terminate.
    const bool done = waitUntil([&] { return outcome.has_value(); });
    ended = true;
    poller.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(outcome->succeeded) << outcome->message.toStdString();
    EXPECT_GT(QFileInfo(j.outputFile).size(), 0);
    EXPECT_EQ(run.progress().state, MakingState::Ended);
}
