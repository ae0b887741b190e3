// Clips marked with a display matrix, and photos with an EXIF orientation, convert as they are
// seen: upright, without a mark.

#include "MediaTestSupport.h"

#include "platform/media/input/InputSource.h"
#include "tests/support/DisplayMatrixClips.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/QuarterPicture.h"

using namespace media;
using namespace media::test;

namespace {

class Upright : public EncoderTest {
protected:
    // The source's facts give the size as seen, and a conversion writes the picture as seen
    // without a mark: its corners, read without any turn, are the ones given.
    void expectConvertedAsSeen(const QString& input, QSize seen, const std::string& corners)
    {
        InputRequest request;
        request.url = input.toStdString();
        std::string error;
        const std::unique_ptr<InputSource> source = openInputSource(request, error);
        ASSERT_TRUE(source) << error;
        const StreamFacts* v = source->facts().defaultStream(AVMEDIA_TYPE_VIDEO);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(QSize(v->width, v->height), seen);

        const QString out = path(QStringLiteral("out.mp4"));
        TFFEncoder enc;
        const int t = enc.AddTask(input);
        ASSERT_GE(t, 0) << enc.LastErrMsg().toStdString();
        TOutputOptions o;
        o.Options = "-c:v libx264 -pix_fmt yuv444p -an";
        ASSERT_GE(enc.SetOutput(t, out, o), 0) << enc.LastErrMsg().toStdString();
        terminates_.clear();
        ASSERT_TRUE(runToEnd(enc));
        ASSERT_FALSE(terminates_.empty());
        ASSERT_TRUE(terminates_[0].Finished) << terminates_[0].ExceptionMsg.toStdString();

        const Probed p = probe(out);
        const ProbedStream* written = p.first("video");
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(QSize(written->width, written->height), seen);
        EXPECT_FALSE(written->displayMatrix);
        EXPECT_EQ(quarterCorners(decodedPicture(out, 0)), corners);
    }
};

class MarkedClips : public Upright, public ::testing::WithParamInterface<DisplayMatrixCase> {};

}  // namespace

TEST_P(MarkedClips, ConvertAsSeenAndCarryNoMark)
{
    const DisplayMatrixCase& c = GetParam();
    const QString stored = path("stored.mp4"), marked = path("marked.mp4");
    ASSERT_TRUE(makeQuarterClip(stored));
    ASSERT_TRUE(markDisplayMatrix(stored, marked, c));
    expectConvertedAsSeen(marked, c.sidesSwap ? QSize(96, 160) : QSize(160, 96), c.seenCorners);
}

INSTANTIATE_TEST_SUITE_P(Matrices, MarkedClips, ::testing::ValuesIn(kDisplayMatrixCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A phone's photo converted as a still picture stands as it is seen, for every EXIF orientation.
TEST_F(Upright, PhotosConvertAsTheirOrientationShowsThem)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString photo = path(QStringLiteral("photo%1.jpg").arg(orientation));
        ASSERT_TRUE(saveMarkedJpeg(quarterPicture(), photo, orientation));
        expectConvertedAsSeen(photo, exifQuarterTurned(orientation) ? QSize(80, 120) : QSize(120, 80),
                              kExifSeenCorners[orientation]);
    }
}
