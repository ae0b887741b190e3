#pragma once
// The editing dialog of one queued task (TfrmOption): nine pages of edits over the task's
// settings, with the preview above them. The pages show a working copy (OptionEdits); only
// "Finish" and "Apply to All" write it into the task, so "Cancel" leaves the task as it was.
// The rules live in converter/editing; this window shows their results.
//
// Created once by the main window and kept; before each showing the caller sets OpFileName
// and EditFileIndex, fills the clip list and calls InitOptions. UI thread only; the preview's
// hooks read PreviewHooks, which says how it is shared.

#include "converter/editing/FinishedFrame.h"
#include "converter/editing/OptionEdits.h"
#include "converter/editing/PreviewHooks.h"
#include "converter/editing/TrimClipList.h"
#include "converter/queue/ConverterSettings.h"
#include "platform/media/filters/LiveValues.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace converter::editing {

class CropControl;
class OverlayControl;

// What the dialog reaches outside itself. The main window hands in the real services;
// unset choosers fall back to the standard dialogs.
struct OptionDialogServices {
    // An information message (text, caption).
    std::function<void(const QString&, const QString&)> showInfo;
    // An open-file dialog (title, filter in "Name|*.a;*.b|..." form); empty when cancelled.
    std::function<QString(const QString& title, const QString& filter)> chooseFile;
    // A colour dialog on a Windows colour value (low byte red).
    std::function<std::optional<uint32_t>(uint32_t current)> chooseColour;
    // The font dialog (title).
    std::function<std::optional<OverlayFont>(const OverlayFont& current, const QString& title)> chooseFont;
    // "Apply to All": the edited settings copied to every task.
    std::function<void(const TOutFileSet&)> applyToAll;
    // Where "Save as default" keeps and writes the defaults of new tasks.
    const ConverterSettings* settings = nullptr;
    TEditDefaults* editDefaults = nullptr;
    ConverterOptions* options = nullptr;
};

class TfrmOption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOption(OptionDialogServices services, QWidget* owner = nullptr);
    ~TfrmOption() override;

    // Set by the caller before InitOptions.
    QString OpFileName;
    int EditFileIndex = 4;
    // Set by the main window's add-subtitle command for the time of its showing: once on
    // screen the dialog turns to the Plug-in Subtitle page.
    bool addingSubtitle = false;

    // Loads the task into the pages (the task is written only by SaveOptions).
    void InitOptions(TOutFileSet& task);
    // Stores the pages into the task; false (with the message shown) when a time box holds a
    // text that is not a time.
    bool SaveOptions();
    void UpdateLanguage();
    void UpdateEditStates();

    // The working copy as the pages show it now.
    OptionEdits edits() const;
    EditPage currentPage() const;
    TOutFileSet* task() const { return FOutFileSet; }
    // Where the output's frame lies on the preview's picture, for the pages as they are now.
    FinishedFrame finishedFrame();

    // The clip list of the Trim page (the caller's hand-over).
    void clearClipList();
    void setClipList(const QStringList& captions, bool mergeChecked);
    QStringList clipCaptions() const { return clips_.captions(); }

    // What the preview's hooks draw, and the live colour values its filters read.
    PreviewHooks& previewHooks() { return hooks_; }
    media::LiveValue FBrightness{0}, FContrast{0}, FSaturation{0}, FHue{0};
    int Degree = 0;
    int64_t FStartTime = 0, FEndTime = 0, StartPositionFrames = 0;
    // The file's length for the end boxes (microseconds).
    int64_t FDuration = 0;

    // The preview shows the picture inside screen at videoR (at the first position after each
    // open, and after it moved): the crop rectangle is placed again from the boxes and takes the mouse there.
    void previewPlaced(QWidget* screen, const QRect& videoR);

    // Areas the preview player and the time track under it are laid into.
    QWidget* PanelPreview = nullptr;
    QWidget* PanelTrack = nullptr;

    // Controls, named as the rest of the converter knows them.
    QLineEdit* edtInputFile = nullptr;
    QTabWidget* pcOptions = nullptr;
    QPushButton* btnSaveAsDefault = nullptr;
    QPushButton* btnApplyToAlls = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // Trim
    QLineEdit* edtStartTime = nullptr;
    QLineEdit* edtEndTime = nullptr;
    QCheckBox* chkCutClip = nullptr;
    QListWidget* lbClipList = nullptr;
    QCheckBox* chbMergeOneFile = nullptr;
    QPushButton* btnAddClip = nullptr;
    QPushButton* btnModifyClip = nullptr;
    QPushButton* btnDeleteClip = nullptr;
    // Add Text
    QCheckBox* chkAddTxt = nullptr;
    QLineEdit* edtAddText = nullptr;
    QSpinBox* sEdAddTextLeft = nullptr;
    QSpinBox* sEdAddTextTop = nullptr;
    QLineEdit* edtAddTextStartTime = nullptr;
    QLineEdit* edtAddTextEndTime = nullptr;
    QToolButton* btnFont = nullptr;
    QCheckBox* chkWaterMark = nullptr;
    QLineEdit* edWaterMarkImageFile = nullptr;
    QToolButton* btnWaterMarkFile = nullptr;
    QCheckBox* chkWaterMarkMode = nullptr;
    // Add Image
    QCheckBox* chkAddImage = nullptr;
    QCheckBox* chkAddImage2 = nullptr;
    QLineEdit* edtImageFile = nullptr;
    QToolButton* btnImageFile = nullptr;
    QSpinBox* edtAlphaBlendValue = nullptr;
    QSpinBox* sEdAddImageLeft = nullptr;
    QSpinBox* sEdAddImageTop = nullptr;
    QPushButton* btnTransparentColor = nullptr;
    QLineEdit* edtAddImgStartTime = nullptr;
    QLineEdit* edtAddImgEndTime = nullptr;
    // Filter
    QSlider* trbBrightness = nullptr;
    QSlider* trbContrast = nullptr;
    QSlider* trbSaturation = nullptr;
    QCheckBox* chkVertFlip = nullptr;
    QCheckBox* chkHoriFlip = nullptr;
    QCheckBox* chkNegate = nullptr;
    QComboBox* cmbRotate = nullptr;
    QCheckBox* chkScale = nullptr;
    QLineEdit* edtScale = nullptr;
    QCheckBox* chkRotate = nullptr;
    QLineEdit* edtRotate = nullptr;
    QCheckBox* chkSetPTS = nullptr;
    QLineEdit* edtSetPTS = nullptr;
    QPushButton* btnReset = nullptr;
    // Audio
    QGroupBox* rgAudioFilter = nullptr;
    QCheckBox* chkAudioVolume = nullptr;
    QSlider* tbAudioVolume = nullptr;
    QLineEdit* edtAudioVolume = nullptr;
    // Crop
    QCheckBox* chkCrop = nullptr;
    QCheckBox* chkCropAddBar = nullptr;
    QLineEdit* edtCropTop = nullptr;
    QLineEdit* edtCropBottom = nullptr;
    QLineEdit* edtCropLeft = nullptr;
    QLineEdit* edtCropRight = nullptr;
    QGroupBox* gbPad = nullptr;
    QCheckBox* chkPad = nullptr;
    QLineEdit* edtPadTop = nullptr;
    QLineEdit* edtPadBottom = nullptr;
    QLineEdit* edtPadLeft = nullptr;
    QLineEdit* edtPadRight = nullptr;
    // Plug-in Subtitle
    QCheckBox* chkEnableSubtitle = nullptr;
    QLineEdit* edtSubtitleFile = nullptr;
    QToolButton* btnSubtitleFile = nullptr;
    QSpinBox* EdtSubtitleFontSize = nullptr;
    QPushButton* btnPrimaryColour = nullptr;
    QPushButton* btnOutlineColour = nullptr;
    QSpinBox* edtMarginV = nullptr;
    QComboBox* cbxEncoding = nullptr;
    QPushButton* btnSubtitleSave = nullptr;
    // Norm
    QGroupBox* grpNorm = nullptr;
    QGroupBox* grpAspectRatio = nullptr;
    // Others
    QCheckBox* chkCopyTimestamp = nullptr;
    QCheckBox* chkConvertToRGB32 = nullptr;
    QCheckBox* chbUseExternaDecoder = nullptr;
    QCheckBox* chkCBR = nullptr;
    QLabel* lblAutoPadBlackBarOrCropLeftRight = nullptr;
    QComboBox* cboAutoPadBlackBarOrCropLeftRight = nullptr;

    // Handlers (also driven by the tests).
    void btnOkClick();
    void btnCancelClick();
    void btnSaveAsDefaultClick();
    void btnApplyToAllsClick();
    void btnSubtitleSaveClick();
    void btnAddClipClick();
    void btnModifyClipClick();
    void btnDeleteClipClick();
    void lbClipListClick(int row);
    void btnResetClick();
    void btnImageFileClick();
    void btnSubtitleFileClick();
    void btnFontClick();
    void chkEnableSubtitleClick();
    // A time box was left: normalises it or refuses its text; false when refused.
    bool timeBoxLeft(QLineEdit* box);

