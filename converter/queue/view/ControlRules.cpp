/*
 * Decides from the run flag, the task tree and the selected nodes whether each main-window command
 * may be used. The functions are pure: they keep no state and change nothing, so the answer
 * depends only on the arguments. Some rules build on others: EditAllowed on IsEditableNode,
 * StartAllowed on AnyNodeChecked, and MergeButtonAllowed on GetLineCount from the task list logic.
 */
#include "converter/queue/view/ControlRules.h"

#include "converter/queue/run/RunTasks.h"
#include "converter/queue/view/TaskListLogic.h"

#include <algorithm>

namespace converter {

// Only the update check looks at updateChecking; the web-page flags are copied unchanged. Example:
// converting=true, updateChecking=false gives options and profileSettings false and
// checkForUpdates true.
WindowCommands WindowCommandsAllowed(bool converting, const WebPagesPermitted& pages, bool updateChecking)
{
    WindowCommands c;
    c.options = !converting;
    c.profileSettings = !converting;
    c.checkForUpdates = !updateChecking;
    c.helpContent = pages.help;
    c.support = pages.support;
    c.productPage = pages.productPage;
    return c;
}

bool IsEditableNode(const TMyRec& rec)
{
    return rec.ImageIndex != TaskKind::DvdDisc && rec.ImageIndex != TaskKind::MergedItem && !rec.Merged
           && !rec.Trimed;
}

bool EditAllowed(const std::vector<TaskNode*>& selected, bool converting)
{
    // A null first entry gives false instead of being dereferenced. Two selected nodes give false
    // even when both are editable.
    return !converting && selected.size() == 1 && selected.front() && IsEditableNode(selected.front()->data());
}

bool StartAllowed(const TaskTree& tree, bool converting)
{
    return !converting && AnyNodeChecked(tree);
}

bool RemoveAllowed(const std::vector<TaskNode*>& selected, bool converting)
{
    return !converting && !selected.empty();
}

bool ClearAllowed(const TaskTree& tree, bool converting)
{
    return !converting && tree.hasNodes();
}

bool PauseAllowed(bool converting)
{
    return converting;
}

bool MergeButtonAllowed(const TaskTree& tree, bool converting)
{
    return !converting && GetLineCount(tree) >= 2;
}

bool CanMergeSelection(const std::vector<TaskNode*>& selected, bool converting)
{
    if (selected.size() < 2 || converting)
        return false;
    // Only the kind is tested here. The Merged and Trimed flags that IsEditableNode uses are not
    // consulted.
    return std::none_of(selected.begin(), selected.end(), [](const TaskNode* node) {
        const int kind = node->data().ImageIndex;
        return kind == TaskKind::DvdDisc || kind == TaskKind::MergedItem || kind == TaskKind::TrimmedClips;
    });
}

bool StopSelectedEnabled(const std::vector<TaskNode*>& selected, bool converting)
{
    // TaskIndex >= 0 marks a task in a slot. The empty() test matters because all_of over an empty
    // range is true.
    return converting && !selected.empty()
           && std::all_of(selected.begin(), selected.end(),
                          [](const TaskNode* node) { return node->data().TaskIndex >= 0; });
}

}  // namespace converter
