/*
 * Wires an OptionPreview into the option dialog through a Binding object parented to the preview,
 * so the binding is destroyed with it. AttachPreview places the player and its control bar in the
 * dialog's panels, then bind() routes the preview's hooks to the dialog's PreviewHooks, sends
 * control changes to applySettings() or a redraw, and links the trim track and the two time boxes
 * both ways. Event filters on the dialog and the time boxes handle showing, hiding and pausing.
 * The preview calls previewFile() to learn what to play, and script marks kept in marks_ carry
 * over to later scripts of the same showing.
 */
#include "converter/editing/ui/OptionPreviewBinding.h"

#include "common/TimeText.h"
#include "converter/editing/FinishedFrame.h"
#include "converter/editing/PreviewScript.h"
#include "converter/editing/TimeBoxes.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/editing/ui/OptionPreview.h"
#include "converter/editing/ui/TrimTrack.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <memory>

namespace converter::editing {

namespace {

// The binding's own state; lives as long as the preview.
class Binding : public QObject {
public:
    // Parented to the preview, so Qt deletes it with the preview; the dialog is held by reference,
    // which holds because the preview sits inside the dialog's panel.
    Binding(TfrmOption& dialog, OptionPreview& preview, PreviewServices services)
        : QObject(&preview), dialog_(dialog), preview_(preview), services_(std::move(services))
    {
    }

    void bind();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySettings();
    void shown();
    PreviewSource previewFile();
    void showTrim();

