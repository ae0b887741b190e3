// What the video encoder gets: camera (4:2:2) and screen (4:4:4) recordings become 4:2:0 for
// every codec unless the options name a format; an output that cannot mark a pixel shape gets
// the picture fitted inside its frame with black bars; of several picture streams the film's is
// written, and a map of the whole file names the others in the log.

#include "MediaTestSupport.h"

#include "platform/media/FFmpegUtil.h"
#include "platform/media/Logger.h"

#include <mutex>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

using namespace media;
using namespace media::test;

namespace {

// The first stream of a type: its pixel format, profile name and pixel shape as written.
struct VideoFacts {
    std::string pixelFormat, profile;
    AVRational sampleAspect{0, 1};
};

VideoFacts videoFacts(const QString& file)
{
    VideoFacts v;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return v;
    InputFormatPtr holder(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return v;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* c = ctx->streams[i]->codecpar;
        if (c->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(c->format)))
            v.pixelFormat = name;
        if (const char* name = avcodec_profile_name(c->codec_id, c->profile))
            v.profile = name;
        v.sampleAspect = av_guess_sample_aspect_ratio(ctx, ctx->streams[i], nullptr);
        break;
    }
    return v;
}

// The first decoded picture of a file, as stored.
FramePtr firstPicture(const QString& file)
{
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    InputFormatPtr holder(ctx);
    if (avformat_find_stream_info(ctx, nullptr) < 0)
        return nullptr;
    const int stream = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
        return nullptr;
    const AVCodecParameters* par = ctx->streams[stream]->codecpar;
    CodecContextPtr dec(avcodec_alloc_context3(avcodec_find_decoder(par->codec_id)));
    if (!dec || avcodec_parameters_to_context(dec.get(), par) < 0 || avcodec_open2(dec.get(), nullptr, nullptr) < 0)
        return nullptr;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    bool flushed = false;
    while (true) {
        const int r = avcodec_receive_frame(dec.get(), frame.get());
        if (r == 0)
            return frame;
        if (r != AVERROR(EAGAIN) || flushed)
            return nullptr;
        if (av_read_frame(ctx, packet.get()) < 0) {
            avcodec_send_packet(dec.get(), nullptr);
            flushed = true;
        } else {
            if (packet->stream_index == stream)
                avcodec_send_packet(dec.get(), packet.get());
            av_packet_unref(packet.get());
        }
    }
}

double rowMean(const AVFrame* f, int plane, int row, int columns)
{
    double sum = 0;
    for (int x = 0; x < columns; ++x)
        sum += f->data[plane][row * f->linesize[plane] + x];
    return sum / columns;
}

class EncoderPictureTest : public EncoderTest {
protected:
    // A camera's 4:2:2 MPEG-2 (interlaced, 16:9 on 320x240) and a screen recorder's 4:4:4 H.264.
    QString camera()
    {
        if (QFile::exists(path("camera.mpg")))
            return path("camera.mpg");
        return makeClip("camera.mpg", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=48000", "-t", "1", "-ac", "2", "-vf",
                                       "setfield=tff", "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-flags",
                                       "+ildct+ilme", "-top", "1", "-q:v", "2", "-aspect", "16:9", "-c:a", "mp2"});
    }
    QString screen()
    {
        if (QFile::exists(path("screen.mp4")))
            return path("screen.mp4");
        return makeClip("screen.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100", "-t", "1", "-ac", "2", "-c:v",
                                       "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p", "-c:a", "aac"});
    }

    // Converts input into output with the options; empty when it finished, else why not.
    std::string convert(const QString& input, const QString& output, const std::string& options)
    {
        TFFEncoder encoder;
        const int task = encoder.AddTask(input);
        if (task < 0)
            return "AddTask: " + encoder.LastErrMsg().toStdString();
        TOutputOptions out;
        out.Options = options;
        if (encoder.SetOutput(task, output, out) < 0)
            return "SetOutput: " + encoder.LastErrMsg().toStdString();
        terminates_.clear();
        if (!runToEnd(encoder))
            return "the conversion did not end";
        for (const TTerminateInfo& t : terminates_)
            if (t.TaskIndex == task && !t.Finished)
                return "failed: " + t.ExceptionMsg.toStdString();
        return {};
    }
};

