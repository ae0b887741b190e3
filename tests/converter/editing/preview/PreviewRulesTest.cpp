/*
 * Checks the rules behind the preview dialog and the trim track by calling them with numbers and
 * comparing exact results. The rules cover the filter text handed to the player, the slider's
 * range and seeking, and how a reported position moves slider and thumb. They also cover the
 * answers to play states and the play button, what the dialog shows in each phase, the aspect
 * items' ratios, and how dragging a trim marker moves markers, slider, seek and time box. No
 * widget or player is made: every test calls only functions from the two included headers.
 */
#include "converter/editing/PreviewRules.h"
#include "converter/editing/TrimTrackRules.h"

#include <gtest/gtest.h>


using namespace converter::editing;
using media::TPlayState;

namespace {

// Positions and durations are in microseconds, so one second is a million; 61 * kSecond + 5 is 61
// seconds and 5 microseconds.
constexpr int64_t kSecond = 1000000;

TEST(PreviewRules, FilterTextNamesLiveValuesAndRotation)
{
    // The four live tokens go into the text in order: the first two after the eq pair, the last
    // two after the hue pair.
    const LiveTokens t{11, 12, 13, 14};
    // The first four arguments land as eq 20:-5 and hue 0:30, so the third and fourth feed the hue
    // filter; rotation 0 adds no transpose.
    EXPECT_EQ(PreviewFilterText(20, -5, 0, 30, t, 0), "nativeeq=20:-5:11:12, nativehue=0:30:13:14");
    // Rotations 1 and 2 are appended as transpose with the same number, after both colour filters.
    EXPECT_EQ(PreviewFilterText(0, 0, 0, 0, t, 1), "nativeeq=0:0:11:12, nativehue=0:0:13:14, transpose=1");
    EXPECT_EQ(PreviewFilterText(0, 0, 0, 0, t, 2), "nativeeq=0:0:11:12, nativehue=0:0:13:14, transpose=2");
    // Default tokens are written as zeros, and a rotation of 7 adds no transpose at all.
    EXPECT_EQ(PreviewFilterText(0, 0, 0, 0, {}, 7), "nativeeq=0:0:0:0, nativehue=0:0:0:0");
    // Bars after the colour, before the turn.
    EXPECT_EQ(PreviewFilterText(20, 0, 0, 0, {}, 1, 70),
              "nativeeq=20:0:0:0, nativehue=0:0:0:0, pad=iw:ih+140:0:70:black, transpose=1");
    // So are the margins that show a crop's bars beyond the source (top, bottom, left, right).
    EXPECT_EQ(PreviewFilterText(0, 0, 0, 0, {}, 2, 0, {0, 10, 0, 50}),
              "nativeeq=0:0:0:0, nativehue=0:0:0:0, pad=iw+50:ih+10:0:0:black, transpose=2");
}

// The maximum is the whole seconds, truncated, with 1 as the floor: 61 s and 5 µs gives 61, while
// anything up to one second, zero included, gives 1.
TEST(PreviewRules, SliderCountsWholeSecondsButNeverLessThanOne)
{
    struct Row { int64_t duration; int maximum; };
    // Zero, 0.4 s, one microsecond short of a second and exactly one second all give 1, so a clip
    // under a second still has a range of 0 to 1.
    for (const Row& r : {Row{0, 1}, Row{400000, 1}, Row{999999, 1}, Row{kSecond, 1}, Row{61 * kSecond + 5, 61}}) {
        SCOPED_TRACE(r.duration);
        EXPECT_EQ(PreviewSliderMaximum(r.duration), r.maximum);
    }
    // A short clip: every slider value seeks inside it, no division by zero anywhere.
    const int max = PreviewSliderMaximum(400000);
    // Value 1 of maximum 1 seeks to the whole 400000 µs duration, so the top of the range is the
    // clip's end, not one second.
    EXPECT_EQ(SliderSeek(400000, 1, max), 400000);
    EXPECT_EQ(SliderSeek(400000, 0, max), 0);
    // A maximum of 0 gives seek 0, whatever the value.
    EXPECT_EQ(SliderSeek(400000, 1, 0), 0);
    // The thumb runs from 3 at value 0 to 462 at the top; with a maximum of 0, value 1 still lands
    // at the right end, 462.
    EXPECT_EQ(ThumbLeftForValue(1, 0), 462);
    // Half-way through a 0.4 s clip the slider value truncates to 0, and the thumb is placed from
    // that value at 3, not from the half-way position; the label shows both times as minutes,
    // seconds and milliseconds.
    const PositionView v = ReactToPosition(200000, 400000, max, 0, false, false);
    EXPECT_EQ(v.sliderValue, 0);
    EXPECT_EQ(v.thumbLeft, 3);
    EXPECT_EQ(v.label, "00:00.200/00:00.400");
}

// Slider and thumb follow the position only when no slider change or mouse press is under way, the
// position is not negative and the duration is above zero; otherwise sliderValue is -1, which
// leaves the slider as it was, and the thumb stays at the left end, 3.
TEST(PreviewRules, PositionLeavesTheSliderWhileItIsHeld)
{
    struct Row { int64_t pos, dur; bool changing, mouse; int slider; int thumb; };
    const Row rows[] = {
        {30 * kSecond, 60 * kSecond, false, false, 30, 233},   // round(30/60*459+3)
        {30 * kSecond, 60 * kSecond, true, false, -1, 3},      // slider being moved: value 0 kept
        {30 * kSecond, 60 * kSecond, false, true, -1, 3},
        {-1, 60 * kSecond, false, false, -1, 3},
        {5 * kSecond, 0, false, false, -1, 3},
        {60 * kSecond, 60 * kSecond, false, false, 60, 462},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pos);
        // The maximum is derived from each row's duration: 60 for a minute and 1 for the
        // zero-duration row; a full 60 of 60 puts the thumb at the right end, 462.
        const PositionView v = ReactToPosition(r.pos, r.dur, PreviewSliderMaximum(r.dur), 0, r.changing, r.mouse);
        EXPECT_EQ(v.sliderValue, r.slider);
        EXPECT_EQ(v.thumbLeft, r.thumb);
    }
}

