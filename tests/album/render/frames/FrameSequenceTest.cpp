#include "album/render/frames/FrameSequence.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

using namespace album;

namespace {

constexpr int64_t kFrame = 40000;  // 25 frames per second

// One letter per request: H header, T transition frame, D shown picture, R trailer, E end.
std::string run(FrameSequence& seq, int requests, std::vector<FrameStep>* steps = nullptr)
{
    std::string out;
    for (int i = 0; i < requests; ++i) {
        const FrameStep st = seq.next(i * kFrame);
        if (steps)
            steps->push_back(st);
        if (st.result < 0) {
            out += 'E';
            continue;
        }
        switch (st.output) {
        case FrameBitmap::Header: out += 'H'; break;
        case FrameBitmap::Target: out += 'T'; break;
        case FrameBitmap::Destination: out += 'D'; break;
        case FrameBitmap::Trailer: out += 'R'; break;
        }
    }
    return out;
}

}  // namespace

TEST(FrameSequence, TwoPicturesWithoutHeaderOrTrailer)
{
    FrameSequenceSetup setup;
    setup.pictureCount = 2;
    setup.pictureTime = 3 * kFrame;
    setup.transitionTime = 2 * kFrame;
    setup.timeLength = 10 * kFrame;
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    EXPECT_EQ(run(seq, 12, &s), "TTDDDTTDDDEE");

    // 1-2: black into picture 0: each frame its share, the last one the picture itself.
    EXPECT_EQ(s[0].startSource, PlainPicture::Black);
    EXPECT_EQ(s[0].preparePicture, 0);
    EXPECT_EQ(s[0].composePercent, 50);
    EXPECT_EQ(s[1].composePercent, 100);
    EXPECT_EQ(s[1].transitionPicture, 0);
    // The request ending a transition shows the incoming motion at its end, where the
    // display's motion begins.
    EXPECT_EQ(s[1].effectProgress, 2);
    EXPECT_FALSE(s[1].displayMotion);
    // 3-5: display of picture 0; every request moves on, the last one to the motion's end.
    for (int i = 2; i <= 4; ++i) {
        EXPECT_TRUE(s[size_t(i)].displayMotion);
        EXPECT_EQ(s[size_t(i)].pictureProgress, i - 1);
    }
    // 6-7: from the shown frame into picture 1.
    EXPECT_TRUE(s[5].sourceFromDestination);
    EXPECT_EQ(s[5].preparePicture, 1);
    EXPECT_EQ(s[5].transitionPicture, 1);
    EXPECT_TRUE(s[5].transitionMotion);
    EXPECT_EQ(s[5].effectProgress, 1);
    EXPECT_EQ(s[7].displayPicture, 1);
    // The last picture shows its whole time and the video ends with it.
    EXPECT_EQ(s[9].pictureProgress, 3);
    EXPECT_EQ(s[10].result, -1);
}

TEST(FrameSequence, HeaderTrailerBackgroundAndRepeats)
{
    FrameSequenceSetup setup;
    setup.pictureCount = 2;
    setup.vrTimes = 2;  // four pictures: rows 0, 1, 0, 1
    setup.pictureTime = 2 * kFrame;
    setup.transitionTime = 1 * kFrame;
    setup.headerEnabled = true;
    setup.headerDuration = 3 * kFrame;  // requests at 0, 1 and 2 frames: the header's time, no frame more
    setup.trailerEnabled = true;
    setup.trailerDuration = 3 * kFrame;
    setup.backgroundEnabled = true;
    setup.timeLength = 18 * kFrame;
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    // Header x3, then per picture 1 transition + 2 display, the trailer for its time, the end.
    EXPECT_EQ(run(seq, 20, &s), "HHHTDDTDDTDDTDDRRREE");
    EXPECT_EQ(s[3].startSource, PlainPicture::Header);
    EXPECT_EQ(seq.rowOf(s[9].transitionPicture), 0);
    EXPECT_EQ(s[9].transitionPicture, 2);
    EXPECT_FALSE(s[14].trailerShowing);
    EXPECT_TRUE(s[15].trailerShowing);
    EXPECT_FALSE(s[15].displayMotion);
}

TEST(FrameSequence, TrailerCutsIntoADisplayAndTheVideoEndsWithItsTime)
{
    FrameSequenceSetup setup;
    setup.pictureCount = 3;
    setup.pictureTime = 10 * kFrame;
    setup.transitionTime = 2 * kFrame;
    setup.trailerEnabled = true;
    setup.trailerDuration = 5 * kFrame;
    setup.timeLength = 12 * kFrame;  // shorter than the pictures' total time
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    EXPECT_EQ(run(seq, 30, &s), "TTDDDDDRRRRR" + std::string(18, 'E'));
    EXPECT_TRUE(s[11].trailerShowing);
    // No transition started under the trailer.
    for (size_t i = 7; i < 12; ++i)
        EXPECT_EQ(s[i].composePercent, -1);
}