struct PixelCase {
    const char* name;
    const char* options;
    const char* file;
    const char* pixelFormat;  // written
};

const PixelCase kPixelCases[] = {
    {"H264Baseline", "-c:v libx264 -vprofile baseline -c:a aac", "baseline.mp4", "yuv420p"},
    {"H264HighLevel41", "-c:v libx264 -vprofile high -level 41 -c:a aac", "high.mp4", "yuv420p"},
    {"H264NoProfile", "-c:v libx264 -c:a aac", "plain.mkv", "yuv420p"},
    {"Mpeg2", "-c:v mpeg2video -b:v 4000k -c:a mp2", "mpeg2.mpg", "yuv420p"},
    {"Theora", "-c:v libtheora -b:v 1200k -c:a libvorbis", "theora.ogv", "yuv420p"},
    {"NamedFormatKept", "-c:v libx264 -pix_fmt yuv422p -c:a aac", "named.mp4", "yuv422p"},
};

TEST_F(EncoderPictureTest, CameraAndScreenRecordingsBecome420ForEveryCodec)
{
    const QString sources[] = {camera(), screen()};
    for (const QString& source : sources) {
        double want[3];
        ASSERT_TRUE(frameColour(source, 10, want));
        for (const PixelCase& c : kPixelCases) {
            SCOPED_TRACE(QFileInfo(source).fileName().toStdString() + " " + c.name);
            const QString out = path(QFileInfo(source).baseName() + "_" + c.file);
            ASSERT_EQ(convert(source, out, c.options), "");
            const VideoFacts v = videoFacts(out);
            EXPECT_EQ(v.pixelFormat, c.pixelFormat);
            if (std::string(c.pixelFormat) == "yuv420p") {
                EXPECT_EQ(v.profile.find("4:2:2"), std::string::npos) << v.profile;
                EXPECT_EQ(v.profile.find("4:4:4"), std::string::npos) << v.profile;
            }
            const Probed p = probe(out);
            EXPECT_NEAR(p.duration, 1.0, 0.1);
            // The colours survive the conversion.
            double got[3];
            ASSERT_TRUE(frameColour(out, 10, got));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], want[k], 6.0) << "channel " << k;
        }
    }
}

TEST_F(EncoderPictureTest, InterlacedChromaStaysInItsField)
{
    // Each field its own colour: top-field lines reddish, bottom-field lines bluish.
    const QString source =
        makeClip("fields.mpg", {"-f", "lavfi", "-i",
                                "color=c=gray:size=320x240:rate=25,format=yuv422p,"
                                "geq=lum=128:cb='if(mod(Y\\,2)\\,200\\,60)':cr='if(mod(Y\\,2)\\,60\\,200)',setfield=tff",
                                "-t", "0.4", "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-flags", "+ildct+ilme",
                                "-top", "1", "-q:v", "1"});
    const QString out = path("fields.mkv");
    ASSERT_EQ(convert(source, out, "-c:v libx264 -qp 0 -preset ultrafast"), "");
    FramePtr f = firstPicture(out);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->format, AV_PIX_FMT_YUV420P);
    // 4:2:0 chroma lines of an interlaced picture alternate between the fields.
    double topMost = 0, bottomLeast = 255;
    for (int row = 8; row < 112; row += 2) {
        topMost = std::max(topMost, rowMean(f.get(), 1, row, 160));              // top field: Cb low
        bottomLeast = std::min(bottomLeast, rowMean(f.get(), 1, row + 1, 160));  // bottom field: Cb high
    }
    EXPECT_LT(topMost, 90);
    EXPECT_GT(bottomLeast, 170);
}

