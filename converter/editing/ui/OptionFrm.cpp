/*
 * Runs the per-file edit dialog for one task: trim clips, text and picture overlays, colour
 * filters, rotation and flips, audio channels and volume, crop and pad, subtitles and the other
 * output switches. InitOptions loads the task's edits into the controls through showEdits. edits()
 * reads them back on top of that loaded base, and SaveOptions writes the result to the task.
 * Control changes go through updateHooks into the preview's shared hooks_, and its crop fields are
 * only touched under cropLock. The loading_ flag marks filling done by code, so the change
 * handlers do not recompute once per control. previewPlaced puts crop and overlay controls on the
 * preview screen, and their drags are turned back into box values.
 */
#include "converter/editing/ui/OptionFrm.h"

#include "common/MainThreadHandOff.h"
#include "common/TimeText.h"
#include "converter/editing/SubtitleCharsets.h"
#include "converter/editing/TimeBoxes.h"
#include "converter/editing/ui/CropControl.h"
#include "converter/editing/ui/FormParts.h"
#include "converter/editing/ui/OverlayControl.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/EditFit.h"
#include "converter/queue/sources/SubtitleChoice.h"
#include "platform/media/pictures/PictureReader.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace converter::editing {

namespace {

// Reads a colour packed with red in the low byte, then green, then blue; the top byte is ignored.
// For example, 0x0000FF gives pure red and 0xFF0000 gives pure blue.
QColor fromWindowsColour(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Packs a colour the same way fromWindowsColour reads it: red in the low byte, green above it,
// blue above that. Any alpha is dropped, so the two functions round-trip for opaque colours.
uint32_t toWindowsColour(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// "Name|*.a;*.b|Other|*.c" as a file dialog filter list.
QString qtFilter(const QString& filter)
{
    // The parts alternate as caption and pattern list. "Name|*.a;*.b|Other|*.c" splits into four
    // parts and becomes "Name (*.a *.b);;Other (*.c)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Stepping by two with i + 1 < size drops a caption that has no pattern after it.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

// Gives the box's time in microseconds, or the fallback when the text is not a readable time.
// edits() uses this so that a half-typed overlay time keeps the loaded value.
int64_t timeOr(const QLineEdit* box, int64_t fallback)
{
    const TimeText t = ReadTimeText(box->text());
    return t.ok ? t.microseconds : fallback;
}

const char kImageFilter[] =
    "All Images (*.bmp;*.jpeg;*.jpg;*.jpe;*.gif;*.png;*.tif;*.tiff;*.xpm)|*.bmp;*.jpeg;*.jpg;*.jpe;*.gif;*.png;*.tif;"
    "*.tiff;*.xpm|Bitmaps (*.bmp)|*.bmp|JPEG (*.jpg;*jpeg;*.jpe)|*.jpg;*jpeg;*.jpe|GIF (*.gif)|*.gif|PNG (*.png)|*.png|"
    "TIFF (*.tif;*.tiff)|*.tif;*.tiff|XPM (*.xpm)|*.xpm|All Files (*.*)|*.*";
const char kSubtitleFilter[] =
    "All supported Subtitle File (*.srt;*.ssa;*.ass;*.sub)|*.srt;*.ssa;*.ass;*.sub|srt Subtitle File (*.srt)|*.srt|"
    "ssa Subtitle File (*.ssa)|*.ssa|ass Subtitle File (*.ass)|*.ass|Sub Subtitle File (*.sub)|*.sub|"
    "All Files (*.*)|*.*";

}  // namespace

// The services are moved in first, so the default choosers below only fill the ones the caller
// left empty. A test can therefore hand in its own file, colour or font chooser.
TfrmOption::TfrmOption(OptionDialogServices services, QWidget* owner)
    : QDialog(owner), services_(std::move(services))
{
    setObjectName(QStringLiteral("frmOption"));
    setModal(true);
    // The default choosers capture the dialog as a plain parent pointer for their modal dialogs.
    // They live in services_, so they never outlive the dialog.
    QWidget* self = this;
    if (!services_.chooseFile)
        services_.chooseFile = [self](const QString& title, const QString& filter) {
            return QFileDialog::getOpenFileName(self, title, QString(), qtFilter(filter));
        };
    if (!services_.chooseColour)
        services_.chooseColour = [self](uint32_t current) -> std::optional<uint32_t> {
            const QColor c = QColorDialog::getColor(fromWindowsColour(current), self);
            // An invalid colour means the colour dialog was cancelled; nullopt tells the colour
            // buttons to change nothing.
            if (!c.isValid())
                return std::nullopt;
            return toWindowsColour(c);
        };
    if (!services_.chooseFont)
        services_.chooseFont = [self](const OverlayFont& f, const QString& title) -> std::optional<OverlayFont> {
            QFont font(f.name, f.size);
            font.setBold(f.style.bold);
            font.setItalic(f.style.italic);
            font.setUnderline(f.style.underline);
            font.setStrikeOut(f.style.strikeOut);
            bool ok = false;
            const QFont chosen = QFontDialog::getFont(&ok, font, self, title);
            if (!ok)
                return std::nullopt;
            // The result starts from the given font, so any field the font dialog does not set
            // keeps its value.
            OverlayFont r = f;
            r.name = chosen.family();
            // A font given in pixels reports a point size of -1; in that case the old size is
            // kept.
            r.size = chosen.pointSize() > 0 ? chosen.pointSize() : f.size;
            r.style = {chosen.bold(), chosen.italic(), chosen.underline(), chosen.strikeOut()};
            return r;
        };
    // Order matters here. The widgets must exist before bindHandlers connects to them. The texts
    // are set before the first page is shown, and pageChanged sets the Save-as-default and
    // Apply-to-all buttons for page 0.
    buildWidgets();
    bindHandlers();
    UpdateLanguage();
    pcOptions->setCurrentIndex(0);
    pageChanged();
    // The turn to the subtitle page waits until the showing has settled, so that the page
    // InitOptions chose does not win over it.
    TimerAddSubtitle = new QTimer(this);
    TimerAddSubtitle->setObjectName(QStringLiteral("TimerAddSubtitle"));
    TimerAddSubtitle->setSingleShot(true);
    TimerAddSubtitle->setInterval(500);
    connect(TimerAddSubtitle, &QTimer::timeout, this, [this] {
        // The turn happens only while the dialog is still shown and the subtitle tab is offered;
        // UpdateEditStates may have hidden it.
        if (isVisible() && pcOptions->isTabVisible(int(EditPage::Subtitle)))
            pcOptions->setCurrentIndex(int(EditPage::Subtitle));
    });
    resize(720, 760);
}

TfrmOption::~TfrmOption()
{
    // The player in the preview area calls hooks_ until it is gone: it goes first.
    delete PanelPreview;
    // The track panel goes after the preview panel, once nothing in the preview can still reach
    // hooks_.
    delete PanelTrack;
}

void TfrmOption::previewPlaced(QWidget* screen, const QRect& videoR)
{
    {
        // videoR is where the video lies on the preview screen. The crop rectangle is reset to
        // cover all of it; the updateHooks call at the end then places it over the boxes' crop.
        std::lock_guard<std::mutex> hold(hooks_.cropLock());
        hooks_.videoR = EdgeRect::fromQRect(videoR);
        hooks_.cropDisplay = hooks_.videoR;
    }
    // The three controls are made again only when the preview moved to another screen widget. On a
    // plain resize they are kept, and updateHooks moves them.
    if (screen && (!cropControl_ || cropControl_->parentWidget() != screen)) {
        delete cropControl_;
        delete textControl_;
        delete imageControl_;
        cropControl_ = new CropControl(hooks_, screen);
        connect(cropControl_, &CropControl::moved, this, &TfrmOption::cropMoved);
        connect(cropControl_, &CropControl::released, this, &TfrmOption::updateHooks);
        textControl_ = new OverlayControl(hooks_, screen, "TextRect");
        imageControl_ = new OverlayControl(hooks_, screen, "ImageRect");
        // Makes one drop handler per overlay. It turns the dropped top-left point on the display
        // into output-picture coordinates within the area the finished frame shows. Negative
        // results are clamped to 0, since the position boxes take no negative values.
        const auto drop = [this](QSpinBox* left, QSpinBox* top) {
            return [this, left, top](QPoint topLeft) {
                EdgeRect v;
                {
                    std::lock_guard<std::mutex> hold(hooks_.cropLock());
                    v = hooks_.videoR;
                }
                // The overlay frame is the source size after rotation, so a drop on a turned
                // picture lands in turned coordinates.
                const QSize f = overlayFrame();
                const QPoint p = OverlayPositionFromDisplay(topLeft, AreaOnDisplay(finishedFrame(), v), f.width(), f.height());
                left->setValue(std::max(0, p.x()));
                top->setValue(std::max(0, p.y()));
            };
        };
        connect(textControl_, &OverlayControl::dropped, this, drop(sEdAddTextLeft, sEdAddTextTop));
        connect(imageControl_, &OverlayControl::dropped, this, drop(sEdAddImageLeft, sEdAddImageTop));
    }
    updateHooks();
}

FinishedFrame TfrmOption::finishedFrame()
{
    // The margins are copied under the lock and the lock is released before FinishedFrameOf runs,
    // so the lock is never held across the computation.
    CropAmounts m;
    {
        std::lock_guard<std::mutex> hold(hooks_.cropLock());
        m = hooks_.margins;
    }
    // With no task loaded, an empty FinishedFrame is returned; AreaOnDisplay and the overlays then
    // get nothing to work with.
    return FOutFileSet ? FinishedFrameOf(*FOutFileSet, edits(), m) : FinishedFrame{};
}

QSize TfrmOption::overlayFrame() const
{
    // Width and height are 0 until InitOptions gives a task; placeOverlays then treats the overlay
    // frame as unknown.
    const int w = FOutFileSet ? FOutFileSet->IFP_VideoWidth : 0;
    const int h = FOutFileSet ? FOutFileSet->IFP_VideoHeight : 0;
    // Only the rotation is applied; the flips are passed as false because they do not change the
    // frame's width and height.
    return TurnedSize(w, h, {cmbRotate->currentIndex(), false, false});
}

void TfrmOption::placeOverlays()
{
    // Both controls are missing until previewPlaced has run with a screen.
    if (!textControl_ || !imageControl_)
        return;
    EdgeRect v;
    {
        std::lock_guard<std::mutex> hold(hooks_.cropLock());
        v = hooks_.videoR;
    }
    const QSize f = overlayFrame();
    const int w = f.width(), h = f.height();
    // The rectangles are placed only when the video position and the frame size are known.
    // Otherwise the old placement stays, and the visibility line below hides both controls.
    const bool known = !v.empty() && w > 0 && h > 0;
    // The rectangles lie where the output draws: on the part of the picture its frame shows.
    v = AreaOnDisplay(finishedFrame(), v);
    const QSize textSize = OverlayTextSize(textFont_, edtAddText->text());
    // With no picture loaded, the image handle still gets a 32 by 32 box so it can be seen and
    // dragged.
    const QSize imageSize = addBitmap_.isNull() ? QSize(32, 32) : addBitmap_.size();
    if (known) {
        textControl_->place(OverlayRectOnDisplay(sEdAddTextLeft->value(), sEdAddTextTop->value(), textSize, v, w, h).toQRect());
        imageControl_->place(
            OverlayRectOnDisplay(sEdAddImageLeft->value(), sEdAddImageTop->value(), imageSize, v, w, h).toQRect());
    }
    // A handle is shown only on its own page and only while its overlay is switched on. The image
    // handle also needs a file name.
    textControl_->setVisible(known && currentPage() == EditPage::AddText && chkAddTxt->isChecked());
    imageControl_->setVisible(known && currentPage() == EditPage::AddImage && chkAddImage->isChecked() &&
                              !edtImageFile->text().isEmpty());
}

void TfrmOption::cropMoved()
{
    EdgeRect display, videoR;
    PictureTurn turn;
    CropAmounts before, m;
    {
        // All five values are read in one locked step, so the drag is worked out from one
        // consistent state even if the preview changes them meanwhile.
        std::lock_guard<std::mutex> hold(hooks_.cropLock());
        display = hooks_.cropDisplay;
        videoR = hooks_.videoR;
        turn = hooks_.turn;
        before = hooks_.crop;
        m = hooks_.margins;
    }
    const int w = FOutFileSet ? FOutFileSet->IFP_VideoWidth : 0;
    const int h = FOutFileSet ? FOutFileSet->IFP_VideoHeight : 0;
    // Nothing is done before the video is placed or the source size is known; the conversion would
    // divide by these sizes.
    if (videoR.empty() || w <= 0 || h <= 0)
        return;
    // The picture shown holds the preview's margins around the source; the boxes do not.
    const CropAmounts c = RemoveMargins(SourceCropAfterDrag(AddMargins(before, m), display, videoR, w + m.left + m.right,
                                                            h + m.top + m.bottom, turn),
                                        m);
    // The boxes are written before hooks_.crop is set. showCropAmounts sets loading_, so the
    // boxes' textChanged handlers do not call updateHooks, which would place the crop rectangle
    // again from the boxes during the drag.
    showCropAmounts(c);
    {
        std::lock_guard<std::mutex> hold(hooks_.cropLock());
        hooks_.crop = c;
    }
    emit previewSettingsChanged();
}

void TfrmOption::showCropAmounts(const CropAmounts& c)
{
    // loading_ stays set for all four boxes. A single updateHooks call from any one box would
    // otherwise read the other three while they still hold the old values.
    loading_ = true;
    edtCropTop->setText(QString::number(c.top));
    edtCropBottom->setText(QString::number(c.bottom));
    edtCropLeft->setText(QString::number(c.left));
    edtCropRight->setText(QString::number(c.right));
    loading_ = false;
}

void TfrmOption::UpdateLanguage()
{
    // Each setter sets one control's text in the current language; buildWidgets is what fills
    // textSetters_.
    for (const auto& set : textSetters_)
        set();
}

void TfrmOption::bindHandlers()
{
    connect(btnOk, &QPushButton::clicked, this, &TfrmOption::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOption::btnCancelClick);
    connect(btnSaveAsDefault, &QPushButton::clicked, this, &TfrmOption::btnSaveAsDefaultClick);
    connect(btnApplyToAlls, &QPushButton::clicked, this, &TfrmOption::btnApplyToAllsClick);
    connect(btnSubtitleSave, &QPushButton::clicked, this, &TfrmOption::btnSubtitleSaveClick);
    connect(btnAddClip, &QPushButton::clicked, this, &TfrmOption::btnAddClipClick);
    connect(btnModifyClip, &QPushButton::clicked, this, &TfrmOption::btnModifyClipClick);
    connect(btnDeleteClip, &QPushButton::clicked, this, &TfrmOption::btnDeleteClipClick);
    // The row is passed as an index, and lbClipListClick checks that it is in range of the clip
    // captions.
    connect(lbClipList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lbClipListClick(lbClipList->row(item)); });
    connect(chbMergeOneFile, &QCheckBox::toggled, this, [this](bool on) { clips_.setMergeChecked(on); });
    connect(btnReset, &QPushButton::clicked, this, &TfrmOption::btnResetClick);
    connect(btnImageFile, &QToolButton::clicked, this, &TfrmOption::btnImageFileClick);
    connect(btnSubtitleFile, &QToolButton::clicked, this, &TfrmOption::btnSubtitleFileClick);
    connect(btnFont, &QToolButton::clicked, this, &TfrmOption::btnFontClick);
    connect(chkEnableSubtitle, &QCheckBox::clicked, this, &TfrmOption::chkEnableSubtitleClick);
    connect(pcOptions, &QTabWidget::currentChanged, this, &TfrmOption::pageChanged);

    // Group checks and switches that change which controls are offered.
    for (QCheckBox* c : {chkAddTxt, chkAddImage, chkAddImage2, chkWaterMark, chkHoriFlip, chkNegate, chkAudioVolume,
                         chkCrop, chkPad, chkScale, chkRotate, chkSetPTS})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!loading_)
                UpdateEditStates();
        });
    // A vertical flip changes only the preview hooks, not which controls are offered, so it goes
    // straight to updateHooks.
    connect(chkVertFlip, &QCheckBox::toggled, this, [this] {
        if (!loading_)
            updateHooks();
    });

    // Colour sliders: the preview filters read the live values at their next frame.
    const std::pair<QSlider*, media::LiveValue*> sliders[] = {
        {trbBrightness, &FBrightness}, {trbContrast, &FContrast}, {trbSaturation, &FSaturation}};
    // Structured bindings cannot be captured by a lambda before C++20, so the pair is copied into
    // plain locals first.
    for (const auto& [slider, value] : sliders) {
        QSlider* s = slider;
        media::LiveValue* v = value;
        // This handler ignores loading_. The live value follows the slider even while showEdits or
        // Reset moves it, and the preview reads it at its next frame.
        connect(s, &QSlider::valueChanged, this, [s, v](int position) {
            s->setToolTip(QString::number(position));
            v->set(position);
        });
    }
    connect(cmbRotate, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Degree is kept even while loading. An index of -1, which the combo box gives when it is
        // empty, is stored as 0.
        Degree = index < 0 ? 0 : index;
        if (loading_)
            return;
        updateHooks();
        // A rotation is not taken up by the live hooks alone, so the preview is asked to reopen as
        // well.
        emit replayRequested();
    });
    connect(tbAudioVolume, &QSlider::valueChanged, this, &TfrmOption::showVolume);
    // The button id is the channel setting itself, the same id showEdits uses to pick a button.
    connect(audioGroup_, &QButtonGroup::idClicked, this, [this](int id) { hooks_.setAudioChannels(uint8_t(id)); });

    // Trim boxes: "Add" follows both texts.
    for (QLineEdit* box : {edtStartTime, edtEndTime})
        connect(box, &QLineEdit::textChanged, this, [this] {
            // Add is enabled only for a pair of texts that AddClipEnabled accepts. The texts are
            // checked again on every edit, including text set by code, as in lbClipListClick.
            btnAddClip->setEnabled(AddClipEnabled(edtStartTime->text(), edtEndTime->text()));
        });
    for (QWidget* box : std::initializer_list<QWidget*>{edtStartTime, edtEndTime, edtAddTextStartTime, edtAddTextEndTime,
                                                        edtAddImgStartTime, edtAddImgEndTime, EdtSubtitleFontSize,
                                                        edtMarginV})
        box->installEventFilter(this);
    // The watermark needs a plug-in this build never has; its box still takes a file.
    connect(btnWaterMarkFile, &QToolButton::clicked, this, [this] {
        const QString file = services_.chooseFile(uiText(QStringLiteral("Main"), QStringLiteral("OpenDialogTitle")),
                                                  QLatin1String(kImageFilter));
        if (!file.isEmpty())
            edWaterMarkImageFile->setText(file);
    });
    for (QLineEdit* box : {edtStartTime, edtEndTime, edtAddTextStartTime, edtAddTextEndTime, edtAddImgStartTime,
                           edtAddImgEndTime}) {
        // Only a box the user changed is read when editing finishes. timeBoxLeft clears the
        // modified flag, so leaving the box again without a new edit does not read it again.
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (box->isModified())
                timeBoxLeft(box);
        });
    }

    // Overlay and crop values reach the preview's hooks.
    for (QSpinBox* s : {sEdAddTextLeft, sEdAddTextTop, sEdAddImageLeft, sEdAddImageTop, edtAlphaBlendValue})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (!loading_)
                updateHooks();
        });
    connect(edtAddText, &QLineEdit::textChanged, this, [this] {
        if (!loading_)
            updateHooks();
    });
    for (QLineEdit* box : {edtCropTop, edtCropBottom, edtCropLeft, edtCropRight}) {
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!loading_)
                updateHooks();
        });
        // The crop boxes also take the Enter-as-Tab filter.
        box->installEventFilter(this);
    }

    // Subtitle style: the preview shows it after a reopen.
    connect(EdtSubtitleFontSize, &QSpinBox::editingFinished, this, [this] {
        // A new size matters only when a subtitle file is chosen, because the preview needs a
        // reopen to draw it.
        if (!edtSubtitleFile->text().isEmpty())
            emit replayRequested();
    });
    connect(edtMarginV, &QSpinBox::editingFinished, this, [this] {
        if (!edtMarginV->text().isEmpty())
            emit replayRequested();
    });
    connect(cbxEncoding, &QComboBox::activated, this, [this](int index) {
        // An index with no known charset code keeps the previous encoding, but a reopen is still
        // asked for.
        if (const auto code = CharsetCodeForIndex(index))
            subtitleEncoding_ = *code;
        emit replayRequested();
    });
    auto colourButton = [this](QPushButton* button, uint32_t* colour, bool subtitle) {
        connect(button, &QPushButton::clicked, this, [this, button, colour, subtitle] {
            // The chosen colour is taken only when it differs, so cancelling or choosing the same
            // colour causes no update or reopen.
            const auto chosen = services_.chooseColour(*colour);
            if (!chosen || *chosen == *colour)
                return;
            *colour = *chosen;
            showColour(button, *colour);
            // Subtitle colours are drawn only after a reopen of the preview. The transparent
            // colour of the picture overlay goes to the live hooks.
            if (subtitle)
                emit replayRequested();
            else
                updateHooks();
        });
    };
    colourButton(btnTransparentColor, &transparentColour_, false);
    colourButton(btnPrimaryColour, &primaryColour_, true);
    colourButton(btnOutlineColour, &outlineColour_, true);
}

