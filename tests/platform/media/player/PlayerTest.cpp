// The player against made-up clips whose frame n has luma 16 + 4n, so that the picture shown
// tells which frame it is.

#include "platform/avs/ScriptInput.h"
#include "platform/media/filters/NativeFilter.h"
#include "platform/media/input/InputAdapters.h"
#include "platform/media/player/Player.h"
#include "tests/support/DisplayMatrixClips.h"
#include "tests/support/EventWait.h"
#include "tests/support/QuarterPicture.h"
#include "tests/support/ToolRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using media::TFFPlayer;
using media::TPlayState;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "platform_media_player_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

bool ffmpeg(const QStringList& args)
{
    const ToolResult r = runTool(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    EXPECT_TRUE(r.ok()) << r.errors.toStdString();
    return r.ok();
}

// Frame index of a picture made by the ramp filter (grey 16 + 4n in limited range).
int frameIndex(const QImage& picture)
{
    const QRgb c = picture.pixel(picture.width() / 2, picture.height() - 4);
    return int(std::lround(qGreen(c) * 219.0 / 255.0 / 4.0));
}

class Player : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<QWidget> screen;
    std::vector<TPlayState> states;
    std::vector<int64_t> positions;
    QStringList errors;
    media::TPlayerFileInfo opened;   // what the last open event said
    int openEvents = 0;

    void SetUp() override
    {
        app();
        // A sound device where there is none: SDL's dummy driver plays at the real rate.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        screen = std::make_unique<QWidget>();
        screen->resize(160, 120);
        screen->show();
    }

    // 1 s, 25 fps, 64x48: white top half, black bottom half.
    QString halves()
    {
        const QString file = dir.filePath(QStringLiteral("halves.mp4"));
        if (!QFile::exists(file))
            ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=64x48:r=25:d=1,geq=lum='if(lt(Y,H/2),235,16)':cb=128:cr=128,format=yuv420p",
                    "-c:v", "libx264", "-qp", "0", file});
        return file;
    }

    // 2 s, 25 fps, 64x48 picture of luma 16 + 4n (key frame every 12th), stereo 44.1 kHz sine.
    QString ramp(const QString& container = QStringLiteral("mp4"))
    {
        const QString file = dir.filePath(QStringLiteral("ramp.") + container);
        if (!QFile::exists(file))
            ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=64x48:r=25:d=2,geq=lum='16+4*N':cb=128:cr=128,format=yuv420p",
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v",
                    "libx264", "-qp", "0", "-bf", "2", "-x264-params", "keyint=12:min-keyint=12:scenecut=0", "-c:a",
                    "aac", "-shortest", file});
        return file;
    }

    void watch(TFFPlayer& p)
    {
        QObject::connect(&p, &TFFPlayer::OnState, [this](TPlayState s) { states.push_back(s); });
        QObject::connect(&p, &TFFPlayer::OnPosition, [this](qint64 v) { positions.push_back(v); });
        QObject::connect(&p, &TFFPlayer::OnError, [this](const QString& e) { errors << e; });
        QObject::connect(&p, &TFFPlayer::OnFileOpen, [this](const media::TPlayerFileInfo& i) {
            opened = i;
            ++openEvents;
        });
    }

    bool hasState(TPlayState s) const { return std::find(states.begin(), states.end(), s) != states.end(); }

    // Waits for a picture painted after the call.
    bool nextPicture(TFFPlayer& p)
    {
        const int64_t shown = p.Stats().framesShown;
        return waitUntil([&] { return p.Stats().framesShown > shown; });
    }
};

TEST_F(Player, PlaysToTheEndWithItsEventsOnTheMainThread)
{
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        states.clear();
        positions.clear();
        TFFPlayer p;
        watch(p);
        QThread* mainThread = QThread::currentThread();
        bool offThread = false;
        QObject::connect(&p, &TFFPlayer::OnPosition, [&] { offThread |= QThread::currentThread() != mainThread; });
        ASSERT_TRUE(p.Open(ramp(), screen.get())) << p.LastErrMsg().toStdString();
        ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
        EXPECT_EQ(states, (std::vector<TPlayState>{TPlayState::psPlay, TPlayState::psEnd}));
        EXPECT_NEAR(opened.duration, 2000000, 100000);
        EXPECT_EQ(opened.videoWidth, 64);
        EXPECT_EQ(opened.channels, 2);
        EXPECT_FALSE(offThread);
        ASSERT_GE(positions.size(), 10u);
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(positions.back(), opened.duration);
        EXPECT_EQ(p.Stats().ownClock, std::string(driver) != "dummy");
        EXPECT_GE(p.Stats().framesShown, 10);  // late pictures may be skipped on a busy machine
        QImage last;
        ASSERT_TRUE(p.CurrentFrame(last));
        EXPECT_NEAR(frameIndex(last), 49, 1);
        // Ended: the player rests until it is moved; a seek brings it back to playing.
        p.Seek(0);
        p.TogglePause();
        ASSERT_TRUE(waitUntil([&] { return states.size() >= 4; }));
        EXPECT_EQ(states[2], TPlayState::psPlay);
        EXPECT_EQ(states[3], TPlayState::psPause);
        EXPECT_TRUE(p.Paused());
        p.Stop();
        EXPECT_EQ(states.back(), TPlayState::psStop);
    }
}

TEST_F(Player, PicturesGoOnAtTheirPaceAfterTheSoundEnds)
{
    // 0.1 s of sound under 2 s of pictures: Matroska puts the sound's end far before the file's,
    // MP4 near it. From the start, from a place past the sound and back into it, the pictures
    // move on to the end at their own pace. A machine too busy to paint them all skips late
    // ones: what is checked is the player's clock and its account of each picture, not how
    // many the machine managed to paint.
    for (const char* container : {"mkv", "mp4"}) {
        SCOPED_TRACE(container);
        const QString file = dir.filePath(QStringLiteral("short.") + container);
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=320x240:r=25:d=2,geq=lum='16+4*N':cb=128:cr=128,format=yuv420p",
                            "-f", "lavfi", "-i", "sine=duration=0.1", "-c:v", "libx264", "-qp", "0", "-c:a", "aac", file}));
        states.clear();
        positions.clear();
        TFFPlayer p;
        watch(p);
        std::atomic<int64_t> firstSound{INT64_MAX};
        p.OnAudioHook = [&](const media::TAudioHookInfo& i) { firstSound = std::min<int64_t>(firstSound, i.pts); };
        struct Leg {
            int64_t from;   // -1: the open
            int pictures;   // from there to the end
        };
        for (const Leg leg : {Leg{-1, 50}, Leg{1200000, 20}, Leg{0, 50}}) {
            SCOPED_TRACE(leg.from);
            const size_t ends = std::count(states.begin(), states.end(), TPlayState::psEnd);
            const auto handled = [&] { return p.Stats().framesShown + p.Stats().framesDropped; };
            const int64_t handledBefore = handled();
            QElapsedTimer clock;
            clock.start();
            firstSound = INT64_MAX;
            if (leg.from < 0) {
                ASSERT_TRUE(p.Open(file, screen.get())) << p.LastErrMsg().toStdString();
            } else {
                p.Seek(leg.from);
            }
            const int64_t from = std::max<int64_t>(leg.from, 0);
            int64_t aheadUs = INT64_MIN;   // of the time since the leg began, at most
            const bool ended = waitUntil([&] {
                const int64_t at = p.CurrentPosition();
                aheadUs = std::max(aheadUs, at - from - int64_t(clock.nsecsElapsed() / 1000));
                return size_t(std::count(states.begin(), states.end(), TPlayState::psEnd)) > ends;
            }, 20000);
            ASSERT_TRUE(ended) << "held at " << p.CurrentPosition() << " us";
            const int64_t rest = 2000000 - from;
            EXPECT_GE(clock.elapsed() * 1000, rest * 8 / 10);   // the pictures' pace, not the decoder's
            EXPECT_LE(aheadUs, 100000);   // a clock running ahead would leave the pictures late
            // Each picture from the place on was painted or skipped as late, and the last one stays.
            EXPECT_EQ(handled() - handledBefore, leg.pictures);
            QImage last;
            ASSERT_TRUE(p.CurrentFrame(last));
            EXPECT_EQ(frameIndex(last), 49);
            EXPECT_EQ(positions.back(), opened.duration);
            // Back into the sound, the sound plays again from the place.
            if (leg.from == 0) {
                EXPECT_LT(firstSound.load(), 100000);
            }
        }
        EXPECT_TRUE(errors.isEmpty());
    }
}

