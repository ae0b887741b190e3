#include "album/making/MakingRun.h"

#include "album/listfiles/BackgroundListSave.h"
#include "album/lists/MusicFacts.h"
#include "album/render/settings/AlbumSettings.h"
#include "album/render/texts/AlbumTexts.h"
#include "platform/media/conversion/Encoder.h"
#include "tests/album/making/MakingTestSupport.h"
#include "tests/support/EventWait.h"
#include "tests/support/NoPermissionOverride.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QThread>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <optional>
#include <vector>
#include <sys/resource.h>

using namespace album;
using namespace album::making;

namespace {

using namespace making_test;

struct Probe {
    double duration = 0;       // the container's
    double videoDuration = 0;
    double audioDuration = 0;
    int audioRate = 0;
    bool hasAudio = false;
};

Probe probe(const QString& file)
{
    QByteArray json;
    Probe r;
    if (!runTool("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-of", "json", file}, &json))
        return r;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    r.duration = o.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue& v : o.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() == "video")
            r.videoDuration = s.value("duration").toString().toDouble();
        if (s.value("codec_type").toString() == "audio") {
            r.hasAudio = true;
            r.audioDuration = s.value("duration").toString().toDouble();
            r.audioRate = s.value("sample_rate").toString().toInt();
        }
    }
    return r;
}

// The decoded video frame at a time.
QImage frameAt(const QString& file, double seconds, const QString& scratch)
{
    QFile::remove(scratch);
    if (!runTool("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(seconds, 'f', 3), "-i", file, "-frames:v", "1",
                            "-f", "image2", scratch}))
        return {};
    return QImage(scratch).convertToFormat(QImage::Format_RGB32);
}

bool near(QColor a, QColor b)
{
    return making_test::near(a, b, 50);
}

class MakingRunTest : public ::testing::Test, protected AlbumFolder {
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    QString stillPicture(const QString& name, QColor colour)
    {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(colour);
        img.save(path(name));
        return path(name);
    }

    MakingJob job(const QString& output)
    {
        return albumJob(QStringLiteral("MP4||mp4&mp4@160*120&h264&25&aac+160*120&h264&25&aac"), output);
    }

    std::optional<MakingOutcome> make(MakingRun& run, const MakingJob& j)
    {
        const MakingPrepared p = run.prepare(j);
        EXPECT_TRUE(p.ok) << p.message.toStdString();
        if (!p.ok)
            return std::nullopt;
        std::optional<MakingOutcome> outcome;
        QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) { outcome = o; });
        EXPECT_TRUE(run.start());
        EXPECT_FALSE(run.start());  // once only
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome;
    }
};

// Mean frequency of a stretch of the output's sound, from its zero crossings.
double frequencyBetween(const QString& file, double from, double to)
{
    QByteArray pcm;
    if (!runTool("ffmpeg", {"-v", "error", "-ss", QString::number(from), "-t", QString::number(to - from), "-i", file,
                            "-vn", "-ac", "1", "-ar", "44100", "-f", "s16le", "-"},
                 &pcm))
        return 0;
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const int n = int(pcm.size() / 2);
    int crossings = 0;
    for (int i = 1; i < n; ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return n ? crossings / 2.0 / (n / 44100.0) : 0;
}

// The colour of every frame of the output, in order.
std::vector<QColor> frameColours(const QString& file)
{
    QByteArray rgb;
    if (!runTool("ffmpeg", {"-v", "error", "-i", file, "-map", "0:v:0", "-vf", "scale=4:4", "-f", "rawvideo", "-pix_fmt",
                            "rgb24", "-"},
                 &rgb))
        return {};
    std::vector<QColor> colours;
    for (qsizetype at = 0; at + 48 <= rgb.size(); at += 48) {
        const qsizetype middle = at + (1 * 4 + 1) * 3;
        colours.emplace_back(uint8_t(rgb[middle]), uint8_t(rgb[middle + 1]), uint8_t(rgb[middle + 2]));
    }
    return colours;
}

// Where the beeps of the output's sound begin, in seconds: the first loud sample after at least
// a quarter second of quiet.
std::vector<double> beepStarts(const QString& file)
{
    constexpr int kRate = 48000;
    QByteArray pcm;
    if (!runTool("ffmpeg", {"-v", "error", "-i", file, "-vn", "-ac", "1", "-ar", QString::number(kRate), "-f", "s16le", "-"},
                 &pcm))
        return {};
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const int n = int(pcm.size() / 2);
    std::vector<double> starts;
    int lastLoud = -kRate;
    for (int i = 0; i < n; ++i) {
        if (std::abs(int(s[i])) < 3277)  // 0.1 of full scale
            continue;
        if (i - lastLoud > kRate / 4)
            starts.push_back(double(i) / kRate);
        lastLoud = i;
    }
    return starts;
}

}  // namespace