bool TfrmOption::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in a time, size or margin box moves on as Tab does, and does not press Finish.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Key presses other than Enter and Return, and all other events, go on to QDialog's
            // normal handling.
            focusNextChild();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmOption::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Stopping the timer when not adding a subtitle keeps a turn started by an earlier showing
    // from firing in this one.
    if (addingSubtitle)
        TimerAddSubtitle->start();
    else
        TimerAddSubtitle->stop();
}

void TfrmOption::InitOptions(TOutFileSet& task)
{
    FOutFileSet = &task;
    // base_ keeps every loaded value. edits() starts from it, so fields that no control shows
    // still reach SaveOptions unchanged.
    base_ = OptionEdits::InitOptions(task);
    FStartTime = base_.startTime;
    FEndTime = base_.endTime;
    StartPositionFrames = base_.startPositionFrames;
    // FDuration must be set before showEdits, which uses it for the end box when the task has no
    // trim.
    FDuration = task.IFP_IOFileDuration;
    // A new overlay lasts the whole file.
    if (base_.addTextEnd == 0)
        base_.addTextEnd = FDuration;
    if (base_.addImgEnd == 0)
        base_.addImgEnd = FDuration;
    showEdits(base_);
    edtInputFile->setText(OpFileName);
    // Enabling and page visibility depend on the values just shown. Since showEdits filled them
    // with loading_ set, they are worked out here once.
    UpdateEditStates();
    pcOptions->setCurrentIndex(0);
}