// Every part begins on the frame nearest its time at the exact rate: a header, 100 pictures of
// 3 s with 1 s transitions and a trailer, at 25 frames a second and at the NTSC rates, whose
// 4 s slots have no whole number of frames. The pictures keep the time line's time from the
// first slot to the last, and the video ends on the frame of its length.
TEST(FrameSequence, PartsBeginOnTheFrameNearestTheirTimeAtEveryRate)
{
    struct Rate {
        int num, den;
    };
    for (const Rate r : {Rate{25, 1}, Rate{30000, 1001}, Rate{24000, 1001}, Rate{60000, 1001}}) {
        SCOPED_TRACE(testing::Message() << r.num << "/" << r.den);
        const int64_t S = 1000000;
        FrameSequenceSetup setup;
        setup.pictureCount = 100;
        setup.pictureTime = 3.0 * S;
        setup.transitionTime = 1.0 * S;
        setup.headerEnabled = true;
        setup.headerDuration = 2 * S;
        setup.trailerEnabled = true;
        setup.trailerDuration = 2 * S;
        setup.timeLength = 404 * S;
        setup.rateNum = r.num;
        setup.rateDen = r.den;
        FrameSequence seq(setup);
        auto frameOf = [&](double seconds) { return int64_t(std::llround((long double)seconds * r.num / r.den)); };
        auto stampOf = [&](int64_t n) { return int64_t(std::llround((long double)n * 1e6L * r.den / r.num)); };

        std::vector<int64_t> slotBegins, displayBegins;
        int64_t headerFrames = 0, trailerBegins = -1, end = -1;
        for (int64_t n = 0; end < 0 && n < 100000; ++n) {
            const FrameStep st = seq.next(stampOf(n));
            if (st.result < 0)
                end = n;
            else if (st.output == FrameBitmap::Header)
                ++headerFrames;
            else if (st.output == FrameBitmap::Trailer && trailerBegins < 0)
                trailerBegins = n;
            if (st.preparePicture >= 0)
                slotBegins.push_back(n);
            if (st.displayMotion && st.pictureProgress == 1)
                displayBegins.push_back(n);
        }
        EXPECT_EQ(headerFrames, frameOf(2));
        ASSERT_EQ(slotBegins.size(), 100u);
        ASSERT_EQ(displayBegins.size(), 100u);
        for (int k = 0; k < 100; ++k) {
            ASSERT_EQ(slotBegins[size_t(k)], frameOf(2 + 4 * k)) << "picture " << k;
            ASSERT_EQ(displayBegins[size_t(k)], frameOf(3 + 4 * k)) << "picture " << k;
        }
        EXPECT_EQ(trailerBegins, frameOf(402));
        EXPECT_EQ(end, frameOf(404));
    }
}

TEST(FrameSequence, EveryTransitionFrameComposesItsOwnShare)
{
    for (int repeats : {3, 7, 25, 30}) {
        SCOPED_TRACE(repeats);
        FrameSequenceSetup setup;
        setup.pictureCount = 1;
        setup.pictureTime = kFrame;
        setup.transitionTime = repeats * kFrame;
        setup.timeLength = 1000 * kFrame;
        FrameSequence seq(setup);
        int before = 0;
        for (int i = 0; i < repeats; ++i) {
            const FrameStep step = seq.next(i * kFrame);
            const int pct = step.composePercent;
            const double exact = 100.0 * (i + 1) / repeats;
            EXPECT_DOUBLE_EQ(step.composeExact, exact);
            EXPECT_LE(std::abs(pct - exact), 0.5);
            EXPECT_GT(pct, before);
            before = pct;
        }
        EXPECT_EQ(before, 100);
    }
}

TEST(FrameSequence, NoPicturesShowTheBackgroundForTheAlbumsTime)
{
    FrameSequenceSetup setup;
    setup.transitionTime = 2 * kFrame;
    setup.timeLength = 4 * kFrame;
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    EXPECT_EQ(run(seq, 5, &s), "DDDDE");
    EXPECT_EQ(s[0].preparePicture, -1);
    EXPECT_EQ(s[0].endPicture, PlainPicture::Black);
}

TEST(FrameSequence, CellsReadAsNumbers)
{
    EXPECT_EQ(effectIndexFromCell("17"), 17);
    EXPECT_EQ(effectIndexFromCell(""), 1);
    EXPECT_EQ(effectIndexFromCell("abc"), 1);
}
