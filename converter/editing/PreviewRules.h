#pragma once
// Decisions of the editing dialog's preview without a window: the filter text the player gets,
// the slider's range, what a position or state event changes, what Play does and what the
// dialog offers while the preview loads, plays or has failed. The preview applies each result.

#include "converter/editing/CropFrame.h"
#include "platform/media/player/Player.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace converter::editing {

// Tokens of the live values the colour stages read at every frame (0: none).
struct LiveTokens {
    int64_t brightness = 0, contrast = 0, hue = 0, saturation = 0;
};

// "nativeeq=b:c:tb:tc, nativehue=h:s:th:ts", then black bars of barRows above and below and the
// margins around (after the colour, which never reaches them), then ", transpose=d" for a
// rotation 1 or 2.
QString PreviewFilterText(int brightness, int contrast, int hue, int saturation, const LiveTokens& live,
                          int degree, int barRows = 0, const CropAmounts& margins = {});

// The position slider counts whole seconds; a clip shorter than a second still gets 1.
int PreviewSliderMaximum(int64_t duration);

// The display aspect of the Norm page's aspect item (0: the file's own).
double PreviewAspect(int aspectIndex);

// What a position event changes.
struct PositionView {
    QString label;            // "current/duration"
    int sliderValue = -1;     // -1: leave the slider (being dragged, unknown length)
    int thumbLeft = -1;       // the position marker's left, -1: unchanged
};
PositionView ReactToPosition(int64_t position, int64_t duration, int sliderMaximum, int sliderValue,
                             bool trackChanging, bool mouseDown);

// What a state event changes.
struct StateView {
    bool showPause = false;        // the play button shows its pause picture
    QString hintKey;               // [Hint] key of the play button
    bool repaint = false;          // stopped: the panel is cleared
    bool rewindAndPause = false;   // end reached: slider 0, back to the start, paused
};
StateView ReactToState(media::TPlayState state);

// Play button: toggle pause while something is open and playing or paused, else open.
enum class PlayAction { TogglePause, Open };
PlayAction DecidePlay(bool playShowsPause, bool playerOpen, bool playerPaused);

// The preview's phase and what the dialog offers in it (SetPreviewReady).
enum class PreviewPhase { Closed, Loading, Ready, Failed };
struct Readiness {
    bool previewArea = false;   // the panel, slider and markers
    bool playStop = false;
    bool dialogButtons = false; // Cancel, Finish, Save as default, Apply to All
    bool waitPicture = false;
    bool message = false;       // the reason the preview failed is shown over the panel
};
// A preview that failed leaves a message and a dialog that can still be finished or cancelled,
// as without any preview.
Readiness ReadinessOf(PreviewPhase phase);

// The seek a slider value stands for (64-bit arithmetic; a maximum below 1 seeks to 0).
int64_t SliderSeek(int64_t duration, int value, int maximum);

}  // namespace converter::editing
