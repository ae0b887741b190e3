/*
 * Decisions for the preview without a window, each returned as a value the window applies: the
 * filter text, the slider range and seeks, and how position, state and phase events change the
 * controls. Slider values are whole seconds of a duration in millionths of a second, so
 * PreviewSliderMaximum, ReactToPosition and SliderSeek share that unit and must stay in step.
 */
#include "converter/editing/PreviewRules.h"

#include "common/TimeText.h"
#include "converter/editing/TrimTrackRules.h"

#include <algorithm>

namespace converter::editing {

QString PreviewFilterText(int brightness, int contrast, int hue, int saturation, const LiveTokens& live,
                          int degree, int barRows, const CropAmounts& m)
{
    // The colour stages come first, each with its fixed values and the tokens of its live values,
    // so the padding added after them stays black.
    QString text = QStringLiteral("nativeeq=%1:%2:%3:%4, nativehue=%5:%6:%7:%8")
                       .arg(brightness)
                       .arg(contrast)
                       .arg(live.brightness)
                       .arg(live.contrast)
                       .arg(hue)
                       .arg(saturation)
                       .arg(live.hue)
                       .arg(live.saturation);
    // barRows go above and barRows below: with 60 rows the picture grows by 120 and is placed 60
    // rows down.
    if (barRows > 0)
        text += QStringLiteral(", pad=iw:ih+%1:0:%2:black").arg(2 * barRows).arg(barRows);
    // Margins pad after the bars and place the picture at their left and top; a left and right
    // margin of 8 each widen it by 16.
    if (m.any())
        text += QStringLiteral(", pad=iw+%1:ih+%2:%3:%4:black")
                    .arg(m.left + m.right)
                    .arg(m.top + m.bottom)
                    .arg(m.left)
                    .arg(m.top);
    // Only transpose 1 and 2 are passed on; any other degree adds no rotation.
    if (degree == 1 || degree == 2)
        text += QStringLiteral(", transpose=%1").arg(degree);
    return text;
}

int PreviewSliderMaximum(int64_t duration)
{
    const int64_t seconds = duration / 1000000;
    // A duration of 5.5 seconds gives 5. Anything under a second gives 1, so the slider always has
    // a range, and lengths beyond INT32_MAX seconds are capped.
    return seconds < 1 ? 1 : int(std::min<int64_t>(seconds, INT32_MAX));
}

double PreviewAspect(int aspectIndex)
{
    switch (aspectIndex) {
    case 1: return 4.0 / 3.0;
    case 2: return 16.0 / 9.0;
    case 3: return 1.85;
    case 4: return 2.35;
    default: return 0;
    }
}

PositionView ReactToPosition(int64_t position, int64_t duration, int sliderMaximum, int sliderValue,
                             bool trackChanging, bool mouseDown)
{
    PositionView v;
    v.label = common::GetTimeStr(1, position < 0 ? 0 : position) + QLatin1Char('/') +
              common::GetTimeStr(1, duration < 0 ? 0 : duration);
    int value = sliderValue;
    // The slider follows playback only while it is not being dragged and the length is known.
    // Otherwise sliderValue stays -1, and the thumb is placed from the slider's own value.
    if (!trackChanging && !mouseDown && position >= 0 && duration > 0) {
        // A position of 75.4 seconds becomes 75, clamped into 0..maximum.
        value = int(std::clamp<int64_t>(position / 1000000, 0, std::max(sliderMaximum, 1)));
        v.sliderValue = value;
    }
    v.thumbLeft = ThumbLeftForValue(value, sliderMaximum);
    return v;
}

StateView ReactToState(media::TPlayState state)
{
    StateView v;
    switch (state) {
    case media::TPlayState::psPause:
    case media::TPlayState::psStep:
        v.hintKey = QStringLiteral("PlayHint");
        break;
    case media::TPlayState::psStop:
        v.hintKey = QStringLiteral("PlayHint");
        v.repaint = true;
        break;
    case media::TPlayState::psEnd:
        v.hintKey = QStringLiteral("PlayHint");
        v.rewindAndPause = true;
        break;
    case media::TPlayState::psPlay:
    case media::TPlayState::psResume:
        v.showPause = true;
        v.hintKey = QStringLiteral("PausePreHint");
        break;
    }
    return v;
}

PlayAction DecidePlay(bool playShowsPause, bool playerOpen, bool playerPaused)
{
    // A closed player always opens again. An open one toggles only when the button shows pause or
    // the player is paused, so an open but stopped player is also reopened.
    return playerOpen && (playShowsPause || playerPaused) ? PlayAction::TogglePause : PlayAction::Open;
}

Readiness ReadinessOf(PreviewPhase phase)
{
    Readiness r;
    switch (phase) {
    case PreviewPhase::Closed:
        r.dialogButtons = true;
        r.playStop = true;
        break;
    case PreviewPhase::Loading:
        r.waitPicture = true;
        break;
    case PreviewPhase::Ready:
        r.previewArea = r.playStop = r.dialogButtons = true;
        break;
    case PreviewPhase::Failed:
        r.dialogButtons = true;
        r.playStop = true;   // Play tries the file again
        r.message = true;
        break;
    }
    return r;
}

int64_t SliderSeek(int64_t duration, int value, int maximum)
{
    if (maximum < 1 || duration <= 0)
        return 0;
    // Clamps the value, then multiplies before dividing in 64 bits. Value 30 of maximum 120 on a
    // 600-second duration seeks to 150 seconds.
    return duration * int64_t(std::clamp(value, 0, maximum)) / int64_t(maximum);
}

}  // namespace converter::editing