    TfrmOption& dialog_;
    OptionPreview& preview_;
    PreviewServices services_;
    PreviewScriptMarks marks_;     // what the last preview script decided in this showing
    // True only after a script was chosen in the current showing; shown() clears it and
    // previewFile() sets it, so marks never leak from one showing into the next.
    bool marksSet_ = false;
    // Set between markerDragStarted and markerDragFinished, so the boxes' textChanged does not
    // move the marker that is being dragged.
    bool dragging_ = false;
};

void Binding::bind()
{
    TfrmOption& d = dialog_;
    PreviewHooks& hooks = d.previewHooks();
    preview_.setLiveValues(&d.FBrightness, &d.FContrast, &d.FHue, &d.FSaturation);
    // Each hook lambda captures the dialog's PreviewHooks by reference and forwards to it; the
    // frame hook drops the timestamp.
    preview_.videoHook = [&hooks](QImage& picture, int64_t pts) { hooks.videoHook(picture, pts); };
    preview_.frameHook = [&hooks](AVFrame* frame, int64_t) { hooks.frameHook(frame); };
    preview_.audioHook = [&hooks](int16_t* samples, int frames, int channels) {
        hooks.audioHook(samples, frames, channels);
    };
    // The preview asks for its source through this whenever it opens; see previewFile().
    preview_.previewFile = [this] { return previewFile(); };

    connect(&d, &TfrmOption::previewSettingsChanged, this, &Binding::applySettings);
    connect(d.chkVertFlip, &QCheckBox::toggled, this, &Binding::applySettings);
    // The colour sliders' live values reach a paused picture too.
    for (QSlider* s : {d.trbBrightness, d.trbContrast, d.trbSaturation})
        connect(s, &QSlider::valueChanged, this, [this] { preview_.redraw(); });
    // Every button inside the aspect ratio group reapplies the settings when toggled.
    for (QAbstractButton* b : d.grpAspectRatio->findChildren<QAbstractButton*>())
        connect(b, &QAbstractButton::toggled, this, &Binding::applySettings);
    connect(&d, &TfrmOption::replayRequested, this, [this] {
        // A changed rotation goes through setRotation, which reopens the file itself; otherwise
        // only an open player is replayed, so a request before any file has opened does nothing.
        if (dialog_.Degree != preview_.rotation())
            preview_.setRotation(dialog_.Degree);   // reopens when open
        else if (preview_.player()->IsOpen())
            preview_.replay();
    });
    connect(&preview_, &OptionPreview::pictureMoved, this,
            [this](const QRect& videoR) { dialog_.previewPlaced(preview_.screen(), videoR); });
    connect(&preview_, &OptionPreview::readinessChanged, this, [this](const Readiness& r) {
        // All four dialog buttons follow a single readiness flag, so they are enabled or disabled
        // together.
        for (QPushButton* b : {dialog_.btnOk, dialog_.btnCancel, dialog_.btnSaveAsDefault, dialog_.btnApplyToAlls})
            b->setEnabled(r.dialogButtons);
    });
    connect(&preview_, &OptionPreview::fileOpened, this, [this](qint64 duration) {
        // A length the adding did not know comes from the preview.
        if (dialog_.FDuration <= 0 && duration > 0) {
            dialog_.FDuration = duration;
            // The end box is filled only when no end time was set; it receives the new duration in
            // FormatMicroseconds form.
            if (dialog_.FEndTime == 0)
                dialog_.edtEndTime->setText(common::FormatMicroseconds(duration));
        }
        // Places the markers once the file, and so its length, is known.
        showTrim();
    });

    // The trim markers write their boxes; the boxes move the markers.
    TrimTrack* track = preview_.track();
    connect(track, &TrimTrack::markerDragStarted, this, [this](MarkerKind) { dragging_ = true; });
    connect(track, &TrimTrack::startTextDragged, this, [this](const QString& text) {
        dialog_.edtStartTime->setText(text);
        // Marking the box modified lets markerDragFinished apply it through timeBoxLeft, the same
        // as leaving the box.
        dialog_.edtStartTime->setModified(true);
    });
    connect(track, &TrimTrack::endTextDragged, this, [this](const QString& text) {
        dialog_.edtEndTime->setText(text);
        dialog_.edtEndTime->setModified(true);
    });
    connect(track, &TrimTrack::markerDragFinished, this, [this](MarkerKind kind) {
        dragging_ = false;
        // Only the box of the marker that was dragged is applied, and only when the drag changed
        // its text.
        if (kind == MarkerKind::Start && dialog_.edtStartTime->isModified())
            dialog_.timeBoxLeft(dialog_.edtStartTime);
        else if (kind == MarkerKind::End && dialog_.edtEndTime->isModified())
            dialog_.timeBoxLeft(dialog_.edtEndTime);
        // Places both markers from the boxes' final text now that dragging_ is false again.
        showTrim();
    });
    for (QLineEdit* box : {d.edtStartTime, d.edtEndTime}) {
        connect(box, &QLineEdit::textChanged, this, [this] {
            // Typed or pasted times move the markers; text written during a drag does not.
            if (!dragging_)
                showTrim();
        });
        // The filter pauses the preview when either box gets the focus; see eventFilter().
        box->installEventFilter(this);
    }
    // The dialog's Show and Hide events start and stop the preview.
    d.installEventFilter(this);
}

// Pushes the hook switches, flips, crop margins and aspect into the preview, then redraws. It runs
// on settings changes, flip and aspect toggles, on each showing and before each source is chosen.
void Binding::applySettings()
{
    PreviewHooks& hooks = dialog_.previewHooks();
    preview_.setHooksOn(hooks.videoHookWanted(), hooks.frameHookWanted(), hooks.audioHookWanted());
    preview_.setVerticalFlip(dialog_.chkVertFlip->isChecked());
    preview_.setHorizontalFlip(dialog_.chkHoriFlip->isChecked());
    // The shape follows the crop when it rests: a picture changing its shape under a dragged
    // rectangle would move it away from the mouse.
    const TOutFileSet* task = dialog_.task();
    const OptionEdits e = dialog_.edits();
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        CropAmounts margins;
        {
            // The margins are copied under cropLock, the lock shared with the hooks, and the lock
            // is released before the preview is touched.
            std::lock_guard<std::mutex> hold(hooks.cropLock());
            margins = hooks.margins;
        }
        preview_.setMargins(margins);
        // With a task, the aspect comes from the task, the edits and the finished frame; without
        // one, only aspectRatio is used, with a negative value clamped to 0.
        preview_.setAspect(task ? PreviewDisplayAspect(*task, e, dialog_.finishedFrame())
                                : PreviewAspect(std::max(0, e.aspectRatio)));
    }
    preview_.redraw();
}

// Moves the trim markers only when both boxes parse, so a half-typed time leaves the markers where
// they were.
void Binding::showTrim()
{
    const TimeText s = ReadTimeText(dialog_.edtStartTime->text());
    const TimeText e = ReadTimeText(dialog_.edtEndTime->text());
    if (s.ok && e.ok)
        preview_.track()->placeTrim(s.microseconds, e.microseconds);
}

void Binding::shown()
{
    // Marks from an earlier showing must not shape this showing's first script.
    marksSet_ = false;
    preview_.clearFrameView();
    preview_.setRotation(dialog_.Degree);
    applySettings();
    // The start frame is passed only when cut is checked and it is above 0; for example, cut on
    // with frame 250 starts at 250, and cut off or frame 0 passes -1.
    const bool trimming = dialog_.chkCutClip->isChecked() && dialog_.StartPositionFrames > 0;
    preview_.startAfterShow(trimming ? dialog_.StartPositionFrames : -1);
}

PreviewSource Binding::previewFile()
{
    const TOutFileSet* task = dialog_.task();
    // Without a task the preview gets an empty source.
    if (!task)
        return {};
    // Picks the task's audio stream and mute state, which depend on whether a script is played.
    const auto playSound = [this, task](bool script) {
        const PreviewSound sound = PreviewSoundOf(*task, script);
        preview_.setAudioStream(sound.stream, sound.muted);
    };
    PreviewBoxes boxes;
    boxes.externalDecoder = dialog_.chbUseExternaDecoder->isChecked();
    // An empty selection (-1) is sent as index 0.
    boxes.autoPadOrCrop = std::max(0, dialog_.cboAutoPadBlackBarOrCropLeftRight->currentIndex());
    boxes.subtitleGroup = dialog_.chkEnableSubtitle->isChecked();
    boxes.subtitleFile = dialog_.edtSubtitleFile->text();
    boxes.crop = dialog_.chkCrop->isChecked();
    // An unset hideOwnSubtitles callback counts as false.
    const bool hide = services_.hideOwnSubtitles && services_.hideOwnSubtitles();
    // Subtitles are drawn on the shown picture, after the turn, flips and colour; a DVD title's
    // own comes from the reader opened here, through the text naming the hook's hand-over.
    const QString handedOver = dialog_.previewHooks().setSubtitleDocument(
        PreviewSubtitleDocument(*task, boxes, hide, services_.scriptSettings), task->IFP_VideoFrameRate);
    applySettings();
    // Without script numbering, the handed-over subtitle reader's name wins over the task's file
    // when it is not empty.
    if (!services_.scriptFiles) {
        playSound(false);
        return {handedOver.isEmpty() ? task->FileName : handedOver, {}, {}};
    }
    // Earlier scripts of this showing count as the task's own (the closing ratio line).
    std::unique_ptr<TOutFileSet> copy = task->clone();
    // The copy keeps the task untouched, so Cancel still leaves the task as it was.
    if (!handedOver.isEmpty())
        copy->FileName = handedOver;
    if (marksSet_) {
        copy->ChangeToDisplayAspectRatio = marks_.changeToDisplayAspectRatio;
        copy->hasAutoPadBlackBar = marks_.hasAutoPadBlackBar;
        copy->hasAutoCropLeftRight = marks_.hasAutoCropLeftRight;
    }
    const PreviewFile f = GetPreviewFileName(*copy, boxes, hide, *services_.scriptFiles, services_.scriptSettings);
    // A failure returns no file, and the error goes in the third field for the preview to show.
    if (!f.ok())
        return {{}, {}, f.error};
    // Only a script result replaces the marks; a plain file keeps those of an earlier script.
    if (f.script) {
        marks_ = f.marks;
        marksSet_ = true;
    }
    playSound(f.script);
    // Bar rows are passed only for a script and are 0 otherwise.
    return {f.fileName, f.inputOptions, {}, f.script ? f.marks.barRows : 0};
}

// Events from the dialog start or stop the preview; the only other watched objects are the two
// time boxes. Every event is passed on to the base filter.
bool Binding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &dialog_) {
        if (event->type() == QEvent::Show)
            shown();
        else if (event->type() == QEvent::Hide)
            preview_.stop();
    } else if (event->type() == QEvent::FocusIn) {
        // Typing a trim time pauses the preview.
        media::TFFPlayer* p = preview_.player();
        // Pauses only an open player that is playing, because TogglePause on a paused one would
        // resume it.
        if (p->IsOpen() && !p->Paused())
            p->TogglePause();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace

// The preview belongs to PanelPreview and its control bar to PanelTrack's layout; the binding
// belongs to the preview. The caller receives the preview but does not own it.
OptionPreview* AttachPreview(TfrmOption& dialog, PreviewServices services)
{
    auto* preview = new OptionPreview(dialog.PanelPreview);
    dialog.PanelPreview->layout()->addWidget(preview);
    dialog.PanelTrack->layout()->addWidget(preview->controlBar());
    auto* binding = new Binding(dialog, *preview, std::move(services));
    binding->bind();
    return preview;
}

}  // namespace converter::editing
