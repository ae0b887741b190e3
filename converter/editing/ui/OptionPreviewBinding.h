#pragma once
// Puts the preview into the editing dialog: the player panel into PanelPreview, the time track
// with play, stop and the time into PanelTrack, and binds the two both ways.
//
// Contract (UI thread):
// - The preview reads the dialog's live colour values and runs the dialog's PreviewHooks; the
//   hooks' switches, vertical flip and aspect follow previewSettingsChanged and the controls,
//   rotation and the subtitle style follow replayRequested.
// - Showing the dialog clears the preview and starts it after 500 ms (at the trim start when
//   trimming is on); hiding it stops the preview. Entering a trim time box pauses it.
// - The first position after each open, and every move of the picture in the panel (a new
//   shape), place the dialog's rectangles (previewPlaced).
// - The picture is shown at the shape the output is written at: a crop without bars stretches
//   it as the output does (PreviewDisplayAspect), once the crop rests.
// - While the preview loads, Finish, Cancel, Save as default and Apply to All wait; a preview
//   that fails gives them back with its reason on the panel.
// - Dragging a trim marker writes its box; releasing it applies the box as if it was left.
//   A trim window typed or taken from a clip moves the markers.
// - The preview plays the task's source or a preview script (GetPreviewFileName); the marks a
//   script decides stay with the preview for the next script of the same showing, never with
//   the task, so Cancel leaves the task as it was. It plays the task's own audio choice.

#include "converter/queue/scripts/ScriptFiles.h"
#include "converter/queue/scripts/TaskScript.h"

#include <functional>

namespace converter::editing {

class OptionPreview;
class TfrmOption;

struct PreviewServices {
    TaskScriptSettings scriptSettings;    // program folder and subtitle style files
    ScriptFiles* scriptFiles = nullptr;   // the program's script numbering; none: no scripts
    std::function<bool()> hideOwnSubtitles;
};

// The preview, owned by the dialog's preview area.
OptionPreview* AttachPreview(TfrmOption& dialog, PreviewServices services);

}  // namespace converter::editing
