// The main window's preview player: the preview area, Play/Pause, Stop, the position slider and
// label, the player's events and the snapshots with their folder.

#include "apps/quorvid/MainFrm.h"

#include "converter/queue/FolderChoice.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/SkinPictures.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/scripts/MergeScript.h"
#include "converter/queue/preview/PreviewPlayerLogic.h"
#include "converter/queue/preview/Snapshots.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/media/player/Player.h"
#include "platform/ui/CoalescedSeek.h"
#include "platform/ui/JumpingSlider.h"
#include "apps/quorvid/WindowText.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvid {

using converter::uiText;
using platform::ui::skinPicture;

namespace {

// Index 0 is the play glyph and index 1 the pause glyph. setPlayPicture maps any index other than
// 1 to 0.
const QString kPlayPictures[] = {QStringLiteral("▶"), QStringLiteral("❚❚")};

// The preview area: 320x240 where there is room; on a short screen it gives way down to half
// that height, the player's picture fitted inside. Its panels lie over each other and fill it.
class PreviewArea : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {320, 240}; }
    // A minimum of 120 lets the area shrink to half its preferred 240 height.
    QSize minimumSizeHint() const override { return {320, 120}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Each direct child panel gets the whole area. PanelDisplay and PanelFGPreview therefore
        // stay stacked at the same geometry, and the raised one is the one seen.
        for (QWidget* panel : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            panel->setGeometry(rect());
    }
};

}  // namespace

void TfrmMain::buildPreviewArea(QWidget* parent, QVBoxLayout* layout)
{
    // The player draws into PanelDisplay; PanelFGPreview with its picture covers it while
    // nothing plays.
    auto* area = new PreviewArea(parent);
    // The width stays at the hinted 320. The vertical Maximum policy lets the area shrink toward
    // its minimum but never grow past 240.
    area->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    PanelDisplay = new QWidget(area);
    PanelDisplay->setObjectName(QStringLiteral("PanelDisplay"));
    // A first geometry for the panels before the area's first resize event lays them out.
    PanelDisplay->setGeometry(0, 0, 320, 240);
    PanelDisplay->setStyleSheet(QStringLiteral("background: black;"));
    PanelFGPreview = new QWidget(area);
    PanelFGPreview->setObjectName(QStringLiteral("PanelFGPreview"));
    PanelFGPreview->setGeometry(0, 0, 320, 240);
    auto* fg = new QVBoxLayout(PanelFGPreview);
    fg->setContentsMargins(0, 0, 0, 0);
    ImagePreview = new QLabel(PanelFGPreview);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->setAlignment(Qt::AlignCenter);
    // The still picture or the waiting animation is stretched to the label's size.
    ImagePreview->setScaledContents(true);
    fg->addWidget(ImagePreview);
    // The foreground goes on top, so it hides the black display until btnPlayClick hides it after
    // a successful open.
    PanelFGPreview->raise();
    layout->addWidget(area);

    spSkinSlider1 = new QSlider(Qt::Horizontal, parent);
    spSkinSlider1->setObjectName(QStringLiteral("spSkinSlider1"));
    spSkinSlider1->setFixedWidth(320);
    // A first range only. FFPlayerFileOpen resets the maximum to the slider's width once a file is
    // open.
    spSkinSlider1->setRange(0, 320);
    layout->addWidget(spSkinSlider1);
    Label1 = new QLabel(QStringLiteral("0:00:00 / 0:00:00"), parent);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
}