TEST_F(EncoderPictureTest, OutputWithoutPixelShapeFitsThePictureWithBars)
{
    // A 16:9 picture into a 4:3 frame: FLV1 in FLV cannot say the pixels are wide.
    const QString source = makeClip("wide.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-t", "1",
                                                 "-vf", "lutyuv=y=val/2+100", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    const QString flv = path("flash.flv");
    ASSERT_EQ(convert(source, flv, "-c:v flv -s 320x240 -b:v 800k -f flv"), "");
    const Probed p = probe(flv);
    ASSERT_TRUE(p.first("video"));
    EXPECT_EQ(p.first("video")->width, 320);
    EXPECT_EQ(p.first("video")->height, 240);
    FramePtr f = firstPicture(flv);
    ASSERT_TRUE(f);
    // 320 / (16/9) = 180 lines of picture, 30 black ones above (on the chroma grid) and below.
    double brightestBar = 0;
    for (int row = 0; row < 28; ++row)
        brightestBar = std::max({brightestBar, rowMean(f.get(), 0, row, 320), rowMean(f.get(), 0, 239 - row, 320)});
    EXPECT_LT(brightestBar, 20);
    int first = -1, last = -1;
    for (int row = 0; row < 240; ++row)
        if (rowMean(f.get(), 0, row, 320) > 24) {
            if (first < 0)
                first = row;
            last = row;
        }
    const double seen = 320.0 / (last - first + 1);
    EXPECT_NEAR(seen, 16.0 / 9.0, 16.0 / 9.0 * 0.04) << "picture lines " << first << ".." << last;

    // H.264 in FLV marks the pixel shape: the whole frame is picture, its pixels wide.
    const QString h264 = path("h264.flv");
    ASSERT_EQ(convert(source, h264, "-c:v libx264 -s 320x240 -f flv"), "");
    const VideoFacts v = videoFacts(h264);
    EXPECT_EQ(av_cmp_q(v.sampleAspect, AVRational{4, 3}), 0) << v.sampleAspect.num << ":" << v.sampleAspect.den;
    FramePtr g = firstPicture(h264);
    ASSERT_TRUE(g);
    EXPECT_GT(rowMean(g.get(), 0, 2, 320), 24);
    EXPECT_GT(rowMean(g.get(), 0, 237, 320), 24);
}

// Files with more than one picture stream: which one is the film.
struct FilmCase {
    const char* name;
    const char* source;    // made by filmSource()
    const char* options;
    const char* output;
    int width, height;     // the film's, as written
    double seconds;
    bool blue;             // the film is the plain blue one
    const char* leftOut;   // a line the log must have; nullptr: none asked
};

void PrintTo(const FilmCase& c, std::ostream* os) { *os << c.name; }

const FilmCase kFilmCases[] = {
    // A small blue film first and an HD one second: the first, not the largest.
    {"TheFirstPictureNotTheLargest", "two.mkv", "-c:v libx264 -preset ultrafast -c:a aac", "first.mp4", 160, 120,
     2.0, true, nullptr},
    {"KeepingTheOriginalWritesTheFirstAndLogsTheOther", "two.mkv", "-map 0 -c:v libx264 -preset ultrafast -c:a aac",
     "keep.mkv", 160, 120, 2.0, true, "Picture stream #0:1 (h264) left out"},
    // A cover stream of one picture without its attached-picture mark is never the film.
    {"ACoverAfterTheFilmIsNotIt", "cover.mp4", "-c:v libx264 -preset ultrafast -c:a aac", "film.mp4", 640, 360, 4.0,
     false, nullptr},
    {"ACoverBeforeTheFilmIsNotIt", "coverfirst.mkv", "-c:v libx264 -preset ultrafast -c:a aac", "film.mkv", 640, 360,
     4.0, false, nullptr},
};

class FilmPicture : public EncoderPictureTest, public ::testing::WithParamInterface<FilmCase> {
protected:
    QString filmSource(const QString& name)
    {
        const QStringList sound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
        const QStringList h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"};
        if (name == u"two.mkv")
            return makeClip(name, QStringList{"-f", "lavfi", "-i", "color=c=blue:size=160x120:rate=25", "-f", "lavfi",
                                              "-i", "testsrc2=size=1280x720:rate=25"} +
                                      sound + QStringList{"-map", "0", "-map", "1", "-map", "2", "-t", "2"} + h264);
        // One 1000x1000 JPEG picture as a plain picture stream.
        const QStringList film = {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:d=4"};
        const QStringList cover = {"-f", "lavfi", "-i", "color=c=red:size=1000x1000:rate=25:d=0.04"};
        const QStringList codecs = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                    "-t", "4"};
        if (name == u"cover.mp4")
            return makeClip(name, film + cover + sound + QStringList{"-map", "0", "-map", "1", "-map", "2"} + codecs +
                                      QStringList{"-c:v:1", "mjpeg"});
        return makeClip(name, cover + film + sound + QStringList{"-map", "0", "-map", "1", "-map", "2"} + codecs +
                                  QStringList{"-c:v:0", "mjpeg"});
    }
};

TEST_P(FilmPicture, TheFirstPictureThatMovesIsWrittenWhole)
{
    const FilmCase& c = GetParam();
    Logger logger;
    logger.setLevel(LogLevel::Warning);
    std::mutex lock;
    QStringList lines;
    QObject::connect(&logger, &Logger::onLog, &logger, [&](qint64, int, const QString& line) {
        std::lock_guard hold(lock);
        lines << line;
    }, Qt::DirectConnection);

    const QString out = path(QString::fromUtf8(c.output));
    ASSERT_EQ(convert(filmSource(QString::fromUtf8(c.source)), out, c.options), "");
    const Probed p = probe(out);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(std::count_if(p.streams.begin(), p.streams.end(), [](const ProbedStream& s) { return s.type == "video"; }),
              1);
    ASSERT_TRUE(p.first("video"));
    EXPECT_EQ(p.first("video")->width, c.width);
    EXPECT_EQ(p.first("video")->height, c.height);
    EXPECT_NEAR(p.duration, c.seconds, 0.15);
    double rgb[3];
    ASSERT_TRUE(frameColour(out, 10, rgb));
    if (c.blue) {
        EXPECT_GT(rgb[2], 200);
        EXPECT_LT(rgb[0], 40);
    } else {
        EXPECT_GT(rgb[1] + rgb[2], 100) << "the red cover";
    }
    logger.flush();
    if (c.leftOut) {
        std::lock_guard hold(lock);
        EXPECT_TRUE(lines.join(u'\n').contains(QString::fromUtf8(c.leftOut))) << lines.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, FilmPicture, ::testing::ValuesIn(kFilmCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What an output says of its colours: how the values it holds are read. A phone's clip keeps
// its creation time too.
struct ColourCase {
    const char* name;
    const char* source;  // made by the tool
    QStringList make;    // the tool's arguments for it
    const char* options;
    const char* file;
    const char* primaries;
    const char* transfer;
    const char* matrix;
    const char* range;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

const ColourCase kColourCases[] = {
    // A phone's HLG clip written 8-bit: its values are the same, so is their description.
    {"HlgPhoneClip", "hlg.mp4",
     {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "1", "-c:v", "libx265", "-x265-params",
      "log-level=error", "-pix_fmt", "yuv420p10le", "-color_primaries", "bt2020", "-color_trc", "arib-std-b67",
      "-colorspace", "bt2020nc"},
     "-c:v libx264 -preset ultrafast", "hlg_out.mp4", "bt2020", "arib-std-b67", "bt2020nc", "tv"},
    // A BT.601 SD film scaled to HD stays BT.601, where unmarked HD would be read as BT.709.
    {"Bt601SdToHd", "sd601.mpg",
     {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25", "-t", "1", "-c:v", "mpeg2video", "-color_primaries",
      "bt470bg", "-color_trc", "gamma28", "-colorspace", "bt470bg"},
     "-s 1280x720 -c:v libx264 -preset ultrafast", "sd601_hd.mp4", "bt470bg", "bt470bg", "bt470bg", "tv"},
    {"UnmarkedSdToHd", "sd.mpg", {"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25", "-t", "1", "-c:v", "mpeg2video"},
     "-s 1280x720 -c:v libx264 -preset ultrafast", "sd_hd.mkv", "unknown", "unknown", "smpte170m", "tv"},
    // An unmarked full-range JPEG-like film is JFIF's BT.601, whatever its size; H.264 keeps its range.
    {"FullRangeMjpeg", "mjpeg.avi",
     {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-t", "1", "-c:v", "mjpeg", "-pix_fmt", "yuvj420p"},
     "-c:v libx264 -preset ultrafast", "mjpeg_out.mp4", "unknown", "unknown", "bt470bg", "pc"},
    {"FullRangeMjpegToLimited", "mjpeg.avi",
     {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-t", "1", "-c:v", "mjpeg", "-pix_fmt", "yuvj420p"},
     "-c:v libx264 -pix_fmt yuv420p -preset ultrafast", "mjpeg_tv.mp4", "unknown", "unknown", "bt470bg", "tv"},
    // RGB is converted with BT.601 and marked so, whatever the size; sRGB's primaries and transfer.
    {"RgbStillHd", "green.png", {"-f", "lavfi", "-i", "color=c=0x00FF00:size=1280x720", "-frames:v", "1"},
     "-c:v libx264 -preset ultrafast", "green.mp4", "bt709", "iec61966-2-1", "smpte170m", "tv"},
};

class Colours : public EncoderPictureTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Colours, EveryOutputSaysHowItsValuesAreRead)
{
    const ColourCase& c = GetParam();
    const bool phone = QString::fromUtf8(c.source).endsWith(".mp4");
    QStringList make = c.make;
    if (phone)
        make << "-metadata" << "creation_time=2024-05-01T10:00:00.000000Z";
    const QString source = makeClip(QString::fromUtf8(c.source), make);
    const QString out = path(QString::fromUtf8(c.file));
    ASSERT_EQ(convert(source, out, c.options), "");
    const Probed p = probe(out);
    const ProbedStream* v = p.first("video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->primaries, c.primaries);
    EXPECT_EQ(v->transfer, c.transfer);
    EXPECT_EQ(v->matrix, c.matrix);
    EXPECT_EQ(v->range, c.range);
    if (phone)
        EXPECT_EQ(p.creationTime.substr(0, 19), "2024-05-01T10:00:00");

    if (!QString::fromUtf8(c.source).endsWith(".png"))
        return;
    // The drawn green, read as a player reads the output (an unmarked matrix by the picture's
    // size), is the green drawn.
    FramePtr f = firstPicture(out);
    ASSERT_TRUE(f);
    AVColorSpace matrix = f->colorspace;
    if (matrix == AVCOL_SPC_UNSPECIFIED)
        matrix = f->width >= 1280 || f->height > 576 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    SwsPtr sws(sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                              AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
    ASSERT_TRUE(sws);
    const int* coefficients = sws_getCoefficients(matrix);
    sws_setColorspaceDetails(sws.get(), coefficients, f->color_range == AVCOL_RANGE_JPEG, coefficients, 1, 0, 1 << 16,
                             1 << 16);
    QImage seen(f->width, f->height, QImage::Format_RGB888);
    uint8_t* dst[1] = {seen.bits()};
    const int dstStride[1] = {static_cast<int>(seen.bytesPerLine())};
    sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
    const QRgb got = seen.pixel(f->width / 2, f->height / 2);
    EXPECT_NEAR(qRed(got), 0, 6);
    EXPECT_NEAR(qGreen(got), 255, 6);
    EXPECT_NEAR(qBlue(got), 0, 6);
}

INSTANTIATE_TEST_SUITE_P(Sources, Colours, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
