// Real conversions of small made-up clips, read back with libavformat.

#include "MediaTestSupport.h"

#include "platform/media/conversion/TaskData.h"
#include "platform/media/pictures/RgbToYuv.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <thread>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

using namespace media;
using namespace media::test;

namespace {

struct ConversionCase {
    const char* name;
    const char* file;
    const char* input;
    const char* output;
    const char* format;      // container read back
    const char* video;       // codec or "" for none
    int width, height;
    const char* audio;       // codec or "" for none
    int channels, sampleRate;
    double duration;         // seconds
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

const ConversionCase kCases[] = {
    {"PalDvd", "dvd.mpg", "", "-target pal-dvd", "mpeg", "mpeg2video", 720, 576, "ac3", 2, 48000, 2.0},
    {"AviMpeg4Mp3", "a.avi", "", "-c:v mpeg4 -c:a libmp3lame -s 320x240 -b:v 800k -b:a 128k -ar 44100 -ac 2", "avi",
     "mpeg4", 320, 240, "mp3", 2, 44100, 2.0},
    {"DivxTag", "divx.avi", "", "-c:v mpeg4 -tag:v DIVX -vstrict unofficial -g 300 -mbd rd -c:a libmp3lame", "avi",
     "mpeg4", 160, 120, "mp3", 2, 44100, 2.0},
    {"AudioOnlyMp3", "a.mp3", "", "-vn -c:a libmp3lame -b:a 96k -ar 22050 -ac 1", "mp3", "", 0, 0, "mp3", 1, 22050, 2.0},
    {"Mp3FromVideoWithoutVn", "b.mp3", "", "-c:a libmp3lame", "mp3", "", 0, 0, "mp3", 2, 44100, 2.0},
    {"IpodOldAacName", "ipod.mp4", "",
     "-c:v libx264 -vprofile baseline -level 31 -c:a libfaac -astrict experimental -f ipod -b:a 96k", "mov,mp4,m4a,3gp,3g2,mj2",
     "h264", 160, 120, "aac", 2, 44100, 2.0},
    {"FiltersSizeRateClip", "f.mkv", "",
     "-c:v libx264 -c:a aac -r 15000/1001 -filter:v yadif -vf \"crop=100:80:10:10,pad=160:120:30:20:black\" -s 320*240 "
     "-aspect 4:3 -t 00:00:01.000 -async 1 -sn",
     "matroska,webm", "h264", 320, 240, "aac", 2, 44100, 1.0},
    {"PalDv", "a.dv", "", "-target pal-dv -s 720x576 -ac 2 -c:a pcm_s16le", "dv", "dvvideo", 720, 576, "pcm_s16le", 2,
     48000, 2.0},
    {"WindowsMediaUnicodeName", "输出 文件.wmv", "", "-c:v wmv2 -c:a wmav2 -b:a 64k", "asf", "wmv2", 160, 120, "wmav2", 2, 44100, 2.0},
    {"InputSeekAndLength", "ss.mp4", "-ss 00:00:00.500", "-t 1 -c:v libx264 -c:a aac -ac 1", "mov,mp4,m4a,3gp,3g2,mj2",
     "h264", 160, 120, "aac", 1, 44100, 1.0},
};

class ConversionTable : public EncoderTest, public ::testing::WithParamInterface<ConversionCase> {};
class Conversion : public EncoderTest {};

}  // namespace

TEST_P(ConversionTable, OutputHasTheStreamsTheOptionsAskFor)
{
    const ConversionCase& c = GetParam();
    TFFEncoder enc;
    TInputOptions in;
    in.Options = c.input;
    int t = enc.AddTask(smallClip(), in);
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    TOutputOptions out;
    out.Options = c.output;
    ASSERT_GE(enc.SetOutput(t, path(QString::fromUtf8(c.file)), out), 0) << enc.LastErrMsg().toStdString();
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_EQ(terminates_.size(), 2u);
    EXPECT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
    Probed p = probe(path(QString::fromUtf8(c.file)));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.format, c.format);
    const ProbedStream* v = p.first("video");
    if (*c.video) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->codec, c.video);
        EXPECT_EQ(v->width, c.width);
        EXPECT_EQ(v->height, c.height);
    } else {
        EXPECT_EQ(v, nullptr);
    }
    const ProbedStream* a = p.first("audio");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codec, c.audio);
    EXPECT_EQ(a->channels, c.channels);
    EXPECT_EQ(a->sampleRate, c.sampleRate);
    // Within a frame, allowing for the audio codecs' own padding.
    EXPECT_NEAR(p.duration, c.duration, 0.1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Options, ConversionTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A time or frame limit ends the file: every track stops where the limit puts the picture's end.
struct LimitCase {
    const char* name;
    const char* output;
    double picture, sound;  // where each ends: a -t between frames keeps the frame it falls in
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limits : public EncoderTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, EveryTrackEndsAtTheLimit)
{
    const LimitCase& c = GetParam();
    const QString clip = makeClip("eight.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi",
                                                "-i", "sine=frequency=440:sample_rate=48000", "-t", "8", "-ac", "2",
                                                "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
    const QString out = path("limited.mp4");
    convertWhole(clip, "", out, c.output);
    EXPECT_NEAR(pictureEnd(out), c.picture, 0.001);
    const std::vector<HeardTrack> sound = heardTracks(out);
    ASSERT_EQ(sound.size(), 1u);
    // Within an AAC frame.
    EXPECT_NEAR(sound[0].seconds, c.sound, 0.025);
    EXPECT_NEAR(probe(out).duration, std::max(c.picture, c.sound), 0.025);
}

INSTANTIATE_TEST_SUITE_P(Table, Limits,
                         ::testing::Values(LimitCase{"Frames", "-c:v libx264 -c:a aac -frames:v 100", 4.0, 4.0},
                                           LimitCase{"Time", "-c:v libx264 -c:a aac -t 3.5", 3.52, 3.5},
                                           LimitCase{"FramesBeforeTime", "-c:v libx264 -c:a aac -frames:v 50 -t 6", 2.0, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tag asked for is written; without one, an encoder that names itself (Xvid in AVI) keeps
// its own, and elsewhere the muxer picks its own, as with the ffmpeg tool.
TEST_F(Conversion, PictureTagIsTheOneAskedForElseTheEncoders)
{
    const struct {
        const char* file;
        const char* options;
        uint32_t tag;
    } cases[] = {
        {"tag.avi", "-c:v mpeg4 -tag:v DIVX -an", MKTAG('D', 'I', 'V', 'X')},
        {"xvid.avi", "-c:v libxvid -an", MKTAG('x', 'v', 'i', 'd')},
        {"xvid.mp4", "-c:v libxvid -an", MKTAG('m', 'p', '4', 'v')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TFFEncoder enc;
        int t = enc.AddTask(smallClip());
        TOutputOptions out;
        out.Options = c.options;
        ASSERT_GE(enc.SetOutput(t, path(c.file), out), 0) << enc.LastErrMsg().toStdString();
        ASSERT_TRUE(runToEnd(enc));
        Probed p = probe(path(c.file));
        ASSERT_NE(p.first("video"), nullptr);
        EXPECT_EQ(p.first("video")->tag, c.tag);
        EXPECT_EQ(p.first("audio"), nullptr);
    }
}

TEST_F(Conversion, JoinOfTwoDifferentInputsNormalisesSizeAndAudio)
{
    QString a = makeClip("a.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                                   "sine=sample_rate=44100", "-t", "1", "-ac", "2", "-c:v", "libx264", "-c:a", "aac"});
    QString b = makeClip("b.avi", {"-f", "lavfi", "-i", "color=c=red:size=320x180:rate=30", "-f", "lavfi", "-i",
                                   "sine=sample_rate=22050", "-t", "1", "-ac", "1", "-c:v", "mpeg4", "-c:a", "pcm_s16le"});
    TFFEncoder enc;
    int t = enc.AddTask(a);
    ASSERT_GE(t, 0);
    ASSERT_GE(enc.AddInput(t, b), 0) << enc.LastErrMsg().toStdString();
    TOutputOptions out;
    out.Join = true;
    out.Options = "-c:v libx264 -c:a aac";
    ASSERT_GE(enc.SetOutput(t, path("join.mp4"), out), 0) << enc.LastErrMsg().toStdString();
    EXPECT_EQ(enc.Task(t)->data->totalUs.load(), 2000000);
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
    Probed p = probe(path("join.mp4"));
    ASSERT_NE(p.first("video"), nullptr);
    EXPECT_EQ(p.first("video")->width, 160);
    EXPECT_EQ(p.first("video")->height, 120);
    EXPECT_EQ(p.first("audio")->channels, 2);
    EXPECT_NEAR(p.duration, 2.0, 0.1);
    // The second input fills the frame (letterboxed to keep its shape): red in the middle.
    double rgb[3];
    ASSERT_TRUE(frameColour(path("join.mp4"), 40, rgb));
    ASSERT_TRUE(frameColour(path("join.mp4"), 45, rgb));
    EXPECT_GT(rgb[0], 100);
    EXPECT_LT(rgb[1], 80);
}

TEST_F(Conversion, HooksChangeFramesAndSamplesVisibly)
{
    TFFEncoder enc;
    std::atomic<int> inputCalls{0};
    enc.OnVideoInputHook = [&](TFFEncoder*, THookInfo& h) {
        ++inputCalls;
        if (h.PTS >= 1000000)  // second half: red
            h.Bitmap->fill(QColor(255, 0, 0));
    };
    enc.OnVideoOutputHook = [&](TFFEncoder*, THookInfo& h) {
        QPainter p(h.Bitmap);  // a blue bar over the top quarter
        p.fillRect(0, 0, h.Bitmap->width(), h.Bitmap->height() / 4, QColor(0, 0, 255));
    };
    enc.OnAudioOutputHook = [&](TFFEncoder*, int, int64_t, uint8_t* buf, int size, int, int channels,
                                AVSampleFormat fmt) {
        ASSERT_EQ(fmt, AV_SAMPLE_FMT_S16);
        ASSERT_EQ(channels, 2);
        auto* s = reinterpret_cast<int16_t*>(buf);
        for (int i = 0; i < size / 4; ++i)
            s[i * 2 + 1] = 0;  // silence the right channel
    };
    int t = enc.AddTask(smallClip());
    TOutputOptions out;
    out.Options = "-c:v mpeg4 -q:v 2 -c:a pcm_s16le";
    out.VideoInputHook = out.VideoOutputHook = out.AudioOutputHook = true;
    ASSERT_GE(enc.SetOutput(t, path("hooked.avi"), out), 0) << enc.LastErrMsg().toStdString();
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
    EXPECT_EQ(inputCalls.load(), 50);
    double early[3], late[3];
    ASSERT_TRUE(frameColour(path("hooked.avi"), 5, early));
    ASSERT_TRUE(frameColour(path("hooked.avi"), 40, late));
    EXPECT_LT(early[0], 200);
    // Late frames: three quarters red, one quarter blue.
    EXPECT_NEAR(late[0], 255 * 0.75, 20);
    EXPECT_NEAR(late[2], 255 * 0.25, 20);
    int peaks[2];
    ASSERT_TRUE(channelPeaks(path("hooked.avi"), peaks));
    EXPECT_GT(peaks[0], 1000);
    EXPECT_EQ(peaks[1], 0);
}

TEST_F(Conversion, ProgressTotalsRespectSeekLengthAndJoin)
{
    struct Case {
        const char* input;
        const char* output;
        bool join;
        int64_t total;
    } cases[] = {
        {"-ss 0.5", "-t 1", false, 1000000},
        {"-ss 0.5", "", false, 1500000},
        {"-t 0.8", "", true, 1600000},
    };
    for (const auto& c : cases) {
        TFFEncoder enc;
        enc.ProgressInterval = 10;
        // A slow hook keeps the task running long enough for several progress events.
        enc.OnVideoInputHook = [](TFFEncoder*, THookInfo&) { std::this_thread::sleep_for(std::chrono::milliseconds(4)); };
        TInputOptions in;
        in.Options = c.input;
        int t = enc.AddTask(smallClip(), in);
        if (c.join) {
            ASSERT_GE(enc.AddInput(t, smallClip(), in), 0);
        }
        TOutputOptions out;
        out.Options = std::string("-c:v mpeg4 -c:a mp2 ") + c.output;
        out.Join = c.join;
        out.VideoInputHook = true;
        ASSERT_GE(enc.SetOutput(t, path("progress.avi"), out), 0) << enc.LastErrMsg().toStdString();
        progress_.clear();
        ASSERT_TRUE(runToEnd(enc));
        ASSERT_FALSE(progress_.empty()) << c.input << " " << c.output;
        int64_t last = 0;
        for (const auto& p : progress_) {
            EXPECT_EQ(p.TotalDuration, c.total) << c.input << " " << c.output;
            EXPECT_GE(p.CurrentDuration, last);
            EXPECT_LE(p.CurrentDuration, c.total + 100000);
            last = p.CurrentDuration;
        }
        EXPECT_NEAR(probe(path("progress.avi")).duration, c.total / 1e6, 0.1);
    }
}

TEST_F(Conversion, ClockRestartInAnMpegStreamKeepsTheTimeLineContinuous)
{
    QStringList gen = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i", "sine", "-t", "1",
                       "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts", "-output_ts_offset"};
    QString a = makeClip("p1.ts", gen + QStringList{"0"});
    QString b = makeClip("p2.ts", gen + QStringList{"300"});
    QFile out(path("jump.ts"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (const QString& f : {a, b}) {
        QFile in(f);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        out.write(in.readAll());
    }
    out.close();
    TFFEncoder enc;
    int t = enc.AddTask(path("jump.ts"));
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    TOutputOptions o;
    o.Options = "-c:v mpeg4 -c:a mp2";
    ASSERT_GE(enc.SetOutput(t, path("jump.avi"), o), 0);
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
    EXPECT_NEAR(probe(path("jump.avi")).duration, 2.0, 0.15);
}

// Twenty-five recordings of 0.52 s joined, their clocks starting at three places in turn, each
// one's sound a little longer than its picture: the output is as long as the pictures, the sound
// in step with them.
TEST_F(Conversion, ManyShortRecordingsJoinedKeepSoundInStep)
{
    const QStringList gen = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
                             "sine=sample_rate=48000", "-t", "0.52", "-c:v", "mpeg2video", "-c:a", "mp2", "-f",
                             "mpegts", "-output_ts_offset"};
    QByteArray pieces[3];
    const char* clocks[] = {"0", "3000", "40"};
    for (int k = 0; k < 3; ++k) {
        QFile in(makeClip(QStringLiteral("short%1.ts").arg(k), gen + QStringList{clocks[k]}));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        pieces[k] = in.readAll();
    }
    QFile out(path("short.ts"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    for (int k = 0; k < 25; ++k)
        out.write(pieces[k % 3]);
    out.close();
    TFFEncoder enc;
    const int t = enc.AddTask(path("short.ts"));
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    EXPECT_NEAR(double(enc.InputDuration(t)) / 1e6, 13.0, 0.05);
    TOutputOptions o;
    o.Options = "-c:v mpeg4 -c:a mp2";
    ASSERT_GE(enc.SetOutput(t, path("short.avi"), o), 0);
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();
    EXPECT_NEAR(probe(path("short.avi")).duration, 13.0, 0.08);
}

// The converted frames' pool: a freed frame's buffer comes back, planes laid out as the frame
// allocator lays them (each plane fits its lines), a frame outlives its pool, and paletted
// formats get buffers of their own.
TEST(FramePoolTest, BuffersComeBackAndFramesOutliveThePool)
{
    FramePtr kept;
    {
        FramePool pool;
        for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGRA, AV_PIX_FMT_NV12}) {
            FramePtr a = pool.get(format, 33, 17);
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(av_frame_is_writable(a.get()));
            const uint8_t* first = a->data[0];
            // Every line of every plane can be written: the sanitizer twin watches the ends.
            const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
            for (int p = 0; p < 4 && a->data[p]; ++p) {
                const int lines = (p == 1 || p == 2) ? AV_CEIL_RSHIFT(17, d->log2_chroma_h) : 17;
                ASSERT_GE(a->linesize[p], av_image_get_linesize(format, 33, p)) << p;
                for (int y = 0; y < lines; ++y)
                    std::memset(a->data[p] + y * a->linesize[p], 0x5a, size_t(a->linesize[p]));
            }
            a.reset();
            FramePtr b = pool.get(format, 33, 17);
            EXPECT_EQ(b->data[0], first) << av_get_pix_fmt_name(format);
            kept = std::move(b);
        }
        FramePtr palette = pool.get(AV_PIX_FMT_PAL8, 8, 8);
        ASSERT_NE(palette, nullptr);
        EXPECT_NE(palette->data[1], nullptr);
    }
    std::memset(kept->data[0], 1, size_t(kept->linesize[0]) * 17);
}

// A pool that goes leaves its memory to the next of the same format and size (a chain set up
// anew for one picture), not to another shape.
TEST(FramePoolTest, AGonePoolsMemoryServesTheNextOfItsShape)
{
    const uint8_t* first = nullptr;
    {
        FramePool pool;
        first = pool.get(AV_PIX_FMT_GRAY8, 37, 21)->data[0];
    }
    // Blocks of that size, which take the memory wherever it was freed.
    std::vector<std::unique_ptr<void, void (*)(void*)>> squatters;
    for (int i = 0; i < 4; ++i)
        squatters.emplace_back(av_malloc(37 * 64), av_free);
    FramePool other;
    FramePtr elsewhere = other.get(AV_PIX_FMT_GRAY8, 38, 21);
    FramePool same;
    FramePtr again = same.get(AV_PIX_FMT_GRAY8, 37, 21);
    EXPECT_EQ(again->data[0], first);
    EXPECT_NE(elsewhere->data[0], first);
}

// The drawn pictures' fast colour conversion: luma as the scaler gives it (within rounding),
// chroma the BT.601 limited-range value of each colour field (the 2x2 average, where the scaler
// filters bicubic taps), planes in the right order, the last odd column and row converted too
// (where the scaler's taps fall short). Formats it cannot take are left to the scaler.
TEST(RgbToYuvTest, GivesTheScalersLumaAndEachFieldsChroma)
{
    for (const auto [w, h] : {std::pair{64, 36}, std::pair{33, 17}}) {
        // Three colour fields side by side under a white band.
        const int field[4] = {0, w / 3, 2 * (w / 3), w};
        const QColor colours[3] = {QColor(220, 30, 40), QColor(20, 200, 60), QColor(30, 40, 210)};
        QImage picture(w, h, QImage::Format_RGB32);
        QPainter painter(&picture);
        for (int k = 0; k < 3; ++k)
            painter.fillRect(field[k], 0, field[k + 1] - field[k], h, colours[k]);
        painter.fillRect(0, 0, w, 4, Qt::white);
        painter.end();
        FramePtr src = makeFrame();
        src->format = AV_PIX_FMT_BGRA;
        src->width = w;
        src->height = h;
        src->data[0] = picture.bits();
        src->linesize[0] = int(picture.bytesPerLine());
        FramePool pool;
        FramePtr fast = pool.get(AV_PIX_FMT_YUV420P, w, h), scaled = makeFrame();
        scaled->format = AV_PIX_FMT_YUV420P;
        scaled->width = w;
        scaled->height = h;
        ASSERT_EQ(av_frame_get_buffer(scaled.get(), 0), 0);
        ASSERT_TRUE(convertRgbToYuv420(src.get(), fast.get()));
        SwsPtr sws(sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                  nullptr));
        sws_scale(sws.get(), src->data, src->linesize, 0, h, scaled->data, scaled->linesize);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_NEAR(fast->data[0][y * fast->linesize[0] + x], scaled->data[0][y * scaled->linesize[0] + x], 1)
                    << w << "x" << h << " luma at " << x << "," << y;
        for (int y = 2; y < (h + 1) / 2; ++y)  // below the band
            for (int x = 0; x < (w + 1) / 2; ++x) {
                const int k = 2 * x < field[1] ? 0 : 2 * x < field[2] ? 1 : 2;
                if (2 * x + 1 == field[1] || 2 * x + 1 == field[2])
                    continue;  // a block across two fields
                const QColor c = colours[k];
                const double u = 128 + (-0.148 * c.red() - 0.291 * c.green() + 0.439 * c.blue());
                const double v = 128 + (0.439 * c.red() - 0.368 * c.green() - 0.071 * c.blue());
                EXPECT_NEAR(fast->data[1][y * fast->linesize[1] + x], u, 1.5) << w << "x" << h << " U at " << x << "," << y;
                EXPECT_NEAR(fast->data[2][y * fast->linesize[2] + x], v, 1.5) << w << "x" << h << " V at " << x << "," << y;
            }
    }
    EXPECT_FALSE(canConvertRgbToYuv420(AV_PIX_FMT_RGBA, AV_PIX_FMT_YUV420P));
    EXPECT_FALSE(canConvertRgbToYuv420(AV_PIX_FMT_BGRA, AV_PIX_FMT_NV12));
}