signals:
    // The preview should reopen with the current settings (rotation, subtitle style, ...).
    void replayRequested();
    // The preview's picture settings changed without a reopen (flip, overlays, crop).
    void previewSettingsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTimer* TimerAddSubtitle = nullptr;
    void buildWidgets();
    QWidget* buildTrimPage();
    QWidget* buildTextPage();
    QWidget* buildImagePage();
    QWidget* buildFilterPage();
    QWidget* buildAudioPage();
    QWidget* buildCropPage();
    QWidget* buildSubtitlePage();
    QWidget* buildNormPage();
    QWidget* buildOthersPage();
    void bindHandlers();
    void showEdits(const OptionEdits& e);
    void showClipList();
    void showVolume(int track);
    void showColour(QPushButton* button, uint32_t colour);
    void pageChanged();
    void updateHooks();
    void message(const QString& text);
    // Reads a time box; nullopt (message shown) when its text is not a time.
    std::optional<int64_t> readTime(QLineEdit* box);

    OptionDialogServices services_;
    TOutFileSet* FOutFileSet = nullptr;
    OptionEdits base_;           // carried values and what no control shows
    TrimClipList clips_;
    PreviewHooks hooks_;
    QButtonGroup* audioGroup_ = nullptr;
    QButtonGroup* normGroup_ = nullptr;
    QButtonGroup* aspectGroup_ = nullptr;
    uint32_t transparentColour_ = 0xFFFFFF;
    uint32_t primaryColour_ = 0xFFFFFF;
    uint32_t outlineColour_ = 0;
    OverlayFont textFont_;
    QImage addBitmap_;
    uint8_t subtitleEncoding_ = 100;
    void showCropAmounts(const CropAmounts& c);
    // The mouse moved the crop rectangle: the boxes take the source's amounts at once.
    void cropMoved();
    QList<QWidget*> pages_;
    CropControl* cropControl_ = nullptr;
    OverlayControl* textControl_ = nullptr;
    OverlayControl* imageControl_ = nullptr;
    // The text and picture rectangles over the picture, where their boxes say.
    void placeOverlays();
    // The picture the overlay positions are given on: the source as the preview shows it, turned.
    QSize overlayFrame() const;
    std::vector<std::function<void()>> textSetters_;
    bool loading_ = false;
};

}  // namespace converter::editing