void TfrmOption::showEdits(const OptionEdits& e)
{
    loading_ = true;
    edtStartTime->setText(QStringLiteral("00:00:00.000"));
    edtEndTime->setText(QStringLiteral("00:00:00.000"));
    // An end time of 0 means there is no trim. In that case the start shows zero and the end shows
    // the whole duration when it is known; with no duration, both stay zero.
    if (e.endTime != 0) {
        edtStartTime->setText(common::FormatMicroseconds(e.startTime));
        edtEndTime->setText(common::FormatMicroseconds(e.endTime));
    } else if (FDuration > 0) {
        edtEndTime->setText(common::FormatMicroseconds(FDuration));
    }
    chkCutClip->setEnabled(e.cutClipEnabled);
    chkCutClip->setChecked(e.cutClipChecked);

    chkAddTxt->setChecked(e.addText);
    edtAddText->setText(e.addTextText);
    sEdAddTextLeft->setValue(e.addTextLeft);
    sEdAddTextTop->setValue(e.addTextTop);
    edtAddTextStartTime->setText(common::FormatMicroseconds(e.addTextStart));
    edtAddTextEndTime->setText(common::FormatMicroseconds(e.addTextEnd));
    textFont_ = e.textFont;

    chkAddImage->setChecked(e.addImage);
    edtImageFile->setText(e.imageFile);
    addBitmap_ = e.addBitmap;
    edtAlphaBlendValue->setValue(e.alphaBlend);
    sEdAddImageLeft->setValue(e.imageLeft);
    sEdAddImageTop->setValue(e.imageTop);
    transparentColour_ = e.transparentColor;
    showColour(btnTransparentColor, transparentColour_);
    edtAddImgStartTime->setText(common::FormatMicroseconds(e.addImgStart));
    edtAddImgEndTime->setText(common::FormatMicroseconds(e.addImgEnd));

    trbBrightness->setValue(e.brightness);
    trbContrast->setValue(e.contrast);
    trbSaturation->setValue(e.saturation);
    FBrightness.set(e.brightness);
    FContrast.set(e.contrast);
    FSaturation.set(e.saturation);
    FHue.set(0);
    chkVertFlip->setChecked(e.vertFlip);
    chkHoriFlip->setChecked(e.horiFlip);
    chkNegate->setChecked(e.negate);
    cmbRotate->setCurrentIndex(e.rotateIndex);
    Degree = e.rotateIndex;
    chkScale->setChecked(e.scale);
    chkRotate->setChecked(e.rotate);
    chkSetPTS->setChecked(e.setPts);
    edtScale->setText(e.scaleText);
    edtRotate->setText(e.rotateText);
    edtSetPTS->setText(e.setPtsText);

    // A channel value with no matching button leaves the buttons as they were, but the hooks still
    // get that value.
    if (QAbstractButton* b = audioGroup_->button(e.audioChannels))
        b->setChecked(true);
    hooks_.setAudioChannels(e.audioChannels);
    chkAudioVolume->setChecked(e.audioVolume);
    tbAudioVolume->setValue(e.volumeTrack);
    // setValue fires no valueChanged when the slider already holds that track, so the percent text
    // is written here as well.
    showVolume(e.volumeTrack);

    chkCrop->setChecked(e.crop);
    chkCropAddBar->setChecked(e.cropAddBar);
    edtCropTop->setText(e.cropTop);
    edtCropBottom->setText(e.cropBottom);
    edtCropLeft->setText(e.cropLeft);
    edtCropRight->setText(e.cropRight);
    chkPad->setChecked(e.pad);
    edtPadTop->setText(e.padTop);
    edtPadBottom->setText(e.padBottom);
    edtPadLeft->setText(e.padLeft);
    edtPadRight->setText(e.padRight);

    chkEnableSubtitle->setChecked(e.subtitleEnabled);
    edtSubtitleFile->setText(e.subtitleFile);
    EdtSubtitleFontSize->setValue(e.subtitleFontSize);
    primaryColour_ = e.primaryColour;
    outlineColour_ = e.outlineColour;
    showColour(btnPrimaryColour, primaryColour_);
    showColour(btnOutlineColour, outlineColour_);
    edtMarginV->setValue(e.marginV);
    subtitleEncoding_ = e.subtitleEncoding;
    // An encoding code with no entry in the list leaves the combo box where it was;
    // subtitleEncoding_ still keeps the code.
    if (const auto index = CharsetIndexForCode(e.subtitleEncoding))
        cbxEncoding->setCurrentIndex(*index);

    if (QAbstractButton* b = normGroup_->button(e.norm))
        b->setChecked(true);
    if (QAbstractButton* b = aspectGroup_->button(e.aspectRatio))
        b->setChecked(true);

    chkCopyTimestamp->setChecked(e.copyTimestamp);
    chkConvertToRGB32->setChecked(e.convertToRGB32);
    chbUseExternaDecoder->setChecked(e.useExternalDecoder);
    chkCBR->setChecked(e.cbr);
    // Any stored value above 2 shows the first choice.
    cboAutoPadBlackBarOrCropLeftRight->setCurrentIndex(e.autoPadOrCrop <= 2 ? e.autoPadOrCrop : 0);
    loading_ = false;
    // One update after all controls are filled replaces the many that the change handlers skipped
    // while loading_ was set.
    updateHooks();
}