void TfrmMain::bindPreview()
{
    FFPlayer = new media::TFFPlayer(this);
    FFPlayer->setObjectName(QStringLiteral("FFPlayer"));
    // The player reports an opened file, its position and its state changes to the three handlers
    // below, which drive the slider, the label and the buttons.
    connect(FFPlayer, &media::TFFPlayer::OnFileOpen, this, &TfrmMain::FFPlayerFileOpen);
    connect(FFPlayer, &media::TFFPlayer::OnPosition, this, &TfrmMain::FFPlayerPosition);
    connect(FFPlayer, &media::TFFPlayer::OnState, this, &TfrmMain::FFPlayerState);
    // A DVD title's own subtitle is drawn on the shown picture, as the output's painter draws it.
    FFPlayer->OnVideoHook = [subtitles = previewSubtitles_](const media::TVideoHookInfo& info) {
        subtitles->paint(*info.picture, info.pts);
    };
    // The hook stays off until openPreview turns it on when the opened title wants its subtitle
    // drawn.
    FFPlayer->VideoHookEnabled = false;

    connect(btnPlay, &QAbstractButton::clicked, this, &TfrmMain::btnPlayClick);
    connect(btnStopPlay, &QAbstractButton::clicked, this, &TfrmMain::btnStopPlayClick);
    connect(btnSnapShot, &QAbstractButton::clicked, this, &TfrmMain::btnSnapShotClick);
    connect(findChild<QAction*>(QStringLiteral("pupmenuSeletimgfolder")), &QAction::triggered, this,
            &TfrmMain::pupmenuSeletimgfolderClick);
    connect(findChild<QAction*>(QStringLiteral("pupmenuOpenfolder")), &QAction::triggered, this,
            &TfrmMain::pupmenuOpenfolderClick);

    // Focusing another task, removing and clearing stop the preview (outside a run the focus
    // handler resets it).
    connect(taskList_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // During a run, a focus change leaves the preview playing.
        if (!Converting)
            StopPreview();
    });
    for (const char* n : {"menuMainRemove", "pupmenuRemove", "menuMainClear", "pupmenuClear"})
        connect(findChild<QAction*>(QLatin1String(n)), &QAction::triggered, this, &TfrmMain::StopPreview);
    connect(btnRemove, &QAbstractButton::clicked, this, &TfrmMain::StopPreview);

    // Slider: a press marks dragging, moves seek (to key frames, quick), the release seeks
    // exactly; a click or a key changes the value and seeks too.
    // A click goes to the clicked place; the seeks of a drag are merged, so that the player is not
    // reopened for every pixel.
    platform::ui::JumpToClicks(spSkinSlider1);
    // Drag seeks go to key frames. CoalescedSeek merges the requests made within its 150 interval
    // into one seek.
    auto* dragSeek = new platform::ui::CoalescedSeek(
        [this](int64_t at) { FFPlayer->Seek(at, media::TSeekMode::KeyFrame); }, 150, this);
    // UserMove marks a drag, so valueChanged below does not also seek exactly for every value the
    // drag passes through.
    connect(spSkinSlider1, &QSlider::sliderPressed, this, [this] { UserMove = true; });
    connect(spSkinSlider1, &QSlider::sliderMoved, this, [this, dragSeek](int value) {
        // SliderSeekPosition turns the slider value into a player position from FDuration and the
        // slider's maximum.
        if (UserMove)
            dragSeek->request(converter::SliderSeekPosition(FDuration, value, spSkinSlider1->maximum()));
    });
    connect(spSkinSlider1, &QSlider::sliderReleased, this, [this, dragSeek] {
        // A merged key-frame seek still pending is dropped, so it cannot land after the exact seek
        // made on release.
        dragSeek->cancel();
        FFPlayer->Seek(converter::SliderSeekPosition(FDuration, spSkinSlider1->value(), spSkinSlider1->maximum()));
        // UserMove is cleared only after the exact seek, so valueChanged does not seek a second
        // time.
        UserMove = false;
    });
    connect(spSkinSlider1, &QSlider::valueChanged, this, [this](int value) {
        // This path serves clicks and keys. Position updates from the player go through
        // setSliderQuietly with signals blocked, so they never come back here as seeks.
        if (!UserMove)
            FFPlayer->Seek(converter::SliderSeekPosition(FDuration, value, spSkinSlider1->maximum()));
    });
}

converter::PreviewContext TfrmMain::previewContext() const
{
    // Gathers the window state that ReactToState decides from. With no focused task, focusedKind
    // is -1.
    converter::PreviewContext c;
    const converter::TaskNode* focused = taskList_ ? taskList_->focusedNode() : nullptr;
    c.hasFocusedNode = focused != nullptr;
    c.focusedKind = focused ? focused->data().ImageIndex : -1;
    c.previewOpening = PreviewOpenning;
    c.selectedCount = int(selectedNodes().size());
    c.converting = Converting;
    return c;
}

void TfrmMain::setPlayPicture(int index, const QString& hintKey)
{
    // The index is kept on the button. btnPlayClick reads it back to know whether the button
    // currently shows pause.
    btnPlay->setProperty("pictureIndex", index);
    btnPlay->setText(kPlayPictures[index == 1 ? 1 : 0]);
    // An empty hint key leaves the current tooltip in place.
    if (!hintKey.isEmpty())
        btnPlay->setToolTip(uiText(QStringLiteral("Hint"), hintKey));
}