// 8 pictures with their transitions, a header, a trailer and a song beeping at 0.3 s and every
// second after: every picture shows for its whole time, whether the song starts under the
// header or after it, and every beep lands within 5 ms of its place.
TEST_F(MakingRunTest, EveryPictureAndBeepHasItsTimeWithAHeader)
{
    constexpr double kPicture = 0.6, kTransition = 0.2, kHeader = 1.0, kTrailer = 1.0, kSong = 9.0;
    constexpr int kFps = 25;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::white, Qt::darkRed};
    const QColor headerColour(128, 128, 128), trailerColour(255, 128, 0);
    const QString song = path("beeps.wav");
    ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("aevalsrc=exprs='0.5*sin(2*PI*1000*t)*lt(mod(t+0.7,1),0.1)':s=44100:d=%1")
                                       .arg(kSong),
                                   "-ac", "2", song}));
    const double album = 8 * (kPicture + kTransition), picturesEnd = kHeader + album;
    for (const bool underHeader : {true, false}) {
        SCOPED_TRACE(underHeader ? "songs under the header" : "songs after the header");
        MakingJob j = job(underHeader ? "under.mp4" : "after.mp4");
        for (int i = 0; i < 8; ++i)
            j.pictures << picture(QStringLiteral("p%1.png").arg(i), colours[i]);
        j.pictureDelayTime = kPicture * S;
        j.transitionDelayTime = kTransition * S;
        TMyRec beeps;
        beeps.Text = QStringLiteral("beeps.wav");
        beeps.OriginalImageFileName = beeps.ImageFileName = song;
        beeps.MusicDuration = int64_t(kSong * S);
        j.music << beeps;
        j.extras.HeaderEnabled = true;
        j.extras.HeaderFile = stillPicture("header.png", headerColour);
        j.extras.HeaderDuration = int64_t(kHeader * S);
        j.extras.PlaySongFromHeader = underHeader;
        j.extras.AudioStartOffset = underHeader ? -j.extras.HeaderDuration : 0;
        j.extras.TrailerEnabled = true;
        j.extras.TrailerFile = stillPicture("trailer.png", trailerColour);
        j.extras.TrailerDuration = int64_t(kTrailer * S);
        MakingRun run;
        const std::optional<MakingOutcome> o = make(run, j);
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->succeeded) << o->message.toStdString();
        EXPECT_EQ(run.figures().timeLength, int64_t(std::llround((picturesEnd + kTrailer) * S)));

        // Frame by frame: the header for its time, each picture's display after its transition,
        // the trailer after the transition into it.
        const std::vector<QColor> frames = frameColours(j.outputFile);
        auto frameOf = [&](double t) { return int(std::llround(t * kFps)); };
        ASSERT_GE(int(frames.size()), frameOf(picturesEnd + kTrailer));
        auto expectFrames = [&](double from, double to, QColor colour, const char* what) {
            for (int f = frameOf(from); f < frameOf(to); ++f)
                EXPECT_TRUE(near(frames[size_t(f)], colour)) << what << " at frame " << f << ": " << frames[size_t(f)].name().toStdString();
        };
        expectFrames(0, kHeader, headerColour, "header");
        for (int i = 0; i < 8; ++i) {
            const double begins = kHeader + i * (kPicture + kTransition) + kTransition;
            expectFrames(begins, begins + kPicture, colours[i], qPrintable(QStringLiteral("picture %1").arg(i)));
        }
        expectFrames(picturesEnd + kTransition, picturesEnd + kTrailer, trailerColour, "trailer");

        // The song's own beeps at k + 0.3 s land there, or the header's time later; the music
        // ends with the pictures.
        const double begins = underHeader ? 0.0 : kHeader;
        std::vector<double> planned;
        for (double t = begins + 0.3; t < picturesEnd; t += 1.0)
            planned.push_back(t);
        const std::vector<double> heard = beepStarts(j.outputFile);
        EXPECT_EQ(heard.size(), planned.size());
        for (size_t i = 0; i < std::min(heard.size(), planned.size()); ++i)
            EXPECT_NEAR(heard[i], planned[i], 0.005) << "beep " << i;
    }
}

