#pragma once
// When the main window's commands may be used, one rule each, without a window. Every place
// that enables a command asks its rule; the window only applies the answer to its button,
// menu item and popup item.

#include "converter/queue/model/TaskTree.h"

#include <vector>

namespace converter {

// A node the editing dialog can open: not a DVD disc, not a merged item, not an input of a
// merged item and not a clip of a trimmed item.
bool IsEditableNode(const TMyRec& rec);
// Edit (and both "File information" entries): exactly one node selected, that node editable,
// no run. Edit opens the selected node, so the selection decides, not the focus.
bool EditAllowed(const std::vector<TaskNode*>& selected, bool converting);

// Start: some node is checked and no run is going.
bool StartAllowed(const TaskTree& tree, bool converting);
// Remove: something selected, no run.
bool RemoveAllowed(const std::vector<TaskNode*>& selected, bool converting);
// Clear: the list has nodes, no run.
bool ClearAllowed(const TaskTree& tree, bool converting);
// Pause and Resume: only while a run is going.
bool PauseAllowed(bool converting);

// The Merge button, its arrow part and the popup item Merge: at least two media files or DVD
// titles outside merged items (GetLineCount), no run.
bool MergeButtonAllowed(const TaskTree& tree, bool converting);
// The selection may be merged (CanMerge): two or more nodes selected, no run, none of them a
// DVD disc, merged item or trimmed item.
bool CanMergeSelection(const std::vector<TaskNode*>& selected, bool converting);

// Stop Selected: during a run, when every selected task is in a slot.
bool StopSelectedEnabled(const std::vector<TaskNode*>& selected, bool converting);

// Commands that open a window or page of their own, one rule for all: the preferences and
// the profile editor (it changes the tasks' profiles) wait for the end of a run, a check for
// updates for the one going, each web page for an address the address rule permits.
struct WindowCommands {
    bool options = false;          // btnOptions: the preferences dialog
    bool profileSettings = false;  // btnSettings: the profile editor
    bool checkForUpdates = false;  // menuCheckforupdates
    bool helpContent = false;      // menuHelpcontent
    bool support = false;          // menuSupport
    bool productPage = false;      // menuProductPage
};
// The pages whose addresses the address rule permits.
struct WebPagesPermitted {
    bool help = false;
    bool support = false;
    bool productPage = false;
};
WindowCommands WindowCommandsAllowed(bool converting, const WebPagesPermitted& pages, bool updateChecking);

}  // namespace converter