void TfrmMain::setSliderQuietly(int value)
{
    // Blocking the signals keeps programmatic moves from emitting valueChanged, which would seek
    // the player again.
    const QSignalBlocker quiet(spSkinSlider1);
    spSkinSlider1->setValue(value);
}

void TfrmMain::btnPlayClick()
{
    converter::TaskNode* node = taskList_ ? taskList_->focusedNode() : nullptr;
    if (!node)
        return;
    const converter::TMyRec& task = node->data();
    const bool showsPause = btnPlay->property("pictureIndex").toInt() == 1;
    // DecidePlay chooses among refusing, toggling pause and opening, from the task, the button's
    // picture and the player's paused state.
    converter::PlayDecision d = converter::DecidePlay(task, showsPause, FFPlayer->Paused());
    if (d.action == converter::PlayDecision::Action::RefuseMergedDvd) {
        showMessage(ui("Dialog", "MergeHasDVDPlayInfo"), QGuiApplication::applicationDisplayName());
        return;
    }
    if (d.writeMergeScript) {
        // The script just written is what plays.
        GetMergeAVSFile(node, 0);
        // The decision is made again after the script is written, so that an Open picks up the
        // script path now stored in the task.
        d = converter::DecidePlay(task, showsPause, FFPlayer->Paused());
    }
    // The waiting animation is created once, on the first play, and then reused.
    if (!previewWait_) {
        skinPicture(QStringLiteral("Previewimage"));  // makes the skin's resources available
        previewWait_ = new QMovie(QStringLiteral(":/skin/PreviewWait.gif"), QByteArray(), this);
    }
    if (previewWait_->isValid()) {
        // The animation runs in the preview label while the file opens. FFPlayerState stops it and
        // puts the still picture back.
        ImagePreview->setMovie(previewWait_);
        previewWait_->start();
    }
    FFPlayer->SetDeinterlace(true);
    // A pause toggle needs no opening, so it returns before PlayID and the opening flags are
    // touched.
    if (d.action == converter::PlayDecision::Action::TogglePause) {
        FFPlayer->TogglePause();
        return;
    }
    // While opening, the play button is disabled and both this window and the task list are told
    // an opening is under way. previewContext reports that same PreviewOpenning flag.
    btnPlay->setEnabled(false);
    PreviewOpenning = true;
    taskList_->setPreviewOpening(true);
    PlayID = task.Id;
    bool opened = false;
    if (d.action == converter::PlayDecision::Action::Open)
        opened = openPreview(d.fileName, d.subtitleDocument, false, d.inputOptions);
    PreviewOpenning = false;
    taskList_->setPreviewOpening(false);
    btnPlay->setEnabled(true);
    // On a failed open the still picture comes back, and the foreground panel stays shown over the
    // display.
    if (!opened) {
        ImagePreview->setPixmap(skinPicture(QStringLiteral("Previewimage")));
        return;
    }
    if (d.applyAudioTrack) {
        // cboAudio's Tag property is 1 only for the length of this call.
        cboAudio->setProperty("Tag", 1);
        ApplyChosenAudioTrack();
        cboAudio->setProperty("Tag", 0);
    }
    // The foreground is hidden only after a successful open, which uncovers PanelDisplay.
    PanelFGPreview->hide();
}

bool TfrmMain::openPreview(const QString& fileName, const QString& subtitleDocument, bool paused,
                           const QString& inputOptions)
{
    // A DVD title's reader hands its subtitle to this preview's painter through the text opened.
    const QString handedOver = previewSubtitles_->setDocument(subtitleDocument);
    // setDocument returns a text to hand to the player. When that text is empty, the plain file
    // name is opened instead. The video hook is on only when the preview subtitle says it is
    // wanted.
    FFPlayer->VideoHookEnabled = previewSubtitles_->wanted();
    return FFPlayer->Open(handedOver.isEmpty() ? fileName : handedOver, PanelDisplay, paused, inputOptions);
}

void TfrmMain::btnStopPlayClick()
{
    StopPreview();
}

void TfrmMain::StopPreview()
{
    // Nothing has been built yet before buildPreviewArea, so there is nothing to stop.
    if (!PanelFGPreview)
        return;
    // The foreground is shown again even when nothing plays. A disabled Stop button means there is
    // no player to stop, and the method returns here.
    PanelFGPreview->show();
    if (!btnStopPlay->isEnabled())
        return;
    // After stopping, the flag, the play picture, the time label and the slider go back to their
    // idle state. The slider is reset without seeking.
    FFPlayer->Stop(true);
    PreviewOpened = false;
    setPlayPicture(0, {});
    Label1->setText(QStringLiteral("0:00:00 / 0:00:00"));
    setSliderQuietly(0);
    btnStopPlay->setEnabled(false);
}