TEST_F(Player, WhereTheSoundHasNothingToPlayTheClockGoesOnAndTheSoundJoinsAtItsTime)
{
    // 25 fps pictures under sound that starts a second late (TV captures, edited clips) or has
    // a 2 s hole, with a sound device and on the player's own clock: every picture is shown,
    // the clock never leaps ahead of the wall clock by more than a picture, and the end comes
    // at the file's length. A machine that holds the player up may skip pictures late by then,
    // never one whose time has not passed on the wall clock.
    const QString sine = QStringLiteral("sine=frequency=440:sample_rate=44100:duration=");
    struct Case {
        const char* file;
        const char* driver;   // no such driver: the player's own clock
        int seconds;          // of pictures
        QStringList sound;
    };
    const Case cases[] = {
        {"late.mkv", "dummy", 2, {"-itsoffset", "1", "-f", "lavfi", "-i", sine + "1"}},
        {"late.mp4", "no-such-driver", 2, {"-itsoffset", "1", "-f", "lavfi", "-i", sine + "1"}},
        {"hole.mkv", "dummy", 3, {"-f", "lavfi", "-i", sine + "3,aselect='not(between(t\\,0.5\\,2.5))'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(ffmpeg(QStringList{"-f", "lavfi", "-i",
                                       QStringLiteral("nullsrc=s=64x48:r=25:d=%1,format=yuv420p").arg(c.seconds)}
                           + c.sound + QStringList{"-ac", "2", "-c:v", "libx264", "-c:a", "aac", file}));
        states.clear();
        TFFPlayer p;
        watch(p);
        p.SetPositionInterval(20);
        std::mutex m;
        QElapsedTimer wall;
        wall.start();
        struct Tick {
            int64_t clock, wall;
        };
        // The pictures the video hook was given (frame numbers), and the clock, as the position
        // events tell it, each against the wall clock.
        std::vector<Tick> pictures;
        int64_t firstPts = AV_NOPTS_VALUE;   // Matroska starts the pictures after the sound's lead-in
        p.OnVideoHook = [&](const media::TVideoHookInfo& i) {
            std::lock_guard lock(m);
            if (firstPts == AV_NOPTS_VALUE)
                firstPts = i.pts;
            pictures.push_back({std::lround((i.pts - firstPts) / 40000.0), wall.nsecsElapsed() / 1000});
        };
        std::vector<Tick> ticks;
        int64_t endWall = -1;
        QObject::connect(&p, &TFFPlayer::OnPosition, [&](qint64 v) {
            if (p.State() != TPlayState::psEnd)   // the end's own event sets the length
                ticks.push_back({v, wall.nsecsElapsed() / 1000});
        });
        QObject::connect(&p, &TFFPlayer::OnState, [&](TPlayState s) {
            if (s == TPlayState::psEnd)
                endWall = wall.nsecsElapsed() / 1000;
        });
        ASSERT_TRUE(p.Open(file, screen.get())) << p.LastErrMsg().toStdString();
        ASSERT_TRUE(waitUntil([&] { return endWall >= 0; }));
        EXPECT_EQ(p.Stats().ownClock, std::string(c.driver) != "dummy");
        // The clock never goes ahead of the wall clock by more than a picture.
        int64_t leap = 0;
        for (size_t i = 1; i < ticks.size(); ++i)
            leap = std::max(leap, (ticks[i].clock - ticks[i - 1].clock) - (ticks[i].wall - ticks[i - 1].wall));
        EXPECT_LE(leap, 40000);
        // Where the clock left 0 on the wall clock: no picture is due before its time from there.
        const auto running = std::find_if(ticks.begin(), ticks.end(), [](const Tick& t) { return t.clock > 0; });
        ASSERT_NE(running, ticks.end());
        const int64_t start = running->wall - running->clock;
        std::lock_guard lock(m);
        ASSERT_FALSE(pictures.empty());
        // Every picture in order, the last too; one is skipped only once its time has passed.
        EXPECT_EQ(pictures.back().clock, 25 * c.seconds - 1);
        for (size_t i = 1; i < pictures.size(); ++i) {
            const int64_t lastSkipped = pictures[i].clock - 1;
            EXPECT_GE(lastSkipped, pictures[i - 1].clock);
            if (lastSkipped > pictures[i - 1].clock) {
                EXPECT_GE(pictures[i].wall, start + firstPts + (lastSkipped - 1) * 40000)
                    << "pictures " << pictures[i - 1].clock + 1 << " to " << lastSkipped << " skipped early";
            }
        }
        // The end comes at the length, not before it passed on the wall clock (as after a leap).
        // A busy machine may hold any thread up for a while, so how late it may come is not told.
        EXPECT_GE(endWall - start, p.Duration() - 100000);
        EXPECT_TRUE(errors.isEmpty());
    }
}

TEST_F(Player, PauseHoldsThePositionAndResumeGoesOn)
{
    TFFPlayer p;
    watch(p);
    ASSERT_TRUE(p.Open(ramp(), screen.get()));
    ASSERT_TRUE(waitUntil([&] { return p.CurrentPosition() > 300000; }));
    p.TogglePause();
    spin(50);
    const int64_t held = p.CurrentPosition();
    QImage a, b;
    ASSERT_TRUE(p.CurrentFrame(a));
    spin(400);
    EXPECT_EQ(p.CurrentPosition(), held);
    ASSERT_TRUE(p.CurrentFrame(b));
    EXPECT_EQ(frameIndex(a), frameIndex(b));
    EXPECT_LE(std::abs(frameIndex(b) - int(held / 40000)), 3);
    p.TogglePause();
    // The clock goes on at once; the resume event arrives queued.
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psResume); }));
    ASSERT_TRUE(waitUntil([&] { return p.CurrentPosition() > held + 200000; }));
    EXPECT_EQ(states, (std::vector<TPlayState>{TPlayState::psPlay, TPlayState::psPause, TPlayState::psResume}));
}