TEST_F(MakingRunTest, ThreePicturesASongAHeaderAndATrailer)
{
    MakingJob j = job("album.mp4");
    j.pictures << picture("red.png", Qt::red) << picture("green.png", Qt::green) << picture("blue.jpg", Qt::blue);
    j.music << song("song.wav", 8, 44100, 440);
    j.extras.HeaderEnabled = true;
    j.extras.HeaderFile = stillPicture("header.png", Qt::yellow);
    j.extras.HeaderDuration = 1 * S;
    j.extras.TrailerEnabled = true;
    j.extras.TrailerFile = stillPicture("trailer.png", Qt::magenta);
    j.extras.TrailerDuration = 1 * S;
    MakingRun run;
    const std::optional<MakingOutcome> o = make(run, j);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->succeeded) << o->message.toStdString();
    EXPECT_TRUE(run.figures().inputOptions.contains("-re"));
    EXPECT_EQ(run.progress().state, MakingState::Ended);

    // Album 3 x 1.4 s, header and trailer 1 s each. The pictures end where the trailer's time
    // begins, and the trailer shows to the end of its time; the profile's options give the
    // output one second more room, which nothing takes. The sound ends with the trailer's time.
    const double length = 6.2;
    EXPECT_EQ(run.figures().timeLength, int64_t(length * S));
    EXPECT_TRUE(run.figures().outputOptions.contains("-t 00:00:07.200")) << run.figures().outputOptions.toStdString();
    const Probe p = probe(j.outputFile);
    EXPECT_NEAR(p.videoDuration, length, 1e-6);
    ASSERT_TRUE(p.hasAudio);
    EXPECT_NEAR(p.audioDuration, length, 0.05);
    EXPECT_EQ(p.audioRate, 44100);

    const QString scratch = path("frame.png");
    EXPECT_TRUE(near(middle(frameAt(j.outputFile, 0.5, scratch)), Qt::yellow));   // the header
    EXPECT_TRUE(near(middle(frameAt(j.outputFile, 1.9, scratch)), Qt::red));      // picture 0 shown
    EXPECT_TRUE(near(middle(frameAt(j.outputFile, 3.3, scratch)), Qt::green));    // picture 1 shown
    EXPECT_TRUE(near(middle(frameAt(j.outputFile, 4.7, scratch)), Qt::blue));     // picture 2 shown
    EXPECT_TRUE(near(middle(frameAt(j.outputFile, 5.8, scratch)), Qt::magenta));  // the trailer
    // Silence under the header, the song after it.
    EXPECT_LT(frequencyBetween(j.outputFile, 0.1, 0.8), 50);
    EXPECT_NEAR(frequencyBetween(j.outputFile, 2.0, 4.0), 440, 10);
}

