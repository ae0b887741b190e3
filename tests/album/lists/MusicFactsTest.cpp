#include "album/lists/MusicFacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=0.5", wav}));
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32:d=0.5", "-an", video}));

    const MusicProbe m = probeMusic(mp3);
    ASSERT_TRUE(m.facts) << m.error.toStdString();
    // Within a frame of the real length, in microseconds, not whole seconds.
    EXPECT_NEAR(double(m.facts->duration), 1250000.0, 60000.0);
    EXPECT_TRUE(m.facts->format.startsWith("mp3(")) << m.facts->format.toStdString();

    const MusicProbe w = probeMusic(wav);
    ASSERT_TRUE(w.facts);
    EXPECT_NEAR(double(w.facts->duration), 500000.0, 1000.0);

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

TEST(MusicFacts, LyricFileBesideTheMusic)
{
    QTemporaryDir dir;
    QFile(dir.filePath("a.b.lrc")).open(QIODevice::WriteOnly);
    EXPECT_EQ(lyricFileBeside(dir.filePath("a.b.mp3")), dir.filePath("a.b.lrc"));
    EXPECT_FALSE(lyricFileBeside(dir.filePath("other.mp3")));
}