void TfrmMain::FFPlayerFileOpen(const media::TPlayerFileInfo& info)
{
    // FDuration is the length that every slider-to-position mapping uses.
    FDuration = info.duration;
    // No subtitle stream is drawn by the player; the picture fills PanelDisplay.
    spSkinSlider1->setMaximum(std::max(1, spSkinSlider1->width()));
}

void TfrmMain::FFPlayerPosition(qint64 position)
{
    const converter::TaskNode* focused = taskList_ ? taskList_->focusedNode() : nullptr;
    // The focused task's Id lets ReactToPosition compare it with PlayID, the task that is playing.
    // With no focus it gets nullopt.
    const std::optional<QString> focusedId = focused ? std::optional<QString>(focused->data().Id) : std::nullopt;
    const converter::PositionReaction r =
        converter::ReactToPosition(position, FDuration, spSkinSlider1->maximum(),
                                   QGuiApplication::mouseButtons().testFlag(Qt::LeftButton), UserMove, focusedId,
                                   PlayID);
    // ReactToPosition may ignore a position, for example while the slider is being dragged. Then
    // nothing changes.
    if (!r.act)
        return;
    Label1->setText(r.label);
    // A negative slider value means the slider is left where it is.
    if (r.sliderValue >= 0)
        setSliderQuietly(r.sliderValue);
    if (r.stopPreview)
        StopPreview();
}

void TfrmMain::FFPlayerState(media::TPlayState state)
{
    // Each state change first clears PreviewStoped, stops the waiting animation and puts the still
    // picture back under the foreground.
    PreviewStoped = false;
    if (previewWait_)
        previewWait_->stop();
    ImagePreview->setPixmap(skinPicture(QStringLiteral("Previewimage")));
    const converter::StateReaction r = converter::ReactToState(state, previewContext());
    // Each optional field is applied only when ReactToState set it, and a button it leaves unset
    // keeps its state.
    if (r.playEnabled)
        btnPlay->setEnabled(*r.playEnabled);
    if (r.stopEnabled)
        btnStopPlay->setEnabled(*r.stopEnabled);
    if (r.snapshotEnabled)
        btnSnapShot->setEnabled(*r.snapshotEnabled);
    // Stopping the preview ends the handling, so no later field of the reaction is applied.
    if (r.stopPreview) {
        StopPreview();
        return;
    }
    // A negative picture index keeps the play button's current picture.
    if (r.playPicture >= 0)
        setPlayPicture(r.playPicture, r.hintKey);
    if (r.previewOpened)
        PreviewOpened = true;
    if (r.previewStopped)
        PreviewStoped = true;
    if (r.resetTimeAndSlider) {
        Label1->setText(QStringLiteral("00:00 / 00:00"));
        setSliderQuietly(0);
        spSkinSlider1->repaint();
    }
    if (r.rewindAndPause) {
        // Rewinds to the first frame at any frame and pauses there.
        FFPlayer->Seek(0, media::TSeekMode::AnyFrame);
        FFPlayer->TogglePause();
    }
}

QString TfrmMain::GetSaveImageFile()
{
    const converter::TaskNode* focused = taskList_ ? taskList_->focusedNode() : nullptr;
    // With no focused task, empty input and caption names go to the file-name helper.
    const QString input = focused ? focused->data().InputFileName : QString();
    const QString caption = focused ? focused->data().Caption : QString();
    return converter::GetSaveImageFile(Options.SnapshotFolder, input, caption, Options.ImageFormats);
}

void TfrmMain::btnSnapShotClick()
{
    // A snapshot folder that is not an existing directory sends the user to the preferences'
    // folder page, and nothing is captured.
    if (!QFileInfo(Options.SnapshotFolder).isDir()) {
        showMessage(ui("Dialog", "InvalidSnapshotDir"), QGuiApplication::applicationDisplayName(), true);
        ShowPreferences(1);
        return;
    }
    QImage frame;
    // No current frame means no snapshot and no message.
    if (!FFPlayer->CurrentFrame(frame))
        return;
    // The snapshot shows what the preview shows: a DVD title's subtitle is drawn on it too.
    if (FFPlayer->VideoHookEnabled)
        previewSubtitles_->paint(frame, FFPlayer->CurrentPosition());
    const converter::TaskNode* focused = taskList_ ? taskList_->focusedNode() : nullptr;
    const converter::SnapshotResult r = converter::SaveSnapshot(
        frame, Options.SnapshotFolder, focused ? focused->data().InputFileName : QString(),
        focused ? focused->data().Caption : QString(), Options.ImageFormats);
    // A result that is not written but has an empty error is passed over without a message.
    if (!r.written && !r.error.isEmpty())
        showMessage(r.error, ui("Dialog", "CaptionError"), true);
}

