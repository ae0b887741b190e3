// Merging several items into one output and trimming an item into clips.
#include "apps/quorvid/MainFrm.h"

#include "converter/editing/ui/OptionFrm.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/joins/JoinedItems.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/sources/SubtitleChoice.h"
#include "converter/queue/view/ControlRules.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>

namespace quorvid {

using converter::TaskNode;

namespace {

// Gathers the captions that the join helpers give to the items they build: the merge title and the
// trim, clip and merged-clips texts. They are read from the text table again on each call.
converter::JoinTexts joinTexts()
{
    converter::JoinTexts t;
    t.mergeTitle = converter::uiText(QStringLiteral("Main"), QStringLiteral("MergeTitle"));
    t.trim = converter::uiText(QStringLiteral("OutputSettings"), QStringLiteral("Trim"));
    t.clip = converter::uiText(QStringLiteral("OutputSettings"), QStringLiteral("Clip"));
    t.mergeClips = converter::uiText(QStringLiteral("OutputSettings"), QStringLiteral("MergeClips"));
    return t;
}

QString dialogText(const char* key) { return converter::uiText(QStringLiteral("Dialog"), QLatin1String(key)); }

// True when each top-level task that has a check box is checked normally. A root without a check
// box does not count, so a tree with no check boxes, or with no roots, gives true.
bool allRootsChecked(const converter::TaskTree& tree)
{
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        const converter::TMyRec& r = tree.topLevel(i)->data();
        if (r.CheckType == converter::TCheckType::ctCheckBox && r.CheckState != converter::TCheckState::csCheckedNormal)
            return false;
    }
    return true;
}

}  // namespace

void TfrmMain::mergeIntoOne(const std::vector<TaskNode*>& nodes)
{
    converter::JoinProfile profile;
    if (catalog_) {
        // Without a catalog the merge gets a default-constructed profile.
        profile.line = catalog_->currentProfileLine();
        profile.categoryIndex = catalog_->categoryIndex();
        profile.profileIndex = catalog_->profileIndex();
    }
    // MergeCount is raised before the helper runs, so it moves on even when no merged item comes
    // back.
    const converter::MergeOutcome m =
        converter::BuildMergedItem(*tree_, nodes, ++MergeCount, profile, edOutPath->text(), joinTexts());
    if (!m.item)
        return;
    taskList_->selectNode(m.item);
    // The check-all box is set again from the roots as they stand after the merge.
    chkAll->setChecked(allRootsChecked(*tree_));
    EditEnable(false);
    // The DVD notice comes after the merged item has been made and selected. It only informs and
    // undoes nothing.
    if (m.hasDvds)
        showMessage(dialogText("MergeHasDVDInfo"), QGuiApplication::applicationDisplayName());
}

void TfrmMain::popupMenuMergeAllFilesClick()
{
    const auto candidates = converter::MergeAllCandidates(*tree_);
    // Fewer than two candidates is refused before anything in the tree changes.
    if (candidates.size() < 2) {
        showMessage(dialogText("MergeLess2"), dialogText("CaptionError"), true);
        return;
    }
    mergeIntoOne(candidates);
}

void TfrmMain::popupMenuMergeTheSeletedFilesClick()
{
    const auto selected = taskList_->selectedNodes();
    if (selected.size() < 2) {
        showMessage(dialogText("MergeMore1"), dialogText("CaptionError"), true);
        // Focus goes back to the list so the user can widen the selection.
        taskList_->setFocus();
        return;
    }
    // Even two or more selected tasks can be refused. CanMergeSelection is also told whether a run
    // is going.
    if (!converter::CanMergeSelection(selected, Converting)) {
        showMessage(dialogText("CannotMerge"), dialogText("CaptionError"), true);
        return;
    }
    mergeIntoOne(selected);
}

