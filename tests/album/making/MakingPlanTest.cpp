/*
 * Checks the pure planning functions a making run relies on, with no encoding: the length
 * policies, the header and trailer timeline, the fitting of picture delays to the music, the frame
 * size, the frame rate fraction, and the progress texts and clock. Most tests walk a table of
 * cases under SCOPED_TRACE, so a failing expectation names its row.
 */
#include "album/making/MakingPlan.h"

#include "album/listfiles/AlbumTimeLine.h"

#include <gtest/gtest.h>

using namespace album::making;

namespace {
// One second in the time units the plans take; every duration below is a multiple of it.
constexpr int64_t S = 1000000;
}

TEST(MakingPlan, LengthPolicies)
{
    // One length policy's input lengths and the plan it must give: vrTimes and arTimes are the
    // expected repeat counts of pictures and music.
    struct Case {
        const char* name;
        int mode;
        int64_t video, audio;
        bool ok;
        int64_t timeLength, outputDuration;
        int vrTimes, arTimes;
        bool loop;
    };
    // 4 pictures of 3 s + 1 s: the pictures run 16 s.
    const Case cases[] = {
        {"end with the pictures", ModeEndWithPictures, 16 * S, 40 * S, true, 16 * S, 16 * S, 1, 1, false},
        {"repeat the pictures: 16 s three times passes 40 s", ModeRepeatPictures, 16 * S, 40 * S, true, 40 * S,
         40 * S, 3, 1, false},
        {"repeat the pictures, exact multiple still one more", ModeRepeatPictures, 16 * S, 32 * S, true, 32 * S,
         32 * S, 3, 1, false},
        {"loop the music", ModeLoopMusic, 16 * S, 5 * S, true, 16 * S, 16 * S, 1, 4, true},
        {"end with the music", ModeEndWithMusic, 16 * S, 10 * S, true, 10 * S, 10 * S, 1, 1, false},
        {"leave as is", ModeLeaveAsIs, 16 * S, 10 * S, true, 16 * S, 10 * S, 1, 1, false},
        {"no choice: music cut at the pictures' end", ModeNoChoice, 16 * S, 40 * S, true, 16 * S, 16 * S, 1, 1,
         false},
        {"no music: the pictures' time, output length set", ModeEndWithMusic, 16 * S, 0, true, 16 * S, 16 * S, 1, 1,
         false},
        {"cancelled", ModeCancelled, 16 * S, 10 * S, false, 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four pictures of 3 s with 1 s transitions, 4 x (3 + 1) = 16 s, which matches every row's
        // video length.
        LengthInputs in{c.mode, 4, c.video, c.audio, 3.0 * S, 1.0 * S};
        const LengthPlan p = planLength(in);
        EXPECT_EQ(p.ok, c.ok);
        // A cancelled plan is checked only for ok; its other fields are not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(p.timeLength, c.timeLength);
        EXPECT_EQ(p.outputDuration, c.outputDuration);
        EXPECT_EQ(p.vrTimes, c.vrTimes);
        EXPECT_EQ(p.arTimes, c.arTimes);
        EXPECT_EQ(p.loopMusic, c.loop);
        // None of these policies touches the picture or transition delays; only lengthening and
        // shortening do.
        EXPECT_FALSE(p.delaysChanged);
    }
}

// The header, the pictures and the trailer follow one another whether the songs start with
// the header or after it; songs under the header leave the pictures less music.
TEST(MakingPlan, TheHeaderTakesNoPicturesTime)
{
    struct Case {
        const char* name;
        bool header, songsUnderHeader, trailer;
        // video is the expected whole length, musicBegins the music's start and heard the music
        // left under the pictures.
        int64_t video, musicBegins, heard;
    };
    // 32 s of pictures and 34 s of songs; a 4 s header, a 3 s trailer.
    const Case cases[] = {
        {"neither", false, false, false, 32 * S, 0, 34 * S},
        {"songs after the header", true, false, true, 39 * S, 4 * S, 34 * S},
        {"songs under the header", true, true, true, 39 * S, 0, 30 * S},
        {"songs under a header that is off", false, true, false, 32 * S, 0, 34 * S},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        album::AlbumExtras x;
        x.HeaderEnabled = c.header;
        x.HeaderDuration = 4 * S;
        x.PlaySongFromHeader = c.songsUnderHeader;
        // Songs under the header start the header's length early, as the run tests set it too.
        x.AudioStartOffset = c.songsUnderHeader ? -x.HeaderDuration : 0;
        x.TrailerEnabled = c.trailer;
        x.TrailerDuration = 3 * S;
        const album::AlbumTimeLine line = album::albumTimeLine(x);
        // With header and trailer, 32 + 4 + 3 = 39 s; the header takes nothing from the pictures'
        // 32 s.
        EXPECT_EQ(line.videoLength(32 * S), c.video);
        EXPECT_EQ(line.musicBegins, c.musicBegins);
        // Under the header the songs lose its 4 s: 34 - 4 = 30 s remain with the pictures.
        EXPECT_EQ(line.musicWithPictures(34 * S), c.heard);
    }
    // Songs all under the header leave the pictures none; songs of no known length stay so.
    const album::AlbumTimeLine under{4 * S, 0, 0};
    // A 3 s song under a 4 s header gives 0, not a negative length.
    EXPECT_EQ(under.musicWithPictures(3 * S), 0);
    EXPECT_EQ(under.musicWithPictures(0), 0);
}

TEST(MakingPlan, AutoChangeVideoDurationFitsThePicturesToTheMusic)
{
    struct Case {
        const char* name;
        bool lengthen;
        int n;
        int64_t audio;
        double picture, transition;
        bool fits;
        double newPicture, newTransition;
        int64_t video;
    };
    // Shortening to 3 s: (3 - 4) / 4 is negative, so the transitions halve to 0.5 s and (3 - 2) /
    // 4 = 0.25 s per picture. At 2 s even halving leaves (2 - 2) / 4 = 0, so the delays come back
    // unchanged with the old 16 s length.
    const Case cases[] = {
        {"lengthen: (40 - 4 x 1) / 4", true, 4, 40 * S, 3.0 * S, 1.0 * S, true, 9.0 * S, 1.0 * S, 40 * S},
        {"shorten: (10 - 4 x 1) / 4", false, 4, 10 * S, 3.0 * S, 1.0 * S, true, 1.5 * S, 1.0 * S, 10 * S},
        {"shorten halves the transitions once", false, 4, 3 * S, 3.0 * S, 1.0 * S, true, 0.25 * S, 0.5 * S, 3 * S},
        {"shorten fails even with halved transitions", false, 4, 2 * S, 3.0 * S, 1.0 * S, false, 3.0 * S, 1.0 * S,
         16 * S},
        {"no pictures", false, 0, 2 * S, 3.0 * S, 1.0 * S, false, 3.0 * S, 1.0 * S, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns the new delays, whether they fit, and the video length they give.
        const DurationChange d = AutoChangeVideoDuration(c.lengthen, c.n, c.audio, c.picture, c.transition);
        EXPECT_EQ(d.fits, c.fits);
        EXPECT_DOUBLE_EQ(d.pictureDelayTime, c.newPicture);
        EXPECT_DOUBLE_EQ(d.transitionDelayTime, c.newTransition);
        EXPECT_EQ(d.videoDuration, c.video);
    }

    // Through the policies: 7 lengthens, 3 halves, 3 that cannot fit tells why and starts nothing.
    LengthPlan p = planLength({ModeLengthenPictures, 4, 16 * S, 40 * S, 3.0 * S, 1.0 * S});
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.delaysChanged);
    EXPECT_EQ(p.timeLength, 40 * S);
    EXPECT_EQ(p.outputDuration, 40 * S);
    p = planLength({ModeShortenPictures, 4, 16 * S, 3 * S, 3.0 * S, 1.0 * S});
    EXPECT_TRUE(p.ok);
    EXPECT_DOUBLE_EQ(p.transitionDelayTime, 0.5 * S);
    EXPECT_EQ(p.timeLength, 3 * S);
    p = planLength({ModeShortenPictures, 4, 16 * S, 2 * S, 3.0 * S, 1.0 * S});
    EXPECT_FALSE(p.ok);
    // A policy that cannot fit fails with a problem text rather than a silent plan.
    EXPECT_FALSE(p.problem.isEmpty());
}

TEST(MakingPlan, FrameSizeRules)
{
    struct Case {
        const char* name;
        QString profile;
        QSize picture, screen;
        int checked;
        bool ok;
        // fit is the expected fitMode; fixed marks an output of fixed sizes and defaults to false.
        int w, h, fit;
        bool fixed = false;
    };
    const QSize big(1920, 1080);
    // A picture smaller than the profile gives its own size rounded down to even, 801 x 601 to 800
    // x 600; a picture larger than the screen is scaled to the screen's height, 1080 x 4 / 3 =
    // 1440. A profile that is not numbers falls back to 1280 x 960, and a 1 pixel side rounds to 0
    // and fails.
    const Case cases[] = {
        {"profile size", "640*480", QSize(2000, 1500), big, 3, true, 640, 480, 0},
        {"landscape picture smaller than the profile", "1280*720", QSize(801, 601), big, 1, true, 800, 600, 1},
        {"portrait picture smaller than the profile: turned", "1280*720", QSize(601, 801), big, 1, true, 800, 600, 2},
        {"automatic, landscape within the screen", "", QSize(1001, 751), big, 1, true, 1000, 750, 0},
        {"automatic, landscape wider than the screen", "auto", QSize(4000, 3000), big, 1, true, 1440, 1080, 0},
        {"automatic, portrait: the long side becomes the width", "", QSize(600, 800), big, 1, true, 800, 600, 0},
        {"not a number: 1280 x 960", "abc*def", QSize(2000, 1500), big, 1, true, 1280, 960, 0},
        {"no checked picture", "640*480", QSize(2000, 1500), big, 0, false, 0, 0, 0},
        {"automatic with an unknown picture size", "", QSize(0, 0), big, 1, false, 0, 0, 0},
        {"a picture 1 pixel high", "", QSize(3, 1), big, 1, false, 2, 0, 0},
        {"2 x 2 is the smallest", "", QSize(2, 2), big, 1, true, 2, 2, 0},
        // A disc or an encoder of fixed sizes keeps the profile's size for small pictures.
        {"fixed size, smaller landscape picture", "352*288", QSize(160, 120), big, 1, true, 352, 288, 0, true},
        {"fixed size, smaller portrait picture", "176*144", QSize(90, 160), big, 1, true, 176, 144, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameSizePlan p = planFrameSize({c.profile, c.picture, c.screen, c.checked, c.fixed});
        EXPECT_EQ(p.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(p.width, c.w);
            EXPECT_EQ(p.height, c.h);
            EXPECT_EQ(p.fitMode, c.fit);
            // The size text uses the profile's "w*h" form.
            EXPECT_EQ(p.text, QStringLiteral("%1*%2").arg(c.w).arg(c.h));
        } else {
            EXPECT_FALSE(p.problem.isEmpty());
        }
    }
}

TEST(MakingPlan, TheAutomaticSizeFollowsDevicePixelsAndDiscsDrawAtTheirAspect)
{
    // A 1920 x 1080 display scaled to 200 % reports 960 x 540 logical pixels.
    const QSize screen = devicePixels(QSize(960, 540), 2.0);
    EXPECT_EQ(screen, QSize(1920, 1080));
    EXPECT_EQ(devicePixels(QSize(1280, 720), 1.5), QSize(1920, 1080));
    EXPECT_EQ(devicePixels(QSize(1024, 768), 0), QSize(1024, 768));
    // The 1920 x 1080 device size, not the logical one, caps the 4000 x 3000 picture at 1440 x
    // 1080.
    const FrameSizePlan p = planFrameSize({"", QSize(4000, 3000), screen, 1, false});
    EXPECT_EQ(p.width, 1440);
    EXPECT_EQ(p.height, 1080);

    // drawingSize keeps the height and sets the width from the aspect: 576 x 4 / 3 = 768, 576 x 16
    // / 9 = 1024; an empty or unreadable aspect returns the size unchanged.
    EXPECT_EQ(drawingSize(QSize(720, 576), "4:3"), QSize(768, 576));
    EXPECT_EQ(drawingSize(QSize(720, 480), "4:3"), QSize(640, 480));
    EXPECT_EQ(drawingSize(QSize(720, 576), "16:9"), QSize(1024, 576));
    EXPECT_EQ(drawingSize(QSize(1280, 720), ""), QSize(1280, 720));
    EXPECT_EQ(drawingSize(QSize(1280, 720), "x"), QSize(1280, 720));
}

TEST(MakingPlan, RatesAndProgressTexts)
{
    // The frame input's rate and the renderer's, one fraction read once from the profile.
    struct RateCase {
        const char* profile;
        int num, den;
    };
    // A fraction is read after trimming; an empty, non-numeric, zero or negative rate falls back
    // to the given default over 1.
    for (const RateCase& c : {RateCase{"30000/1001", 30000, 1001}, RateCase{"24000/1001", 24000, 1001},
                              RateCase{"25/1", 25, 1}, RateCase{" 15/1 ", 15, 1}, RateCase{"", 30, 1},
                              RateCase{"x/1", 30, 1}, RateCase{"0/1", 30, 1}, RateCase{"-25/1", 30, 1}}) {
        const FrameRateFraction f = frameRateFraction(c.profile, 30);
        EXPECT_EQ(f.num, c.num) << c.profile;
        EXPECT_EQ(f.den, c.den) << c.profile;
    }
    EXPECT_EQ(frameRateFraction("30000/1001", 30).text(), "30000/1001");
    // With no default given, the fallback is 25/1.
    EXPECT_EQ(frameRateFraction("").text(), "25/1");

    // Seconds read as mm:ss, and as h:mm:ss from an hour on: 43261 s reads 12:01:01.
    EXPECT_EQ(FormatProgressTime(0), "00:00");
    EXPECT_EQ(FormatProgressTime(65), "01:05");
    EXPECT_EQ(FormatProgressTime(3600 * 12 + 61), "12:01:01");
    // Elapsed and remaining from the run's own clock: never "--:--", and the remaining time
    // reads 00:00 only at the end.
    EXPECT_EQ(FormatProgressPair(100, 25, 10000), "00:10 / 00:30");
    // With nothing done yet the remaining time reads 00:00, and 0.9 s elapsed is shown as 00:00.
    EXPECT_EQ(FormatProgressPair(100, 0, 900), "00:00 / 00:00");
    // 7 s x 14 / 986 is about 0.1 s, yet it reads 00:01, so the remaining time rounds up and shows
    // 00:00 only at the end.
    EXPECT_EQ(FormatProgressPair(1000, 986, 7000), "00:07 / 00:01");
    EXPECT_EQ(FormatProgressPair(100, 100, 9000), "00:09 / 00:00");
    // Done beyond the total leaves nothing remaining.
    EXPECT_EQ(FormatProgressPair(10, 25, 10000), "00:10 / 00:00");

    RunClock c;
    // A clock that was never started reports 0 elapsed.
    EXPECT_EQ(c.elapsedMs(5000), 0);
    c.start(1000);
    EXPECT_EQ(c.elapsedMs(3500), 2500);
    c.pause(4000);
    EXPECT_EQ(c.elapsedMs(60000), 3000);  // a pause of any length counts nothing
    c.resume(60000);
    // After resuming at 60000 the clock counts on from its 3000 ms, so 61000 gives 4000.
    EXPECT_EQ(c.elapsedMs(61000), 4000);
}

