// How Play, the player's states and its position events drive the preview's controls.

#include "converter/queue/preview/PreviewPlayerLogic.h"

#include <gtest/gtest.h>

using namespace converter;
using media::TPlayState;

namespace {

// Builds a task record of the given kind and file type, with the id Task1 and an OutFileSet whose
// FileName is the file Play is expected to open. The record is returned by move, since it owns its
// OutFileSet through a unique_ptr.
TMyRec task(int kind, int fileType = 1, const QString& file = QStringLiteral("/m/a.mp4"))
{
    TMyRec r;
    r.ImageIndex = kind;
    r.FileType = uint8_t(fileType);
    r.Id = QStringLiteral("Task1");
    r.OutFileSet = std::make_unique<TOutFileSet>();
    r.OutFileSet->FileName = file;
    return r;
}

// A DVD title text left open at SubtitleID=, so each case appends its own subtitle id and
// DisableVideo flag.
const QString kTitle = QStringLiteral("opendvd:/d/|Title=1,FromChapter=1,ToChapter=2,AudioID=128,SubtitleID=");

}  // namespace

TEST(PreviewPlay, WhatPlayDoesForEachTask)
{
    using A = PlayDecision::Action;
    // One row per task: the record, the two button states passed to DecidePlay, and what the
    // decision should hold.
    struct Case {
        const char* name;
        TMyRec rec;
        bool showsPause, paused;
        A action;
        bool mergeScript, audioTrack;
        const char* options;
        bool subtitle = false;   // a DVD title's own subtitle is drawn on the shown picture
    };
    // mergedDvd is built apart because MergeHasDVDs must be set before it is moved into the array;
    // a TMyRec holds a unique_ptr and cannot be copied.
    TMyRec mergedDvd = task(TaskKind::MergedItem);
    mergedDvd.MergeHasDVDs = true;
    Case cases[] = {
        {"media file", task(TaskKind::MediaFile), false, false, A::Open, false, true, ""},
        {"playing: pause", task(TaskKind::MediaFile), true, false, A::TogglePause, false, false, ""},
        {"paused: resume", task(TaskKind::MediaFile), false, true, A::TogglePause, false, false, ""},
        {"DVD title", task(TaskKind::DvdTitle, 1, kTitle + "0,DisableVideo=0"), false, false, A::Open, false, false, ""},
        {"DVD title with its subtitle", task(TaskKind::DvdTitle, 1, kTitle + "32,DisableVideo=0"), false, false, A::Open,
         false, false, "", true},
        {"DVD title's subtitle without pictures", task(TaskKind::DvdTitle, 1, kTitle + "32,DisableVideo=1"), false,
         false, A::Open, false, false, ""},
        {"script", task(TaskKind::MediaFile, 1, "/t/~temp0.AVS"), false, false, A::Open, false, true, "-f avs"},
        {"merged", task(TaskKind::MergedItem), false, false, A::Open, true, false, ""},
        {"merged with DVD", std::move(mergedDvd), false, false, A::RefuseMergedDvd, false, false, ""},
        // A picture read as a sequence is not opened, and nothing waits for an open.
        {"file type 2", task(TaskKind::MediaFile, 2), false, false, A::NothingToOpen, false, false, ""},
    };
    // Rows are read by reference, since a Case cannot be copied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayDecision d = DecidePlay(c.rec, c.showsPause, c.paused);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.writeMergeScript, c.mergeScript);
        // File name, audio track, input options and subtitle document are compared only for Open;
        // other actions leave them unchecked. Subtitle id 32 with DisableVideo=0 is the only case
        // expecting the file name as subtitle document, and the .AVS script is the only one with
        // -f avs.
        if (d.action == A::Open) {
            EXPECT_EQ(d.fileName, c.rec.OutFileSet->FileName);
            EXPECT_EQ(d.applyAudioTrack, c.audioTrack);
            EXPECT_EQ(d.inputOptions, QString::fromLatin1(c.options));
            EXPECT_EQ(d.subtitleDocument, c.subtitle ? d.fileName : QString());
        }
    }
}