TEST_F(Player, PlayingGoesOnFromWhereItWasSought)
{
    // Sources opened at a time count their pictures from there; the player's position and
    // pictures stay those of the file, with and without sound.
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        TFFPlayer p;
        watch(p);
        ASSERT_TRUE(p.Open(sound ? ramp() : halves(), screen.get()));
        ASSERT_TRUE(nextPicture(p));
        p.Seek(sound ? 1200000 : 500000);
        ASSERT_TRUE(nextPicture(p));
        ASSERT_TRUE(nextPicture(p));
        EXPECT_GE(p.CurrentPosition(), sound ? 1200000 : 500000);
        if (sound) {
            QImage f;
            ASSERT_TRUE(p.CurrentFrame(f));
            EXPECT_GE(frameIndex(f), 29);
        }
    }
}

// Two 1 s recordings joined into one transport stream, the clock starting again in the middle:
// the preview is as long as both, shows the second part where it is sought, and plays to its end.
TEST_F(Player, PlaysBothPartsOfARestartedClock)
{
    const QString part = dir.filePath("part.ts"), joined = dir.filePath("joined.ts");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=64x48:r=25:d=1,geq=lum='16+4*N':cb=128:cr=128,format=yuv420p",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2", "-c:v",
                        "libx264", "-qp", "0", "-g", "12", "-c:a", "mp2", "-shortest", part}));
    QFile in(part), out(joined);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    const QByteArray bytes = in.readAll();
    out.write(bytes + bytes);
    out.close();

    TFFPlayer p;
    watch(p);
    ASSERT_TRUE(p.Open(joined, screen.get(), true)) << p.LastErrMsg().toStdString();
    ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > 0; }));
    EXPECT_NEAR(opened.duration, 2000000, 100000);
    const int64_t shown = p.Stats().framesShown;
    p.Seek(1400000);
    ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > shown; }));
    spin(100);
    QImage f;
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_NEAR(frameIndex(f), 10, 1);  // the second part's tenth picture
    EXPECT_EQ(p.CurrentPosition(), 1400000);
    p.TogglePause();
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), opened.duration);
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_NEAR(frameIndex(f), 24, 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Player, SeekShowsTheFrameAtThePosition)
{
    TFFPlayer p;
    watch(p);
    ASSERT_TRUE(p.Open(ramp(), screen.get(), true));
    ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > 0; }));
    struct Case {
        int64_t us;
        media::TSeekMode mode;
    };
    const Case cases[] = {{1000000, media::TSeekMode::AnyFrame}, {1530000, media::TSeekMode::AnyFrame},
                          {250000, media::TSeekMode::AnyFrame},  {0, media::TSeekMode::AnyFrame},
                          {1960000, media::TSeekMode::AnyFrame}, {1100000, media::TSeekMode::KeyFrame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.us);
        const int64_t shown = p.Stats().framesShown;
        p.Seek(c.us, c.mode);
        ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > shown; }));
        spin(100);  // paused: no later picture follows
        QImage f;
        ASSERT_TRUE(p.CurrentFrame(f));
        const int target = int(c.us / 40000);
        if (c.mode == media::TSeekMode::AnyFrame) {
            EXPECT_LE(std::abs(frameIndex(f) - target), 1);
            EXPECT_EQ(p.CurrentPosition(), c.us);
        } else {
            EXPECT_EQ(frameIndex(f), 24);  // the key frame before frame 27
        }
        EXPECT_TRUE(p.Paused());
    }
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(states, std::vector<TPlayState>{TPlayState::psPause});
}

TEST_F(Player, PausedPlacesShowTheirPictureWhateverTheDecoderHoldsBack)
{
    // 5 fps under two sound streams, read by a decoder told to use 16 frame threads: before
    // its first picture it takes in far more than half a second of pictures, and the sound
    // between them, on any machine. Paused, each place still shows its own picture.
    const QString file = dir.filePath(QStringLiteral("slow.mkv"));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=64x48:r=5:d=4,geq=lum='16+4*N':cb=128:cr=128,format=yuv420p",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=4", "-f", "lavfi", "-i",
                        "sine=frequency=880:sample_rate=22050:duration=4", "-map", "0", "-map", "1", "-map", "2",
                        "-ac:a:0", "2", "-c:v", "libx264", "-qp", "0", "-c:a", "aac", file}));
    TFFPlayer p;
    watch(p);
    // What the player paints after the step, and the frame it keeps then.
    const auto paintsFrame = [&](const std::function<void()>& step, int frame) {
        const int64_t shown = p.Stats().framesShown;
        step();
        if (!waitUntil([&] { return p.Stats().framesShown > shown; }))
            return ::testing::AssertionFailure() << "no picture painted";
        QImage f;
        if (!p.CurrentFrame(f))
            return ::testing::AssertionFailure() << "no picture kept";
        if (frameIndex(f) != frame)
            return ::testing::AssertionFailure() << "picture of frame " << frameIndex(f);
        return ::testing::AssertionSuccess();
    };
    // Opened paused: the first picture (painted by a queued event, so none is counted yet).
    ASSERT_TRUE(p.Open(file, screen.get(), true, QStringLiteral("-threads 16"))) << p.LastErrMsg().toStdString();
    ASSERT_TRUE(paintsFrame([] {}, 0));
    // Sought while paused, forwards and back. Past the last picture's time (inside its span,
    // 1 ms before the end, at the end) that picture stays on.
    const int64_t end = p.Duration();
    ASSERT_GE(end, 4000000);
    const int64_t places[] = {1000000, 3000000, 600000, 2400000, 3800000, 3900000, end - 1000, 2000000, end};
    for (const int64_t us : places) {
        SCOPED_TRACE(us);
        ASSERT_TRUE(paintsFrame([&] { p.Seek(us); }, std::min(int(us / 200000), 19)));
        EXPECT_EQ(p.CurrentPosition(), us);
    }
    // Another sound stream while paused opens the file again at the place.
    ASSERT_TRUE(paintsFrame([&] { p.Seek(1400000); }, 7));
    ASSERT_TRUE(paintsFrame([&] { p.SetAudioStream(2); }, 7));
    EXPECT_TRUE(p.Paused());
    // Played from the pause, the pictures follow the sound to the end.
    p.TogglePause();
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
    QImage last;
    ASSERT_TRUE(p.CurrentFrame(last));
    EXPECT_EQ(frameIndex(last), 19);
    // Sought to the end while playing: the last picture shows, and then the clip ends.
    p.Seek(1000000);
    ASSERT_TRUE(nextPicture(p));
    int64_t paintedAtEnd = -1;
    QObject::connect(&p, &TFFPlayer::OnState, [&](TPlayState s) {
        if (s == TPlayState::psEnd)
            paintedAtEnd = p.Stats().framesShown;
    });
    const int64_t painted = p.Stats().framesShown;
    ASSERT_TRUE(paintsFrame([&] { p.Seek(end); }, 19));
    ASSERT_TRUE(waitUntil([&] { return paintedAtEnd >= 0; }));
    EXPECT_GT(paintedAtEnd, painted);
    EXPECT_EQ(positions.back(), end);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Player, PausedAtTheEndWithoutSoundRestsOnTheLastPictureUntilPlayedOn)
{
    // 2 fps without sound, as a file and through the preview's script: only the pictures tell
    // where the end is. Sought to the end while paused, the last picture shows and stays; the
    // end comes once playing goes on.
    avs::registerScriptInput();
    const QString file = dir.filePath(QStringLiteral("mute.mp4"));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "nullsrc=s=64x48:r=2:d=2,geq=lum='16+4*N':cb=128:cr=128,format=yuv420p",
                        "-c:v", "libx264", "-qp", "0", file}));
    const QString script = dir.filePath(QStringLiteral("mute.avs"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("clip=DirectShowSource(\"%1\",fps=2.000,convertfps=true)\r\nreturn clip\r\n")
                    .arg(file)
                    .toUtf8());
    }
    for (const QString& url : {file, script}) {
        SCOPED_TRACE(url.toStdString());
        states.clear();
        TFFPlayer p;
        watch(p);
        ASSERT_TRUE(p.Open(url, screen.get(), true, url == script ? QStringLiteral("-f avs") : QString()))
            << p.LastErrMsg().toStdString();
        ASSERT_TRUE(nextPicture(p));
        const int64_t shown = p.Stats().framesShown;
        p.Seek(p.Duration());
        ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > shown; }));
        QImage f;
        ASSERT_TRUE(p.CurrentFrame(f));
        EXPECT_EQ(frameIndex(f), 3);
        // Drawn again: still paused, and no end came.
        const int64_t drawn = p.Stats().framesShown;
        p.Redraw();
        ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > drawn; }));
        EXPECT_TRUE(p.Paused());
        EXPECT_EQ(states, std::vector<TPlayState>{TPlayState::psPause});
        p.TogglePause();
        ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
        EXPECT_EQ(states, (std::vector<TPlayState>{TPlayState::psPause, TPlayState::psResume, TPlayState::psEnd}));
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A source that counts its openings and moves, and whose moves wait at a gate the test opens:
// the player's seeks must move the open source on its own thread, never open it again.
struct SeekWatch {
    std::atomic<int> opens{0}, seeks{0};
    std::mutex m;
    std::condition_variable cv;
    bool gateOpen = true;
    std::atomic<bool> refuse{false};   // the source cannot move (a DVD title)
    std::vector<int64_t> targets;
    void setGate(bool open)
    {
        {
            std::lock_guard lock(m);
            gateOpen = open;
        }
        cv.notify_all();
    }
};
SeekWatch& seekWatch()
{
    static SeekWatch w;
    return w;
}