OptionEdits TfrmOption::edits() const
{
    OptionEdits e = base_;
    // The trim times come from the fields that timeBoxLeft and clip clicks keep, not from the box
    // texts.
    e.startTime = FStartTime;
    e.endTime = FEndTime;
    e.startPositionFrames = StartPositionFrames;
    e.cutClipEnabled = chkCutClip->isEnabled();
    e.cutClipChecked = chkCutClip->isChecked();

    e.addText = chkAddTxt->isChecked();
    e.addTextText = edtAddText->text();
    e.addTextLeft = sEdAddTextLeft->value();
    e.addTextTop = sEdAddTextTop->value();
    // An overlay time box that does not read as a time gives the loaded value here. SaveOptions
    // refuses to save in that case, so this fallback only feeds the preview and the edit states.
    e.addTextStart = timeOr(edtAddTextStartTime, base_.addTextStart);
    e.addTextEnd = timeOr(edtAddTextEndTime, base_.addTextEnd);
    e.textFont = textFont_;

    e.addImage = chkAddImage->isChecked();
    e.imageFile = edtImageFile->text();
    e.addBitmap = addBitmap_;
    e.alphaBlend = edtAlphaBlendValue->value();
    e.imageLeft = sEdAddImageLeft->value();
    e.imageTop = sEdAddImageTop->value();
    e.transparentColor = transparentColour_;
    e.addImgStart = timeOr(edtAddImgStartTime, base_.addImgStart);
    e.addImgEnd = timeOr(edtAddImgEndTime, base_.addImgEnd);

    e.brightness = trbBrightness->value();
    e.contrast = trbContrast->value();
    e.saturation = trbSaturation->value();
    e.vertFlip = chkVertFlip->isChecked();
    e.horiFlip = chkHoriFlip->isChecked();
    e.negate = chkNegate->isChecked();
    e.rotateIndex = cmbRotate->currentIndex();
    e.scale = chkScale->isChecked();
    e.rotate = chkRotate->isChecked();
    e.setPts = chkSetPTS->isChecked();
    e.scaleText = edtScale->text();
    e.rotateText = edtRotate->text();
    e.setPtsText = edtSetPTS->text();

    // With no button checked, checkedId is -1, and that is stored as 0.
    e.audioChannels = uint8_t(std::max(0, audioGroup_->checkedId()));
    e.audioVolume = chkAudioVolume->isChecked();
    e.volumeTrack = tbAudioVolume->value();

    e.crop = chkCrop->isChecked();
    e.cropAddBar = chkCropAddBar->isChecked();
    e.cropTop = edtCropTop->text();
    e.cropBottom = edtCropBottom->text();
    e.cropLeft = edtCropLeft->text();
    e.cropRight = edtCropRight->text();
    e.pad = chkPad->isChecked();
    e.padTop = edtPadTop->text();
    e.padBottom = edtPadBottom->text();
    e.padLeft = edtPadLeft->text();
    e.padRight = edtPadRight->text();

    e.subtitleEnabled = chkEnableSubtitle->isChecked();
    e.subtitleFile = edtSubtitleFile->text();
    e.subtitleFontSize = EdtSubtitleFontSize->value();
    e.primaryColour = primaryColour_;
    e.outlineColour = outlineColour_;
    e.marginV = edtMarginV->value();
    e.subtitleEncoding = subtitleEncoding_;

    e.norm = std::max(0, normGroup_->checkedId());
    e.aspectRatio = std::max(0, aspectGroup_->checkedId());

    e.copyTimestamp = chkCopyTimestamp->isChecked();
    e.convertToRGB32 = chkConvertToRGB32->isChecked();
    e.useExternalDecoder = chbUseExternaDecoder->isChecked();
    e.cbr = chkCBR->isChecked();
    e.autoPadOrCrop = uint8_t(std::max(0, cboAutoPadBlackBarOrCropLeftRight->currentIndex()));
    return e;
}

