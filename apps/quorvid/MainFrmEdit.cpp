// The Edit command: the editing dialog opened on the focused task, and the task's clips taken
// back from it.

#include "apps/quorvid/MainFrm.h"

#include "converter/editing/ApplyToAll.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/editing/ui/OptionPreviewBinding.h"
#include "converter/queue/view/TaskListLogic.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/media/player/Player.h"
#include "platform/ui/PictureButton.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeView>

namespace quorvid {

using converter::TaskKind::DvdChapter;
using converter::TaskKind::DvdTitle;
using converter::TaskKind::MediaFile;
using converter::TaskKind::MergedItem;
using converter::TaskKind::TrimmedClips;

void TfrmMain::bindEdit()
{
    connect(btnEdit, &QAbstractButton::clicked, this, &TfrmMain::btnEditClick);
    for (const char* n : {"menuEdit", "pupmenuEdit"})
        if (auto* a = findChild<QAction*>(QLatin1String(n)))
            connect(a, &QAction::triggered, this, &TfrmMain::btnEditClick);
    // A double click on a task edits it too, as the Edit button does (the output name column
    // is renamed in place instead).
    connect(vsttree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() != converter::TaskColumn::Output && btnEdit->isEnabled())
            btnEditClick();
    });
}

converter::editing::TfrmOption* TfrmMain::optionDialog()
{
    if (!frmOption_) {
        converter::editing::OptionDialogServices s;
        s.showInfo = [this](const QString& text, const QString& caption) { showMessage(text, caption); };
        s.applyToAll = [this](const converter::TOutFileSet& source) {
            converter::editing::EditApplyToAll(*tree_, source);
        };
        s.settings = settings_.get();
        s.editDefaults = &EditDefaults;
        s.options = &Options;
        frmOption_ = new converter::editing::TfrmOption(std::move(s), this);
        converter::editing::PreviewServices p;
        p.scriptSettings.programFolder = ProgramFolder;
        p.scriptSettings.tempFolder = TempFolder;
        // An .srt or .ssa subtitle is previewed from its styled copy, as the conversion reads it.
        p.scriptSettings.setStyleFile = [this](const converter::TOutFileSet& s, int mode) {
            return subtitleCopies_ ? subtitleCopies_->SetStyleFile(s, mode) : QString();
        };
        p.scriptFiles = scriptFiles_.get();
        p.hideOwnSubtitles = [this] { return hideOwnSubtitles_; };
        converter::editing::AttachPreview(*frmOption_, std::move(p));
    }
    return frmOption_;
}

void TfrmMain::btnEditClick()
{
    if (Converting)
        return;
    EditEnable(false);
    // The main preview lets go of its file before the dialog plays it.
    StopPreview();
    converter::TaskNode* node = taskList_ ? taskList_->focusedNode() : nullptr;
    if (!node) {
        const auto selected = selectedNodes();
        node = selected.empty() ? nullptr : selected.front();
    }
    if (node) {
        const int kind = node->data().ImageIndex;
        if (kind == DvdTitle || kind == DvdChapter || kind == MediaFile || kind == TrimmedClips) {
            EditVideoFileInList(node);
        } else if (kind == MergedItem) {
            if (node->data().MergeHasDVDs) {
                showMessage(converter::uiText(QStringLiteral("Dialog"), QStringLiteral("MergeHasDVDEditInfo")),
                            QCoreApplication::applicationName());
            } else {
                GetMergeAVSFile(node, 0);
                EditVideoFileInList(node);
            }
        }
    }
    EditEnable(true);
}

void TfrmMain::EditVideoFileInList(converter::TaskNode* node)
{
    converter::TMyRec& r = node->data();
    if (!r.OutFileSet)
        return;
    converter::editing::TfrmOption* dlg = optionDialog();
    dlg->chbMergeOneFile->setVisible(true);
    dlg->clearClipList();
    const int kind = r.ImageIndex;
    if (kind >= DvdTitle && kind <= MergedItem) {
        dlg->OpFileName = r.Caption;
        dlg->chbMergeOneFile->setVisible(false);
    } else {
        if (r.OutFileSet->IFP_FileIndex > 2) {
            dlg->OpFileName = r.InputFileName;
        } else {
            dlg->OpFileName = r.Caption;
            dlg->chbMergeOneFile->setVisible(false);
        }
        if (kind == TrimmedClips) {
            r.OutFileSet->FileName = r.InputFileName;
            // A trimmed item that is one task merges its clips.
            dlg->setClipList(r.InputFileNameList, r.CheckType == converter::TCheckType::ctCheckBox);
        }
    }
    dlg->EditFileIndex = kind;
    dlg->InitOptions(*r.OutFileSet);
    execDialog(*dlg);
    // The preview's scripts are not needed once the dialog is closed.
    DeleteTempFile();
    if (dlg->result() == QDialog::Accepted) {
        const QStringList clips = dlg->clipCaptions();
        bool kept = true;
        if (!clips.isEmpty()) {
            r.InputFileNameList = clips;
            SetTrimItemInList(node, dlg->chbMergeOneFile->isChecked());
        } else if (kind == TrimmedClips) {
            // A trimmed DVD title is removed with its clips: the node is freed then.
            kept = converter::ResetTrimNode(*tree_, node, edOutPath->text());
        }
        dlg->clearClipList();
        if (kept)
            tree_->notifyChanged(node);
    }
}

}  // namespace quorvid
