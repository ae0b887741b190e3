#include "album/lists/MusicFacts.h"
#include "album/render/texts/AlbumTexts.h"
#include "common/FileNameBytes.h"
#include "tests/support/ByteFileFolder.h"
#include "tests/support/VbrSong.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace album;

namespace {

bool ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

TEST(MusicFacts, LengthAndFormatThroughTheDecoder)
{
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("song.mp3");
    const QString wav = dir.filePath("tone.wav");
    const QString video = dir.filePath("silent.mp4");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1.25", "-c:a", "libmp3lame", mp3}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1.5", wav}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.5", "-an", video}));

    const MusicProbe m = probeMusic(mp3);
    ASSERT_TRUE(m.facts) << m.error.toStdString();
    // Within a frame of the real length, in microseconds, not whole seconds.
    EXPECT_NEAR(double(m.facts->duration), 1250000.0, 60000.0);
    EXPECT_TRUE(m.facts->format.startsWith("mp3(")) << m.facts->format.toStdString();

    const MusicProbe w = probeMusic(wav);
    ASSERT_TRUE(w.facts);
    EXPECT_NEAR(double(w.facts->duration), 1500000.0, 1000.0);

    const MusicProbe v = probeMusic(video);
    EXPECT_FALSE(v.facts);
    EXPECT_EQ(v.failure, MusicProbe::Failure::NoAudio);

    const QString junk = dir.filePath("junk.mp3");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const MusicProbe j = probeMusic(junk);
    EXPECT_FALSE(j.facts);
    EXPECT_EQ(j.failure, MusicProbe::Failure::CannotOpen);
    EXPECT_FALSE(j.error.isEmpty());
    EXPECT_EQ(probeMusic(dir.filePath("gone.mp3")).failure, MusicProbe::Failure::CannotOpen);
}

TEST(MusicFacts, ATruncatedSongIsAsLongAsItPlays)
{
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("long.mp3");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=4", "-c:a", "libmp3lame", "-b:a", "128k", mp3}));
    QFile f(mp3);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 32000));  // two seconds of 128 kbit/s cut off
    f.close();
    const MusicProbe m = probeMusic(mp3);
    ASSERT_TRUE(m.facts) << m.error.toStdString();
    EXPECT_NEAR(double(m.facts->duration), 2000000.0, 150000.0);
    EXPECT_EQ(m.facts->fileSize, QFileInfo(mp3).size());
    EXPECT_GT(m.facts->fileTime, 0);
}

// A whole song joins the list with the length it plays, however short.
TEST(MusicFacts, AWholeSongIsListedHoweverShort)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QStringList codec;
        const char* format;
    } cases[] = {
        {"half.mp3", {"-c:a", "libmp3lame"}, "mp3("},
        {"half.flac", {}, "flac"},
        {"half.wav", {}, "pcm_s16le"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(c.name);
        ASSERT_TRUE(ffmpeg(QStringList{"-f", "lavfi", "-i", "sine=f=440:d=0.5"} + c.codec + QStringList{file}));
        const MusicProbe m = probeMusic(file);
        EXPECT_EQ(m.failure, MusicProbe::Failure::None) << musicRefusalText(m, file).toStdString();
        if (!m.facts)
            continue;
        EXPECT_NEAR(double(m.facts->duration), 500000.0, 30000.0);
        EXPECT_TRUE(m.facts->format.startsWith(c.format)) << m.facts->format.toStdString();
    }
}

