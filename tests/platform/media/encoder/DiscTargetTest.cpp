// "-target": its stream settings act where it stands, its bit rates and muxer settings are
// defaults an option of the same name wins over, wherever it is written. The reference is the
// ffmpeg tool given the same option string.

#include "MediaTestSupport.h"

#include "platform/media/EncoderOptions.h"

#include "tests/support/ToolRun.h"

using namespace media;
using namespace media::test;

namespace {

// The value a codec of this stream type (or the muxer, with type 0) ends up with: the last
// option that reaches it, in the order the engine applies them.
std::string effective(const ParsedOutputOptions& o, const std::string& name, char type)
{
    // v starts empty, so a name that no option reaches gives "". The loop keeps overwriting it, so
    // the entry latest in avOptions wins. An entry with streamType 0 is muxer-wide and matches
    // both the 'v' and the 'a' queries.
    std::string v;
    for (const auto& x : o.avOptions)
        if (x.name == name && (x.streamType == 0 || x.streamType == type))
            v = x.value;
    return v;
}

// One row per option string, holding the values the engine should end up with. They are compared
// as exact strings, so "5000k" (the text the user wrote) and "5000000" (a number supplied by the
// target) are told apart.
struct TargetParseCase {
    const char* name;
    const char* options;
    const char* videoBitRate;
    const char* audioBitRate;
    const char* maxRate;
    const char* bufferSize;
    const char* gop;
};

// gtest prints a failing parameter by its name rather than by its raw bytes.
void PrintTo(const TargetParseCase& c, std::ostream* os) { *os << c.name; }

// What the ffmpeg tool 5.1 encodes with for the same strings.
const TargetParseCase kParseCases[] = {
    {"BitRatesBeforeTheTarget", "-b:v 5000k -b:a 192k -target pal-dvd", "5000k", "192k", "9000000", "1835008", "15"},
    {"BitRatesAfterTheTarget", "-target pal-dvd -ab 160k -g 5 -vb 4000k", "4000k", "160k", "9000000", "1835008", "5"},
    // The target's "maxrate:v" is another name than "maxrate": the target's stands.
    {"UnqualifiedRatesLoseToTheTargets", "-b:v 5000k -target ntsc-dvd -maxrate 5000k -bufsize 5000k", "5000k",
     "448000", "9000000", "1835008", "18"},
    {"SameNameWins", "-maxrate:v 5000k -target ntsc-dvd -bufsize:v 5000k -b:v 4000k", "4000k", "448000", "5000k",
     "5000k", "18"},
    {"VcdDefaults", "-target pal-vcd", "1150000", "224000", "1150000", "327680", "15"},
    {"SecondTargetReplacesTheFirst", "-target pal-vcd -b:a 128k -target ntsc-svcd", "2040000", "128k", "2516000",
     "1835008", "18"},
};

// Parsing only: no encoder, clip or output file is involved, so these cases run without the
// EncoderTest fixture.
class TargetParsing : public ::testing::TestWithParam<TargetParseCase> {};

TEST_P(TargetParsing, DefaultsGiveWayToTheSameOptionWrittenAnywhere)
{
    const TargetParseCase& c = GetParam();
    ParsedOutputOptions o;
    std::string err;
    ASSERT_TRUE(parseOutputOptions(c.options, {}, o, err)) << err;
    // The same option name "b" gives both bit rates; the stream type passed to effective chooses
    // which one is read.
    EXPECT_EQ(effective(o, "b", 'v'), c.videoBitRate);
    EXPECT_EQ(effective(o, "b", 'a'), c.audioBitRate);
    EXPECT_EQ(effective(o, "maxrate", 'v'), c.maxRate);
    EXPECT_EQ(effective(o, "bufsize", 'v'), c.bufferSize);
    EXPECT_EQ(effective(o, "g", 'v'), c.gop);
}

INSTANTIATE_TEST_SUITE_P(Target, TargetParsing, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Settings written before -target are replaced by the target's own settings, and settings written
// after it replace the target's.
TEST(TargetParsing, StreamSettingsActWhereTheTargetStands)
{
    std::string err;
    ParsedOutputOptions before;  // the target overrides what comes before it
    ASSERT_TRUE(parseOutputOptions("-s 352x288 -r 24 -c:a mp2 -ar 44100 -pix_fmt yuv422p -f mpeg -ac 1 -target pal-dvd",
                                   {}, before, err))
        << err;
    // Every setting in this string comes before the target, so each value checked here is the PAL
    // DVD one and none is the user's.
    EXPECT_EQ(before.width, 720);
    EXPECT_EQ(before.height, 576);
    EXPECT_EQ(before.frameRate.num, 25);
    EXPECT_EQ(before.frameRate.den, 1);
    EXPECT_EQ(before.audioCodec, "ac3");
    EXPECT_EQ(before.sampleRate, 48000);
    EXPECT_EQ(before.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(before.format, "dvd");
    EXPECT_EQ(before.channels, 1);  // the DVD target sets no channel count

    ParsedOutputOptions after;
    // Size, audio codec and frame rate come after the target, so they stand. No -c:v is given, so
    // the video codec is still the one the target chose.
    ASSERT_TRUE(parseOutputOptions("-target ntsc-dvd -s 352x240 -c:a mp2 -r 24000/1001", {}, after, err)) << err;
    EXPECT_EQ(after.width, 352);
    EXPECT_EQ(after.height, 240);
    EXPECT_EQ(after.audioCodec, "mp2");
    EXPECT_EQ(after.frameRate.num, 24000);
    EXPECT_EQ(after.videoCodec, "mpeg2video");

    ParsedOutputOptions dv;  // DV takes the container's own codecs
    ASSERT_TRUE(parseOutputOptions("-target pal-dv", {}, dv, err)) << err;
    EXPECT_EQ(dv.format, "dv");
    EXPECT_EQ(dv.width, 720);
    EXPECT_EQ(dv.height, 576);
    EXPECT_EQ(dv.sampleRate, 48000);
}

// The same string through the ffmpeg tool and through the engine gives the same stream
// settings.
struct ToolCase {
    const char* name;
    const char* options;
    const char* file;
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

const ToolCase kToolCases[] = {
    {"PalDvdAsTheConverterWritesIt", "-b:v 5000k -b:a 192k -target pal-dvd -s 720x576 -r 25", "pdvd.vob"},
    {"NtscDvdAsTheConverterWritesIt",
     "-b:v 5000k -b:a 192k -target ntsc-dvd -maxrate 5000k -bufsize 5000k -s 720x480 -r 29.97", "ndvd.vob"},
    {"NtscDvdWithQualifiedRates", "-target ntsc-dvd -maxrate:v 5000k -bufsize:v 5000k -b:v 4000k", "ndvd2.vob"},
    {"PalSvcdOverridingEarlierSettings", "-s 352x288 -c:a ac3 -ar 48000 -target pal-svcd -b:a 128k", "svcd.mpg"},
    {"PalVcdWithAnEarlierAudioRate", "-ab 128k -target pal-vcd", "pvcd.mpg"},
    {"NtscVcd", "-b:v 1150k -b:a 224k -target ntsc-vcd -r 29.97", "nvcd.mpg"},
    {"FilmDvd", "-target film-dvd -b:a 256k", "film.vob"},
};

// The fixture's clip is one second of 320x240 25 fps MPEG-4 with 44.1 kHz stereo PCM, so every
// disc target has to rescale, resample and re-encode it.
class TargetLikeTheTool : public EncoderTest, public ::testing::WithParamInterface<ToolCase> {
protected:
    QString clip()
    {
        return makeClip("clip.mkv", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=44100", "-t", "1", "-ac", "2", "-c:v", "mpeg4",
                                     "-q:v", "4", "-c:a", "pcm_s16le"});
    }
};

TEST_P(TargetLikeTheTool, SameCodecsSizesRatesAndBitRates)
{
    const ToolCase& c = GetParam();
    const QString input = clip();
    const QString byTool = path(QStringLiteral("tool_") + c.file);
    const QString byEngine = path(QStringLiteral("engine_") + c.file);

    // -nostdin keeps the tool from reading the terminal, -v error limits its log to errors, and -y
    // lets it overwrite an existing file.
    QStringList args = {"-nostdin", "-v", "error", "-y", "-i", input};
    // The options are split on spaces, with empty pieces dropped. No string in kToolCases has a
    // quoted value, so the tool receives the same words that the engine parses.
    args << QString::fromLatin1(c.options).split(QLatin1Char(' '), Qt::SkipEmptyParts) << byTool;
    const ToolResult tool = runTool(QStringLiteral("ffmpeg"), args);
    // ran reports whether the tool started at all. A nonzero exit code means it started but the
    // conversion failed.
    ASSERT_TRUE(tool.ran);
    ASSERT_EQ(tool.exitCode, 0) << tool.errors.toStdString();

    TFFEncoder enc;
    const int t = enc.AddTask(input);
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    TOutputOptions out;
    out.Options = c.options;
    ASSERT_GE(enc.SetOutput(t, byEngine, out), 0) << enc.LastErrMsg().toStdString();
    ASSERT_TRUE(runToEnd(enc));
    // Checked first so that indexing terminates_[0] below is defined even when no terminate event
    // arrived.
    ASSERT_FALSE(terminates_.empty());
    ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();

    // The tool's file is the reference: each property of the engine's file must match it, not a
    // fixed value.
    const Probed want = probe(byTool), got = probe(byEngine);
    ASSERT_TRUE(want.ok);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.format, want.format);
    const ProbedStream *wv = want.first("video"), *gv = got.first("video");
    const ProbedStream *wa = want.first("audio"), *ga = got.first("audio");
    // All four streams must exist before any of them is dereferenced, because both the DVD and the
    // VCD targets write picture and sound.
    ASSERT_TRUE(wv && gv && wa && ga);
    EXPECT_EQ(gv->codec, wv->codec);
    EXPECT_EQ(gv->width, wv->width);
    EXPECT_EQ(gv->height, wv->height);
    // Frame rates are doubles, for example 29.97 from "-r 29.97", so they are compared within
    // 0.001 rather than exactly.
    EXPECT_NEAR(gv->frameRate, wv->frameRate, 0.001);
    // Bit rate, maximum rate and buffer size are compared exactly. This is where the
    // defaults-versus-written-option rule shows: in the NtscDvd cases an unqualified -maxrate has
    // to lose to the target's maxrate:v, just as it does in the tool.
    EXPECT_EQ(gv->bitRate, wv->bitRate);
    EXPECT_EQ(gv->maxBitRate, wv->maxBitRate);
    EXPECT_EQ(gv->bufferSize, wv->bufferSize);
    EXPECT_EQ(ga->codec, wa->codec);
    EXPECT_EQ(ga->bitRate, wa->bitRate);
    EXPECT_EQ(ga->sampleRate, wa->sampleRate);
    EXPECT_EQ(ga->channels, wa->channels);
}

// Each instance is named after its case, so a failure reads as, for example,
// Target/TargetLikeTheTool.SameCodecsSizesRatesAndBitRates/FilmDvd.
INSTANTIATE_TEST_SUITE_P(Target, TargetLikeTheTool, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
