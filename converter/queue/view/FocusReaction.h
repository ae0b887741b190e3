#pragma once
// How the controls around the task list follow the focused and selected nodes
// (vsttreeFocusChanged, vsttreeChange and vsttreeClick without a selection). The window
// applies the result to its buttons and combos.

#include "converter/queue/model/TaskTree.h"

#include <vector>

namespace converter {

struct ListContext {
    bool converting = false;
    bool previewOpening = false;
};

struct ListControlState {
    enum class Combos {
        Keep,          // leave the audio and subtitle combos as they are
        FromTitle,     // fill both from the DVD title record
        FromAudioList, // fill the audio combo from the task's audio list
        Clear,         // clear and disable both combos and the deinterlace box
    };
    bool addSubtitleVisible = true;     // btnAddSubtitieFile; cboSubtitle shows when it is hidden
    bool addSubtitleEnabled = false;
    bool deinterlaceVisible = false;    // chkDeinterlace
    bool playEnabled = false;
    bool editEnabled = false;           // EditAllowed
    bool removeEnabled = true;
    bool stopSelectedEnabled = false;   // StopSelectedEnabled
    bool resetPreview = false;          // outside a run: DVD preview reset, player stopped
    bool clearFocus = false;
    bool clearCanMerge = false;
    Combos combos = Combos::Keep;
    // The profile combos follow the focused task (-1: leave them).
    int profileCategory = -1;
    int profileIndex = -1;
};

// The focused node changed (focused may be null).
ListControlState FocusChanged(const TaskNode* focused, const std::vector<TaskNode*>& selected,
                              const ListContext& context);
// A click on the list: with nothing selected everything that needs a node is switched off.
ListControlState ClickedWithoutSelection();

}  // namespace converter
