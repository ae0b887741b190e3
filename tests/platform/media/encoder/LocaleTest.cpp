// Under a locale whose decimal mark is a comma, option strings still hold C-locale numbers:
// a real conversion with fractions in every kind of option, and the facts read back.

#include "MediaTestSupport.h"

#include "platform/media/EncoderOptions.h"
#include "platform/media/input/MediaFacts.h"
#include "tests/support/CommaLocale.h"

#include <cstdlib>

using namespace media;
using namespace media::test;

namespace {

class CommaDecimalLocale : public EncoderTest {};

TEST_F(CommaDecimalLocale, ConversionWithFractionsInTheOptions)
{
    const QString input = smallClip();  // made before the switch: the ffmpeg tool runs under it too
    CommaLocale locale;
    if (!locale.available())
        GTEST_SKIP() << locale.why();
    // The C library really reads "29.97" as 29 now.
    ASSERT_EQ(std::strtod("29.97", nullptr), 29.0);

    TFFEncoder enc;
    TInputOptions in;
    in.Options = "-ss 00:00:00.200";
    const int t = enc.AddTask(input, in);
    ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
    TOutputOptions out;
    out.Options = "-c:v mpeg4 -b:v 0.8M -r 29.970 -aspect 1.333 -vf \"setpts=1.0*PTS,scale=iw*0.5:ih*0.5\" "
                  "-c:a mp2 -b:a 128k -t 00:00:01.500 -sn";
    const QString output = path("comma.avi");
    ASSERT_GE(enc.SetOutput(t, output, out), 0) << enc.LastErrMsg().toStdString();
    ASSERT_TRUE(runToEnd(enc));
    ASSERT_FALSE(terminates_.empty());
    ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();

    const Probed p = probe(output);
    ASSERT_TRUE(p.ok);
    const ProbedStream* v = p.first("video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 80);  // 160x120 halved
    EXPECT_EQ(v->height, 60);
    EXPECT_NEAR(v->frameRate, 29.97, 0.01);
    EXPECT_NEAR(p.duration, 1.5, 0.1);

    MediaFacts facts;  // the library's texts are read back as C-locale numbers too
    ASSERT_TRUE(facts.open(output));
    const auto fps = facts.getDouble(MediaFacts::Stream::Video, 0, QStringLiteral("FrameRate"));
    ASSERT_TRUE(fps.has_value()) << facts.get(MediaFacts::Stream::Video, 0, QStringLiteral("FrameRate")).toStdString();
    EXPECT_NEAR(*fps, 29.97, 0.01);

    AVRational aspect{0, 1};
    EXPECT_TRUE(parseAspect("1.333", aspect));
    EXPECT_NEAR(av_q2d(aspect), 1.333, 0.001);
}

}  // namespace