class WatchedSource final : public media::InputSource {
public:
    explicit WatchedSource(std::unique_ptr<media::InputSource> inner) : inner_(std::move(inner)) {}
    const media::SourceFacts& facts() const override { return inner_->facts(); }
    int selectStreams(int v, int a) override { return inner_->selectStreams(v, a); }
    int read(media::MediaFrame& out) override { return inner_->read(out); }
    int seek(int64_t us, bool keyFrame) override
    {
        SeekWatch& w = seekWatch();
        {
            std::unique_lock lock(w.m);
            w.targets.push_back(us);
            ++w.seeks;
            w.cv.notify_all();
            w.cv.wait(lock, [&] { return w.gateOpen || stopped_; });
        }
        return w.refuse ? AVERROR(ENOSYS) : inner_->seek(us, keyFrame);
    }
    void interrupt() override
    {
        {
            std::lock_guard lock(seekWatch().m);
            stopped_ = true;
        }
        seekWatch().cv.notify_all();
        inner_->interrupt();
    }
    std::string error() const override { return inner_->error(); }

private:
    std::unique_ptr<media::InputSource> inner_;
    bool stopped_ = false;
};

void registerWatchedSource()
{
    media::registerInputFormat("watched", [](const media::InputRequest& r, std::string& error)
                                              -> std::unique_ptr<media::InputSource> {
        media::InputRequest inner = r;
        const bool script = QString::fromStdString(r.url).endsWith(QStringLiteral(".avs"));
        inner.options.format = script ? avs::kScriptFormat : std::string();
        auto s = media::openInputSource(inner, error);
        if (!s)
            return nullptr;
        ++seekWatch().opens;
        return std::make_unique<WatchedSource>(std::move(s));
    });
}

TEST_F(Player, SeeksMoveTheOpenSourceOnItsThreadAndMergeWhileItIsBusy)
{
    registerWatchedSource();
    avs::registerScriptInput();
    const QString script = dir.filePath(QStringLiteral("seek.avs"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("clip=DirectShowSource(\"%1\",fps=25.000,convertfps=true)\r\nreturn clip\r\n")
                    .arg(ramp(QStringLiteral("mkv")))
                    .toUtf8());
    }
    // A media file, the preview's script, and both again after playing to their end.
    struct Case {
        QString url;
        bool fromEnd;
    };
    const Case cases[] = {{ramp(), false}, {script, false}, {ramp(), true}, {script, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString() + (c.fromEnd ? " from the end" : ""));
        SeekWatch& w = seekWatch();
        w.opens = 0;
        w.seeks = 0;
        w.targets.clear();
        w.setGate(true);
        states.clear();
        TFFPlayer p;
        watch(p);
        ASSERT_TRUE(p.Open(c.url, screen.get(), !c.fromEnd, QStringLiteral("-f watched"))) << p.LastErrMsg().toStdString();
        if (c.fromEnd)
            ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
        else
            ASSERT_TRUE(nextPicture(p));
        // The first move is held inside the source: the main thread goes on, and the seeks asked
        // meanwhile become one move to the last place.
        w.setGate(false);
        p.Seek(400000);
        ASSERT_TRUE(waitUntil([&] { return w.seeks.load() == 1; }));
        for (int64_t at : {1500000, 200000, 900000, 1200000}) {
            p.Seek(at);
            EXPECT_EQ(p.CurrentPosition(), at);
        }
        QCoreApplication::processEvents();
        const int64_t shown = p.Stats().framesShown;
        w.setGate(true);
        ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > shown; }));
        if (!c.fromEnd) {
            spin(150);   // paused: nothing later follows
            QImage f;
            ASSERT_TRUE(p.CurrentFrame(f));
            EXPECT_LE(std::abs(frameIndex(f) - 30), 1);
            EXPECT_EQ(p.CurrentPosition(), 1200000);
        } else {
            // An ended player plays again from the place and ends again.
            EXPECT_EQ(states[1], TPlayState::psEnd);
            EXPECT_EQ(states[2], TPlayState::psPlay);
            ASSERT_TRUE(waitUntil([&] { return states.size() == 4; }));
            EXPECT_EQ(states[3], TPlayState::psEnd);
        }
        EXPECT_EQ(w.opens.load(), 1);
        EXPECT_EQ(w.seeks.load(), 2);
        {
            std::lock_guard lock(w.m);
            EXPECT_EQ(w.targets, (std::vector<int64_t>{400000, 1200000}));
        }
        EXPECT_TRUE(errors.isEmpty());
    }
    // A source that cannot move is opened again at the place, on the reader's thread as well.
    SeekWatch& w = seekWatch();
    {
        w.opens = 0;
        w.refuse = true;
        TFFPlayer p;
        ASSERT_TRUE(p.Open(ramp(), screen.get(), true, QStringLiteral("-f watched")));
        ASSERT_TRUE(nextPicture(p));
        const int64_t shown = p.Stats().framesShown;
        p.Seek(1000000);
        ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > shown; }));
        spin(150);
        QImage f;
        ASSERT_TRUE(p.CurrentFrame(f));
        EXPECT_LE(std::abs(frameIndex(f) - 25), 1);
        EXPECT_EQ(p.CurrentPosition(), 1000000);
        EXPECT_EQ(w.opens.load(), 2);
        w.refuse = false;
    }
    // Stopped while a move is held: the stop does not wait for it to be let through.
    w.seeks = 0;
    TFFPlayer p;
    ASSERT_TRUE(p.Open(ramp(), screen.get(), true, QStringLiteral("-f watched")));
    w.setGate(false);
    p.Seek(800000);
    ASSERT_TRUE(waitUntil([&] { return w.seeks.load() == 1; }));
    p.Stop();
    EXPECT_FALSE(p.IsOpen());
    w.setGate(true);
}