// A song whose sound ends far before its header says (the first 3000 bytes of a minute of MP3,
// the first third of a 6 s MP3) is refused as damaged with both lengths in the interface's
// words; the decoder's "end of the audio" is never the detail.
TEST(MusicFacts, ASongFarShorterThanItsHeaderIsDamaged)
{
    QTemporaryDir dir;
    auto mp3 = [&](const char* seconds, const char* name) {
        const QString file = dir.filePath(name);
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=f=440:d=%1").arg(seconds), "-c:a",
                            "libmp3lame", "-b:a", "128k", file}));
        return file;
    };
    auto firstBytes = [&](const QString& whole, const char* name, qint64 count) {
        QFile full(whole);
        EXPECT_TRUE(full.open(QIODevice::ReadOnly));
        const QString cut = dir.filePath(name);
        QFile out(cut);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(full.read(count));
        return cut;
    };
    const QString truncated = firstBytes(mp3("60", "minute.mp3"), "truncated.mp3", 3000);
    const QString six = mp3("6", "six.mp3");
    const QString third = firstBytes(six, "third.mp3", QFileInfo(six).size() / 3);

    const MusicProbe t = probeMusic(truncated);
    EXPECT_FALSE(t.facts);
    EXPECT_EQ(t.failure, MusicProbe::Failure::Damaged);
    EXPECT_LT(t.decoded, 1000000);
    EXPECT_NEAR(double(t.claimed), 60e6, 1e6);
    const QString told = musicRefusalText(t, truncated);
    EXPECT_TRUE(told.contains(albumText("Making", "SongDamaged"))) << told.toStdString();
    EXPECT_TRUE(told.contains(truncated)) << told.toStdString();
    EXPECT_TRUE(told.contains(albumTexts().format("Making", "SoundEndsBeforeHeader",
                                                  {double(t.decoded) / 1e6, double(t.claimed) / 1e6})))
        << told.toStdString();
    EXPECT_FALSE(told.contains("End of the audio")) << told.toStdString();

    const MusicProbe c = probeMusic(third);
    EXPECT_FALSE(c.facts);
    EXPECT_EQ(c.failure, MusicProbe::Failure::Damaged);
    EXPECT_NEAR(double(c.decoded), 2e6, 0.2e6);
    EXPECT_NEAR(double(c.claimed), 6e6, 0.1e6);

    // The rule itself: no sound, or under a third of the header's length.
    const struct {
        int64_t decoded, claimed;
        bool damaged;
    } cases[] = {{999999, 0, false},          {1000000, 0, false},       {1000000, 3000000, false},
                 {1000000, 3000003, true},    {2000000, 4000000, false}, {200000, 60000000, true},
                 {500000, 0, false},          {500000, 548571, false},   {0, 0, true},
                 {0, 500000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(soundDamaged(c.decoded, c.claimed), c.damaged) << c.decoded << " of " << c.claimed;
}

// A VBR song without a Xing header whose first frames are silence at 32 kbit/s: estimated from
// that bit rate it would last over 20 s, but it states no length, so it is taken at the 5.5 s
// it plays, and that stored length fits it.
TEST(MusicFacts, ALengthEstimatedFromTheBitRateIsNoClaim)
{
    QTemporaryDir dir;
    const QString song = dir.filePath("vbr.mp3");
    ASSERT_TRUE(makeVbrSongWithoutXing(song));

    const MusicProbe m = probeMusic(song);
    ASSERT_TRUE(m.facts) << musicRefusalText(m, song).toStdString();
    EXPECT_NEAR(double(m.facts->duration) / 1e6, kVbrSongSeconds, 0.06);
    EXPECT_TRUE(storedLengthFits(song, m.facts->duration));
}

TEST(MusicFacts, TickedSongsAreOpenedAgain)
{
    QTemporaryDir dir;
    auto song = [&](const char* name) {
        const QString file = dir.filePath(name);
        EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1.5", file}));
        const MusicProbe p = probeMusic(file);
        TMyRec r = preparedMusic(file, p.facts.value_or(MusicFacts{}));
        return r;
    };
    QList<TMyRec> music{song("good.wav"), song("changed.wav"), song("gone.wav"), song("garbage.wav"),
                        song("unticked.wav"), song("absurd.wav")};
    // Size and time still match, the stored length cannot be the file's.
    music[5].MusicDuration = 999999999999999999LL;
    QFile changed(music[1].ImageFileName);
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write(QByteArray(10, '\0'));
    changed.close();
    ASSERT_TRUE(QFile::remove(music[2].ImageFileName));
    // Garbage of the same size under an old-format item (size and time unknown).
    const qint64 size = QFileInfo(music[3].ImageFileName).size();
    QFile garbage(music[3].ImageFileName);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(int(size), 'x'));
    garbage.close();
    music[3].MusicFileSize = music[3].MusicFileTime = 0;
    music[4].CheckState = Qt::Unchecked;
    QFile::remove(music[4].ImageFileName);

    const QList<SongProblem> problems = checkSongs(music);
    ASSERT_EQ(problems.size(), 4);
    EXPECT_EQ(problems[0].file, music[1].ImageFileName);
    EXPECT_EQ(problems[0].detail, albumText("Making", "SongChanged"));
    EXPECT_EQ(problems[1].file, music[2].ImageFileName);
    EXPECT_EQ(problems[1].detail, albumText("Making", "SongGone"));
    EXPECT_EQ(problems[2].file, music[3].ImageFileName);
    EXPECT_FALSE(problems[2].detail.isEmpty());
    EXPECT_EQ(problems[3].file, music[5].ImageFileName);
    EXPECT_EQ(problems[3].detail, albumText("Making", "SongChanged"));
}

// A stored length is trusted only when the file can have it.
TEST(MusicFacts, AStoredLengthMustFitTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("s.wav");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=2", file}));
    const struct {
        int64_t length;
        bool fits;
    } cases[] = {{2000000, true},  {1990000, true},  {5000000, true}, {7000000, false}, {600000, false},
                 {0, false},       {-1, false},      {999999999999999999LL, false}};
    for (const auto& c : cases)
        EXPECT_EQ(storedLengthFits(file, c.length), c.fits) << c.length;
    EXPECT_FALSE(storedLengthFits(dir.filePath("gone.wav"), 2000000));
}

// The lyric file beside a song is found by the bytes of its name, and only when it is text: an
// MP3's head saved as ".lrc" is not attached.
TEST(MusicFacts, LyricFileBesideTheMusic)
{
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("song.mp3");
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=30", "-c:a", "libmp3lame", "-b:a", "128k", mp3}));
    QFile song(mp3);
    ASSERT_TRUE(song.open(QIODevice::ReadOnly));
    const QByteArray songHead = song.read(300 * 1024);
    ASSERT_EQ(songHead.size(), 300 * 1024);
    const QString latin1 = common::fileNameFromBytes(QFile::encodeName(dir.path()) + "/chanson \xe9t\xe9");
    const struct {
        QString lrc;  // written beside the song
        QByteArray bytes;
        bool attached;
    } cases[] = {
        {dir.filePath("a.b.lrc"), "[00:01.00]la\n", true},
        {latin1 + ".lrc", "[00:01.00]la\n", true},
        {dir.filePath("empty.lrc"), {}, true},
        {dir.filePath("song.lrc"), songHead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lrc.toStdString());
        ASSERT_TRUE(writeFileBytes(c.lrc, c.bytes));
        const QString music = c.lrc.left(c.lrc.size() - 3) + QStringLiteral("mp3");
        EXPECT_EQ(lyricFileBeside(music), c.attached ? std::optional<QString>(c.lrc) : std::nullopt);
    }
    EXPECT_FALSE(lyricFileBeside(dir.filePath("other.mp3")));
}