EditPage TfrmOption::currentPage() const
{
    // A tab widget with no current page (-1) counts as the first page.
    return static_cast<EditPage>(std::max(0, pcOptions->currentIndex()));
}

bool TfrmOption::SaveOptions()
{
    if (!FOutFileSet)
        return false;
    // A time box that does not hold a time stops the save: it never stands for some time.
    for (QLineEdit* box : {edtAddTextStartTime, edtAddTextEndTime, edtAddImgStartTime, edtAddImgEndTime})
        if (!readTime(box))
            return false;
    edits().SaveOptions(*FOutFileSet);
    return true;
}

std::optional<int64_t> TfrmOption::readTime(QLineEdit* box)
{
    const TimeText t = ReadTimeText(box->text());
    if (!t.ok) {
        // The dialog turns to the page that holds the bad box, so the focus and the selected text
        // can be seen before the message.
        for (int i = 0; i < pages_.size(); ++i)
            if (pages_[i]->isAncestorOf(box))
                pcOptions->setCurrentIndex(i);
        box->setFocus();
        box->selectAll();
        message(t.message);
        return std::nullopt;
    }
    return t.microseconds;
}

bool TfrmOption::timeBoxLeft(QLineEdit* box)
{
    // The flag is cleared first, so even a box that fails to read is not read again until it is
    // edited again.
    box->setModified(false);
    const auto t = readTime(box);
    if (!t)
        return false;
    // A readable time is written back in its standard form.
    box->setText(common::FormatMicroseconds(*t));
    if (box == edtStartTime || box == edtEndTime) {
        const bool start = box == edtStartTime;
        // Leaving the start box uses the kept end time when one is set, else the end box's text,
        // else 0. LeaveStartBox and LeaveEndBox then settle the pair against the duration and say
        // whether cutting is allowed.
        const TrimWindow w = start ? LeaveStartBox(*t, FEndTime > 0 ? FEndTime : timeOr(edtEndTime, 0), FDuration)
                                   : LeaveEndBox(FStartTime, *t, FDuration);
        FStartTime = w.start;
        FEndTime = w.end;
        if (start)
            StartPositionFrames = FStartTime;
        edtStartTime->setText(common::FormatMicroseconds(FStartTime));
        edtEndTime->setText(common::FormatMicroseconds(FEndTime));
        chkCutClip->setEnabled(w.cutClipEnabled);
        if (!w.cutClipEnabled)
            chkCutClip->setChecked(false);
        // The clip list sees the texts as they were settled, not as they were typed.
        clips_.timesChanged(edtStartTime->text(), edtEndTime->text());
        showClipList();
    } else {
        // An overlay time goes to the preview's hooks.
        updateHooks();
    }
    return true;
}

