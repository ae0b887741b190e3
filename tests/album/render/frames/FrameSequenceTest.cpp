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
    setup.pictureRepeats = 3;
    setup.effectRepeats = 2;
    setup.timeLength = 100 * kFrame;
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    EXPECT_EQ(run(seq, 16, &s), "TTDDDTTDDDTTDDEE");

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
    // 11-12: into black, no motion on the end picture.
    EXPECT_EQ(s[10].endPicture, PlainPicture::Black);
    EXPECT_EQ(s[10].preparePicture, -1);
    EXPECT_FALSE(s[10].transitionMotion);
    EXPECT_FALSE(s[11].displayMotion);
    // 13 the end picture, 14 a black frame, 15 the end.
    EXPECT_FALSE(s[12].blackDestination);
    EXPECT_TRUE(s[13].blackDestination);
    EXPECT_EQ(s[14].result, -1);
    EXPECT_EQ(s[15].result, -1);
}

TEST(FrameSequence, HeaderTrailerBackgroundAndRepeats)
{
    FrameSequenceSetup setup;
    setup.pictureCount = 2;
    setup.vrTimes = 2;  // four pictures: rows 0, 1, 0, 1
    setup.pictureRepeats = 2;
    setup.effectRepeats = 1;
    setup.headerEnabled = true;
    setup.headerDuration = 3 * kFrame;  // requests at 0, 1 and 2 frames: the header's time, no frame more
    setup.trailerEnabled = true;
    setup.trailerDuration = 3 * kFrame;
    setup.backgroundEnabled = true;
    setup.timeLength = 20 * kFrame;
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    // Header x3, then per picture 1 transition + 2 display, the transition into the trailer,
    // the end picture, and the trailer window (17..20 frames) held open past the black frame.
    EXPECT_EQ(run(seq, 22, &s), "HHHTDDTDDTDDTDDTDRRRRE");
    EXPECT_EQ(s[3].startSource, PlainPicture::Header);
    EXPECT_EQ(seq.rowOf(s[9].transitionPicture), 0);
    EXPECT_EQ(s[9].transitionPicture, 2);
    EXPECT_EQ(s[15].endPicture, PlainPicture::Trailer);
    EXPECT_FALSE(s[16].trailerShowing);  // the end picture, before trailer time
    EXPECT_TRUE(s[17].trailerShowing);
    EXPECT_FALSE(s[17].displayMotion);
}

TEST(FrameSequence, TrailerCutsIntoADisplayAndHoldsUntilTheEnd)
{
    FrameSequenceSetup setup;
    setup.pictureCount = 3;
    setup.pictureRepeats = 10;
    setup.effectRepeats = 2;
    setup.trailerEnabled = true;
    setup.trailerDuration = 5 * kFrame;
    setup.timeLength = 12 * kFrame;  // shorter than the pictures' total time
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    const std::string frames = run(seq, 30, &s);
    EXPECT_EQ(frames.substr(0, 7), "TTDDDDD");
    EXPECT_EQ(frames.substr(7), std::string(23, 'R'));
    EXPECT_TRUE(s[29].trailerShowing);
    // The pictures' display counter stood still: no transition started under the trailer.
    for (size_t i = 7; i < s.size(); ++i)
        EXPECT_EQ(s[i].composePercent, -1);
}

TEST(FrameSequence, EveryTransitionFrameComposesItsOwnShare)
{
    for (int repeats : {3, 7, 25, 30}) {
        SCOPED_TRACE(repeats);
        FrameSequenceSetup setup;
        setup.pictureCount = 1;
        setup.pictureRepeats = 1;
        setup.effectRepeats = repeats;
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

TEST(FrameSequence, NoPicturesGoStraightToTheEndPicture)
{
    FrameSequenceSetup setup;
    setup.effectRepeats = 2;
    setup.timeLength = 100 * kFrame;
    FrameSequence seq(setup);
    std::vector<FrameStep> s;
    EXPECT_EQ(run(seq, 5, &s), "TTDDE");
    EXPECT_EQ(s[0].preparePicture, -1);
    EXPECT_EQ(s[0].endPicture, PlainPicture::Black);
}

TEST(FrameSequence, CellsReadAsNumbers)
{
    EXPECT_EQ(effectIndexFromCell("17"), 17);
    EXPECT_EQ(effectIndexFromCell(""), 1);
    EXPECT_EQ(effectIndexFromCell("abc"), 1);
}