// The video ends where its plan ends, looped or not, with a trailer or without: the last
// picture, or the trailer, shows for its own time and no longer, and the sound (or silence)
// runs to the same end. Three pictures of 0.3 s with 0.1 s transitions, a trailer of 0.5 s.
TEST_F(MakingRunTest, TheVideoEndsWhereItsPlanEnds)
{
    struct Case {
        const char* what;
        int mode;
        double song;     // seconds
        bool trailer;
        double album;    // the pictures' part of the plan, seconds
        QColor last;     // the last picture shown
    };
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    const Case cases[] = {
        // The pictures repeat until the 1.5 s song ends: the fourth slot is cut short.
        {"pictures looped to the song", ModeRepeatPictures, 1.5, false, 1.5, Qt::red},
        {"pictures looped to the song, a trailer", ModeRepeatPictures, 1.5, true, 1.5, Qt::red},
        // The pictures as they are; the song ends before them and silence follows.
        {"pictures as they are", ModeLeaveAsIs, 0.7, false, 1.2, Qt::blue},
        {"pictures as they are, a trailer", ModeLeaveAsIs, 0.7, true, 1.2, Qt::blue},
    };
    const QColor trailerColour(255, 128, 0);
    const QString trailer = stillPicture("trailer.png", trailerColour);
    const TMyRec longSong = song("long.wav", 1.5), shortSong = song("short.wav", 0.7);
    constexpr int kFps = 25;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakingJob j = job(QStringLiteral("end%1.mp4").arg(++n));
        for (int i = 0; i < 3; ++i)
            j.pictures << picture(QStringLiteral("p%1.png").arg(i), colours[i], QSize(160, 120));
        j.pictureDelayTime = 0.3 * S;
        j.transitionDelayTime = 0.1 * S;
        j.outputMode = c.mode;
        j.music << (c.song > 1 ? longSong : shortSong);
        j.extras.TrailerEnabled = c.trailer;
        j.extras.TrailerFile = trailer;
        j.extras.TrailerDuration = S / 2;
        MakingRun run;
        const std::optional<MakingOutcome> o = make(run, j);
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->succeeded) << o->message.toStdString();
        const double plan = c.album + (c.trailer ? 0.5 : 0.0);
        EXPECT_EQ(run.figures().timeLength, int64_t(std::llround(plan * S)));

        const std::vector<QColor> frames = frameColours(j.outputFile);
        const int end = int(std::llround(plan * kFps));
        ASSERT_EQ(int(frames.size()), end);
        const int trailerBegins = int(std::llround(c.album * kFps));
        EXPECT_TRUE(near(frames[size_t(trailerBegins - 1)], c.last)) << frames[size_t(trailerBegins - 1)].name().toStdString();
        for (int f = trailerBegins; f < end; ++f)
            EXPECT_TRUE(near(frames[size_t(f)], trailerColour)) << "frame " << f << ": " << frames[size_t(f)].name().toStdString();
        // The plan's end on the frame nearest it.
        const Probe p = probe(j.outputFile);
        EXPECT_NEAR(p.videoDuration, double(end) / kFps, 1e-6);
        EXPECT_NEAR(p.audioDuration, plan, 0.03);
    }
}

// At the NTSC rates a picture's time has no whole number of frames: each part begins on the
// frame nearest its time, so the pictures keep the album's time to its end. Four pictures of
// 0.35 s with 0.15 s transitions: counted in whole frames of 30 or 24 a second they would
// fall about a frame further behind with each picture.
TEST_F(MakingRunTest, PicturesKeepTheirTimeAtTheNtscRates)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::magenta};
    struct Rate {
        const char* text;
        double fps;
    };
    for (const Rate r : {Rate{"29.97", 30000.0 / 1001}, Rate{"23.976", 24000.0 / 1001}}) {
        SCOPED_TRACE(r.text);
        MakingJob j = albumJob(QStringLiteral("MP4||mp4&mp4@160*120&h264&%1&aac+160*120&h264&%1&aac").arg(r.text),
                               QStringLiteral("ntsc%1.mp4").arg(r.text));
        for (int i = 0; i < 4; ++i)
            j.pictures << picture(QStringLiteral("n%1.png").arg(i), colours[i], QSize(160, 120));
        j.pictureDelayTime = 0.35 * S;
        j.transitionDelayTime = 0.15 * S;
        j.music << song(QStringLiteral("ntsc%1.wav").arg(r.text), 3.0);
        MakingRun run;
        const std::optional<MakingOutcome> o = make(run, j);
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->succeeded) << o->message.toStdString();

        auto frameOf = [&](double t) { return int(std::llround(t * r.fps)); };
        const std::vector<QColor> frames = frameColours(j.outputFile);
        ASSERT_EQ(int(frames.size()), frameOf(2.0));
        for (int k = 0; k < 4; ++k)
            for (int f = frameOf(0.5 * k + 0.15); f < frameOf(0.5 * (k + 1)); ++f)
                EXPECT_TRUE(near(frames[size_t(f)], colours[k]))
                    << "picture " << k << " at frame " << f << ": " << frames[size_t(f)].name().toStdString();
    }
}