void TfrmOption::message(const QString& text)
{
    // Without an info service, messages are dropped.
    if (services_.showInfo)
        services_.showInfo(text, QCoreApplication::applicationName());
}

void TfrmOption::UpdateEditStates()
{
    const OptionEdits e = edits();
    // The states come from the current control values and the edited file's kind, held in
    // EditFileIndex.
    const EditStates s = converter::editing::UpdateEditStates(e, static_cast<EditKind>(EditFileIndex));
    chkEnableSubtitle->setEnabled(s.subtitleGroupEnabled);
    pcOptions->setTabVisible(int(EditPage::Subtitle), s.subtitlePage);
    pcOptions->setTabVisible(int(EditPage::Others), s.othersPage);
    pcOptions->setTabVisible(int(EditPage::Crop), s.cropPage);
    lblAutoPadBlackBarOrCropLeftRight->setVisible(s.cropPage);
    cboAutoPadBlackBarOrCropLeftRight->setVisible(s.cropPage);
    chkWaterMark->setEnabled(s.waterMarkEnabled);
    chkAddImage2->setEnabled(s.hiddenImageEnabled);
    // The watermark mode needs both the watermark to be allowed and its box to be ticked. The file
    // box and button follow the tick alone.
    chkWaterMarkMode->setEnabled(s.waterMarkEnabled && chkWaterMark->isChecked());
    edWaterMarkImageFile->setEnabled(chkWaterMark->isChecked());
    btnWaterMarkFile->setEnabled(chkWaterMark->isChecked());
    // The image file and position controls are also enabled when the second image box is ticked,
    // even if the states would switch them off.
    const bool imageFiles = s.imageFileControls || chkAddImage2->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtImageFile, btnImageFile, sEdAddImageLeft, sEdAddImageTop})
        w->setEnabled(imageFiles);
    for (QWidget* w : std::initializer_list<QWidget*>{btnTransparentColor, edtAlphaBlendValue, edtAddImgStartTime,
                                                      edtAddImgEndTime})
        w->setEnabled(s.imageColourAndTimes);
    for (QWidget* w : std::initializer_list<QWidget*>{edtAddText, btnFont, sEdAddTextLeft, sEdAddTextTop,
                                                      edtAddTextStartTime, edtAddTextEndTime})
        w->setEnabled(s.textControls);
    edtSubtitleFile->setEnabled(s.subtitleFileControls);
    btnSubtitleFile->setEnabled(s.subtitleFileControls);
    for (QWidget* w : std::initializer_list<QWidget*>{EdtSubtitleFontSize, btnPrimaryColour, btnOutlineColour,
                                                      edtMarginV, cbxEncoding})
        w->setEnabled(s.subtitleStyleControls);
    tbAudioVolume->setEnabled(s.volumeControls);
    edtAudioVolume->setEnabled(s.volumeControls);
    for (QWidget* w : std::initializer_list<QWidget*>{edtCropTop, edtCropBottom, edtCropLeft, edtCropRight})
        w->setEnabled(s.cropBoxes);
    for (QWidget* w : std::initializer_list<QWidget*>{edtPadTop, edtPadBottom, edtPadLeft, edtPadRight})
        w->setEnabled(s.padBoxes);
    edtScale->setEnabled(s.scaleBox);
    edtRotate->setEnabled(s.rotateBox);
    edtSetPTS->setEnabled(s.ptsBox);
    chbMergeOneFile->setEnabled(clips_.mergeEnabled());
    // Hiding a tab can change the current page, so the default buttons and the overlay handles are
    // set again.
    pageChanged();
    updateHooks();
}

