#pragma once
// Decisions of the main window's preview player: what Play does for the focused task, how the
// controls follow the player's state and position events, where the slider seeks. The window
// applies each result to its controls.

#include "converter/queue/model/TaskTree.h"
#include "platform/media/player/Player.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace converter {

struct PlayDecision {
    enum class Action {
        RefuseMergedDvd,   // a merged item with DVD titles: the "MergeHasDVDPlayInfo" message
        TogglePause,       // playing or paused: pause or resume
        Open,              // open fileName in the player
        NothingToOpen,     // a picture read as a sequence: no preview, Play stays usable
    };
    Action action = Action::NothingToOpen;
    bool writeMergeScript = false;   // a merged item: its merge script is written for slot 0 first
    bool applyAudioTrack = false;    // a media file: its chosen audio track is applied after the open
    QString fileName;                // the task settings' FileName
    QString inputOptions;            // "-f avs" for a script
    // What the preview draws on the shown picture: a DVD title's own chosen subtitle (its input
    // text, for PreviewSubtitles), else empty.
    QString subtitleDocument;
};

// btnPlayClick for the focused task: playShowsPause is the Play button's pause picture.
PlayDecision DecidePlay(const TMyRec& task, bool playShowsPause, bool playerPaused);

// What the preview draws on the shown picture of a task: a DVD title's own chosen subtitle
// (its input text, for PreviewSubtitles), else empty.
QString PreviewSubtitleOf(const TMyRec& task);

struct PreviewContext {
    bool hasFocusedNode = false;
    bool previewOpening = false;
    int selectedCount = 0;
    int focusedKind = -1;
    bool converting = false;
};

// Play is usable after a pause or stop: no open in progress, one node, not a DVD disc, no run.
bool PlayEnabledAfterPause(const PreviewContext& c);

struct StateReaction {
    bool stopPreview = false;                 // no focused node: StopPreview after disabling
    std::optional<bool> playEnabled, stopEnabled, snapshotEnabled;
    int playPicture = -1;                     // 0 play, 1 pause, -1 unchanged
    QString hintKey;                          // [Hint] key of Play, empty: unchanged
    bool previewOpened = false;               // PreviewOpened := true
    bool previewStopped = false;              // PreviewStoped := true
    bool resetTimeAndSlider = false;          // "00:00 / 00:00", slider 0 repainted at once
    bool rewindAndPause = false;              // seek to the start (any frame), toggle pause
};

StateReaction ReactToState(media::TPlayState state, const PreviewContext& c);

struct PositionReaction {
    bool act = false;                         // false: the event changes nothing
    QString label;                            // Label1
    int sliderValue = -1;                     // -1: leave the slider
    bool stopPreview = false;
};

// focusedId: the focused task's Id, or nothing without a focused task.
PositionReaction ReactToPosition(int64_t position, int64_t duration, int sliderMaximum, bool mouseDown,
                                 bool userMove, const std::optional<QString>& focusedId, const QString& playId);

// The position a slider value stands for (64-bit arithmetic).
int64_t SliderSeekPosition(int64_t duration, int value, int maximum);

}  // namespace converter