TEST_F(MakingRunTest, TwoSongsOfDifferentRatesKeepTheirPitch)
{
    MakingJob j = job("rates.mp4");
    j.pictures << picture("red.png", Qt::red) << picture("green.png", Qt::green);
    j.pictureDelayTime = 1.0 * S;
    j.transitionDelayTime = 0.5 * S;
    j.music << song("a.wav", 1.5, 44100, 440) << song("b.flac", 1.5, 48000, 880);
    MakingRun run;
    const std::optional<MakingOutcome> o = make(run, j);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->succeeded) << o->message.toStdString();
    // Two pictures of a transition of 0.5 s and 1 s: the video ends with the second picture's
    // time, and the music with it.
    const Probe p = probe(j.outputFile);
    EXPECT_NEAR(p.videoDuration, 3.0, 1e-6);
    EXPECT_NEAR(p.audioDuration, 3.0, 0.05);
    EXPECT_NEAR(frequencyBetween(j.outputFile, 0.2, 1.3), 440, 10);
    EXPECT_NEAR(frequencyBetween(j.outputFile, 1.7, 2.8), 880, 15);
}

TEST_F(MakingRunTest, AShortSongLoopsUnderLongerPictures)
{
    MakingJob j = job("loop.mp4");
    j.pictures << picture("red.png", Qt::red) << picture("green.png", Qt::green);
    j.pictureDelayTime = 1.0 * S;
    j.transitionDelayTime = 0.4 * S;
    j.music << song("short.wav", 0.7, 48000, 660);
    j.outputMode = ModeLoopMusic;
    MakingRun run;
    const std::optional<MakingOutcome> o = make(run, j);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->succeeded) << o->message.toStdString();
    EXPECT_TRUE(run.figures().loopMusic);
    EXPECT_EQ(run.figures().arTimes, 5);
    const Probe p = probe(j.outputFile);
    EXPECT_NEAR(p.audioDuration, 2.8, 0.05);
    // The song plays again and again, with no gap of silence between its plays.
    EXPECT_NEAR(frequencyBetween(j.outputFile, 0.1, 2.7), 660, 10);
}

TEST_F(MakingRunTest, LyricsAreBurnedIntoTheFramesOfTheirLine)
{
    MakingJob j = job("lyrics.mp4");
    j.profileLine = QStringLiteral("MP4||mp4&mp4@320*240&h264&25&aac+320*240&h264&25&aac");
    j.pictures << picture("blue.png", Qt::blue, QSize(640, 480));
    j.pictureDelayTime = 3.0 * S;
    j.transitionDelayTime = 0.4 * S;
    TMyRec s = song("song.wav", 4, 44100, 440);
    QFile lrc(path("song.lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:01.00]WWWW\n[00:02.50]\n");
    lrc.close();
    s.LrcFileName = lrc.fileName();
    j.music << s;
    j.outputMode = ModeEndWithMusic;
    MakingRun run;
    const std::optional<MakingOutcome> o = make(run, j);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->succeeded) << o->message.toStdString();

    auto whitePixels = [&](double t) {
        const QImage f = frameAt(j.outputFile, t, path("frame.png"));
        int n = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) {
                const QRgb p = f.pixel(x, y);
                n += qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) > 180;
            }
        return n;
    };
    EXPECT_EQ(whitePixels(0.7), 0);   // before the line
    EXPECT_GT(whitePixels(1.8), 50);  // within it
    EXPECT_EQ(whitePixels(3.2), 0);   // after its end
}

TEST_F(MakingRunTest, RunsThatCannotStartSayWhy)
{
    MakingJob j = job("never.mp4");
    MakingRun run;
    // No checked picture.
    TMyRec unchecked = picture("red.png", Qt::red);
    unchecked.CheckState = Qt::Unchecked;
    j.pictures << unchecked;
    MakingPrepared p = run.prepare(j);
    EXPECT_FALSE(p.ok);
    EXPECT_FALSE(p.message.isEmpty());

    // Cancelled in the start dialog: nothing to say.
    j.pictures = {picture("red.png", Qt::red)};
    j.outputMode = ModeCancelled;
    p = run.prepare(j);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.cancelled);

    // Shortening cannot fit four transitions of 1 s into 1.5 s of music.
    j.pictures << picture("a.png", Qt::green) << picture("b.png", Qt::blue) << picture("c.png", Qt::yellow);
    j.transitionDelayTime = 1.0 * S;
    j.music << song("short.wav", 1.5, 44100, 440);
    j.outputMode = ModeShortenPictures;
    p = run.prepare(j);
    EXPECT_FALSE(p.ok);
    EXPECT_FALSE(p.cancelled);
    EXPECT_FALSE(p.message.isEmpty());

    // A first song that is gone is reported with its file.
    j.outputMode = ModeEndWithPictures;
    j.music[0].ImageFileName = path("gone.mp3");
    p = run.prepare(j);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.message.contains("gone.mp3")) << p.message.toStdString();
    EXPECT_FALSE(QFile::exists(j.outputFile));
}