void TfrmOption::pageChanged()
{
    const bool visible = DefaultButtonsVisible(currentPage());
    btnSaveAsDefault->setVisible(visible);
    btnApplyToAlls->setVisible(visible);
    placeOverlays();
}

void TfrmOption::updateHooks()
{
    const OptionEdits e = edits();
    const int w = FOutFileSet ? FOutFileSet->IFP_VideoWidth : 0;
    const int h = FOutFileSet ? FOutFileSet->IFP_VideoHeight : 0;
    const QSize f = overlayFrame();
    // The crop amounts are read from the crop boxes through CropOf.
    const CropAmounts c = CropOf(e);
    // The output's bars that reach beyond what the crop takes are shown as margins around the
    // source, so that what is drawn on them shows.
    const CropAmounts m = PreviewMargins(c, e.crop && e.cropAddBar);
    hooks_.setAudioChannels(e.audioChannels);
    hooks_.setCropping(e.crop);
    {
        // The boxes hold the source's crop; the rectangle on the turned picture follows them.
        std::lock_guard<std::mutex> hold(hooks_.cropLock());
        hooks_.margins = m;
        hooks_.crop = c;
        hooks_.turn = {e.rotateIndex, e.vertFlip, e.horiFlip};
        hooks_.sourceWidth = w;
        hooks_.sourceHeight = h;
        // The rectangle on the display is placed from the boxes only while cropping is on and the
        // video is placed. Otherwise the previous rectangle stays as it is.
        if (e.crop && !hooks_.videoR.empty())
            hooks_.cropDisplay = PlaceTurnedCrop(hooks_.videoR, w + m.left + m.right, h + m.top + m.bottom,
                                                 AddMargins(c, m), hooks_.turn);
    }
    PreviewOverlays overlays = OverlaysFromEdits(e, f.width(), f.height());
    const FinishedFrame finished = FOutFileSet ? FinishedFrameOf(*FOutFileSet, e, m) : FinishedFrame{};
    // The overlays get the area the finished frame shows, so they are drawn where the output puts
    // them.
    overlays.area = finished.area;
    overlays.seen = finished.seen;
    hooks_.setOverlays(overlays);
    // The crop control is moved to the new crop rectangle before the handles are placed and the
    // preview is told.
    if (cropControl_)
        cropControl_->follow();
    placeOverlays();
    emit previewSettingsChanged();
}

void TfrmOption::showVolume(int track)
{
    // A default OptionEdits is used only to format the percent for this track value.
    OptionEdits v;
    v.volumeTrack = track;
    const QString percent = v.volumePercentText();
    edtAudioVolume->setText(percent);
    tbAudioVolume->setToolTip(percent);
    edtAudioVolume->setToolTip(QString::number(track));
}

void TfrmOption::showColour(QPushButton* button, uint32_t colour)
{
    // The button shows the colour as its background, as a #rrggbb name.
    button->setStyleSheet(QStringLiteral("background-color: %1;").arg(fromWindowsColour(colour).name()));
}

// Trim clips.

void TfrmOption::clearClipList()
{
    // Add stays disabled until the trim boxes change and the textChanged handler checks them
    // again.
    clips_.reset();
    showClipList();
    btnAddClip->setEnabled(false);
}

void TfrmOption::setClipList(const QStringList& captions, bool mergeChecked)
{
    clips_.reset(captions, mergeChecked);
    showClipList();
}

void TfrmOption::showClipList()
{
    // The list's signals are blocked while it is rebuilt and its current row is set.
    const QSignalBlocker block(lbClipList);
    lbClipList->clear();
    for (int i = 0; i < clips_.captions().size(); ++i)
        lbClipList->addItem(clips_.title(i) + QStringLiteral("  ") + clips_.captions()[i]);
    lbClipList->setCurrentRow(clips_.selected());
    btnModifyClip->setEnabled(clips_.modifyEnabled());
    btnDeleteClip->setEnabled(clips_.deleteEnabled());
    chbMergeOneFile->setEnabled(clips_.mergeEnabled());
    // The merge box is blocked so that setting it does not call back into clips_.setMergeChecked
    // with the value just read from it.
    const QSignalBlocker blockMerge(chbMergeOneFile);
    chbMergeOneFile->setChecked(clips_.mergeChecked());
}

void TfrmOption::btnAddClipClick()
{
    // An empty text means the clip was added. Otherwise the text gives the reason it was refused,
    // and the list is redrawn either way.
    const QString refused = clips_.add(EditFileIndex, edtStartTime->text(), edtEndTime->text());
    if (!refused.isEmpty())
        message(refused);
    showClipList();
}

void TfrmOption::btnModifyClipClick()
{
    const QString refused = clips_.modify(edtStartTime->text(), edtEndTime->text());
    if (!refused.isEmpty())
        message(refused);
    showClipList();
}

void TfrmOption::btnDeleteClipClick()
{
    clips_.remove();
    showClipList();
}

void TfrmOption::lbClipListClick(int row)
{
    // Rows outside the captions, such as -1, are ignored.
    if (row < 0 || row >= clips_.captions().size())
        return;
    // Setting the box texts also fires their textChanged handlers, which set Add's enabled state
    // again.
    const ClipTimes t = clips_.click(row);
    edtStartTime->setText(t.startText);
    edtEndTime->setText(t.endText);
    // The times go straight into the kept fields, since setting a text by code does not run
    // timeBoxLeft.
    FStartTime = t.start;
    FEndTime = t.end;
    showClipList();
}