TEST(PreviewPlay, ControlsFollowThePlayerStates)
{
    PreviewContext c;
    c.hasFocusedNode = true;
    c.selectedCount = 1;
    c.focusedKind = TaskKind::MediaFile;

    // Playing or resuming shows picture 1 with the pause hint; pausing shows picture 0 with the
    // play hint.
    StateReaction r = ReactToState(TPlayState::psPlay, c);
    EXPECT_EQ(r.playEnabled, true);
    EXPECT_EQ(r.stopEnabled, true);
    EXPECT_EQ(r.snapshotEnabled, true);
    EXPECT_EQ(r.playPicture, 1);
    EXPECT_EQ(r.hintKey, "PausePreHint");
    EXPECT_EQ(ReactToState(TPlayState::psResume, c).playPicture, 1);

    r = ReactToState(TPlayState::psPause, c);
    EXPECT_EQ(r.playPicture, 0);
    EXPECT_EQ(r.hintKey, "PlayHint");
    EXPECT_EQ(r.stopEnabled, true);
    EXPECT_EQ(r.playEnabled, true);

    // Stop and end both mark the preview opened and reset time and slider. Stop also marks it
    // stopped, while end rewinds and pauses instead.
    r = ReactToState(TPlayState::psStop, c);
    EXPECT_TRUE(r.previewOpened && r.previewStopped && r.resetTimeAndSlider);
    EXPECT_FALSE(r.rewindAndPause);
    EXPECT_EQ(r.stopEnabled, false);
    EXPECT_EQ(r.snapshotEnabled, false);

    r = ReactToState(TPlayState::psEnd, c);
    EXPECT_TRUE(r.previewOpened && r.resetTimeAndSlider && r.rewindAndPause);
    EXPECT_FALSE(r.previewStopped);

    // A single step disables Play and Stop and leaves time and slider alone.
    r = ReactToState(TPlayState::psStep, c);
    EXPECT_FALSE(r.playEnabled || r.stopEnabled || r.resetTimeAndSlider);

    // Play after a pause or stop stays off during a run, for two nodes, a disc or an open.
    for (auto change : std::vector<std::function<void(PreviewContext&)>>{
             [](PreviewContext& x) { x.converting = true; }, [](PreviewContext& x) { x.selectedCount = 2; },
             [](PreviewContext& x) { x.focusedKind = TaskKind::DvdDisc; },
             [](PreviewContext& x) { x.previewOpening = true; }}) {
        // Each change is made to a copy of c, so exactly one condition differs from the base
        // context at a time.
        PreviewContext d = c;
        change(d);
        EXPECT_EQ(ReactToState(TPlayState::psPause, d).playEnabled, false);
        EXPECT_EQ(ReactToState(TPlayState::psStop, d).playEnabled, false);
    }

    // Losing the focused node while playing asks to stop the preview and turns Play and Snapshot
    // off.
    c.hasFocusedNode = false;
    r = ReactToState(TPlayState::psPlay, c);
    EXPECT_TRUE(r.stopPreview);
    EXPECT_EQ(r.playEnabled, false);
    EXPECT_EQ(r.snapshotEnabled, false);
}

TEST(PreviewPlay, PositionEventsMoveTheSliderAndStopForAnotherTask)
{
    const std::optional<QString> same = QStringLiteral("Task1");
    // Position 30 s of 120 s, both in microseconds, on a slider range of 320 gives 30 / 120 × 320
    // = 80 and the label 00:30 / 02:00.
    PositionReaction r = ReactToPosition(30000000, 120000000, 320, false, false, same, QStringLiteral("Task1"));
    EXPECT_TRUE(r.act);
    EXPECT_EQ(r.label, "00:30 / 02:00");
    EXPECT_EQ(r.sliderValue, 80);
    EXPECT_FALSE(r.stopPreview);
    // Dragging, a pressed button or an unknown duration leave the slider alone.
    EXPECT_EQ(ReactToPosition(30000000, 120000000, 320, true, false, same, "Task1").sliderValue, -1);
    EXPECT_EQ(ReactToPosition(30000000, 120000000, 320, false, true, same, "Task1").sliderValue, -1);
    // A zero duration yields -1, the value that leaves the slider where it is.
    EXPECT_EQ(ReactToPosition(30000000, 0, 320, false, false, same, "Task1").sliderValue, -1);
    // Long files: 64-bit arithmetic.
    EXPECT_EQ(ReactToPosition(int64_t(5) * 3600000000, int64_t(10) * 3600000000, 320, false, false, same, "Task1")
                  .sliderValue,
              160);
    // An event for Task1 while Task2 is focused asks the preview to stop.
    EXPECT_TRUE(ReactToPosition(0, 1000000, 320, false, false, QStringLiteral("Task2"), "Task1").stopPreview);
    // With no focused task the event does nothing at all.
    r = ReactToPosition(1000000, 2000000, 320, false, false, std::nullopt, "Task1");
    EXPECT_FALSE(r.act);
    EXPECT_FALSE(r.stopPreview);

    // Seeking reverses the mapping: 160 of 320 on a three-hour duration is half of it, 5 400 000
    // 000 µs.
    EXPECT_EQ(SliderSeekPosition(int64_t(3) * 3600000000, 160, 320), int64_t(3) * 1800000000);
    // A slider range of 0 gives position 0 instead of dividing by zero.
    EXPECT_EQ(SliderSeekPosition(1000000, 5, 0), 0);
}