TEST(PreviewRules, StatesAndPlayButton)
{
    // Play and Resume show the pause button while Pause and Step do not; Stop asks for a repaint,
    // and End rewinds and pauses without showing pause.
    EXPECT_TRUE(ReactToState(TPlayState::psPlay).showPause);
    EXPECT_TRUE(ReactToState(TPlayState::psResume).showPause);
    EXPECT_EQ(ReactToState(TPlayState::psResume).hintKey, "PausePreHint");
    EXPECT_FALSE(ReactToState(TPlayState::psPause).showPause);
    EXPECT_EQ(ReactToState(TPlayState::psStep).hintKey, "PlayHint");
    EXPECT_TRUE(ReactToState(TPlayState::psStop).repaint);
    EXPECT_TRUE(ReactToState(TPlayState::psEnd).rewindAndPause);
    EXPECT_FALSE(ReactToState(TPlayState::psEnd).showPause);

    // Across these four rows the result follows the second argument alone: true toggles pause,
    // false opens afresh, whatever the first and third arguments are.
    EXPECT_EQ(DecidePlay(true, true, false), PlayAction::TogglePause);   // playing: pause
    EXPECT_EQ(DecidePlay(false, true, true), PlayAction::TogglePause);   // paused: resume, no reopen
    EXPECT_EQ(DecidePlay(false, false, false), PlayAction::Open);
    EXPECT_EQ(DecidePlay(true, false, false), PlayAction::Open);         // nothing open any more
}

TEST(PreviewRules, AFailedPreviewLeavesAUsableDialog)
{
    // Each phase maps to what is shown or enabled: while loading, the wait picture without dialog
    // buttons; after a failure, the buttons and a message but no preview area, so the dialog stays
    // usable; when ready, the preview area, play/stop and the buttons, with no wait picture.
    const Readiness loading = ReadinessOf(PreviewPhase::Loading);
    EXPECT_TRUE(loading.waitPicture);
    EXPECT_FALSE(loading.dialogButtons);
    const Readiness failed = ReadinessOf(PreviewPhase::Failed);
    EXPECT_TRUE(failed.dialogButtons);
    EXPECT_TRUE(failed.message);
    EXPECT_FALSE(failed.waitPicture);
    EXPECT_FALSE(failed.previewArea);
    const Readiness ready = ReadinessOf(PreviewPhase::Ready);
    EXPECT_TRUE(ready.previewArea && ready.playStop && ready.dialogButtons && !ready.waitPicture);
}