void TfrmMain::PopUpMenuAddSubtitleFileClick()
{
    TaskNode* node = taskList_->focusedNode();
    if (!node || !node->data().OutFileSet)
        return;
    QStringList lines;
    // The audio lines are read back from the combo as it shows them. When KeepOriginalChosen finds
    // the keep-original line chosen, no subtitle can be added.
    for (int i = 0; i < cboAudio->count(); ++i)
        lines << cboAudio->itemText(i);
    if (converter::KeepOriginalChosen(lines, cboAudio->currentIndex())) {
        showMessage(dialogText("KeepMulAudio"), QGuiApplication::applicationDisplayName(), true);
        return;
    }
    QFileDialog dialog(this, converter::uiText(QStringLiteral("OutputSettings"), QStringLiteral("OpenSubtitleFile")));
    dialog.setObjectName(QStringLiteral("OpenSubtitleDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("All supported Subtitle File (*.srt *.ssa *.ass *.sub)"),
                           QStringLiteral("srt Subtitle File (*.srt)"), QStringLiteral("ssa Subtitle File (*.ssa)"),
                           QStringLiteral("ass Subtitle File (*.ass)"), QStringLiteral("Sub Subtitle File (*.sub)"),
                           QStringLiteral("All Files (*)")});
    execDialog(dialog);
    // A cancelled dialog, or one that returns no file, leaves the task unchanged.
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Read again after the dialog: the list may have changed under it.
    node = taskList_->focusedNode();
    if (!node || !node->data().OutFileSet)
        return;
    const QString file = dialog.selectedFiles().first();
    // ChooseSubtitleFile judges the file against the task's video frame rate and supplies the
    // message used when it refuses.
    const converter::SubtitleChoice choice =
        converter::ChooseSubtitleFile(file, node->data().OutFileSet->IFP_VideoFrameRate);
    if (!choice.accepted) {
        // The task keeps its previous subtitle state.
        showMessage(choice.message, QGuiApplication::applicationDisplayName(), true);
        return;
    }
    converter::AttachSubtitle(*node->data().OutFileSet, file);
    tree_->notifyChanged(node);
    // The dialog opens on its subtitle page for this edit only.
    converter::editing::TfrmOption* dlg = optionDialog();
    // btnEditClick runs the edit dialog modally through execDialog, so the flag is set only while
    // that dialog is open. It is cleared even when btnEditClick returns early during a run.
    dlg->addingSubtitle = true;
    btnEditClick();
    dlg->addingSubtitle = false;
}

void TfrmMain::PopUpMenuDeleteSubtitleClick()
{
    TaskNode* node = taskList_->focusedNode();
    if (!node || !node->data().OutFileSet)
        return;
    converter::DetachSubtitle(*node->data().OutFileSet);
    tree_->notifyChanged(node);
    // The audio choice is made again without the subtitle.
    if (node->data().ImageIndex == converter::TaskKind::MediaFile && cboAudio->count() > 0)
        fileAudioChosen(cboAudio->currentIndex());
}

void TfrmMain::popupMenuDisableIntSubClick(bool checked)
{
    TaskNode* node = taskList_->focusedNode();
    const converter::TOutFileSet* s = node ? node->data().OutFileSet.get() : nullptr;
    // The click is kept only for a focused Matroska source that has subtitle streams of its own.
    // Otherwise hideOwnSubtitles_ stays as it was, whatever the action now shows as checked.
    if (!s || !s->IFP_IsMKVVideo || s->AVSFile.SubTitleCount <= 0)
        return;
    hideOwnSubtitles_ = checked;
}

// A task with clips becomes a trimmed item (its clips converted apart, or merged into one
// output); a DVD title's clips go under a new item copied from it.
void TfrmMain::SetTrimItemInList(TaskNode* node, bool merge)
{
    TaskNode* trimmed = converter::SetTrimItemInList(*tree_, node, merge, edOutPath->text(), joinTexts());
    // When the helper builds no trimmed item, selection, expansion and focus are left as they
    // were.
    if (!trimmed)
        return;
    taskList_->selectNode(trimmed);
    // The trimmed item is expanded so that its clips show right under it.
    taskList_->expand(taskList_->taskModel()->indexOf(trimmed));
    chkAll->setChecked(allRootsChecked(*tree_));
    taskList_->setFocus();
}

}  // namespace quorvid