// A file's bytes for the source's decoding thread, with a gate across them that a move of the
// source may shut: a read from the gate's byte on waits until the next move, or a stop, opens it.
// So the test knows the decoding is on its way to a place and cannot get there.
struct WayWatch {
    std::mutex m;
    std::condition_variable cv;
    int64_t gateAt = INT64_MAX;          // INT64_MAX: open
    int64_t shutAtNextMove = INT64_MAX;  // set by the test: where the next move shuts it
    bool held = false;                   // a read waits at the gate
    std::vector<int64_t> targets;        // the places the source was asked to move to
    std::vector<size_t> readBefore;      // pictures read() handed out before each move, since the last
    std::vector<int64_t> pictures;       // the times of those read since the last move
    void setGate(int64_t at)
    {
        {
            std::lock_guard lock(m);
            gateAt = at;
        }
        cv.notify_all();
    }
};
WayWatch& wayWatch()
{
    static WayWatch w;
    return w;
}

class GatedBytes final : public media::ByteStream {
public:
    explicit GatedBytes(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~GatedBytes() override
    {
        if (file_)
            std::fclose(file_);
    }
    bool ok() const { return file_ != nullptr; }
    int read(uint8_t* buf, int size) override
    {
        WayWatch& w = wayWatch();
        {
            std::unique_lock lock(w.m);
            if (position_ >= w.gateAt) {
                w.held = true;
                w.cv.notify_all();
                w.cv.wait(lock, [&] { return position_ < w.gateAt; });
                w.held = false;
            }
        }
        // Small reads: the gate holds within a picture or two of its byte.
        const size_t n = std::fread(buf, 1, size_t(std::min(size, 4096)), file_);
        if (n == 0)
            return AVERROR_EOF;
        position_ += int64_t(n);
        return int(n);
    }
    int64_t seek(int64_t offset, int whence) override
    {
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) {
            const long here = std::ftell(file_);
            std::fseek(file_, 0, SEEK_END);
            const long size = std::ftell(file_);
            std::fseek(file_, here, SEEK_SET);
            return size;
        }
        if (std::fseek(file_, long(offset), whence) != 0)
            return AVERROR(EINVAL);
        position_ = std::ftell(file_);
        return position_;
    }
    std::string error() const override { return {}; }

private:
    std::FILE* file_;
    int64_t position_ = 0;
};

class WayWatchedSource final : public media::InputSource {
public:
    explicit WayWatchedSource(std::unique_ptr<media::InputSource> inner) : inner_(std::move(inner)) {}
    const media::SourceFacts& facts() const override { return inner_->facts(); }
    int selectStreams(int v, int a) override { return inner_->selectStreams(v, a); }
    int read(media::MediaFrame& out) override
    {
        const int r = inner_->read(out);
        if (r == 0 && out.type == AVMEDIA_TYPE_VIDEO) {
            std::lock_guard lock(wayWatch().m);
            wayWatch().pictures.push_back(out.frame->pts);
        }
        return r;
    }
    int seek(int64_t us, bool keyFrame) override
    {
        WayWatch& w = wayWatch();
        {
            std::lock_guard lock(w.m);
            w.targets.push_back(us);
            w.readBefore.push_back(w.pictures.size());
            w.pictures.clear();
            w.gateAt = std::exchange(w.shutAtNextMove, INT64_MAX);
        }
        w.cv.notify_all();
        return inner_->seek(us, keyFrame);
    }
    void supersede() override { inner_->supersede(); }
    int picturesHeldBack() const override { return inner_->picturesHeldBack(); }
    void interrupt() override
    {
        wayWatch().setGate(INT64_MAX);
        inner_->interrupt();
    }
    std::string error() const override { return inner_->error(); }

private:
    std::unique_ptr<media::InputSource> inner_;
};

// 5 s with a key picture at 0 only, noise above the frame number's grey so that every picture
// takes as many bytes: a place near the end is reached by decoding from the start.
bool oneKeyClip(const QString& file)
{
    return ffmpeg({"-f", "lavfi", "-i",
                   "nullsrc=s=64x48:r=25:d=5,geq=lum='if(lt(Y,H/2),16+random(1)*219,16+4*N)':cb=128:cr=128,"
                   "format=yuv420p",
                   "-c:v", "libx264", "-qp", "0", "-x264-params", "keyint=1000:min-keyint=1000:scenecut=0", file});
}

// The watched file source over gated bytes, as the format "-f waywatched" and as the scheme
// "waywatched:" (the way a script reads it); the watch starts afresh.
void registerWayWatchedSource()
{
    const auto open = [](const media::InputRequest& r, std::string& error) -> std::unique_ptr<media::InputSource> {
        media::InputRequest inner = r;
        inner.options.format.clear();
        if (inner.url.rfind("waywatched:", 0) == 0)
            inner.url.erase(0, std::strlen("waywatched:"));
        auto bytes = std::make_unique<GatedBytes>(inner.url);
        if (!bytes->ok())
            return nullptr;
        auto s = media::openByteStreamSource(inner, std::move(bytes), "mov", error);
        return s ? std::make_unique<WayWatchedSource>(std::move(s)) : nullptr;
    };
    media::registerInputFormat("waywatched", open);
    media::registerInputScheme("waywatched:", open);
    WayWatch& w = wayWatch();
    std::lock_guard lock(w.m);
    w.gateAt = w.shutAtNextMove = INT64_MAX;
    w.targets.clear();
    w.readBefore.clear();
    w.pictures.clear();
}

