// A file's length is what it holds: two recordings joined into one transport stream, a film
// cut off halfway whose index is in front, a VBR song without a frame count; and what must
// stay as it is (a clock that wraps, a whole file).

#include "TestMedia.h"

#include "platform/media/input/Decoder.h"
#include "platform/media/input/InputSource.h"
#include "tests/support/VbrSong.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kPicture = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25"};
const QStringList kSound = {"-f", "lavfi", "-i", "sine=f=440:sample_rate=48000"};
const QStringList kX264 = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25"};

// Made in a folder of this process's own: the shared clips' folder is written by other test
// processes at the same time.
QString path(const QString& name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Two 6 s recordings, both stamped from the same start, one after the other.
QString joinedTs()
{
    const QString part = path("part.ts"), joined = path("joined.ts");
    EXPECT_TRUE(testmedia::ffmpeg(kPicture + kSound + QStringList{"-t", "6"} + kX264 +
                                  QStringList{"-c:a", "mp2", part}));
    EXPECT_TRUE(write(joined, bytesOf(part) + bytesOf(part)));
    return joined;
}

// Whose stamps wrap 2 s in: one clock all along.
QString wrappedTs()
{
    const QString file = path("wrapped.ts");
    EXPECT_TRUE(testmedia::ffmpeg(kPicture + kSound + QStringList{"-t", "6"} + kX264 +
                                  QStringList{"-c:a", "mp2", "-output_ts_offset", "95441.717", file}));
    return file;
}

// The first half of a 12 s film whose index is in front.
QString cut(const char* name, const QStringList& options)
{
    const QString whole = path(QStringLiteral("whole-") + name), half = path(QStringLiteral("cut-") + name);
    EXPECT_TRUE(testmedia::ffmpeg(kPicture + kSound + QStringList{"-t", "12"} + kX264 + options + QStringList{whole}));
    const QByteArray bytes = bytesOf(whole);
    EXPECT_TRUE(write(half, bytes.left(bytes.size() / 2)));
    return half;
}

QString vbrWithoutXing()
{
    const QString song = path("vbr.mp3");
    EXPECT_TRUE(makeVbrSongWithoutXing(song));
    return song;
}

media::InputRequest requestOf(const QString& file)
{
    media::InputRequest request;
    request.url = file.toStdString();
    return request;
}

struct LengthCase {
    const char* name;
    QString (*make)();
    double seconds;     // what it holds
    double tolerance;
    bool overrules;     // it holds other than it states
};

class FileLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(FileLength, IsWhatTheFileHolds)
{
    const LengthCase& c = GetParam();
    const QString file = c.make();
    media::Decoder decoder;
    ASSERT_TRUE(decoder.loadFile(file)) << decoder.lastErrMsg().toStdString();
    const media::FileStreamInfo info = decoder.fileStreamInfo();
    EXPECT_NEAR(double(info.duration) / 1e6, c.seconds, c.tolerance);
    EXPECT_EQ(info.durationOverrulesStated, c.overrules);

    // The reader of the conversion and the preview gives the same length.
    std::string error;
    const auto source = media::openInputSource(requestOf(file), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->facts().durationUs, info.duration);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileLength,
    ::testing::Values(LengthCase{"joined_ts", &joinedTs, 12.0, 0.15, true},
                      LengthCase{"wrapped_ts", &wrappedTs, 6.0, 0.15, false},
                      LengthCase{"cut_mp4", [] { return cut("film.mp4", {"-c:a", "aac", "-movflags", "+faststart"}); },
                                 6.0, 1.0, true},
                      LengthCase{"cut_mkv", [] { return cut("film.mkv", {"-c:a", "aac", "-reserve_index_space", "4096"}); },
                                 6.0, 1.0, true},
                      LengthCase{"whole_mp4", [] { return testmedia::file("h264_aac.mp4"); }, 1.0, 0.05, false},
                      LengthCase{"vbr_mp3_without_xing", &vbrWithoutXing, kVbrSongSeconds, 0.06, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The second recording of a joined file is reached by seeking, on one time line: what comes
// from 9 s is from there, and the reading goes on to the end of both.
TEST(FileLengthSeek, ReachesTheSecondPartOfARestartedClock)
{
    const QString file = joinedTs();
    std::string error;
    const auto source = media::openInputSource(requestOf(file), error);
    ASSERT_TRUE(source) << error;
    const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
    const media::StreamFacts* sound = source->facts().defaultStream(AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(video && sound);
    ASSERT_EQ(source->selectStreams(video->index, sound->index), 0);
    ASSERT_EQ(source->seek(9000000, false), 0);
    int64_t first = AV_NOPTS_VALUE, last = 0;
    int pictures = 0;
    media::MediaFrame frame;
    while (source->read(frame) >= 0) {
        if (frame.type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (first == AV_NOPTS_VALUE)
            first = frame.frame->pts;
        last = frame.frame->pts;
        ++pictures;
    }
    EXPECT_NEAR(double(first) / 1e6, 9.0, 0.05);
    EXPECT_NEAR(double(last) / 1e6, 11.96, 0.1);
    EXPECT_NEAR(pictures, 75, 2);
}

}  // namespace