// Each song fault, found at Start (before anything is encoded) or while the run reads the
// song: the message names the song, the run is never called finished, and no file is left.
TEST_F(MakingRunTest, SongFaultsAtStartAndDuringTheRunNameTheSongAndLeaveNoFile)
{
    enum class Fault { Garbage, Truncated, Deleted };
    struct Case {
        const char* name;
        int song;  // which of the two songs
        Fault fault;
    };
    const Case cases[] = {{"first song garbage", 0, Fault::Garbage},
                          {"later song garbage", 1, Fault::Garbage},
                          {"later song truncated", 1, Fault::Truncated},
                          {"later song deleted", 1, Fault::Deleted}};
    int made = 0;
    for (const Case& c : cases)
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (atStart ? " at Start" : " during the run"));
            ++made;
            // Songs measured as the music list measures them when they are added.
            QList<TMyRec> music;
            for (int i = 0; i < 2; ++i) {
                const QString file = path(QStringLiteral("song%1-%2.mp3").arg(made).arg(i));
                ASSERT_TRUE(runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=3", "-c:a",
                                               "libmp3lame", "-b:a", "320k", file}));
                const MusicProbe measured = probeMusic(file);
                ASSERT_TRUE(measured.facts);
                music << preparedMusic(file, *measured.facts);
            }
            const QString broken = music[c.song].ImageFileName;
            auto breakSong = [&] {
                QFile f(broken);
                if (c.fault == Fault::Deleted) {
                    ASSERT_TRUE(f.remove());
                    return;
                }
                // Rewritten in place: a decoder that has the file open reads the damage too.
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                if (c.fault == Fault::Truncated) {
                    ASSERT_TRUE(f.resize(f.size() / 3));
                    return;
                }
                QByteArray garbage(int(f.size()), '\0');
                for (int i = 0; i < garbage.size(); ++i)
                    garbage[i] = char((i * 7919) >> 3);
                f.write(garbage);
            };
            MakingJob j = job(QStringLiteral("album%1.mp4").arg(made));
            j.pictures << picture("red.png", Qt::red) << picture("green.png", Qt::green);
            j.music = music;
            j.outputMode = ModeLengthenPictures;
            MakingRun run;
            if (atStart) {
                breakSong();
                const MakingPrepared p = run.prepare(j);
                EXPECT_FALSE(p.ok);
                EXPECT_TRUE(p.message.contains(broken)) << p.message.toStdString();
            } else {
                ASSERT_TRUE(run.prepare(j).ok);
                breakSong();
                std::optional<MakingOutcome> o;
                QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& x) { o = x; });
                ASSERT_TRUE(run.start());
                ASSERT_TRUE(waitUntil([&] { return o.has_value(); }));
                EXPECT_FALSE(o->succeeded);
                EXPECT_FALSE(o->userStopped);
                EXPECT_TRUE(o->message.contains(broken)) << o->message.toStdString();
                EXPECT_TRUE(o->message.contains(albumText("Making", "OutputRemoved")));
                // A song that ends early says so in the interface's words, not the decoder's.
                EXPECT_FALSE(o->message.contains("End of the audio")) << o->message.toStdString();
            }
            EXPECT_FALSE(QFile::exists(j.outputFile));
        }
}