TEST_F(Player, ANewerSeekLeavesTheWayToTheOlderPlaceAtOnce)
{
    // Paused, a seek near the end must decode from the start; held on its way past the middle
    // (only a move opens the gate), it is overtaken by a seek near the start: the source moves
    // there with nothing read on the way, and that place shows.
    const QString file = dir.filePath(QStringLiteral("onekey.mp4"));
    ASSERT_TRUE(oneKeyClip(file));
    registerWayWatchedSource();
    WayWatch& w = wayWatch();
    TFFPlayer p;
    watch(p);
    ASSERT_TRUE(p.Open(file, screen.get(), true, QStringLiteral("-f waywatched"))) << p.LastErrMsg().toStdString();
    ASSERT_TRUE(nextPicture(p));
    constexpr int64_t kFar = 4600000, kNear = 400000;
    {
        std::lock_guard lock(w.m);
        w.shutAtNextMove = QFileInfo(file).size() * 6 / 10;
    }
    p.Seek(kFar);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(w.m);
        return w.held;
    }));
    const int64_t shown = p.Stats().framesShown;
    p.Seek(kNear);
    ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > shown; }));
    spin(100);  // paused: no later picture follows
    QImage f;
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_EQ(frameIndex(f), 10);
    EXPECT_EQ(p.CurrentPosition(), kNear);
    EXPECT_EQ(p.Stats().framesShown, shown + 1);
    {
        std::lock_guard lock(w.m);
        EXPECT_EQ(w.targets, (std::vector<int64_t>{kFar, kNear}));
        EXPECT_EQ(w.readBefore.back(), 0u);   // nothing on the way to the older place
        ASSERT_FALSE(w.pictures.empty());
        EXPECT_EQ(w.pictures.front(), kNear);
    }
    p.Stop();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Player, ANewerSeekLeavesTheScriptsWayToTheOlderPlaceAtOnce)
{
    // The same through the preview's script: its clip reads the file forward on the way to the
    // far place and is held past the middle; the near seek makes that read give up, the clip's
    // file moves back once, and only the near place's picture is shown.
    avs::registerScriptInput();
    const QString file = dir.filePath(QStringLiteral("onekey.mp4"));
    ASSERT_TRUE(oneKeyClip(file));
    registerWayWatchedSource();
    const QString script = dir.filePath(QStringLiteral("onekey.avs"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("clip=DirectShowSource(\"waywatched:%1\",fps=25.000,convertfps=true)\r\n"
                               "return clip\r\n")
                    .arg(file)
                    .toUtf8());
    }
    WayWatch& w = wayWatch();
    TFFPlayer p;
    watch(p);
    ASSERT_TRUE(p.Open(script, screen.get(), true, QStringLiteral("-f avs"))) << p.LastErrMsg().toStdString();
    ASSERT_TRUE(nextPicture(p));
    // Opened and read from the start: the gate now holds the decoding past the middle.
    w.setGate(QFileInfo(file).size() * 6 / 10);
    constexpr int64_t kFar = 4600000, kNear = 400000;
    p.Seek(kFar);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(w.m);
        return w.held;
    }));
    const int64_t shown = p.Stats().framesShown;
    p.Seek(kNear);
    ASSERT_TRUE(waitUntil([&] { return p.Stats().framesShown > shown; }));
    QImage f;
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_EQ(frameIndex(f), 10);
    EXPECT_EQ(p.CurrentPosition(), kNear);
    EXPECT_EQ(p.Stats().framesShown, shown + 1);
    {
        std::lock_guard lock(w.m);
        ASSERT_EQ(w.targets.size(), 1u);   // moved back once, to the near place's way
        EXPECT_LE(w.targets.front(), kNear);
    }
    p.Stop();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Player, HooksSeeTheirPlanesAndSamplesAndTheirDrawingIsShown)
{
    TFFPlayer p;
    watch(p);
    std::atomic<int> frameCalls{0}, videoCalls{0};
    std::atomic<int64_t> soundFrames{0};
    std::atomic<bool> planesRight{true}, picturesRight{true}, soundRight{true};
    p.OnFrameHook = [&](const media::TFrameHookInfo& i) {
        AVFrame* f = i.frame;
        planesRight = planesRight && f->width == 64 && f->height == 48 && f->format == AV_PIX_FMT_YUV420P
                      && f->data[1] && f->data[2] && f->linesize[0] >= 64;
        for (int y = 0; y < f->height / 2; ++y)
            std::memset(f->data[0] + y * f->linesize[0], 235, size_t(f->width));  // top half white
        ++frameCalls;
    };
    p.OnVideoHook = [&](const media::TVideoHookInfo& i) {
        picturesRight = picturesRight && i.picture->format() == QImage::Format_RGB32 && i.picture->width() == 160;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                i.picture->setPixel(x, i.picture->height() - 1 - y, qRgb(255, 0, 0));
        ++videoCalls;
    };
    p.OnAudioHook = [&](const media::TAudioHookInfo& i) {
        soundRight = soundRight && i.channels == 2 && i.sampleRate == 44100 && i.frames > 0;
        soundFrames += i.frames;
    };
    ASSERT_TRUE(p.Open(ramp(), screen.get()));
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
    EXPECT_TRUE(planesRight);
    EXPECT_TRUE(picturesRight);
    EXPECT_TRUE(soundRight);
    EXPECT_GT(frameCalls, 0);
    EXPECT_GT(videoCalls, 0);
    EXPECT_NEAR(double(soundFrames), 88200, 2048);

    QImage frame;
    ASSERT_TRUE(p.CurrentFrame(frame));
    EXPECT_GT(qGreen(frame.pixel(32, 5)), 240);          // the frame hook's white half
    EXPECT_NEAR(frameIndex(frame), 49, 1);               // the rest as decoded
    // The 64x48 picture fills a 160x120 screen; the video hook's square is at its bottom left.
    const QImage seen = screen->grab().toImage();
    EXPECT_EQ(seen.pixel(3, 116), qRgb(255, 0, 0));
    EXPECT_GT(qGreen(seen.pixel(80, 10)), 240);

    // Switched off, the frame hook no longer runs.
    p.FrameHookEnabled = false;
    const int before = frameCalls;
    p.Seek(0);
    ASSERT_TRUE(nextPicture(p));
    EXPECT_EQ(frameCalls, before);
}

TEST_F(Player, AHookThatThrowsStopsPlaybackWithAnError)
{
    TFFPlayer p;
    watch(p);
    std::atomic<int> calls{0};
    p.OnVideoHook = [&](const media::TVideoHookInfo&) {
        if (++calls == 5)
            throw std::runtime_error("drawing failed");
    };
    ASSERT_TRUE(p.Open(ramp(), screen.get()));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_TRUE(errors.front().contains("drawing failed")) << errors.front().toStdString();
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psStop); }));
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(calls, 5);
    // The player is usable again.
    p.OnVideoHook = nullptr;
    states.clear();
    ASSERT_TRUE(p.Open(ramp(), screen.get()));
    ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
}

