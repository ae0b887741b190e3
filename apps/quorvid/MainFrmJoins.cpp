// Merging several items into one output and trimming an item into clips.
#include "apps/quorvid/MainFrm.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/joins/JoinedItems.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/view/ControlRules.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>

namespace quorvid {

using converter::TaskNode;

namespace {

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

void TfrmMain::popupMenuMergeAllFilesClick()
{
    const auto candidates = converter::MergeAllCandidates(*tree_);
    if (candidates.size() < 2) {
        showMessage(dialogText("MergeLess2"), dialogText("CaptionError"), true);
        return;
    }
    converter::JoinProfile profile;
    if (catalog_) {
        profile.line = catalog_->currentProfileLine();
        profile.categoryIndex = catalog_->categoryIndex();
        profile.profileIndex = catalog_->profileIndex();
    }
    const converter::MergeOutcome m =
        converter::BuildMergedItem(*tree_, candidates, ++MergeCount, profile, edOutPath->text(), joinTexts());
    if (!m.item)
        return;
    taskList_->selectNode(m.item);
    chkAll->setChecked(allRootsChecked(*tree_));
    EditEnable(false);
    if (m.hasDvds)
        showMessage(dialogText("MergeHasDVDInfo"), QGuiApplication::applicationDisplayName());
}

void TfrmMain::popupMenuMergeTheSeletedFilesClick()
{
    const auto selected = taskList_->selectedNodes();
    if (selected.size() < 2) {
        showMessage(dialogText("MergeMore1"), dialogText("CaptionError"), true);
        taskList_->setFocus();
        return;
    }
    if (!converter::CanMergeSelection(selected, Converting)) {
        showMessage(dialogText("CannotMerge"), dialogText("CaptionError"), true);
        return;
    }
    converter::JoinProfile profile;
    if (catalog_) {
        profile.line = catalog_->currentProfileLine();
        profile.categoryIndex = catalog_->categoryIndex();
        profile.profileIndex = catalog_->profileIndex();
    }
    const converter::MergeOutcome m =
        converter::BuildMergedItem(*tree_, selected, ++MergeCount, profile, edOutPath->text(), joinTexts());
    if (!m.item)
        return;
    taskList_->selectNode(m.item);
    chkAll->setChecked(allRootsChecked(*tree_));
    EditEnable(false);
    if (m.hasDvds)
        showMessage(dialogText("MergeHasDVDInfo"), QGuiApplication::applicationDisplayName());
}

// A task with clips becomes a trimmed item (its clips converted apart, or merged into one
// output); a DVD title's clips go under a new item copied from it.
void TfrmMain::SetTrimItemInList(TaskNode* node, bool merge)
{
    TaskNode* trimmed = converter::SetTrimItemInList(*tree_, node, merge, edOutPath->text(), joinTexts());
    if (!trimmed)
        return;
    taskList_->selectNode(trimmed);
    taskList_->expand(taskList_->taskModel()->indexOf(trimmed));
    chkAll->setChecked(allRootsChecked(*tree_));
    taskList_->setFocus();
}

}  // namespace quorvid
