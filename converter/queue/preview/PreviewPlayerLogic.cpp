/*
 * Decides the preview player's reactions as plain values for the window to apply: what Play does
 * for a task, how the controls follow each player state and position event, and which position a
 * slider value seeks to. Nothing here touches the player. DecidePlay and ReactToState both read
 * PlayEnabledAfterPause's rule through a PreviewContext the window fills in.
 */
#include "converter/queue/preview/PreviewPlayerLogic.h"

#include "common/TimeText.h"
#include "converter/queue/scripts/TaskScript.h"

namespace converter {

PlayDecision DecidePlay(const TMyRec& task, bool playShowsPause, bool playerPaused)
{
    PlayDecision d;
    // A merged item with DVD titles is refused before the pause check, so even a playing preview
    // is not toggled. Other merged items keep writeMergeScript set when the result is a pause
    // toggle.
    if (task.ImageIndex == TaskKind::MergedItem) {
        if (task.MergeHasDVDs) {
            d.action = PlayDecision::Action::RefuseMergedDvd;
            return d;
        }
        d.writeMergeScript = true;
    }
    // While the button shows pause or the player is paused, Play only toggles and opens nothing
    // new.
    if (playShowsPause || playerPaused) {
        d.action = PlayDecision::Action::TogglePause;
        return d;
    }
    // A picture read as a sequence is not previewed; the preview must not stay "opening".
    if (task.FileType == 2 || !task.OutFileSet) {
        d.action = PlayDecision::Action::NothingToOpen;
        return d;
    }
    d.action = PlayDecision::Action::Open;
    d.fileName = task.OutFileSet->FileName;
    // A script source needs the "-f avs" input option to be opened.
    if (d.fileName.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive))
        d.inputOptions = QStringLiteral("-f avs");
    d.applyAudioTrack = task.ImageIndex == TaskKind::MediaFile;
    d.subtitleDocument = PreviewSubtitleOf(task);
    return d;
}

QString PreviewSubtitleOf(const TMyRec& task)
{
    return task.OutFileSet && OwnDvdSubtitle(*task.OutFileSet) ? task.OutFileSet->FileName : QString();
}

bool PlayEnabledAfterPause(const PreviewContext& c)
{
    return !c.previewOpening && c.selectedCount == 1 && c.focusedKind != TaskKind::DvdDisc && !c.converting;
}

StateReaction ReactToState(media::TPlayState state, const PreviewContext& c)
{
    using media::TPlayState;
    StateReaction r;
    // Without a focused node every control is disabled whatever the state, and the preview is
    // stopped.
    if (!c.hasFocusedNode) {
        r.playEnabled = r.stopEnabled = r.snapshotEnabled = false;
        r.stopPreview = true;
        return r;
    }
    switch (state) {
    case TPlayState::psPlay:
    case TPlayState::psResume:
        r.playEnabled = r.stopEnabled = r.snapshotEnabled = true;
        r.playPicture = 1;
        r.hintKey = QStringLiteral("PausePreHint");
        break;
    case TPlayState::psPause:
        r.playPicture = 0;
        r.hintKey = QStringLiteral("PlayHint");
        r.stopEnabled = r.snapshotEnabled = true;
        r.playEnabled = PlayEnabledAfterPause(c);
        break;
    // A step changes nothing: the optionals stay unset and playPicture stays -1.
    case TPlayState::psStep:
        break;
    case TPlayState::psStop:
    case TPlayState::psEnd:
        r.previewOpened = true;
        r.previewStopped = state == TPlayState::psStop;
        r.stopEnabled = r.snapshotEnabled = false;
        r.playEnabled = PlayEnabledAfterPause(c);
        r.playPicture = 0;
        r.hintKey = QStringLiteral("PlayHint");
        r.resetTimeAndSlider = true;
        // Stop and end reset the same way, but only the end rewinds and pauses so that the picture
        // stays shown. Only an explicit stop sets previewStopped.
        r.rewindAndPause = state == TPlayState::psEnd;
        break;
    }
    return r;
}

PositionReaction ReactToPosition(int64_t position, int64_t duration, int sliderMaximum, bool mouseDown,
                                 bool userMove, const std::optional<QString>& focusedId, const QString& playId)
{
    PositionReaction r;
    if (!focusedId)
        return r;  // nothing focused: nothing to follow
    r.act = true;
    // The label is written for every event with a focused task, even when the slider is left
    // alone.
    r.label = common::GetTimeStr(0, position) + QStringLiteral(" / ") + common::GetTimeStr(0, duration);
    if (position >= 0 && duration > 0 && !mouseDown && !userMove)
        r.sliderValue = int(int64_t(sliderMaximum) * position / duration);
    // A focused task other than the one playing stops the preview.
    r.stopPreview = *focusedId != playId;
    return r;
}

int64_t SliderSeekPosition(int64_t duration, int value, int maximum)
{
    // A zero maximum would divide by zero, so the seek goes to the start.
    if (maximum <= 0)
        return 0;
    // This reverses the slider mapping: a duration of 120,000, a value of 250 and a maximum of
    // 1000 give 30,000.
    return duration * int64_t(value) / int64_t(maximum);
}

}  // namespace converter
