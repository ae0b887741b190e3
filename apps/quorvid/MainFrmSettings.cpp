// The profile editor and the preferences dialog, opened from the main window.

#include "apps/quorvid/MainFrm.h"

#include "common/ProfileScramble.h"
#include "converter/editing/ProfileEditorModel.h"
#include "converter/editing/ui/MainSetFrm.h"
#include "converter/editing/ui/SettingsFrm.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/profiles/ProfileApply.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/os/ThreadPriority.h"
#include "platform/ui/PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace quorvid {

using converter::uiText;

// The file name is appended directly to dataFolder, so dataFolder must already end with a
// separator for the profile file to land inside it.
QString TfrmMain::userProfileFile() const
{
    return env_.dataFolder + QLatin1String(converter::kProfileDataFileName);
}

void TfrmMain::btnSettingsClick()
{
    // The editor is refused while a conversion runs or before the profile catalog exists; nothing
    // is changed then.
    if (!catalog_ || Converting)
        return;
    // A snapshot of the window's state that OpenProfileEditor uses to decide what it may apply to
    // the tasks.
    converter::ProfileApplyState state;
    state.converting = Converting;
    state.startEnabled = btnStart->isEnabled();
    state.outputFolder = edOutPath->text();
    // The tasks that "Apply to All" put back on their first audio line, told after the editor.
    QStringList refusedByApplyToAll;
    // OpenProfileEditor calls this runner to show the editor. It builds a model over the catalog
    // and the user profile file, runs the dialog modally, and returns whether OK closed it along
    // with the category and profile chosen. The runner captures refusedByApplyToAll by reference,
    // so it is only valid while this method runs.
    const auto runner = [this, &refusedByApplyToAll](const converter::ProfileEditorRequest& request) {
        converter::editing::ProfileEditorSetup setup;
        setup.main = catalog_;
        setup.userFile = userProfileFile();
        setup.key = common::ProfileScrambleKey();
        setup.userSection = uiText(QStringLiteral("Main"), QStringLiteral("Userdefined"));
        setup.originalText = uiText(QStringLiteral("OutputSettings"), QStringLiteral("Original"));
        setup.task = request.outFileSet;
        converter::editing::ProfileEditorModel model(setup);
        converter::editing::ProfileEditorServices services;
        services.showError = [this](const QString& text, const QString& caption) { showMessage(text, caption, true); };
        services.askYesNo = env_.askYesNo;
        services.execDialog = [this](QDialog& d) { execDialog(d); };
        // "Apply to All" changes the tree while the editor is still open, and the task list is
        // refreshed at once rather than after the dialog.
        services.applyToAll = [this, &refusedByApplyToAll](const QString& line, int category, int profile) {
            converter::SettingsApplyToAll(*tree_, line, category, profile, edOutPath->text(), &refusedByApplyToAll);
            taskList_->taskModel()->refreshAll();
        };
        converter::editing::TfrmSettings editor(model, std::move(services), this);
        execDialog(editor);
        converter::ProfileEditorResult result;
        // Only a close with OK counts as accepted; the indexes are still read from the model
        // either way.
        result.accepted = editor.closedWithOk();
        result.categoryIndex = model.lists().categoryIndex();
        result.profileIndex = model.lists().profileIndex();
        return result;
    };
    const converter::ProfileApplyResult r = converter::OpenProfileEditor(
        *tree_, selectedNodes(), *catalog_, state, taskList_ ? taskList_->focusedNode() : nullptr,
        btnEdit->isEnabled(), runner);
    // The track lists are refilled when a profile was applied, or when Apply to All moved tasks
    // back to their first audio line, because either can change the focused task's tracks.
    if (r.applied || !refusedByApplyToAll.isEmpty())
        fillTrackLists(taskList_->focusedNode());
    taskList_->taskModel()->refreshAll();
    previewFollowsChoice(r.audioReset);
    // Refusals from Apply to All and from the final apply are reported together in one call.
    reportAudioRefusals(refusedByApplyToAll + r.audioRefusals);
    if (r.applied)
        reportProfileMismatches(selectedNodes());
}

// The page argument is the index of the dialog page shown first. The services tie the dialog to
// this window, so a changed output folder reaches both the edit box and the task list.
void TfrmMain::ShowPreferences(int page)
{
    converter::editing::PreferencesServices s;
    s.settingsFile = SettingsFile;
    s.options = &Options;
    s.processorCount = CPUThreadsCount;
    s.outputFolder = [this] { return edOutPath->text(); };
    s.setOutputFolder = [this](const QString& folder) {
        edOutPath->setText(folder);
        taskList_->setOutputFolder(folder);
    };
    s.afterDoneChanged = [this](int mode) { setAfterDoneChecked(mode); };
    s.showMessage = [this](const QString& text, const QString& caption, bool error) { showMessage(text, caption, error); };
    s.chooseFolder = env_.chooseFolder;
    // The priority check is made only when the dialog asks for it, not when it is built.
    s.canRaisePriority = [] { return platform::os::CanRaiseThreadPriority(); };
    converter::editing::TfrmMainSet dialog(std::move(s), this);
    dialog.pages->setCurrentIndex(page);
    execDialog(dialog);
    // The live preview of the next run follows the setting and the main window's box.
    PreviewOn = Options.ShowRTPreview && chbRealtimePreview->isChecked();
}

}  // namespace quorvid
