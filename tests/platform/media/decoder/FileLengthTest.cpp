// A file's length is what it holds: recordings joined into one transport stream (two, many
// short ones, one with a damaged stamp), a film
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

// Twenty recordings of 0.52 s, their clocks starting at three places in turn, one after the other.
QString manyShortTs()
{
    const QString joined = path("many.ts");
    if (QFile::exists(joined))
        return joined;
    QByteArray pieces[3];
    const char* clocks[] = {"0", "3000", "40"};
    for (int k = 0; k < 3; ++k) {
        const QString piece = path(QStringLiteral("piece%1.ts").arg(k));
        EXPECT_TRUE(testmedia::ffmpeg(kPicture + kSound + QStringList{"-t", "0.52"} + kX264 +
                                      QStringList{"-c:a", "mp2", "-output_ts_offset", clocks[k], piece}));
        pieces[k] = bytesOf(piece);
    }
    QByteArray bytes;
    for (int k = 0; k < 20; ++k)
        bytes += pieces[k % 3];
    EXPECT_TRUE(write(joined, bytes));
    return joined;
}

// Sets the stamps of the first picture that starts at or after byte back by `ticks`.
void setBackPictureStamp(QByteArray& bytes, qsizetype from, int64_t ticks)
{
    auto* b = reinterpret_cast<uint8_t*>(bytes.data());
    auto read = [](const uint8_t* q) {
        return (int64_t(q[0] >> 1 & 7) << 30) | (int64_t(q[1]) << 22) | (int64_t(q[2] >> 1) << 15) |
               (int64_t(q[3]) << 7) | int64_t(q[4] >> 1);
    };
    auto write = [](uint8_t* q, int64_t v) {
        v &= (int64_t(1) << 33) - 1;
        q[0] = uint8_t((q[0] & 0xf0) | (v >> 29 & 0x0e) | 1);
        q[1] = uint8_t(v >> 22);
        q[2] = uint8_t((v >> 14 & 0xfe) | 1);
        q[3] = uint8_t(v >> 7);
        q[4] = uint8_t((v << 1 & 0xfe) | 1);
    };
    for (qsizetype at = from - from % 188; at + 188 <= bytes.size(); at += 188) {
        uint8_t* p = b + at;
        if (p[0] != 0x47 || ((p[1] & 0x1f) << 8 | p[2]) != 0x100 || !(p[1] & 0x40))
            continue;
        uint8_t* e = p + 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
        write(e + 9, read(e + 9) - ticks);
        if (e[7] >> 6 == 3)
            write(e + 14, read(e + 14) - ticks);
        return;
    }
    ADD_FAILURE() << "no picture after byte " << from;
}

// Two 6 s recordings joined, one picture's stamp set back 10 s a little before the middle, at
// a place the length reader looks at first.
QString damagedStampTs()
{
    const QString file = path("damaged.ts");
    QByteArray bytes = bytesOf(joinedTs());
    setBackPictureStamp(bytes, bytes.size() * 3 / 8, 10 * 90000);
    EXPECT_TRUE(write(file, bytes));
    return file;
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
                      LengthCase{"many_short_recordings_ts", &manyShortTs, 10.4, 0.15, true},
                      LengthCase{"damaged_stamp_ts", &damagedStampTs, 12.0, 0.15, true},
                      LengthCase{"wrapped_ts", &wrappedTs, 6.0, 0.15, false},
                      LengthCase{"cut_mp4", [] { return cut("film.mp4", {"-c:a", "aac", "-movflags", "+faststart"}); },
                                 6.0, 1.0, true},
                      LengthCase{"cut_mkv", [] { return cut("film.mkv", {"-c:a", "aac", "-reserve_index_space", "4096"}); },
                                 6.0, 1.0, true},
                      LengthCase{"whole_mp4", [] { return testmedia::file("h264_aac.mp4"); }, 1.0, 0.05, false},
                      LengthCase{"vbr_mp3_without_xing", &vbrWithoutXing, kVbrSongSeconds, 0.06, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A later recording of a joined file is reached by seeking, on one time line: what comes from
// the place is from there, and the reading goes on to the end of all, where the length says.
TEST(FileLengthSeek, ReachesALaterPartOfARestartedClock)
{
    const struct {
        QString (*make)();
        int64_t placeUs;
        int pictures;  // from the place to the end
    } cases[] = {{&joinedTs, 9000000, 75}, {&manyShortTs, 7000000, 85}};
    for (const auto& c : cases) {
        const QString file = c.make();
        std::string error;
        const auto source = media::openInputSource(requestOf(file), error);
        ASSERT_TRUE(source) << error;
        const media::StreamFacts* video = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        const media::StreamFacts* sound = source->facts().defaultStream(AVMEDIA_TYPE_AUDIO);
        ASSERT_TRUE(video && sound);
        ASSERT_EQ(source->selectStreams(video->index, sound->index), 0);
        ASSERT_EQ(source->seek(c.placeUs, false), 0);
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
        EXPECT_NEAR(double(first), double(c.placeUs), 50000) << file.toStdString();
        EXPECT_NEAR(double(last + 40000), double(source->facts().durationUs), 100000) << file.toStdString();
        EXPECT_NEAR(pictures, c.pictures, 2) << file.toStdString();
    }
}

}  // namespace