// A picture damaged or deleted after it was added, and a disk that is full: the run fails with
// the picture named or the system's words, and no file is left under the album's name.
TEST_F(MakingRunTest, FailedRunsSayWhyAndLeaveNoFile)
{
    QFile junk(path("damaged.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'x'));
    junk.close();
    TMyRec damaged = picture("red.png", Qt::red);
    damaged.ImageFileName = damaged.OriginalImageFileName = junk.fileName();
    TMyRec deleted = picture("deleted.png", Qt::blue);
    ASSERT_TRUE(QFile::remove(deleted.ImageFileName));
    struct Case {
        const char* name;
        TMyRec second;
        QString output;
        QString expected;
        QString expectedToo;
        bool writeRefused = false;
    };
    const Case cases[] = {
        // The picture on a line of its own, under the interface's words; the reader's words after.
        {"damaged picture", damaged, "damaged.mp4", '\n' + damaged.ImageFileName + '\n', {}},
        {"deleted picture", deleted, "deleted.mp4", '\n' + deleted.ImageFileName + '\n', {}},
        // The system's words alone as the detail, never the encoder's own sentence around them.
        {"writes refused", picture("blue.png", Qt::blue), "full.mp4", albumText("Making", "MakeFailed"),
         path("full.mp4") + "\n\nFile too large\n\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakingJob j = job(c.output);
        j.pictures << picture("green.png", Qt::green) << c.second;
        MakingRun run;
        // A write past the process's file size limit fails as a write to a full disk does.
        rlimit unlimited {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        const auto noSignal = std::signal(SIGXFSZ, SIG_IGN);
        if (c.writeRefused) {
            rlimit small = unlimited;
            small.rlim_cur = 1024;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        const std::optional<MakingOutcome> o = make(run, j);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, noSignal);
        ASSERT_TRUE(o);
        EXPECT_FALSE(o->succeeded);
        EXPECT_FALSE(o->userStopped);
        EXPECT_TRUE(o->message.contains(c.expected)) << o->message.toStdString();
        EXPECT_TRUE(o->message.contains(c.expectedToo)) << o->message.toStdString();
        EXPECT_FALSE(o->message.contains("Cannot read the picture")) << o->message.toStdString();
        EXPECT_FALSE(o->message.contains("Writing the output failed")) << o->message.toStdString();
        EXPECT_TRUE(o->message.contains(albumText("Making", "OutputRemoved"))) << o->message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(j.outputFile));
        EXPECT_EQ(QDir(path({})).entryList({"*.unfinished*"}, QDir::Files | QDir::System), QStringList());
    }
}

// The output folder made read-only while the video is made (and this thread holding no right to
// override that, as a user's): the finished video cannot take its name, so it is kept whole
// under its scratch name and the failure names it with the system's words.
TEST_F(MakingRunTest, AnOutputFolderMadeReadOnlyMidRunKeepsTheWholeVideoAndNamesIt)
{
    const QString out = path("readonly");
    ASSERT_TRUE(QDir().mkpath(out));
    MakingJob j = job("unused.mp4");
    j.outputFile = out + "/album.mp4";
    j.pictures << picture("red.png", Qt::red) << picture("green.png", Qt::green);
    j.pictureDelayTime = 5.0 * S;
    MakingRun run;
    ASSERT_TRUE(run.prepare(j).ok);
    std::optional<MakingOutcome> outcome;
    QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) { outcome = o; });
    const NoPermissionOverride asAUser;
    // Paused from the start, the run opens its scratch file and goes no further, so the folder
    // changes mid-run however fast the machine makes the video.
    const QString kept = out + "/album.unfinished.mp4";
    ASSERT_TRUE(run.start());
    run.pause();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(kept) || outcome; }, 60000));
    ASSERT_FALSE(outcome) << outcome->message.toStdString();
    ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
    run.resume();
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 120000));
    QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->message, albumText("Dialog", "Error") + " : " +
                                    albumTexts().format("Making", "NotRenamed", {QStringLiteral("album.mp4")}) + '\n' +
                                    kept + "\n\n" + QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"album.unfinished.mp4"});
    EXPECT_NEAR(probe(kept).videoDuration, double(run.figures().timeLength) / S, 0.05);
}

TEST_F(MakingRunTest, AnOutputFolderThatTakesNoFileIsRefusedAtStart)
{
    MakingJob j = job("album.mp4");
    j.pictures << picture("green.png", Qt::green);
    j.outputFile = "/proc/album.mp4";  // no one may make files there
    MakingRun run;
    const MakingPrepared p = run.prepare(j);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.message.contains(albumText("Making", "FolderNotWritable"))) << p.message.toStdString();
    EXPECT_TRUE(p.message.contains("/proc")) << p.message.toStdString();
}