// Filter page.

void TfrmOption::btnResetClick()
{
    // The rotation is checked before it is reset, because the rotation handler skips its reopen
    // while loading_ is set.
    const bool rotated = cmbRotate->currentIndex() != 0;
    loading_ = true;
    // The slider handlers ignore loading_, so each live value is set to 0 as its slider moves.
    for (QSlider* s : {trbBrightness, trbContrast, trbSaturation})
        s->setValue(0);
    for (QCheckBox* c : {chkVertFlip, chkHoriFlip, chkNegate})
        c->setChecked(false);
    cmbRotate->setCurrentIndex(0);
    Degree = 0;
    loading_ = false;
    // One update after the whole reset replaces the ones the toggles and the combo box skipped.
    updateHooks();
    if (rotated)
        emit replayRequested();
}

// Overlays and subtitle.

void TfrmOption::btnImageFileClick()
{
    const QString file = services_.chooseFile(uiText(QStringLiteral("Main"), QStringLiteral("OpenDialogTitle")),
                                              QLatin1String(kImageFilter));
    if (file.isEmpty())
        return;
    // The box takes the new name even when the picture cannot be read below.
    edtImageFile->setText(file);
    QString reason;
    const QImage picture = media::readPicture(file, &reason);
    if (picture.isNull()) {
        // The previous picture stays; the user learns why the new one is not shown.
        message(QStringLiteral("The picture \"%1\" cannot be read: %2").arg(QFileInfo(file).fileName(), reason));
        return;
    }
    addBitmap_ = picture.convertToFormat(QImage::Format_ARGB32);   // with its transparency
    updateHooks();
}

void TfrmOption::btnSubtitleFileClick()
{
    const QString previous = edtSubtitleFile->text();
    const QString file = services_.chooseFile(outText("OpenSubtitleFile"), QLatin1String(kSubtitleFilter));
    if (file.isEmpty())
        return;
    // The task's frame rate goes to the check, or 0 when no task is loaded.
    const SubtitleChoice choice = ChooseSubtitleFile(file, FOutFileSet ? FOutFileSet->IFP_VideoFrameRate : 0);
    if (!choice.accepted) {
        message(choice.message);   // the box keeps the previous file
        return;
    }
    edtSubtitleFile->setText(file);
    // A chosen file can enable the subtitle style controls, so the states are worked out again.
    UpdateEditStates();
    if (file != previous)
        emit replayRequested();
}

void TfrmOption::btnFontClick()
{
    // A cancelled font dialog leaves the font as it was.
    if (const auto f = services_.chooseFont(textFont_, outText("SetFont"))) {
        textFont_ = *f;
        updateHooks();
    }
}

void TfrmOption::chkEnableSubtitleClick()
{
    // A merged file takes no subtitle: the tick is undone and the reason is shown.
    if (chkEnableSubtitle->isChecked() && EditFileIndex == int(EditKind::Merged)) {
        chkEnableSubtitle->setChecked(false);
        message(outText("AddSubInfo"));
        return;
    }
    UpdateEditStates();
    // A reopen is asked for only when a file is chosen and the dialog is shown.
    if (!edtSubtitleFile->text().isEmpty() && isVisible())
        emit replayRequested();
}

// Buttons.

void TfrmOption::btnOkClick()
{
    // The dialog stays open when the save is refused, with the focus on the box that stopped it.
    if (SaveOptions())
        accept();
}

void TfrmOption::btnCancelClick()
{
    reject();
}

void TfrmOption::btnApplyToAllsClick()
{
    if (!SaveOptions())
        return;
    // SaveOptions returns true only when a task is loaded, so FOutFileSet is not null here.
    if (services_.applyToAll)
        services_.applyToAll(*FOutFileSet);
}

void TfrmOption::btnSaveAsDefaultClick()
{
    if (!services_.editDefaults)
        return;
    // The overlay times are checked as SaveOptions does, but nothing is written to the task.
    for (QLineEdit* box : {edtAddTextStartTime, edtAddTextEndTime, edtAddImgStartTime, edtAddImgEndTime})
        if (!readTime(box))
            return;
    // Only the values on the current page are copied to the defaults.
    CopyPageToDefaults(edits(), currentPage(), *services_.editDefaults);
    if (services_.settings && !services_.settings->saveEditDefaults(*services_.editDefaults))
        message(QStringLiteral("The defaults could not be written to %1.").arg(services_.settings->path()));
}

void TfrmOption::btnSubtitleSaveClick()
{
    TEditDefaults* d = services_.editDefaults;
    if (!d)
        return;
    // The subtitle style goes three ways: into the edit defaults, into the program's options when
    // given, and into the settings file when given.
    d->SubtitleFontSize = EdtSubtitleFontSize->value();
    d->SubMarginV = edtMarginV->value();
    d->btnPrimaryColourValue = primaryColour_;
    d->btnOutlineColourValue = outlineColour_;
    d->SubtitleEncoding = subtitleEncoding_;
    if (ConverterOptions* o = services_.options) {
        o->SubTitleFontSize = d->SubtitleFontSize;
        o->SubTitleMarginV = d->SubMarginV;
        o->SubTitleColorValue = d->btnPrimaryColourValue;
        o->SubTitleOutlineColorValue = d->btnOutlineColourValue;
        o->SubtitleEncoding = d->SubtitleEncoding;
    }
    if (const ConverterSettings* s = services_.settings) {
        // The writes are joined with &&, so they stop at the first one that fails. Keys after it
        // are not written, and the one message covers them all.
        const bool ok = s->WriteOptionInteger(QStringLiteral("SubTitleFontSize"), d->SubtitleFontSize) &&
                        s->WriteOptionInteger(QStringLiteral("SubTitleMarginV"), d->SubMarginV) &&
                        s->WriteOptionInteger(QStringLiteral("SubTitleColorValue"), int(d->btnPrimaryColourValue)) &&
                        s->WriteOptionInteger(QStringLiteral("SubTitleOutlineColorValue"),
                                              int(d->btnOutlineColourValue)) &&
                        s->WriteOptionInteger(QStringLiteral("SubtitleEncoding"), d->SubtitleEncoding);
        if (!ok)
            message(QStringLiteral("The defaults could not be written to %1.").arg(s->path()));
    }
}

}  // namespace converter::editing