void TfrmMain::pupmenuSeletimgfolderClick()
{
    if (!env_.chooseFolder)
        return;
    const QString chosen = env_.chooseFolder(ui("Main", "SelectSnapShotDialogTitle"), Options.SnapshotFolder);
    // An empty result means the folder chooser was cancelled.
    if (chosen.isEmpty())
        return;
    const converter::FolderState state = converter::CheckChosenFolder(chosen);
    if (state != converter::FolderState::Valid) {
        // A folder on an optical medium is refused as information under the application's name.
        // Any other refusal is a warning with the error caption.
        const bool optical = state == converter::FolderState::OnOpticalMedium;
        showMessage(converter::FolderRefusalText(state, true),
                    optical ? QGuiApplication::applicationDisplayName() : ui("Dialog", "CaptionError"), !optical);
        return;
    }
    // The option keeps the text that SnapshotFolderText makes of the path, while the settings file
    // stores the path as chosen.
    Options.SnapshotFolder = converter::SnapshotFolderText(chosen);
    settings_->WriteOptionFileName(QStringLiteral("ImgOPP"), chosen);
}

void TfrmMain::pupmenuOpenfolderClick()
{
    openFolder(Options.SnapshotFolder);
}

// The merge script of a merged item, written before it plays; its path becomes the item's
// FileName. A script that cannot be written leaves the first input to play.
void TfrmMain::GetMergeAVSFile(converter::TaskNode* node, int)
{
    // Only a merged item gets a script, and only when script files exist. Any other node is left
    // unchanged.
    if (!node || !scriptFiles_ || node->data().ImageIndex != converter::TaskKind::MergedItem)
        return;
    std::vector<const converter::TOutFileSet*> inputs;
    // The children's output sets go in child order. A child without an output set is left out.
    for (int i = 0; i < node->childCount(); ++i)
        if (const converter::TOutFileSet* s = node->child(i)->data().OutFileSet.get())
            inputs.push_back(s);
    converter::TaskScriptSettings settings;
    settings.programFolder = ProgramFolder;
    settings.tempFolder = TempFolder;
    settings.avsMemoryMax = AVSMemoryMax;
    // The style-file callback captures the subtitle-copies pointer as it is at this call. A null
    // pointer yields an empty style file.
    settings.setStyleFile = [copies = subtitleCopies_.get()](const converter::TOutFileSet& s, int mode) {
        return copies ? copies->SetStyleFile(s, mode) : QString();
    };
    converter::GetMergeAVSFile(node->data(), inputs, *scriptFiles_, settings);
}
// The focused file's audio choice reaches the preview player: its stream, or no sound.
void TfrmMain::ApplyChosenAudioTrack()
{
    const converter::TaskNode* node = taskList_ ? taskList_->focusedNode() : nullptr;
    // Only a focused media file with an output set reaches the player. DVD titles and merged items
    // are left alone.
    if (!node || !FFPlayer || !node->data().OutFileSet || node->data().ImageIndex != converter::TaskKind::MediaFile)
        return;
    const converter::TMyRec& r = node->data();
    // The lines are built from the file's own audio list, so the track index refers to that file's
    // streams.
    const QStringList lines = converter::FillFileAudioList(r.AudioList, 0, audioListTexts()).lines;
    const converter::AudioChoice c =
        converter::SetAudioTrackOptions(*r.OutFileSet, std::clamp(r.AudioIndex, 0, int(lines.size()) - 1), lines);
    // A refused choice leaves the player's sound as it was.
    if (c.refusal != converter::AudioRefusal::None)
        return;
    FFPlayer->SetMuted(c.mute);
    // A negative stream keeps the player's current audio stream. Muting alone is applied then.
    if (c.previewStream >= 0)
        FFPlayer->SetAudioStream(c.previewStream);
}

}  // namespace quorvid