TEST_F(MakingRunTest, PauseResumeAndStop)
{
    MakingJob j = job("stopped.mp4");
    for (int i = 0; i < 6; ++i)
        j.pictures << picture(QStringLiteral("p%1.png").arg(i), i % 2 ? Qt::red : Qt::green);
    j.pictureDelayTime = 600.0 * S;  // an hour: far from done when stopped
    MakingRun run;
    ASSERT_TRUE(run.prepare(j).ok);
    std::optional<MakingOutcome> outcome;
    QObject::connect(&run, &MakingRun::finished, [&](const MakingOutcome& o) { outcome = o; });
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.progress().state, MakingState::Running);
    // The progress shows from the start, on the run's own clock, which stands while paused.
    EXPECT_TRUE(run.progress().converting);
    run.pause();
    EXPECT_TRUE(run.paused());
    EXPECT_EQ(run.progress().state, MakingState::Paused);
    const int64_t atPause = run.progress().elapsedMs;
    QThread::msleep(300);
    EXPECT_EQ(run.progress().elapsedMs, atPause);
    run.resume();
    EXPECT_FALSE(run.paused());
    EXPECT_EQ(run.progress().state, MakingState::Running);
    EXPECT_TRUE(waitUntil([&] { return run.progress().elapsedMs > atPause + 100; }));
    EXPECT_FALSE(run.progress().timePair.contains("--")) << run.progress().timePair.toStdString();
    ASSERT_TRUE(waitUntil([&] { return run.progress().converting; }));
    run.stop(true);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->userStopped);
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->message.isEmpty());
    // Only a finished video has the album's name; what the stopped one wrote is gone.
    EXPECT_FALSE(QFileInfo::exists(j.outputFile));
    EXPECT_EQ(QDir(path({})).entryList({"*.unfinished*"}, QDir::Files), QStringList());
    const MakingProgress p = run.progress();
    EXPECT_GT(p.timeLength, 0);
    EXPECT_LT(p.percent, 100);

    // The same run is prepared again after its end and makes a short album.
    j.pictures.resize(2);
    j.pictureDelayTime = 0.5 * S;
    j.outputFile = path("again.mp4");
    const std::optional<MakingOutcome> again = make(run, j);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->succeeded) << again->message.toStdString();
}

// A run cut off by a kill leaves its part under a name that says it is unfinished, beside the
// album's, and nothing under the album's own name. The test program runs itself as the child
// that is killed.
TEST_F(MakingRunTest, AKilledRunLeavesNothingUnderTheAlbumsName)
{
    const QByteArray childFolder = qgetenv("MAKING_KILLED_IN");
    if (!childFolder.isEmpty()) {
        MakingJob j = job("unused.mp4");
        j.outputFile = QFile::decodeName(childFolder) + "/album.mp4";
        j.pictures << picture("red.png", Qt::red) << picture("green.png", Qt::green);
        j.pictureDelayTime = 600.0 * S;  // far from done when killed
        MakingRun run;
        ASSERT_TRUE(run.prepare(j).ok);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(waitUntil([&] { return run.progress().currentSize > 0; }, 60000));
        std::printf("writing\n");
        std::fflush(stdout);
        waitUntil([] { return false; }, 60000);
        return;
    }
    const QString out = path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MAKING_KILLED_IN", out);
    env.insert("TMPDIR", path({}));  // what the child leaves goes with this test's folder
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=MakingRunTest.AKilledRunLeavesNothingUnderTheAlbumsName"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("writing") && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("writing")) << said.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"album.unfinished.mp4"}));
}

TEST_F(MakingRunTest, TheAbnormalExitMarkAndTheListSave)
{
    AlbumSettings settings(path("Settings.kts"));
    ASSERT_TRUE(settings.createIfMissing());
    AlbumOptions options;
    BackgroundListSave save;
    // Empty lists: only the mark in memory.
    markRunStart(settings, options, save, {}, {}, {}, path("lastimage.lif"), path("lastMusic.lif"));
    save.join();
    EXPECT_TRUE(options.NonNormalExit);
    EXPECT_FALSE(settings.readOptions({}).NonNormalExit);
    EXPECT_FALSE(QFile::exists(path("lastimage.lif")));

    options = AlbumOptions();
    markRunStart(settings, options, save, {picture("red.png", Qt::red)}, {song("a.wav", 0.2, 44100, 440)}, {},
                 path("lastimage.lif"), path("lastMusic.lif"));
    save.join();
    EXPECT_TRUE(settings.readOptions({}).NonNormalExit);
    EXPECT_TRUE(save.succeeded());
    EXPECT_TRUE(QFile::exists(path("lastimage.lif")));
    EXPECT_TRUE(QFile::exists(path("lastMusic.lif")));
}
