// The main window's conversion run, its end, the enabling of its controls and its small
// commands (output folder, album maker, error messages).

#include "apps/quorvid/MainFrm.h"

#include "apps/quorvid/WindowText.h"
#include "common/OutputSize.h"
#include "converter/queue/FirstRunPage.h"
#include "converter/queue/FolderChoice.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/mediainfo/FileInfoWindow.h"
#include "converter/queue/options/ProfileReaders.h"
#include "converter/queue/options/SourceFit.h"
#include "converter/queue/preview/PreviewPlayerLogic.h"
#include "converter/queue/profiles/ProfileApply.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/profiles/ProfileOptimizer.h"
#include "converter/queue/run/AlbumLaunch.h"
#include "converter/queue/run/RunTasks.h"
#include "converter/queue/run/TaskOutcome.h"
#include "converter/queue/scripts/TaskScript.h"
#include "converter/queue/setup/OverlayHooks.h"
#include "converter/queue/setup/TaskProgress.h"
#include "converter/queue/setup/TaskRefusal.h"
#include "converter/queue/setup/TaskSetup.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/sources/DvdSourceController.h"
#include "converter/queue/view/ControlRules.h"
#include "converter/queue/view/FocusReaction.h"
#include "converter/queue/view/TaskListLogic.h"
#include "converter/queue/view/TaskListModel.h"
#include "converter/queue/view/TaskListView.h"
#include "converter/queue/windows/FinishedFrm.h"
#include "converter/queue/windows/ProgressFrm.h"
#include "platform/media/Logger.h"
#include "platform/media/conversion/Encoder.h"
#include "platform/media/player/Player.h"
#include "platform/net/Addresses.h"
#include "platform/net/NetWorker.h"
#include "platform/os/DiskSpace.h"
#include "platform/os/MemorySize.h"
#include "platform/ui/PictureButton.h"

#include <QAction>
#include <QActionGroup>
#include <QStackedLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <stdexcept>