TEST(PreviewRules, AspectItems)
{
    // Items 1 to 4 map to 4:3, 16:9, 1.85 and 2.35; items 0 and 5 both give 0.
    const double expected[] = {0, 4.0 / 3.0, 16.0 / 9.0, 1.85, 2.35, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(PreviewAspect(i), expected[i]) << i;
}

// Each row drags one marker to x with a grab offset of 4 on a 100-second clip. The result is
// checked for the new start, end and thumb, the slider value, a seek of that many whole seconds
// and the box text, and the bar between the markers must never have a negative width.
TEST(TrimTrack, MarkerDragsAsATable)
{
    const TrackMarkers home;
    struct Row {
        const char* what;
        MarkerKind kind;
        int x, grab;
        TrackMarkers before;
        TrackMarkers after;
        int slider;
        const char* box;
    };
    // 100-second clip, slider maximum 100.
    const Row rows[] = {
        {"thumb at the left edge", MarkerKind::Thumb, 2, 4, home, {-1, 467, 3}, 0, ""},
        {"thumb in the middle", MarkerKind::Thumb, 236, 4, home, {-1, 467, 232}, 50, ""},
        {"thumb past the end", MarkerKind::Thumb, 500, 4, home, {-1, 467, 462}, 100, ""},
        {"start at the left", MarkerKind::Start, 3, 4, home, {-1, 467, 3}, 0, "00:00:00.000"},
        {"start below 3 snaps home", MarkerKind::Start, 6, 4, home, {-1, 467, 3}, 0, "00:00:00.000"},
        {"start in the middle", MarkerKind::Start, 235, 4, home, {231, 467, 235}, 50, "00:00:50.000"},
        {"start onto the end marker", MarkerKind::Start, 300, 4, {-1, 200, 3}, {191, 200, 195}, 41, "00:00:41.000"},
        {"start past the track", MarkerKind::Start, 480, 4, home, {458, 467, 462}, 99, "00:01:39.000"},
        {"end at the left", MarkerKind::End, 1, 4, home, {-1, 8, 4}, 0, "00:00:00.000"},
        {"end in the middle", MarkerKind::End, 240, 4, home, {-1, 236, 232}, 49, "00:00:49.000"},
        {"end onto the start marker", MarkerKind::End, 50, 4, {100, 467, 3}, {100, 109, 105}, 21, "00:00:21.000"},
        {"end past the track", MarkerKind::End, 499, 4, home, {-1, 467, 463}, 99, "00:01:39.000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows show the drag arithmetic: the dragged marker goes to x minus the grab. The
        // start is kept between -1 and 458 and at least 9 left of the end, and the end between 8
        // and 467 and at least 9 right of the start. The thumb sits 4 right of a dragged start or
        // 4 left of a dragged end, so dropping the end at 50 with the start at 100 gives end 109
        // and thumb 105.
        const MarkerDrag d = DragMarker(r.kind, r.x, r.grab, r.before, 100, 100 * kSecond);
        EXPECT_EQ(d.markers.start, r.after.start);
        EXPECT_EQ(d.markers.end, r.after.end);
        EXPECT_EQ(d.markers.thumb, r.after.thumb);
        EXPECT_EQ(d.sliderValue, r.slider);
        // The seek is exactly the slider value in whole seconds, so 41 gives 41000000 µs and the
        // box reads 00:00:41.000.
        EXPECT_EQ(d.seek, int64_t(r.slider) * kSecond);
        EXPECT_EQ(d.boxText, QString::fromUtf8(r.box));
        EXPECT_GE(BarBetween(d.markers).width, 0);
    }
}

TEST(TrimTrack, MarkersFollowTheWindowAndDragsPauseTheRightWay)
{
    // A selection from 50 s to 100 s on a 100-second clip with maximum 100: 50/100 of the
    // 459-pixel track plus 3 is 232.5, and the end is the track's right end 462 plus 5.
    const TrackMarkers m = PlaceTrimMarkers({}, 50 * kSecond, 100 * kSecond, 100);
    EXPECT_EQ(m.start, 233 - 4);   // round(232.5) - 4
    EXPECT_EQ(m.end, 462 + 5);
    // The bar starts 9 right of the start marker, 229 + 9 = 238, and reaches the end marker, so it
    // is 467 - 238 = 229 wide.
    EXPECT_EQ(BarBetween(m).left, 238);
    EXPECT_EQ(BarBetween(m).width, 467 - 238);
    // A zero-length clip with maximum 1 puts the markers at -1 and 8, the same limits the drag
    // table keeps.
    const TrackMarkers zero = PlaceTrimMarkers({}, 0, 0, 1);
    EXPECT_EQ(zero.start, -1);
    EXPECT_EQ(zero.end, 8);

    // A thumb drag resumes afterwards only if the second argument is true; a start drag pauses
    // when it begins, and neither marker drag resumes.
    EXPECT_TRUE(PlaybackAroundDrag(MarkerKind::Thumb, true).resumeAtEnd);
    EXPECT_FALSE(PlaybackAroundDrag(MarkerKind::Thumb, false).resumeAtEnd);
    EXPECT_TRUE(PlaybackAroundDrag(MarkerKind::Start, true).pauseAtStart);
    EXPECT_FALSE(PlaybackAroundDrag(MarkerKind::Start, true).resumeAtEnd);
    EXPECT_FALSE(PlaybackAroundDrag(MarkerKind::End, true).resumeAtEnd);
}

}  // namespace