TEST_F(Player, FiltersFlipAndAspectReachThePicture)
{
    TFFPlayer p;
    watch(p);
    ASSERT_TRUE(p.Open(ramp(), screen.get(), true));
    ASSERT_TRUE(nextPicture(p));
    QImage f;
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_EQ(f.size(), QSize(64, 48));
    EXPECT_EQ(p.DisplayRect(), QRect(0, 0, 160, 120));

    p.SetVideoFilters(QStringLiteral("transpose=1"));
    p.Seek(400000);
    ASSERT_TRUE(nextPicture(p));
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_EQ(f.size(), QSize(48, 64));
    EXPECT_EQ(p.DisplayRect(), QRect(35, 0, 90, 120));  // 3:4 centred in 160x120
    p.SetVideoFilters({});
    p.SetAspectRatio(16.0 / 9.0);
    p.Seek(400000);
    ASSERT_TRUE(nextPicture(p));
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_EQ(f.size(), QSize(64, 48));
    EXPECT_LE(std::abs(frameIndex(f) - 10), 1);
    EXPECT_EQ(p.DisplayRect(), QRect(0, 15, 160, 90));

    // Flipped while it plays: the white half goes to the bottom.
    p.Stop();
    ASSERT_TRUE(p.Open(halves(), screen.get(), true));
    ASSERT_TRUE(nextPicture(p));
    ASSERT_TRUE(p.CurrentFrame(f));
    EXPECT_GT(qGreen(f.pixel(32, 4)), 240);
    p.SetVerticalFlip(true);
    p.TogglePause();
    ASSERT_TRUE(waitUntil([&] {
        QImage g;
        return p.CurrentFrame(g) && qGreen(g.pixel(32, 4)) < 10 && qGreen(g.pixel(32, 44)) > 240;
    }));

    // Paused, a redraw shows new settings at once: turned first (white top to the right),
    // then mirrored (to the left).
    p.TogglePause();
    ASSERT_TRUE(p.Paused());
    p.SetVerticalFlip(false);
    p.SetVideoFilters(QStringLiteral("transpose=1"));
    p.SetHorizontalFlip(true);
    p.Redraw();
    ASSERT_TRUE(waitUntil([&] {
        QImage g;
        return p.CurrentFrame(g) && g.size() == QSize(48, 64) && qGreen(g.pixel(4, 32)) > 240 &&
               qGreen(g.pixel(44, 32)) < 10;
    }));
    EXPECT_TRUE(p.Paused());
    EXPECT_TRUE(errors.isEmpty());
}

// A stage that copies each picture slower than the frame rate, as the colour stages on a 10-bit
// HD film on a busy machine.
class SlowCopy : public media::NativeFilter {
public:
    std::vector<AVPixelFormat> acceptedFormats() const override { return {AV_PIX_FMT_YUV420P}; }
    int configure(AVPixelFormat, int, int) override { return 0; }
    int filter(const AVFrame* in, AVFrame* out) override
    {
        QThread::msleep(100);
        return av_frame_ref(out, in);
    }
};

// Pictures that could not be ready before the next is due are skipped before their filters, so
// the screen follows the clock at a lower rate instead of resting on its first picture.
TEST_F(Player, ASlowFilterSkipsPicturesAndThePictureFollowsTheClock)
{
    media::registerNativeFilter("slowcopy", [](const std::string&, std::string&) {
        return std::unique_ptr<media::NativeFilter>(new SlowCopy);
    });
    TFFPlayer p;
    watch(p);
    p.SetVideoFilters(QStringLiteral("slowcopy"));
    ASSERT_TRUE(p.Open(ramp(), screen.get()));
    ASSERT_TRUE(waitUntil([&] { return p.CurrentPosition() >= 1200000 || hasState(TPlayState::psEnd); }));
    const int64_t clock = p.CurrentPosition();
    QImage f;
    ASSERT_TRUE(p.CurrentFrame(f));
    ASSERT_LT(clock, 1800000) << "played to the end before it could be looked at";
    EXPECT_GE(frameIndex(f) * 40000, clock - 700000) << "clock " << clock;
    EXPECT_GT(p.Stats().framesDropped, 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Player, MarkedClipsShowUpright)
{
    const QString stored = dir.filePath(QStringLiteral("stored.mp4"));
    ASSERT_TRUE(makeQuarterClip(stored));
    for (const DisplayMatrixCase& c : kDisplayMatrixCases) {
        SCOPED_TRACE(c.name);
        const QString marked = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".mp4"));
        ASSERT_TRUE(markDisplayMatrix(stored, marked, c));
        TFFPlayer p;
        watch(p);
        const int opens = openEvents;
        ASSERT_TRUE(p.Open(marked, screen.get(), true));
        ASSERT_TRUE(nextPicture(p));
        ASSERT_TRUE(waitUntil([&] { return openEvents > opens; }));
        const QSize seen = c.sidesSwap ? QSize(96, 160) : QSize(160, 96);
        EXPECT_EQ(QSize(opened.videoWidth, opened.videoHeight), seen);
        QImage f;
        ASSERT_TRUE(p.CurrentFrame(f));
        EXPECT_EQ(f.size(), seen);
        EXPECT_EQ(quarterCorners(f), c.seenCorners);
        // Fitted to the screen as seen: a portrait picture stands in the middle of 160x120.
        EXPECT_EQ(p.DisplayRect(), c.sidesSwap ? QRect(44, 0, 72, 120) : QRect(0, 12, 160, 96));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Player, AnotherFilePlaysItsOwnSoundNotTheStreamChosenForTheLast)
{
    TFFPlayer p;
    watch(p);
    ASSERT_TRUE(p.Open(ramp(), screen.get(), true));
    p.SetAudioStream(1);
    p.SetMuted(true);
    EXPECT_EQ(p.AudioStream(), 1);
    p.Stop();
    ASSERT_TRUE(p.Open(ramp(QStringLiteral("mkv")), screen.get(), true));
    EXPECT_EQ(p.AudioStream(), -1);
    p.SetAudioStream(1);
    p.Stop();
    // The same file opened again keeps the choice made for it.
    ASSERT_TRUE(p.Open(ramp(QStringLiteral("mkv")), screen.get(), true));
    EXPECT_EQ(p.AudioStream(), 1);
}