namespace quorvid {

using converter::TaskNode;
using converter::TMyRec;
using converter::uiText;

namespace {

// The line break the run's questions put into their "%s".
const QString kQuestionBreak = QStringLiteral("\n\r\n\r");

QString withBreak(const char* key)
{
    // Fills the Dialog text's single argument with kQuestionBreak, which puts a paragraph break
    // into the question.
    return converter::uiTexts().format(QStringLiteral("Dialog"), QLatin1String(key), {kQuestionBreak});
}

void setActions(QObject* owner, std::initializer_list<const char*> names, bool enabled)
{
    // A name with no matching action among the owner's children is skipped.
    for (const char* n : names)
        if (auto* a = owner->findChild<QAction*>(QLatin1String(n)))
            a->setEnabled(enabled);
}

bool checkedTask(const TMyRec& r)
{
    // A task without a check box never counts as checked, whatever its check state holds.
    return r.CheckType == converter::TCheckType::ctCheckBox
           && r.CheckState == converter::TCheckState::csCheckedNormal;
}

}  // namespace

// ---------------------------------------------------------------- set-up of the run parts

void TfrmMain::buildRun()
{
    // Script files and subtitle copies both live in TempFolder. buildTask, GetMergeAVSFile and the
    // preview all read them through these pointers.
    scriptFiles_ = std::make_unique<converter::ScriptFiles>(TempFolder);
    subtitleCopies_ = std::make_unique<converter::SubtitleCopies>(TempFolder);
    // The run calls back into this window at each stage: a slot is created, each task is built, a
    // set-up fails, a slot is about to start or has started, and the run ends.
    converter::RunCallbacks cb;
    cb.createSlot = [this](int i) { return createSlot(i); };
    cb.buildTask = [this](converter::SlotEncoder& s, TMyRec& rec, int i) { buildTask(s, rec, i); };
    cb.setupFailed = [this](TaskNode* task, const QString& message) { setupFailed(task, message); };
    cb.beforeStart = [this](int i, converter::SlotEncoder& e) { slotBeforeStart(i, e); };
    cb.slotStarted = [this](int i) { slotStarted(i); };
    cb.runEnded = [this] { runEnded(); };
    // run_ works on the same task tree as the list and uses RunTimings for its pacing.
    run_ = std::make_unique<converter::ConversionRun>(*tree_, cb, RunTimings);

    TimerFinished = new QTimer(this);
    TimerFinished->setObjectName(QStringLiteral("TimerFinished"));
    TimerFinished->setSingleShot(true);
    // The summary waits 100 after runEnded, so it starts from the event loop and not inside the
    // run's own end handling.
    TimerFinished->setInterval(100);
    connect(TimerFinished, &QTimer::timeout, this, &TfrmMain::TimerFinishedTimer);
    TimerAfterDone = new QTimer(this);
    TimerAfterDone->setObjectName(QStringLiteral("TimerAfterDone"));
    TimerAfterDone->setSingleShot(true);
    // The after-done actions (folder, power, closing) come 1000 after the summary. That timer is
    // started only when no stopped list was shown.
    TimerAfterDone->setInterval(1000);
    connect(TimerAfterDone, &QTimer::timeout, this, &TfrmMain::TimerAfterDoneTimer);

    albumMaker_ = new converter::AlbumMakerLauncher(ProgramFolder + QStringLiteral("VexaPro"), this);
    // The album maker can hide this window while it runs and ask for it back. Showing it also
    // raises and activates it.
    connect(albumMaker_, &converter::AlbumMakerLauncher::hideRequested, this, &QWidget::hide);
    connect(albumMaker_, &converter::AlbumMakerLauncher::showRequested, this, [this] {
        show();
        raise();
        activateWindow();
    });
}

void TfrmMain::bindList()
{
    using converter::TaskListView;
    // The list starts with the folder shown in the output edit. edOutPathButtonClick passes on
    // later changes.
    taskList_->setOutputFolder(edOutPath->text());
    connect(taskList_, &TaskListView::checkAllChanged, chkAll, &QCheckBox::setChecked);
    connect(chkAll, &QCheckBox::clicked, taskList_, &TaskListView::chkAllClick);
    connect(taskList_, &TaskListView::startEnablingChanged, this, [this](bool e) { StartEnable(e); });
    connect(taskList_, &TaskListView::renameRefused, this,
            [this](const QString& text, const QString& caption) { showMessage(text, caption, true); });
    connect(taskList_, &TaskListView::listEmptied, this, [this](bool empty) {
        // An empty list shows the picture panel in place of the tree and hides the check-all box.
        listStack_->setCurrentWidget(empty ? PanelFGimage : static_cast<QWidget*>(vsttree));
        chkAll->setVisible(!empty);
    });
    connect(taskList_, &TaskListView::cleared, this, [this] {
        cboAudio->clear();
        cboSubtitle->clear();
        EditEnable(false);
        RemoveEnable(false);
        ClearEnable(false);
        StartEnable(false);
    });
    // Selection, focus, inserted rows and removed rows all go through selectionChanged, so the
    // enabling follows each of them.
    connect(taskList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::selectionChanged);
    connect(taskList_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmMain::selectionChanged);
    connect(taskList_->taskModel(), &converter::TaskListModel::rowsInserted, this, &TfrmMain::selectionChanged);
    connect(taskList_->taskModel(), &converter::TaskListModel::rowsRemoved, this, &TfrmMain::selectionChanged);
    connect(taskList_, &TaskListView::controlsChanged, this, [this](const converter::ListControlState& st) {
        btnAddSubtitieFile->setVisible(st.addSubtitleVisible);
        cboSubtitle->setVisible(!st.addSubtitleVisible);
        // Adding a subtitle file is never enabled during a run, whatever the list allows.
        btnAddSubtitieFile->setEnabled(st.addSubtitleEnabled && !Converting);
        chkDeinterlace->setVisible(st.deinterlaceVisible);
        btnPlay->setEnabled(st.playEnabled);
        EditEnable(st.editEnabled);
        // The list state can only switch Remove off. Switching it on is left to RemoveEnable's own
        // rule.
        if (!st.removeEnabled)
            RemoveEnable(false);
        if (st.clearCanMerge)
            CanMerge = false;
        // Clear empties and disables both combos and the deinterlace box. Keep leaves them as they
        // are. Any other value refills them from the focused task.
        if (st.combos == converter::ListControlState::Combos::Clear) {
            cboAudio->clear();
            cboSubtitle->clear();
            cboAudio->setEnabled(false);
            cboSubtitle->setEnabled(false);
            chkDeinterlace->setEnabled(false);
        } else if (st.combos != converter::ListControlState::Combos::Keep) {
            fillTrackLists(taskList_->focusedNode());
        }
        // Outside a run, the profile combos follow the focused task's category. A profile index is
        // set only when the state gives one.
        if (catalog_ && st.profileCategory >= 0 && !Converting) {
            catalog_->setCategoryIndex(st.profileCategory);
            if (st.profileIndex >= 0)
                catalog_->setProfileIndex(st.profileIndex);
        }
        StopSelectedEnable();
    });
    // activated is emitted only for a user's choice, so the programmatic refills in fillTrackLists
    // never apply an audio choice.
    connect(cboAudio, &QComboBox::activated, this, &TfrmMain::fileAudioChosen);
    for (const char* n : {"popupMenuMergeAllFiles", "popupMenuMergeallfiles1"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this, &TfrmMain::popupMenuMergeAllFilesClick);
    for (const char* n : {"popupMenuMergeTheSeletedFiles", "popupMenuMergetheseletedfiles1"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this,
                &TfrmMain::popupMenuMergeTheSeletedFilesClick);
    connect(btnMerge, &QAbstractButton::clicked, this, &TfrmMain::popupMenuMergeTheSeletedFilesClick);
    connect(findChild<QAction*>(QStringLiteral("PopUpMenuAddSubtitleFile")), &QAction::triggered, this,
            &TfrmMain::PopUpMenuAddSubtitleFileClick);
    connect(findChild<QAction*>(QStringLiteral("PopUpMenuDeleteSubtitle")), &QAction::triggered, this,
            &TfrmMain::PopUpMenuDeleteSubtitleClick);
    connect(findChild<QAction*>(QStringLiteral("popupMenuDisableIntSub")), &QAction::triggered, this,
            &TfrmMain::popupMenuDisableIntSubClick);
    // "Hide own subtitle" only for a Matroska source with subtitle streams of its own.
    connect(subtitleMenu, &QMenu::aboutToShow, this, [this] {
        QAction* hide = findChild<QAction*>(QStringLiteral("popupMenuDisableIntSub"));
        const TaskNode* node = taskList_->focusedNode();
        const converter::TOutFileSet* s = node ? node->data().OutFileSet.get() : nullptr;
        // The action is looked up and judged each time the menu opens, so it follows the task
        // focused at that moment.
        hide->setVisible(s && s->IFP_IsMKVVideo && s->AVSFile.SubTitleCount > 0);
        hide->setChecked(hideOwnSubtitles_);
    });
    // The crop-and-pad submenu is prepared for the current task each time the list's popup opens.
    // Each entry passes its own data value.
    connect(spSkinPopupMenu1, &QMenu::aboutToShow, this, [this] { taskList_->vsttreeGetPopupMenu(popupAutoCropPad); });
    for (QAction* a : popupAutoCropPad->actions())
        connect(a, &QAction::triggered, this, [this, a] { taskList_->popupAutoCropPadNoneClick(a->data().toInt()); });
    for (const char* n : {"menuMainRemove", "pupmenuRemove"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, taskList_,
                &TaskListView::menuMainRemoveClick);
    for (const char* n : {"menuMainClear", "pupmenuClear"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, taskList_,
                &TaskListView::menuMainClearClick);
    connect(btnRemove, &QAbstractButton::clicked, taskList_, &TaskListView::menuMainRemoveClick);

    // Adding files, folders and drops.
    adder_ = new converter::AddFilesController(*tree_, this, this);
    // The add dialog starts from the last paths and view settings kept in the options.
    converter::AddDialogState dialogState;
    dialogState.LastOpenPath = Options.LastOpenPath;
    dialogState.LastOpenDir = Options.LastOpenDir;
    dialogState.OpenDialogListViewStyle = Options.OpenDialogListViewStyle;
    dialogState.OpenDialogFilterIndex = Options.OpenDialogFilterIndex;
    adder_->setSettings(settings_.get(), dialogState);
    // The provider is called whenever files are probed, so each added file gets the profile,
    // output folder and subtitle option current at that moment, not the ones at binding.
    const auto probeContext = [this] {
        converter::ProbeContext c;
        if (catalog_) {
            c.profileLine = catalog_->currentProfileLine();
            c.categoryIndex = catalog_->categoryIndex();
            c.profileIndex = catalog_->profileIndex();
        }
        c.editDefaults = EditDefaults;
        c.outputFolder = edOutPath->text();
        c.autoLoadSubtitle = Options.AutoLoadSubtitle;
        return c;
    };
    adder_->setContextProvider(probeContext);
    connect(taskList_, &TaskListView::filesDropped, adder_, &converter::AddFilesController::HandleDroppedFiles);
    connect(adder_, &converter::AddFilesController::batchStarted, this, [this] {
        // Add and Start stay off while a batch of files is being added.
        AddEnable(false);
        StartEnable(false);
    });
    connect(adder_, &converter::AddFilesController::nodeAdded, this, [this](TaskNode* node) {
        taskList_->selectNode(node);
        // Each added node is selected and the list scrolled, so the newest file stays in view.
        taskList_->scrollPageDown();
    });
    connect(adder_, &converter::AddFilesController::batchFinished, this, [this](TaskNode* last) {
        if (last)
            taskList_->selectNode(last);
        // A batch whose end is delivered after Start (inside the start's questions) leaves the
        // run's disabled controls alone.
        AddEnable(!Converting);
        StartEnable(!Converting);
        selectionChanged();
    });
    for (const char* n : {"menuAddFiles", "pupmenuAddfiles1", "pupmenuAddfiles"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, adder_,
                &converter::AddFilesController::menuAddFilesClick);
    for (const char* n : {"menuAddfolder1", "pupmenuAddfolder3", "pupmenuAddfolder1"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, adder_, [this] { adder_->addFolderClick(1); });
    for (const char* n : {"menuAddfolder2", "pupmenuAddfolder4", "pupmenuAddfolder2"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, adder_, [this] { adder_->addFolderClick(0); });
    connect(btnAdd, &QAbstractButton::clicked, adder_, &converter::AddFilesController::menuAddFilesClick);
    // An invalid output folder is put right on the preferences' folder page.
    adder_->setOpenOutputFolderPreferences([this] { ShowPreferences(1); });

    // DVD titles and the DVD panel.
    if (dvd_) {
        dvd_->setPathCheck([this] { return adder_->PathExists(); });
        dvd_->setReader([this](const QString& path) { return adder_->addDvd(path); });
        connect(adder_, &converter::AddFilesController::dvdAdded, dvd_, &converter::DvdSourceController::titlesReady);
        connect(adder_, &converter::AddFilesController::dvdRefused, dvd_,
                &converter::DvdSourceController::titlesRefused);
        dvd_->setMessage([this](const QString& text, const QString& caption) { showMessage(text, caption, true); });
        dvd_->setSelection([this] { return selectedNodes(); });
        dvd_->bindPanel(cboAudio, cboSubtitle, chkDeinterlace);
        connect(dvd_, &converter::DvdSourceController::titlesAdded, this, [this](TaskNode* root) {
            listStack_->setCurrentWidget(vsttree);
            chkAll->setVisible(true);
            vsttree->expand(taskList_->taskModel()->indexOf(root));
            taskList_->selectNode(root);
            // Start is enabled only when some task in the tree is checked.
            StartEnable(converter::AnyNodeChecked(*tree_));
            ClearEnable(true);
        });
        // A changed DVD input lets a title that is being previewed follow it.
        connect(dvd_, &converter::DvdSourceController::inputsChanged, this, &TfrmMain::previewFollowsChoice);
    }

    // Run commands.
    connect(btnStart, &QAbstractButton::clicked, this, &TfrmMain::btnStartClick);
    for (const char* n : {"menuStart", "popupStart"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this, &TfrmMain::btnStartClick);
    connect(btnPauseResume, &QAbstractButton::clicked, this, &TfrmMain::btnPauseResumeClick);
    connect(btnPause, &QAbstractButton::clicked, this, &TfrmMain::btnPauseResumeClick);
    for (const char* n : {"menuPause", "popupPauseResume"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this, &TfrmMain::btnPauseResumeClick);
    // Both stop buttons share the Stop All handler. Its answer is not used here.
    connect(btnStop, &QAbstractButton::clicked, this, &TfrmMain::menuMailnStopAllClick);
    connect(btnStop1, &QAbstractButton::clicked, this, &TfrmMain::menuMailnStopAllClick);
    for (const char* n : {"menuMailnStopAll", "popupStopAll", "menuStopAll"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this, &TfrmMain::menuMailnStopAllClick);
    for (const char* n : {"menuMainStopSelected", "popupStopSelected", "menuStopSelected"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this,
                &TfrmMain::menuMainStopSelectedClick);
    const auto modes = afterDoneGroup->actions();
    // Action i of the after-done group selects mode i. SetAfterConverterDone ignores any mode
    // above 5.
    for (int i = 0; i < modes.size(); ++i)
        connect(modes[i], &QAction::triggered, this, [this, i] { SetAfterConverterDone(i); });
    // Events of the output folder edit pass through this window's event filter.
    edOutPath->installEventFilter(this);
    connect(btnOpenFolder, &QAbstractButton::clicked, this, &TfrmMain::btnOpenFolderClick);
    for (const char* n : {"menuOpenfolder", "menuMainOpenOutputFolder"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this, &TfrmMain::btnOpenFolderClick);
    connect(btnMergeDown, &QAbstractButton::clicked, this, [this] { activateWindow(); });
    connect(findChild<QAction*>(QStringLiteral("menuProductPage")), &QAction::triggered, this,
            &TfrmMain::menuProductPageClick);

    // File information, from the main menu and the list's popup, for the first selected task.
    QList<QAction*> infoEntries;
    for (const char* n : {"menuMainFileinformation", "popmenuFileinformation"})
        infoEntries << findChild<QAction*>(QLatin1String(n));
    fileInfo_ = new converter::FileInfoController(this, infoEntries, this);
    for (QAction* a : infoEntries)
        connect(a, &QAction::triggered, this, [this] {
            const auto nodes = selectedNodes();
            // File information is shown for the first selected task, or given null when nothing is
            // selected.
            fileInfo_->popmenuFileinformationClick(nodes.empty() ? nullptr : nodes.front());
        });

    // Every command starts off. The rules in the Enable methods switch them on as tasks arrive.
    // The check-all box stays hidden until the list has tasks.
    EditEnable(false);
    RemoveEnable(false);
    ClearEnable(false);
    StartEnable(false);
    StopEnable(false);
    PauseEnable(false);
    StopSelectedEnable();
    MergeEnable();
    WindowCommandsEnable();
    chkAll->setVisible(false);
}

std::vector<TaskNode*> TfrmMain::selectedNodes() const
{
    // Without the list view, no task counts as selected.
    return taskList_ ? taskList_->selectedNodes() : std::vector<TaskNode*>{};
}

void TfrmMain::selectionChanged()
{
    if (!taskList_)
        return;
    // Each Enable gets true, and its own rule decides. During a run EditAllowed is told
    // Converting, so Edit stays off even here.
    EditEnable(true);
    RemoveEnable(true);
    ClearEnable(true);
    CanMergeSelection();
    StopSelectedEnable();
    StartEnable(true);
    MergeEnable();
}

// ---------------------------------------------------------------- slots of the run

std::unique_ptr<converter::SlotEncoder> TfrmMain::createSlot(int i)
{
    auto encoder = std::make_unique<media::TFFEncoder>();
    // Each slot has its own encoder with the conversion hooks installed. Its preview flag,
    // priority and progress interval come from the values fixed at start.
    converter::InstallHooks(*encoder);
    encoder->Preview = PreviewOn;
    encoder->ThreadPriority = Options.ThreadPriority;
    encoder->ProgressInterval = ProgressInterval;
    // TimerID carries the slot index back. The terminate handler's recycle action hands that index
    // to slotTasksDone.
    encoder->TimerID = i;
    connect(encoder.get(), &media::TFFEncoder::OnProgress, this,
            [this](media::TFFEncoder* sender, const media::TProgressInfo& info) {
                // Progress updates the task's row in the tree through FFVCLProgress.
                converter::FFVCLProgress(*tree_, sender, info);
            });
    connect(encoder.get(), &media::TFFEncoder::OnTerminate, this, &TfrmMain::encoderTerminate);
    // The encoder is moved into the slot, which owns it from here on.
    return std::make_unique<converter::EncoderSlot>(std::move(encoder));
}

void TfrmMain::encoderTerminate(media::TFFEncoder* sender, const media::TTerminateInfo& info)
{
    // A task is done only when its output exists with content; a failed one is reported at
    // the end; neither a failed nor a stopped one leaves its unfinished output.
    TaskNode* node = info.TaskIndex >= 0 ? converter::GetTaskNode(*tree_, sender->Tag) : nullptr;
    converter::TaskConclusion conclusion;
    if (node) {
        // The conclusion is drawn before FFVCLTerminate runs, from the record as it stands at
        // termination.
        conclusion = concludeTask(*sender, info.TaskIndex, info.Finished, info.ExceptionMsg, node->data());
        if (conclusion.outcome == converter::TaskOutcome::Failed)
            StoppedList.addFailure(converter::StoppedItemName(node->data()), conclusion.reason, node->data().TaskID);
    }
    converter::TerminateActions actions;
    actions.enableRecycleTimer = [this](int timerId) { run_->slotTasksDone(timerId); };
    // FFVCLTerminate does the tree's own end-of-task work. It gets the callback that frees the
    // slot index for reuse.
    converter::FFVCLTerminate(*tree_, sender, info, actions);
    // The node is looked up again after FFVCLTerminate, and the conclusion is applied only when
    // the tag still finds one.
    if (node && (node = converter::GetTaskNode(*tree_, sender->Tag))) {
        converter::ApplyConclusion(node->data(), conclusion);
        tree_->notifyChanged(node);
    }
}

converter::TaskConclusion TfrmMain::concludeTask(media::TFFEncoder& encoder, int taskIndex, bool finished,
                                                 const QString& error, const TMyRec& r)
{
    converter::TaskEnd end;
    end.finished = finished;
    // A task counts as stopped by the user when it was stopped alone or when Stop All was given.
    end.userStopped = r.UseStoped || run_->userStoppedAll();
    end.error = error;
    const media::TEncoderTask* task = encoder.Task(taskIndex);
    // The encoder's own output name wins when it has one. Otherwise the record's output file name
    // is used.
    end.outputFile = task && !task->FfileName.isEmpty() ? task->FfileName : r.OutputFileName;
    end.engineTookIt = encoder.TaskTaken(taskIndex);
    if (r.OutFileSet) {
        end.unfinishedFile = r.OutFileSet->UnfinishedFileName;
        end.replacesOldOutput = r.OutFileSet->ReplacesOldOutput;
    }
    // The run's outputs are shared with buildTask, so they are read and extended under the lock.
    // Adding this output lets later tasks see it as taken.
    std::lock_guard lock(runOutputsMutex_);
    const converter::TaskConclusion c = converter::EndTask(end, converter::StoppedItemName(r), queueInputs_, runOutputs_);
    runOutputs_.add(c.outputFile);
    return c;
}

converter::AudioListTexts TfrmMain::audioListTexts() const
{
    converter::AudioListTexts t;
    t.noAudio = converter::uiText(QStringLiteral("Main"), QStringLiteral("NoAudio"));
    t.keepOriginal = converter::uiText(QStringLiteral("Main"), QStringLiteral("KeepOriginal"));
    t.disableAudio = converter::uiText(QStringLiteral("Main"), QStringLiteral("DisableAudio"));
    return t;
}

void TfrmMain::fillTrackLists(const TaskNode* focused)
{
    if (!focused)
        return;
    const TMyRec& r = focused->data();
    // A merged task keeps the combos as they are.
    if (r.Merged)
        return;
    if (r.ImageIndex == converter::TaskKind::DvdTitle || r.ImageIndex == converter::TaskKind::DvdChapter) {
        if (dvd_)
            dvd_->FillDVDTrackLists(focused);
    } else if (r.ImageIndex == converter::TaskKind::MediaFile) {
        const converter::AudioListFill fill = converter::FillFileAudioList(r.AudioList, r.AudioIndex, audioListTexts());
        // The blocker keeps the refill from signalling each intermediate index to the combo's
        // listeners. The combo is disabled during a run.
        const QSignalBlocker quiet(cboAudio);
        cboAudio->clear();
        cboAudio->addItems(fill.lines);
        cboAudio->setEnabled(!Converting);
        cboAudio->setCurrentIndex(fill.selected);
    }
}

void TfrmMain::previewFollowsChoice(const std::vector<TaskNode*>& nodes)
{
    // Only an open player can follow a choice. Only the node whose Id is PlayID, the one being
    // previewed, is acted on.
    if (!FFPlayer || !FFPlayer->IsOpen())
        return;
    for (TaskNode* n : nodes) {
        if (n->data().Id != PlayID)
            continue;
        if (n->data().ImageIndex == converter::TaskKind::MediaFile) {
            // For a media file, the new audio track is applied to the open player without
            // reopening it.
            ApplyChosenAudioTrack();
            return;
        }
        // A title being previewed follows its new input where it was, playing or paused.
        const media::TPlayState state = FFPlayer->State();
        // A title that is stopped or still opening is left alone. Only a playing, resumed or
        // paused title is reopened.
        if (state != media::TPlayState::psPlay && state != media::TPlayState::psResume
            && state != media::TPlayState::psPause)
            return;
        const int64_t at = FFPlayer->CurrentPosition();
        FFPlayer->Stop(true);
        // The title is reopened on its new input, paused when it was paused. It seeks back only to
        // a position above 0, so one at 0 simply starts at the start.
        if (openPreview(n->data().InputFileName, converter::PreviewSubtitleOf(n->data()),
                        state == media::TPlayState::psPause)
            && at > 0)
            FFPlayer->Seek(at);
        return;
    }
}

void TfrmMain::fileAudioChosen(int index)
{
    // Media files only; DVD titles have their own handler.
    QStringList lines;
    for (int i = 0; i < cboAudio->count(); ++i)
        lines << cboAudio->itemText(i);
    converter::AudioRefusal refusal = converter::AudioRefusal::None;
    std::vector<TaskNode*> chosen;
    // Every choice is applied before anything is shown: a message runs events, and the
    // selection it was read from may be gone after it.
    for (TaskNode* node : taskList_->selectedNodes()) {
        TMyRec& r = node->data();
        if (r.ImageIndex != converter::TaskKind::MediaFile || r.Merged)
            continue;
        // Each file by its own list: another file's stream numbers are never taken over.
        const int own = converter::AudioPositionFor(lines, index, r.AudioList, audioListTexts());
        if (own < 0)
            continue;
        const converter::AudioChoice c = converter::ApplyAudioChoice(
            r, own, converter::FillFileAudioList(r.AudioList, 0, audioListTexts()).lines);
        // When several files refuse, the refusal of the last one is the one shown.
        if (c.refusal != converter::AudioRefusal::None)
            refusal = c.refusal;
        tree_->notifyChanged(node);
        chosen.push_back(node);
    }
    previewFollowsChoice(chosen);
    if (refusal == converter::AudioRefusal::None)
        return;
    // After a refusal the combo goes back to its first line. The message is queued, so it appears
    // after this handler has returned.
    cboAudio->setCurrentIndex(0);
    const QString text = converter::AudioRefusalText(refusal);
    platform::ui::showQueued(this, [this, text] { showMessage(text, QGuiApplication::applicationDisplayName(), true); });
}

void TfrmMain::setupFailed(TaskNode* task, const QString& message)
{
    const TMyRec& r = task->data();
    // The task is marked failed before the window lists it.
    converter::MarkTaskFailed(task->data(), message);
    std::optional<converter::UnopenedInput> unopened;
    {
        std::lock_guard lock(runOutputsMutex_);
        // The unopened-input entry is taken out under the lock, so that the same task is reported
        // with it only once.
        if (const auto it = unopenedInputs_.find(r.TaskID); it != unopenedInputs_.end()) {
            unopened = it->second;
            unopenedInputs_.erase(it);
        }
    }
    // Listed when the run has ended, with its other failures: nothing opens while it goes.
    if (unopened)
        StoppedList.addRejected(converter::StoppedItemName(r), message, r.TaskID, *unopened);
    else
        StoppedList.addFailure(converter::StoppedItemName(r), message, r.TaskID);
    tree_->notifyChanged(task);
}

void TfrmMain::reportAudioRefusals(const QStringList& refusals)
{
    // The choice's own words, as when the line was chosen: these tasks convert on their first line.
    if (!refusals.isEmpty())
        showMessage(refusals.join(QLatin1Char('\n')), QGuiApplication::applicationDisplayName(), true);
}

bool TfrmMain::reportProfileMismatches(const std::vector<TaskNode*>& nodes)
{
    QStringList reasons;
    // Each selected task is checked against its profile. Tasks that fit add no reason.
    for (TaskNode* node : nodes) {
        const QString why = converter::ProfileMismatch(node->data());
        if (!why.isEmpty())
            reasons << why;
    }
    // Returns true only when a message was shown.
    if (reasons.isEmpty())
        return false;
    showMessage(converter::RefusalMessage(reasons), QGuiApplication::applicationDisplayName(), true);
    return true;
}

void TfrmMain::buildTask(converter::SlotEncoder& slot, TMyRec& rec, int)
{
    // The slot is the EncoderSlot that createSlot made, so the cast reaches its encoder.
    auto& encoder = static_cast<converter::EncoderSlot&>(slot).encoder();
    converter::TaskSetupContext c;
    // The set-up reads the copies fixed by StartConvertList, not the live controls, so edits made
    // during the run do not reach tasks that are still waiting.
    c.options.outputFolder = edOutPathText_;
    c.options.overwriteConfirmed = overwriteConfirmed_;
    c.options.cpuThreadsCount = CPUThreadsCount;
    c.options.multiThreadingEncoding = runMultiThreadingEncoding_;
    c.options.aacEncoderName = aacEncoderName_;
    c.scriptFiles = scriptFiles_.get();
    c.scriptSettings.programFolder = ProgramFolder;
    c.scriptSettings.tempFolder = TempFolder;
    c.scriptSettings.avsMemoryMax = AVSMemoryMax;
    c.scriptSettings.setStyleFile = [copies = subtitleCopies_.get()](const converter::TOutFileSet& s, int mode) {
        return copies->SetStyleFile(s, mode);
    };
    c.hideOwnSubtitles = hideOwnSubtitles_;
    c.rejected = &RejectedLines;
    c.userStoppedAll = &run_->userStoppedAllFlag();
    // The inputs of the queue, joined by every output already claimed in this run, let the set-up
    // tell when a task's output would collide with another file.
    c.options.queueInputs = queueInputs_;
    {
        std::lock_guard lock(runOutputsMutex_);
        c.options.queueInputs.add(runOutputs_);
    }
    // The rejected list names the task by its output set's file name when it has one, else by its
    // input file name.
    const QString source = rec.OutFileSet ? rec.OutFileSet->FileName : rec.InputFileName;
    bool added = false;
    try {
        added = converter::AddTaskToEncoder(encoder, rec, c);
    } catch (const std::exception& e) {
        // The run lists the task as failed; the rejected list names it like any set-up failure.
        RejectedLines.add(source, QStringLiteral("    Cannot convert, error: ") + QString::fromUtf8(e.what()));
        // An engine exception adds a rejected line and is thrown again as a runtime_error. The
        // message is in the user's terms and names the task and its output file.
        throw std::runtime_error(converter::DescribeEngineError(converter::StoppedItemName(rec),
                                                                QString::fromUtf8(e.what()),
                                                                rec.OutFileSet ? rec.OutFileSet->OutputFileName
                                                                               : QString())
                                     .toStdString());
    }
    // Both the output and its unfinished name are claimed for the run, so no later task picks
    // either of them.
    if (added) {
        std::lock_guard lock(runOutputsMutex_);
        runOutputs_.add(rec.OutFileSet->OutputFileName);
        runOutputs_.add(rec.OutFileSet->UnfinishedFileName);
        return;
    }
    // A task passed over because the run is stopping returns quietly, with nothing listed and
    // nothing thrown.
    if (c.stopped())
        return;
    if (c.inputNotOpened) {
        std::lock_guard lock(runOutputsMutex_);
        // Why the input did not open is kept by TaskID. setupFailed takes it out again when it
        // reports this task.
        unopenedInputs_[rec.TaskID] = c.whyUnopened;
    }
    // A plain "Cannot convert." line is added only when there is no engine failure text.
    if (c.failure.isEmpty())
        RejectedLines.add(source, QStringLiteral("    Cannot convert."));
    // The reason in the user's terms: a refused task says so itself.
    QString why = c.refusal;
    if (why.isEmpty())
        why = converter::DescribeEngineError(converter::StoppedItemName(rec), c.failure,
                                             rec.OutFileSet ? rec.OutFileSet->OutputFileName : QString());
    // The throw tells the run that this task's set-up failed.
    throw std::runtime_error(why.toStdString());
}

void TfrmMain::slotBeforeStart(int, converter::SlotEncoder& slot)
{
    auto& encoder = static_cast<converter::EncoderSlot&>(slot).encoder();
    // A previewer is attached only when the real-time preview is on and the progress window
    // exists. Only the encoder's first task gets it.
    if (!PreviewOn || !frmProgress_)
        return;
    if (media::TEncoderTask* task = encoder.Task(0))
        task->Previewer = frmProgress_->createPreviewer(task->FfileName);
}

void TfrmMain::slotStarted(int)
{
    if (frmProgress_)
        frmProgress_->Showed = true;
    adder_->setConverting(true);
    // Stop and Pause are offered only in thread mode. Otherwise they stay off for the whole run.
    StopEnable(Options.EnableThreadMode);
    PauseEnable(Options.EnableThreadMode);
    WindowCommandsEnable();
    StopSelectedEnable();
}

// ---------------------------------------------------------------- start, pause, stop

void TfrmMain::btnStartClick()
{
    if (Converting || !run_)
        return;
    const QString title = QGuiApplication::applicationDisplayName();
    // Tasks whose profile cannot convert their source, or cannot convert here at all, are named
    // now; the run's set-up refuses them with the same reason, so they need no room either, nor
    // do tasks whose input is gone.
    std::vector<const TMyRec*> checkedTasks;
    // Only checked nodes that are tasks are collected, and the size estimate and the refusals read
    // those.
    tree_->forEach([&checkedTasks](TaskNode* node) {
        if (checkedTask(node->data()) && converter::IsTaskNode(node->data()))
            checkedTasks.push_back(&node->data());
    });
    QList<common::OutputSizeInput> sizes;
    // Only tasks that will run add to the size estimate, each with its profile's video bit rate
    // and its input length.
    for (const TMyRec* r : checkedTasks)
        if (r->OutFileSet && converter::TaskWillRun(*r))
            sizes.append({static_cast<int64_t>(converter::GetVedioBitRate(r->OutFileSet->ProfileStr.options())),
                          static_cast<int64_t>(r->InputLength)});
    const int64_t needed = common::TotalOutputSizeMiB(sizes);
    const int64_t free = platform::os::GetDiskFreeSize(edOutPath->text());
    // When the disk has less free space than the estimate, the user must confirm. Without a
    // question callback, the start is abandoned.
    if (free < needed && !(env_.askYesNo && env_.askYesNo(withBreak("OutputDisksizeConfirm"), title)))
        return;
    // Refused tasks are named but do not stop the start. The set-up refuses them again later.
    if (const converter::StartRefusals refused = converter::DecideStartRefusals(checkedTasks);
        !refused.message.isEmpty())
        showMessage(refused.message, title, true);
    ProgressInterval = 1000;
    // The overwrite consent is cleared on each start and given again only when the user confirms
    // replacing outputs that exist.
    overwriteConfirmed_ = false;
    if (converter::OutputFilesExist(*tree_, edOutPath->text())) {
        if (!(env_.askYesNo && env_.askYesNo(withBreak("ReConConfirmatiom"), title)))
            return;
        overwriteConfirmed_ = true;
    }
    StartConvertList();
}

void TfrmMain::StartConvertList()
{
    if (FFLogger1)
        FFLogger1->setLevel(media::LogLevel::Debug);
    int n = Options.ThreadCount;
    // With more than one thread and more than one DVD task, the user may choose to run one task at
    // a time.
    if (n > 1 && converter::GetDVDTaskCount(*tree_) > 1 && env_.askYesNo
        && env_.askYesNo(withBreak("DVDCount"), QGuiApplication::applicationDisplayName()))
        n = 1;
    vsttree->scrollToTop();

    // What the set-up workers read stays fixed for the run.
    edOutPathText_ = edOutPath->text();
    // The thread option, the AAC encoder name and the subtitle choice are fixed here for the run's
    // set-up.
    runMultiThreadingEncoding_ = Options.MultiThreadingEncoding;
    aacEncoderName_ = converter::GetAACEncoderName();
    if (auto* hide = findChild<QAction*>(QStringLiteral("popupMenuDisableIntSub")))
        hideOwnSubtitles_ = hide->isChecked();
    PreviewOn = Options.ShowRTPreview && chbRealtimePreview->isChecked();
    StoppedList.clear();
    RejectedLines.clear();
    // The queue's inputs and the run's outputs start over. The outputs are reset under the lock
    // they share with buildTask.
    queueInputs_ = converter::QueueInputPaths(*tree_);
    {
        std::lock_guard lock(runOutputsMutex_);
        runOutputs_ = {};
        unopenedInputs_.clear();
    }
    LastDecision = {};
    setPaused(false);
    StopPreview();

    // Converting is set before the Enable calls, so their rules see the run and keep the commands
    // off.
    Converting = true;
    taskList_->setConverting(true);
    adder_->setConverting(true);
    chkAll->setEnabled(false);
    AddEnable(false);
    StartEnable(false);
    EditEnable(false);
    RemoveEnable(false);
    ClearEnable(false);
    MergeEnable();
    WindowCommandsEnable();
    btnAddSubtitieFile->setEnabled(false);
    CanMerge = false;
    scriptFiles_->resetCounter();
    repaint();
    // Optimizing comes after the controls are off and before the start. It sets AVSMemoryMax,
    // which buildTask hands on to the scripts.
    AutoOptimizeList();

    // The progress window is made only when the real-time preview is on and none exists. Its
    // buttons reach the same pause, stop and after-done handlers as the main window.
    if (PreviewOn && !frmProgress_) {
        converter::TfrmProgress::Hooks hooks;
        hooks.taskProgress = [this](const QString& file, QString& text) {
            return converter::GetTaskProgress(*tree_, file, text);
        };
        hooks.paused = [this] { return run_->paused(); };
        hooks.askYesNo = env_.askYesNo;
        hooks.afterDoneMode = Options.AfterConversionDoneMode;
        hooks.banner = ImageBanner->pixmap();
        if (banner_.animated)
            hooks.bannerAnimation = banner_.pictureFile;
        hooks.bannerCaption = banner_.caption;
        hooks.noBanner = banner_.noBanner;
        // A banner whose page the address rule refuses is no link.
        if (const QUrl page = converter::AdvertQueryAddress(webEndpoint("BannerPage", "myad/index.php"), OSVersionText);
            platform::net::isPermittedAddress(page))
            hooks.bannerClicked = [this, page] { openPage(page); };
        frmProgress_ = new converter::TfrmProgress(hooks, this);
        connect(frmProgress_, &converter::TfrmProgress::pauseResumeRequested, this, &TfrmMain::btnPauseResumeClick);
        connect(frmProgress_, &converter::TfrmProgress::stopAllRequested, this, &TfrmMain::menuMailnStopAllClick);
        connect(frmProgress_, &converter::TfrmProgress::stopTaskRequested, this, &TfrmMain::StopTaskOfFile);
        connect(frmProgress_, &converter::TfrmProgress::afterDoneChanged, this, &TfrmMain::SetAfterConverterDone);
    }
    // When the run cannot start, the window leaves the converting state at once and gives its
    // controls back.
    if (!run_->start(n)) {
        Converting = false;
        ConverterDone();
    }
}

void TfrmMain::AutoOptimizeList()
{
    converter::OptimizerContext c;
    c.autoOpt = Options.AutoOpt;
    c.availableMemoryMiB = platform::os::GetMemorySize();
    // The three answers are mapped one for one. Without a question callback every task is answered
    // No.
    c.ask = [this](const QString& caption) {
        if (!env_.askYesNoYesToAll)
            return converter::OptimizeAnswer::No;
        switch (env_.askYesNoYesToAll(converter::AutoOptQuestion(caption), QGuiApplication::applicationDisplayName())) {
        case platform::ui::YesNoToAll::Yes:
            return converter::OptimizeAnswer::Yes;
        case platform::ui::YesNoToAll::YesToAll:
            return converter::OptimizeAnswer::YesToAll;
        default:
            return converter::OptimizeAnswer::No;
        }
    };
    // Yes to all is kept in the settings as AutoOpt 1.
    c.storeAutoOpt = [this] { settings_->WriteOptionInteger(QStringLiteral("AutoOpt"), 1); };
    const bool hide = hideOwnSubtitles_;
    // The subtitle choice is copied into the closure, so the optimizer judges with the value fixed
    // for this run.
    c.throughScript = [hide](const TMyRec& r) { return converter::IsAVSFile(r, hide); };
    c.willRun = converter::TaskWillRun;
    const converter::OptimizeListResult r = converter::AutoOptimizeList(*tree_, c);
    // The optimizer's answer about AutoOpt and its memory figure are kept for the run.
    Options.AutoOpt = r.autoOpt;
    AVSMemoryMax = r.avsMemoryMax;
}

void TfrmMain::setPaused(bool paused)
{
    btnPauseResume->setTag(paused ? 3 : 0);
    // The pause actions, the pause button and the hint all show the command that the next click
    // will give.
    const QString text = ui("Main", paused ? "Menu_Actions_Resume" : "Menu_Actions_Pause");
    for (const char* n : {"menuPause", "popupPauseResume"})
        if (auto* a = findChild<QAction*>(QLatin1String(n)))
            a->setText(text);
    btnPause->setText(text);
    btnPauseResume->setToolTip(ui("Hint", paused ? "ResumeHint" : "PauseHint"));
}

void TfrmMain::btnPauseResumeClick()
{
    if (!run_ || !Converting)
        return;
    // The button toggles between pausing and resuming the run, and the labels follow.
    if (!run_->paused()) {
        run_->pause();
        setPaused(true);
    } else {
        run_->resume();
        setPaused(false);
    }
}

bool TfrmMain::menuMailnStopAllClick()
{
    // During a run, Stop All needs the user's consent. Without a question callback it returns
    // false and stops nothing. Outside a run it stops without asking.
    if (Converting && !(env_.askYesNo
                        && env_.askYesNo(ui("Dialog", "BeforeStop"),
                                         QGuiApplication::applicationDisplayName() + QStringLiteral(" - ")
                                             + ui("Dialog", "Stop"))))
        return false;
    if (frmProgress_) {
        // The progress window is hidden and the main window made usable again.
        frmProgress_->UserClosed = false;
        frmProgress_->hide();
        setEnabled(true);
        activateWindow();
    }
    if (run_)
        run_->stopAll();
    setPaused(false);
    // What the user stopped is not listed after Stop All; failures stay reported.
    StoppedList.discardUserStops();
    return true;
}

void TfrmMain::menuMainStopSelectedClick()
{
    if (!Converting)
        return;
    for (TaskNode* node : selectedNodes()) {
        TMyRec& r = node->data();
        // A task with no task index is not in an encoder and is skipped.
        if (r.TaskIndex < 0)
            continue;
        // Marked first: the stop's own terminate event must not count as a failure.
        const bool was = r.UseStoped;
        r.UseStoped = true;
        if (run_->stopTask(r.TaskID))
            StoppedList.addUserStop(converter::StoppedItemName(r), r.TaskID);
        else
            r.UseStoped = was;
    }
    vsttree->viewport()->update();
}

void TfrmMain::StopTaskOfFile(const QString& outputFileName)
{
    // The output file name is mapped back to a task id. An unknown name stops nothing.
    const int id = converter::GetTaskId(*tree_, outputFileName);
    if (id < 0)
        return;
    TaskNode* node = converter::GetTaskNode(*tree_, id);
    if (!node)
        return;
    TMyRec& r = node->data();
    const bool was = r.UseStoped;
    r.UseStoped = true;
    if (run_->stopTask(id))
        StoppedList.addUserStop(outputFileName, id);
    else
        r.UseStoped = was;
}

void TfrmMain::StopAllEncoders()
{
    if (!run_)
        return;
    run_->stopAll();
    // The slots are freed before their terminate events come: each task a started slot still
    // holds is concluded here, once its encoder has ended, as its event would have been.
    for (int i = 0; i < run_->slotCount(); ++i) {
        auto* slot = static_cast<converter::EncoderSlot*>(run_->slot(i));
        // Only a slot whose encoder is still working is stopped and concluded.
        if (!slot || !slot->encoder().Working())
            continue;
        media::TFFEncoder& encoder = slot->encoder();
        encoder.Stop(true);
        // Each task of the encoder is concluded with its finished flag and no error. This records
        // its output as one run output, as its terminate event would have done.
        if (TaskNode* node = encoder.Tag > 0 ? converter::GetTaskNode(*tree_, encoder.Tag) : nullptr)
            for (int t = 0; t < encoder.TasksCount(); ++t)
                concludeTask(encoder, t, encoder.TaskFinished(t), {}, node->data());
    }
    // The slots are freed only after every working encoder has been concluded.
    run_->freeSlots();
}

// ---------------------------------------------------------------- end of the run

void TfrmMain::runEnded()
{
    // The progress window is hidden and closed, and the object is deleted.
    if (frmProgress_) {
        frmProgress_->UserClosed = false;
        frmProgress_->hide();
        frmProgress_->close();
        delete frmProgress_;
    }
    setEnabled(true);
    // The summary at the end lists every task that did not convert; nothing modal holds the
    // run before it is idle.
    Converting = false;
    taskList_->setConverting(false);
    adder_->setConverting(false);
    chkAll->setEnabled(true);
    // The check-all box is set again from the roots, as their states may have changed during the
    // run.
    chkAll->setChecked(converter::isCheckedAllRootNode(*tree_));
    ConverterDone();
    // The summary comes from the timer, after this end handling has returned.
    TimerFinished->start();
}

void TfrmMain::ConverterDone()
{
    // Each Enable gets true, and its rule decides now that Converting is false. The run's
    // temporary files are then deleted.
    AddEnable(true);
    EditEnable(true);
    StartEnable(true);
    PauseEnable(false);
    StopEnable(false);
    RemoveEnable(true);
    ClearEnable(true);
    StopSelectedEnable();
    MergeEnable();
    WindowCommandsEnable();
    DeleteTempFile();
}

void TfrmMain::TimerFinishedTimer()
{
    TimerFinished->stop();
    if (FFLogger1)
        FFLogger1->setLevel(media::LogLevel::Error);
    // The window asks for attention; with 0 it keeps doing so until it is activated.
    QApplication::alert(this, 0);
    // The decision rests on the after-done mode, on whether Stop All was used, and on whether any
    // task was stopped, failed or was rejected.
    LastDecision = converter::DecideAfterDone(Options.AfterConversionDoneMode, run_->userStoppedAll(),
                                              !StoppedList.isEmpty(), RejectedLines.count() > 0);
    // After the stopped list is shown, runFinished is emitted and the method returns.
    // TimerAfterDone is not started, so neither the folder nor a power action follows.
    if (LastDecision.showStoppedList) {
        converter::TfrmFinished finished(this);
        finished.setSections(StoppedList.sections());
        execDialog(finished);
        StoppedList.clear();
        emit runFinished();
        return;
    }
    if (LastDecision.showFinishedMessage)
        showMessage(ui("Dialog", "Finished"), QGuiApplication::applicationDisplayName());
    // The after-done actions come a second later, from TimerAfterDoneTimer.
    TimerAfterDone->start();
}

void TfrmMain::TimerAfterDoneTimer()
{
    TimerAfterDone->stop();
    const converter::AfterDoneDecision d = LastDecision;
    if (d.openOutputFolder)
        btnOpenFolderClick();
    // A power action is taken only when the decision asks for one and a power callback exists.
    if (d.powerAction && env_.powerAction) {
        const platform::os::PowerActionResult r = env_.powerAction(d.powerAction);
        if (!r.ok) {
            // Named as the options name it.
            const char* const names[] = {"", "", "", "Shutdown", "Hibernate", "Standby"};
            const QString action = ui("Options", names[int(platform::os::AfterDoneModeOf(d.powerAction))]);
            const QString heading =
                converter::uiTexts().format(QStringLiteral("Messages"), QStringLiteral("PowerActionFailed"), {action});
            showMessage(platform::os::PowerActionFailureText(heading, r), QGuiApplication::applicationDisplayName(), true);
        }
    }
    // runFinished comes before the window may close itself.
    emit runFinished();
    if (d.closeMainWindow)
        close();
}

void TfrmMain::SetAfterConverterDone(int mode)
{
    // Only modes 0 to 5 are taken. Any other mode leaves the check marks and the option as they
    // were.
    if (mode < 0 || mode > 5)
        return;
    setAfterDoneChecked(mode);
    Options.AfterConversionDoneMode = static_cast<uint8_t>(mode);
}

// ---------------------------------------------------------------- enabling

bool TfrmMain::AddEnable(bool enable)
{
    btnAdd->setEnabled(enable);
    btnAddDown->setEnabled(enable);
    // Only the first seven entries of each menu follow Add. Separators take a place in that count,
    // so a separator among the first seven leaves one entry fewer switched. Entries after the
    // seventh are never touched.
    for (QMenu* m : {MainMenuFile, spSkinPopupMenu1, popupMenuAdd}) {
        const auto actions = m->actions();
        int n = 0;
        for (QAction* a : actions) {
            if (n++ >= 7)
                break;
            if (!a->isSeparator())
                a->setEnabled(enable);
        }
    }
    // The exit entry of the File menu stays usable.
    if (auto* exit = findChild<QAction*>(QStringLiteral("MainMenuExit")))
        exit->setEnabled(true);
    return enable;
}

bool TfrmMain::EditEnable(bool enable)
{
    // The caller's wish only allows. EditAllowed, judged on the selection and the run, must agree,
    // and the returned value is the state applied.
    const bool e = enable && converter::EditAllowed(selectedNodes(), Converting);
    btnEdit->setEnabled(e);
    setActions(this, {"menuEdit", "pupmenuEdit", "menuMainFileinformation", "popmenuFileinformation"}, e);
    return e;
}

bool TfrmMain::StartEnable(bool enable)
{
    const bool e = enable && converter::StartAllowed(*tree_, Converting);
    btnStart->setEnabled(e);
    setActions(this, {"menuStart", "popupStart"}, e);
    return e;
}

bool TfrmMain::StopEnable(bool enable)
{
    // Stop has no rule of its own. Stop Selected is judged again with it.
    btnStop->setEnabled(enable);
    btnStop1->setEnabled(enable);
    setActions(this, {"menuMailnStopAll", "popupStopAll", "menuStopAll"}, enable);
    StopSelectedEnable();
    return enable;
}

bool TfrmMain::PauseEnable(bool enable)
{
    const bool e = enable && converter::PauseAllowed(Converting);
    btnPauseResume->setEnabled(e);
    btnPause->setEnabled(e);
    setActions(this, {"menuPause", "popupPauseResume"}, e);
    return e;
}

bool TfrmMain::ClearEnable(bool enable)
{
    const bool e = enable && converter::ClearAllowed(*tree_, Converting);
    setActions(this, {"menuMainClear", "pupmenuClear"}, e);
    return e;
}

bool TfrmMain::RemoveEnable(bool enable)
{
    const bool e = enable && converter::RemoveAllowed(selectedNodes(), Converting);
    btnRemove->setEnabled(e);
    setActions(this, {"menuMainRemove", "pupmenuRemove"}, e);
    return e;
}

bool TfrmMain::StopSelectedEnable()
{
    // Stop Selected takes no wish from its caller. The selection and the run alone decide it.
    const bool e = converter::StopSelectedEnabled(selectedNodes(), Converting);
    setActions(this, {"menuMainStopSelected", "popupStopSelected", "menuStopSelected"}, e);
    return e;
}

bool TfrmMain::MergeEnable()
{
    // The merge button follows the whole tree, not the selection. CanMergeSelection keeps the
    // selection's verdict apart in CanMerge.
    const bool e = converter::MergeButtonAllowed(*tree_, Converting);
    btnMerge->setEnabled(e);
    btnMergeDown->setEnabled(e);
    pupmenuMerge->setEnabled(e);
    return e;
}

converter::WindowCommands TfrmMain::WindowCommandsEnable()
{
    using platform::net::isPermittedAddress;
    // Help, support and product page are offered only for addresses the rule permits. Update
    // checking is also told whether an update check is still running.
    const converter::WindowCommands c = converter::WindowCommandsAllowed(
        Converting,
        {isPermittedAddress(helpPageAddress()), isPermittedAddress(supportPageAddress()),
         isPermittedAddress(productPageAddress())},
        updateCheck_ && !updateCheck_->finished());
    btnOptions->setEnabled(c.options);
    btnSettings->setEnabled(c.profileSettings);
    setActions(this, {"menuCheckforupdates"}, c.checkForUpdates);
    setActions(this, {"menuHelpcontent"}, c.helpContent);
    setActions(this, {"menuSupport"}, c.support);
    setActions(this, {"menuProductPage"}, c.productPage);
    return c;
}

bool TfrmMain::CanMergeSelection()
{
    CanMerge = converter::CanMergeSelection(selectedNodes(), Converting);
    return CanMerge;
}

// ---------------------------------------------------------------- commands

void TfrmMain::edOutPathButtonClick()
{
    if (!env_.chooseFolder)
        return;
    const QString chosen = env_.chooseFolder(ui("Main", "SelectOutputDialogTitle"), edOutPath->text());
    if (chosen.isEmpty())
        return;
    // The output folder is refused the same way as a snapshot folder. The refusal text is the
    // output folder's.
    const converter::FolderState state = converter::CheckChosenFolder(chosen);
    if (state != converter::FolderState::Valid) {
        const bool optical = state == converter::FolderState::OnOpticalMedium;
        showMessage(converter::FolderRefusalText(state, false),
                    optical ? QGuiApplication::applicationDisplayName() : ui("Dialog", "CaptionError"), !optical);
        return;
    }
    // The path is cleaned and given a trailing slash, so "C:/Videos/" becomes "C:/Videos" and then
    // "C:/Videos/" again.
    QString folder = QDir::cleanPath(chosen);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The same folder goes to the edit, the options, the list view and the settings file.
    edOutPath->setText(folder);
    Options.OutputFolder = folder;
    taskList_->setOutputFolder(folder);
    settings_->WriteOptionFileName(QStringLiteral("VideoOPP"), folder);
}

void TfrmMain::btnOpenFolderClick()
{
    openFolder(edOutPath->text());
}

QUrl TfrmMain::productPageAddress() const
{
    return webEndpoint("ProductPage", "quorvid.html");
}

void TfrmMain::menuProductPageClick()
{
    openPermittedPage(productPageAddress());
}

void TfrmMain::spSkinMenuButton1ShowTrackMenu()
{
    // The album maker entry is usable only when the launcher exists and reports itself available.
    popupMenuVexa->setEnabled(albumMaker_ && albumMaker_->available());
}

void TfrmMain::popupMenuVexaClick()
{
    if (albumMaker_)
        albumMaker_->launch();
}

void TfrmMain::cbxProfile2Change()
{
    if (!catalog_ || !taskList_)
        return;
    converter::ProfileApplyState state;
    state.converting = Converting;
    // The change is applied as if the profile combo had focus, with Start's current state and the
    // output folder passed along.
    state.profileComboHasFocus = true;
    state.startEnabled = btnStart->isEnabled();
    state.outputFolder = edOutPath->text();
    const converter::ProfileApplyResult r = converter::ApplyChosenProfile(*tree_, selectedNodes(), *catalog_, state);
    if (r.applied)
        fillTrackLists(taskList_->focusedNode());
    // Each row is refreshed, and the preview follows any task whose audio choice the new profile
    // reset.
    taskList_->taskModel()->refreshAll();
    previewFollowsChoice(r.audioReset);
    // During a run the change is applied without messages.
    if (Converting)
        return;
    reportAudioRefusals(r.audioRefusals);
    // Refused audio choices and profile mismatches are each shown in a message of their own.
    reportProfileMismatches(selectedNodes());
}

void TfrmMain::ApplicationEventsException(const QString& message, bool fromEncoder)
{
    const converter::ExceptionReport r =
        converter::ReportException(message, fromEncoder, QGuiApplication::applicationDisplayName(), Converting);
    showMessage(r.text, r.caption, true);
    if (r.closeProgram) {
        // When the report calls for closing, the install page is opened and the run flag cleared
        // before the window closes.
        converter::openWebPage(converter::installPageUrl(platform::net::webSettingsFile()), env_.openWebPage);
        Converting = false;
        close();
    }
}

void TfrmMain::showMessage(const QString& text, const QString& caption, bool warning)
{
    // Without a message callback nothing is shown.
    if (env_.showMessage)
        env_.showMessage(text, caption, warning);
}

void TfrmMain::execDialog(QDialog& dialog)
{
    // Without a dialog callback the dialog is never run. Callers that read its result then see
    // whatever result it already held.
    if (env_.execDialog)
        env_.execDialog(dialog);
}

}  // namespace quorvid
