#pragma once
// Applying the chosen output profile to the selected tasks (the profile combo's change and
// the profile editor's OK), without the window: the window passes its state and the
// selected nodes and repaints what comes back.

#include "converter/queue/model/TaskTree.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace converter {

class ProfileCatalog;

struct ProfileApplyState {
    bool converting = false;          // a run is going: profiles are not changed
    bool profileComboHasFocus = false;// the user chose in one of the two combos
    bool editorAsked = false;         // the profile editor stored the line in the task itself
    bool startEnabled = false;
    QString outputFolder;             // the output folder text of edOutPath
};

struct ProfileApplyResult {
    bool applied = false;
    // The tasks whose chosen audio line the new profile refuses, each put back on its list's
    // first line: one text a task, naming its source and the refusal; and the tasks.
    QStringList audioRefusals;
    std::vector<TaskNode*> audioReset;
};

// What cbxProfile2Change does: for each selected node in tree order that is a task (not a
// DVD disc) and not an input of a merged item, takes the chosen profile line (unless the
// editor already stored one), the combo indexes, the extension, the size estimate and a
// unique output name with the new extension.
ProfileApplyResult ApplyChosenProfile(TaskTree& tree, const std::vector<TaskNode*>& selected,
                                      const ProfileCatalog& catalog,
                                      const ProfileApplyState& state);

// Whether a node takes a profile or edits given to every task ("Apply to All"): a task of any
// kind but a DVD disc that is not an input inside a merged item.
bool TakesApplyToAll(const TaskNode& node);

// Gives one task a profile line with its two indexes: the extension, the size estimate and
// its output name (folder + old base name + new extension, unique against disk and list). Its
// chosen audio line is checked against the profile as at the choice; the text of a refusal
// (which put the task back on its first line) is returned, else an empty text.
QString ApplyProfileToTask(TaskTree& tree, TaskNode& node, const QString& line, int category, int profile,
                           const QString& outputFolder);

// SettingsApplyToAll: the profile editor's line given to every task that takes it; gives how
// many took it, and the audio refusals met into audioRefusals when given.
int SettingsApplyToAll(TaskTree& tree, const QString& line, int category, int profile,
                       const QString& outputFolder, QStringList* audioRefusals = nullptr);

// A new task's settings: the edit defaults and the chosen profile with its two indexes.
std::unique_ptr<TOutFileSet> NewOutFileSet(const TEditDefaults& defaults,
                                           const ProfileCatalog& catalog);

// The estimated output size text of a profile for an input length in microseconds.
QString EstimatedOutputSize(const TOutputProfileOptions& profile, double inputLengthMicroseconds);

// The profile editor (btnSettingsClick) as the window opens it: the editor gets both
// indexes, the focused task's settings (or none) and reports what was chosen on OK.
struct ProfileEditorRequest {
    int categoryIndex = -1;
    int profileIndex = -1;
    bool emptyOpenMode = true;          // no task can be edited
    TOutFileSet* outFileSet = nullptr;  // the focused task's settings when one can be edited
};
struct ProfileEditorResult {
    bool accepted = false;
    int categoryIndex = -1;
    int profileIndex = -1;
};
using ProfileEditorRunner = std::function<ProfileEditorResult(const ProfileEditorRequest&)>;

// Shows the editor through runner; on OK takes over its choice and applies the profile to
// the selection as the editor asked. Does nothing without a runner.
ProfileApplyResult OpenProfileEditor(TaskTree& tree, const std::vector<TaskNode*>& selected,
                                     ProfileCatalog& catalog, ProfileApplyState state,
                                     TaskNode* focused, bool editEnabled,
                                     const ProfileEditorRunner& runner);

}  // namespace converter