TEST_F(Player, StopAndDestroyFromInsideItsOwnEvents)
{
    {
        TFFPlayer p;
        watch(p);
        QObject::connect(&p, &TFFPlayer::OnPosition, &p, [&](qint64 v) {
            if (v > 200000)
                p.Stop();
        });
        ASSERT_TRUE(p.Open(ramp(), screen.get()));
        ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psStop); }));
        const size_t seen = states.size() + positions.size();
        spin(300);
        EXPECT_EQ(states.size() + positions.size(), seen);  // nothing after the stop
        EXPECT_EQ(states.back(), TPlayState::psStop);
        EXPECT_FALSE(p.IsOpen());
    }
    {
        states.clear();
        auto* p = new TFFPlayer;
        watch(*p);
        bool deleted = false;
        QObject::connect(p, &TFFPlayer::OnState, p, [&](TPlayState s) {
            if (s == TPlayState::psPlay) {
                delete p;
                deleted = true;
            }
        });
        ASSERT_TRUE(p->Open(ramp(), screen.get()));
        ASSERT_TRUE(waitUntil([&] { return deleted; }));
        spin(200);
    }
    {
        // Closing from the end event leaves nothing behind either.
        states.clear();
        TFFPlayer p;
        watch(p);
        QObject::connect(&p, &TFFPlayer::OnState, &p, [&](TPlayState s) {
            if (s == TPlayState::psEnd)
                p.Close();
        });
        ASSERT_TRUE(p.Open(ramp(), screen.get()));
        ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
        spin(200);
        EXPECT_EQ(states.back(), TPlayState::psEnd);
        EXPECT_FALSE(p.IsOpen());
    }
}

TEST_F(Player, DestroyedWhilePlayingPausedOrSeeking)
{
    for (int variant = 0; variant < 3; ++variant) {
        auto p = std::make_unique<TFFPlayer>();
        ASSERT_TRUE(p->Open(ramp(), screen.get(), variant == 1));
        spin(150 + 50 * variant);
        if (variant == 2)
            p->Seek(1500000);
        p.reset();
        spin(50);
    }
    // The screen widget it drew into survives it.
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(Player, SoundOnlyScriptsAndRefusedInputs)
{
    // Sound only: the picture is neither decoded nor shown.
    {
        TFFPlayer p;
        watch(p);
        p.SetVideoDisabled(true);
        std::atomic<int> frames{0};
        p.OnFrameHook = [&](const media::TFrameHookInfo&) { ++frames; };
        ASSERT_TRUE(p.Open(ramp(), screen.get()));
        ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(opened.videoStream, -1);
        EXPECT_EQ(screen->findChild<QWidget*>(), nullptr);
        EXPECT_GE(positions.size(), 10u);
    }
    // A script read by the script reader, as a task's script is opened.
    {
        avs::registerScriptInput();
        states.clear();
        const QString script = dir.filePath(QStringLiteral("preview.avs"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("clip=DirectShowSource(\"%1\",fps=25.000,convertfps=true)\r\nreturn clip\r\n")
                    .arg(ramp(QStringLiteral("mkv")))
                    .toUtf8());
        f.close();
        TFFPlayer p;
        watch(p);
        ASSERT_TRUE(p.Open(script, screen.get(), true, QStringLiteral("-f avs"))) << p.LastErrMsg().toStdString();
        p.Seek(1000000);
        ASSERT_TRUE(nextPicture(p));
        spin(100);
        QImage frame;
        ASSERT_TRUE(p.CurrentFrame(frame));
        EXPECT_LE(std::abs(frameIndex(frame) - 25), 1);
    }
    // Refused: a missing file and a file without media; the player stays closed and silent.
    {
        states.clear();
        TFFPlayer p;
        watch(p);
        EXPECT_FALSE(p.Open(dir.filePath(QStringLiteral("missing.mp4")), screen.get()));
        EXPECT_FALSE(p.LastErrMsg().isEmpty());
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("not a media file\n");
        t.close();
        EXPECT_FALSE(p.Open(text, screen.get()));
        spin(100);
        EXPECT_TRUE(states.empty());
        EXPECT_FALSE(p.IsOpen());
    }
}

TEST_F(Player, PlaysTheWaveAdapterAndMovesToAnotherAudioStream)
{
    // The album's slide show: sound pulled from a wave adapter, no picture, no known length.
    {
        media::TWaveInputAdapter adapter;
        std::atomic<int> blocks{0};
        adapter.OnReadWaveData = [&](uint8_t* data, const media::TInputWaveInfo& info) {
            std::memset(data, 0, size_t(info.FrameSize));
            return ++blocks <= 40 ? info.FrameSize : -1;  // about 0.9 s, then the end
        };
        TFFPlayer p;
        watch(p);
        std::atomic<int64_t> heard{0};
        std::atomic<bool> rightFormat{true};
        p.OnAudioHook = [&](const media::TAudioHookInfo& i) {
            rightFormat = rightFormat && i.channels == 2 && i.sampleRate == 44100;
            heard += i.frames;
        };
        ASSERT_TRUE(p.Open(QString::number(adapter.Handle()), nullptr, false,
                           QStringLiteral("-f waveinput -ar 44100 -ac 2 -sample_fmt s16")))
            << p.LastErrMsg().toStdString();
        ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
        EXPECT_EQ(opened.duration, 0);
        EXPECT_TRUE(rightFormat);
        EXPECT_EQ(heard, 40 * 1024);
        EXPECT_FALSE(positions.empty());
    }
    // A file with a stereo and a mono stream: the choice moves playback at its position.
    {
        states.clear();
        const QString two = dir.filePath(QStringLiteral("two.mkv"));
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=44100:duration=2", "-f", "lavfi", "-i",
                "sine=frequency=880:sample_rate=22050:duration=2", "-map", "0", "-map", "1", "-map", "2", "-ac:a:0",
                "2", "-c:v", "libx264", "-c:a", "flac", two});
        TFFPlayer p;
        watch(p);
        // The rate first: once the channels of a block are seen, so is its rate.
        std::atomic<int> channels{0}, rate{0};
        p.OnAudioHook = [&](const media::TAudioHookInfo& i) {
            rate = i.sampleRate;
            channels = i.channels;
        };
        const int opens = openEvents;
        ASSERT_TRUE(p.Open(two, screen.get()));
        // The stream in use comes with the open event, which the sound may come before.
        ASSERT_TRUE(waitUntil([&] { return openEvents > opens; }));
        EXPECT_EQ(opened.fileName, two);
        EXPECT_EQ(opened.audioStream, 1);
        ASSERT_TRUE(waitUntil([&] { return channels == 2; }));
        ASSERT_TRUE(waitUntil([&] { return p.CurrentPosition() > 400000; }));
        p.SetMuted(true);
        p.SetAudioStream(2);
        const int64_t at = p.CurrentPosition();
        ASSERT_TRUE(waitUntil([&] { return channels == 1; }));
        EXPECT_EQ(rate, 22050);
        // Playing goes on from there and never back behind it, also once the new sound is
        // heard (its first block may begin before the place, and the device holds some).
        int64_t lowest = INT64_MAX;
        ASSERT_TRUE(waitUntil([&] {
            const int64_t now = p.CurrentPosition();
            lowest = std::min(lowest, now);
            return now > at + 300000 || hasState(TPlayState::psEnd);
        }));
        EXPECT_GE(lowest, at);
        ASSERT_TRUE(waitUntil([&] { return hasState(TPlayState::psEnd); }));
        EXPECT_EQ(states, (std::vector<TPlayState>{TPlayState::psPlay, TPlayState::psEnd}));
        EXPECT_TRUE(errors.isEmpty());
    }
}

}  // namespace
