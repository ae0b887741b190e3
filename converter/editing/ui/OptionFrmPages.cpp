// The pages and controls of the editing dialog, built once when the dialog is made.

#include "converter/editing/SubtitleCharsets.h"
#include "converter/editing/ui/OptionFrm.h"
#include "converter/queue/UiTextTable.h"
#include "converter/editing/ui/FormParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace converter::editing {

namespace {

// Makes a time entry box that starts at zero in hours:minutes:seconds.milliseconds form. No
// validator is attached, so any text of up to 16 characters can be typed; the width is fixed so
// every time box lines up.
QLineEdit* timeBox(const char* name, QWidget* parent)
{
    auto* e = named(new QLineEdit(QStringLiteral("00:00:00.000"), parent), name);
    e->setMaxLength(16);
    e->setFixedWidth(110);
    return e;
}

// Builds a spin box with the given range and start value. The range is set first because QSpinBox
// clamps a value to its current range. With the default 0..99 range, setting the alpha box's 100
// first would leave 99, even though that box's own range is 0..255.
QSpinBox* spin(const char* name, int lo, int hi, int value, QWidget* parent)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// Makes a numeric entry box for the crop and pad amounts. It starts at "0", but as a plain line
// edit it takes any text.
QLineEdit* numberBox(const char* name, QWidget* parent)
{
    auto* e = named(new QLineEdit(QStringLiteral("0"), parent), name);
    e->setFixedWidth(70);
    return e;
}

}  // namespace

// Builds the whole window from top to bottom: the input-file row, the preview area, the time-track
// area, the nine option tabs and the button row. No caption is set here. Each part pushes a setter
// into textSetters_ that fetches its translated texts, so the captions are set, and can be set
// again, by running those setters.
void TfrmOption::buildWidgets()
{
    auto* root = new QVBoxLayout(this);

    auto* inputRow = new QHBoxLayout;
    auto* lblInputFile = named(new QLabel(this), "lblInputFile");
    textSetters_.push_back([lblInputFile] { lblInputFile->setText(outText("Inputfile")); });
    edtInputFile = named(new QLineEdit(this), "edtInputFile");
    // The input file is only shown; nothing in the dialog edits it.
    edtInputFile->setReadOnly(true);
    inputRow->addWidget(lblInputFile);
    inputRow->addWidget(edtInputFile, 1);
    root->addLayout(inputRow);

    // The player is laid into this panel from outside. The black fill covers whatever the picture
    // leaves uncovered. autoFillBackground is needed because otherwise a child widget does not
    // paint its palette's Window colour.
    PanelPreview = named(new QWidget(this), "PanelPreview");
    // 480 by 270 keeps the minimum at 16:9.
    PanelPreview->setMinimumSize(480, 270);
    PanelPreview->setAutoFillBackground(true);
    QPalette pal = PanelPreview->palette();
    pal.setColor(QPalette::Window, Qt::black);
    PanelPreview->setPalette(pal);
    // The layout's constructor installs it on the panel, and layout() reaches it again. Zero
    // margins let whatever is added fill the panel to its edges.
    new QVBoxLayout(PanelPreview);
    PanelPreview->layout()->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the preview all the spare height, so the tabs and buttons keep their natural
    // size when the dialog grows.
    root->addWidget(PanelPreview, 1);
    PanelTrack = named(new QWidget(this), "PanelTrack");
    new QVBoxLayout(PanelTrack);
    PanelTrack->layout()->setContentsMargins(0, 0, 0, 0);
    root->addWidget(PanelTrack);

    pcOptions = named(new QTabWidget(this), "pcOptions");
    // The elements of a braced list are evaluated left to right. The pages, and so their caption
    // setters, are therefore built and stored in tab order.
    pages_ = {buildTrimPage(),   buildTextPage(),     buildImagePage(), buildFilterPage(), buildAudioPage(),
              buildCropPage(),   buildSubtitlePage(), buildNormPage(),  buildOthersPage()};
    // These keys must match pages_ one to one in count and order. The loop below indexes this
    // array by tab position, so each page needs its key at the same position.
    const char* pageKeys[] = {"Trim", "Text", "Image", "Filter", "Audio", "CropPad", "Subtitle", "Norm", "Other"};
    for (int i = 0; i < pages_.size(); ++i) {
        pcOptions->addTab(pages_[i], QString());
        const char* key = pageKeys[i];
        // key points at a string literal, which lasts for the whole run, so the setter can keep
        // the pointer. i is the tab index whose caption the setter writes.
        textSetters_.push_back([this, i, key] { pcOptions->setTabText(i, outText(key)); });
    }
    root->addWidget(pcOptions);

    auto* buttons = new QHBoxLayout;
    btnSaveAsDefault = named(new QPushButton(this), "btnSaveAsDefault");
    btnApplyToAlls = named(new QPushButton(this), "btnApplyToAlls");
    btnOk = named(new QPushButton(this), "btnOk");
    btnCancel = named(new QPushButton(this), "btnCancel");
    // As the default button, Finish is the one Enter presses while the dialog has focus.
    btnOk->setDefault(true);
    buttons->addWidget(btnSaveAsDefault);
    buttons->addWidget(btnApplyToAlls);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    textSetters_.push_back([this] {
        setWindowTitle(outText("Title"));
        btnSaveAsDefault->setText(outText("SaveAsDefault"));
        btnSaveAsDefault->setToolTip(outText("DefaultHint"));
        // Unlike the other captions, this one is looked up by section and key through uiText, in
        // the Settings section, instead of through outText.
        btnApplyToAlls->setText(uiText(QStringLiteral("Settings"), QStringLiteral("Applytoall")));
        btnOk->setText(outText("Finish"));
        btnCancel->setText(outText("Cancel"));
    });
}

// Builds the Trim page. On the left is a group with the start and end time boxes and the add,
// modify and delete clip buttons; on the right are the clip list and the merge check box.
QWidget* TfrmOption::buildTrimPage()
{
    auto* page = named(new QWidget, "tsTrim");
    auto* grid = new QGridLayout(page);
    auto* gb = named(new QGroupBox(page), "gbTrimClip");
    auto* g = new QGridLayout(gb);
    auto* lblStart = named(new QLabel(gb), "lblStartTime");
    auto* lblEnd = named(new QLabel(gb), "lblEndTime");
    // Both trim times start at zero. The clip list beside them is left empty here.
    edtStartTime = timeBox("edtStartTime", gb);
    edtEndTime = timeBox("edtEndTime", gb);
    chkCutClip = named(new QCheckBox(gb), "chkCutClip");
    // chkCutClip is hidden, disabled and never added to the grid, so it takes no space and the
    // user cannot toggle it.
    chkCutClip->setVisible(false);
    chkCutClip->setEnabled(false);
    btnAddClip = named(new QPushButton(gb), "btnAddClip");
    btnModifyClip = named(new QPushButton(gb), "btnModifyClip");
    btnDeleteClip = named(new QPushButton(gb), "btnDeleteClip");
    g->addWidget(lblStart, 0, 0);
    g->addWidget(edtStartTime, 0, 1);
    g->addWidget(lblEnd, 1, 0);
    g->addWidget(edtEndTime, 1, 1);
    g->addWidget(btnAddClip, 2, 0);
    g->addWidget(btnModifyClip, 2, 1);
    g->addWidget(btnDeleteClip, 2, 2);
    lbClipList = named(new QListWidget(page), "lbClipList");
    chbMergeOneFile = named(new QCheckBox(page), "chbMergeOneFile");
    grid->addWidget(gb, 0, 0);
    grid->addWidget(lbClipList, 0, 1);
    grid->addWidget(chbMergeOneFile, 1, 1);
    // [=, this] copies the local label and group pointers into the setter. The widgets belong to
    // the page, which the tab widget takes over, so the pointers stay valid after this function
    // returns.
    textSetters_.push_back([=, this] {
        gb->setTitle(outText("Trimclip"));
        lblStart->setText(outText("StartTime"));
        lblEnd->setText(outText("EndTime"));
        chkCutClip->setText(outText("EnableTrim"));
        chbMergeOneFile->setText(outText("MergeAllClips"));
        btnAddClip->setText(outText("AddClip"));
        btnModifyClip->setText(outText("ModifyClip"));
        btnDeleteClip->setText(outText("DeleteClip"));
    });
    return page;
}

// Builds the Add Text page: the enable box, the text line with its font button, the left and top
// position, and a display time range.
QWidget* TfrmOption::buildTextPage()
{
    auto* page = named(new QWidget, "tsAddText");
    auto* grid = new QGridLayout(page);
    chkAddTxt = named(new QCheckBox(page), "chkAddTxt");
    edtAddText = named(new QLineEdit(page), "edtAddText");
    btnFont = named(new QToolButton(page), "btnFont");
    // The "A" caption is fixed; no setter changes it.
    btnFont->setText(QStringLiteral("A"));
    auto* lblLeft = named(new QLabel(page), "lblAddTextLeft");
    auto* lblTop = named(new QLabel(page), "lblAddTextTop");
    auto* lblTime = named(new QLabel(page), "lblAddTextDisplayTime");
    // The position boxes run from 0 to 10000 and start at 15.
    sEdAddTextLeft = spin("sEdAddTextLeft", 0, 10000, 15, page);
    sEdAddTextTop = spin("sEdAddTextTop", 0, 10000, 15, page);
    edtAddTextStartTime = timeBox("edtAddTextStartTime", page);
    edtAddTextEndTime = timeBox("edtAddTextEndTime", page);
    grid->addWidget(chkAddTxt, 0, 0, 1, 2);
    grid->addWidget(edtAddText, 1, 0, 1, 4);
    grid->addWidget(btnFont, 1, 4);
    grid->addWidget(lblLeft, 2, 0);
    grid->addWidget(sEdAddTextLeft, 2, 1);
    grid->addWidget(lblTop, 2, 2);
    grid->addWidget(sEdAddTextTop, 2, 3);
    grid->addWidget(lblTime, 3, 0);
    grid->addWidget(edtAddTextStartTime, 3, 1);
    // The dash between the start and end boxes is plain text and is never translated.
    grid->addWidget(new QLabel(QStringLiteral("-"), page), 3, 2, Qt::AlignCenter);
    grid->addWidget(edtAddTextEndTime, 3, 3);
    // The watermark needs a plug-in this build never has: kept hidden.
    auto* gbWaterMark = named(new QGroupBox(page), "gbWaterMark");
    auto* w = new QHBoxLayout(gbWaterMark);
    chkWaterMark = named(new QCheckBox(gbWaterMark), "chkWaterMark");
    edWaterMarkImageFile = named(new QLineEdit(gbWaterMark), "edWaterMarkImageFile");
    btnWaterMarkFile = named(new QToolButton(gbWaterMark), "btnWaterMarkFile");
    chkWaterMarkMode = named(new QCheckBox(gbWaterMark), "chkWaterMarkMode");
    w->addWidget(chkWaterMark);
    w->addWidget(edWaterMarkImageFile);
    w->addWidget(btnWaterMarkFile);
    w->addWidget(chkWaterMarkMode);
    gbWaterMark->setVisible(false);
    grid->addWidget(gbWaterMark, 4, 0, 1, 5);
    // Column 5 and row 5 hold nothing. Stretching them pushes the controls into the top-left
    // corner instead of spreading them over the page.
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(5, 1);
    textSetters_.push_back([=, this] {
        chkAddTxt->setText(outText("EnableText"));
        lblLeft->setText(outText("Left"));
        lblTop->setText(outText("Top"));
        lblTime->setText(outText("DisplayTime"));
        gbWaterMark->setTitle(outText("WaterMark"));
        chkWaterMark->setText(outText("EnableWaterMark"));
    });
    return page;
}

// Builds the Add Image page, laid out like the text page. It adds a file row, a transparent colour
// button and an alpha value.
QWidget* TfrmOption::buildImagePage()
{
    auto* page = named(new QWidget, "tsAddImage");
    auto* grid = new QGridLayout(page);
    chkAddImage = named(new QCheckBox(page), "chkAddImage");
    chkAddImage2 = named(new QCheckBox(page), "chkAddImage2");
    // A second enable box that is hidden and never placed in the grid.
    chkAddImage2->setVisible(false);
    auto* lblFile = named(new QLabel(page), "lblImageFile");
    edtImageFile = named(new QLineEdit(page), "edtImageFile");
    // The path box is read-only, so the path can only come through the "..." button next to it.
    edtImageFile->setReadOnly(true);
    btnImageFile = named(new QToolButton(page), "btnImageFile");
    btnImageFile->setText(QStringLiteral("..."));
    auto* lblLeft = named(new QLabel(page), "lblAddImageLeft");
    auto* lblTop = named(new QLabel(page), "lblAddImageTop");
    sEdAddImageLeft = spin("sEdAddImageLeft", 0, 10000, 10, page);
    sEdAddImageTop = spin("sEdAddImageTop", 0, 10000, 10, page);
    auto* lblColour = named(new QLabel(page), "lblTransparentColor");
    btnTransparentColor = named(new QPushButton(page), "btnTransparentColor");
    btnTransparentColor->setFixedWidth(60);
    auto* lblAlpha = named(new QLabel(page), "lblAlphaBlendValue");
    // Alpha runs from 0 to 255 and starts at 100. This is the case where spin() setting the range
    // first matters.
    edtAlphaBlendValue = spin("edtAlphaBlendValue", 0, 255, 100, page);
    auto* lblAlphaNote = named(new QLabel(page), "lblAlphaBendDescription");
    auto* lblTime = named(new QLabel(page), "lblAddImgDisplayTime");
    edtAddImgStartTime = timeBox("edtAddImgStartTime", page);
    edtAddImgEndTime = timeBox("edtAddImgEndTime", page);
    grid->addWidget(chkAddImage, 0, 0, 1, 2);
    grid->addWidget(lblFile, 1, 0);
    grid->addWidget(edtImageFile, 1, 1, 1, 3);
    grid->addWidget(btnImageFile, 1, 4);
    grid->addWidget(lblLeft, 2, 0);
    grid->addWidget(sEdAddImageLeft, 2, 1);
    grid->addWidget(lblTop, 2, 2);
    grid->addWidget(sEdAddImageTop, 2, 3);
    grid->addWidget(lblColour, 3, 0);
    grid->addWidget(btnTransparentColor, 3, 1);
    grid->addWidget(lblAlpha, 3, 2);
    grid->addWidget(edtAlphaBlendValue, 3, 3);
    grid->addWidget(lblAlphaNote, 4, 1, 1, 4);
    grid->addWidget(lblTime, 5, 0);
    grid->addWidget(edtAddImgStartTime, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("-"), page), 5, 2, Qt::AlignCenter);
    grid->addWidget(edtAddImgEndTime, 5, 3);
    grid->setColumnStretch(5, 1);
    // Row 6 is the first empty row. Stretching it keeps rows 0 to 5 packed at the top of the page.
    grid->setRowStretch(6, 1);
    textSetters_.push_back([=, this] {
        chkAddImage->setText(outText("EnableImage"));
        lblFile->setText(outText("ImageFile"));
        lblLeft->setText(outText("Left"));
        lblTop->setText(outText("Top"));
        lblColour->setText(outText("TransparentColor"));
        lblAlpha->setText(outText("AlphaBlendValue"));
        lblAlphaNote->setText(outText("AlphaBendDescription"));
        lblTime->setText(outText("DisplayTime"));
    });
    return page;
}

// Builds the Filter page: the brightness, contrast and saturation sliders, the two flip boxes and
// the negate box, the rotation choice and a reset button.
QWidget* TfrmOption::buildFilterPage()
{
    auto* page = named(new QWidget, "tsFilter");
    auto* grid = new QGridLayout(page);
    // Each colour slider spans -100 to 100 and starts at 0, the middle of its range.
    auto slider = [page](const char* name) {
        auto* s = named(new QSlider(Qt::Horizontal, page), name);
        s->setRange(-100, 100);
        s->setValue(0);
        return s;
    };
    auto* lblB = named(new QLabel(page), "lblBrightness");
    auto* lblC = named(new QLabel(page), "lblContrast");
    auto* lblS = named(new QLabel(page), "lblSaturation");
    trbBrightness = slider("trbBrightness");
    trbContrast = slider("trbContrast");
    trbSaturation = slider("trbSaturation");
    chkVertFlip = named(new QCheckBox(page), "chkVertFlip");
    chkHoriFlip = named(new QCheckBox(page), "chkHoriFlip");
    chkNegate = named(new QCheckBox(page), "chkNegate");
    auto* lblRotate = named(new QLabel(page), "lblRotate");
    cmbRotate = named(new QComboBox(page), "cmbRotate");
    // The first rotation item keeps its fixed text. Items 1 and 2 start empty, and the setter
    // below captions them by index.
    cmbRotate->addItems({QStringLiteral("0°"), QString(), QString()});
    btnReset = named(new QPushButton(page), "btnReset");
    // Scale, rotate by angle and PTS exist for the stored values only.
    chkScale = named(new QCheckBox(page), "chkScale");
    edtScale = named(new QLineEdit(QStringLiteral("320:240"), page), "edtScale");
    chkRotate = named(new QCheckBox(page), "chkRotate");
    edtRotate = named(new QLineEdit(QStringLiteral("90"), page), "edtRotate");
    chkSetPTS = named(new QCheckBox(page), "chkSetPTS");
    edtSetPTS = named(new QLineEdit(QStringLiteral("0.5*PTS"), page), "edtSetPTS");
    // These six controls are created with default texts but hidden and never placed in the grid.
    for (QWidget* hidden : std::initializer_list<QWidget*>{chkScale, edtScale, chkRotate, edtRotate, chkSetPTS, edtSetPTS})
        hidden->setVisible(false);
    grid->addWidget(lblB, 0, 0);
    grid->addWidget(trbBrightness, 0, 1);
    grid->addWidget(chkVertFlip, 0, 2);
    grid->addWidget(lblC, 1, 0);
    grid->addWidget(trbContrast, 1, 1);
    grid->addWidget(chkHoriFlip, 1, 2);
    grid->addWidget(lblS, 2, 0);
    grid->addWidget(trbSaturation, 2, 1);
    grid->addWidget(chkNegate, 2, 2);
    grid->addWidget(lblRotate, 3, 0);
    grid->addWidget(cmbRotate, 3, 1);
    grid->addWidget(btnReset, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    textSetters_.push_back([=, this] {
        lblB->setText(outText("Brightness"));
        lblC->setText(outText("Contrast"));
        lblS->setText(outText("Saturation"));
        chkVertFlip->setText(outText("VerticallyFlip"));
        chkHoriFlip->setText(outText("HorizontallyFlip"));
        chkNegate->setText(outText("Negate"));
        chkScale->setText(outText("Scale"));
        lblRotate->setText(outText("Rotate"));
        cmbRotate->setItemText(1, outText("Rotate1"));
        cmbRotate->setItemText(2, outText("Rotate2"));
        btnReset->setText(outText("Reset"));
    });
    return page;
}

// Builds the Audio page: a three-way channel choice, and a volume group with a check box, a slider
// and a read-only value box.
QWidget* TfrmOption::buildAudioPage()
{
    auto* page = named(new QWidget, "tsAudio");
    auto* box = new QVBoxLayout(page);
    rgAudioFilter = named(new QGroupBox(page), "rgAudioFilter");
    auto* r = new QHBoxLayout(rgAudioFilter);
    // The button group is parented to the dialog, since it is not a widget, and so lives as long
    // as the dialog. Its radio buttons are mutually exclusive, and each one's id is its index from
    // 0 to 2.
    audioGroup_ = new QButtonGroup(this);
    // items is a local array. A lambda that captures an array by value copies every element, so
    // the setter below keeps its own copies of the three pointers after this function returns.
    QRadioButton* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = new QRadioButton(rgAudioFilter);
        items[i]->setObjectName(QStringLiteral("rgAudioFilterItem%1").arg(i));
        audioGroup_->addButton(items[i], i);
        r->addWidget(items[i]);
    }
    // The first choice, id 0, starts selected so the group never begins with nothing chosen.
    items[0]->setChecked(true);
    auto* gbVolume = named(new QGroupBox(page), "gbAudioVolume");
    auto* v = new QHBoxLayout(gbVolume);
    chkAudioVolume = named(new QCheckBox(gbVolume), "chkAudioVolume");
    tbAudioVolume = named(new QSlider(Qt::Horizontal, gbVolume), "tbAudioVolume");
    // The slider runs from 0 to 2560 and starts at 256. The value box beside it is read-only, so
    // the slider is the only input.
    tbAudioVolume->setRange(0, 2560);
    tbAudioVolume->setValue(256);
    edtAudioVolume = named(new QLineEdit(gbVolume), "edtAudioVolume");
    edtAudioVolume->setReadOnly(true);
    edtAudioVolume->setFixedWidth(70);
    v->addWidget(chkAudioVolume);
    v->addWidget(tbAudioVolume, 1);
    v->addWidget(edtAudioVolume);
    box->addWidget(rgAudioFilter);
    box->addWidget(gbVolume);
    box->addStretch(1);
    textSetters_.push_back([=, this] {
        rgAudioFilter->setTitle(outText("AudioFilter"));
        items[0]->setText(outText("Default"));
        items[1]->setText(outText("Lchannel"));
        items[2]->setText(outText("Rchannel"));
        gbVolume->setTitle(outText("AdjustAudioVolume"));
        chkAudioVolume->setText(outText("EnabledAdjustAudioVolume"));
    });
    return page;
}

// Builds the Crop page: the crop group with four side boxes and the add-bar option, and beside it
// the hidden pad group.
QWidget* TfrmOption::buildCropPage()
{
    auto* page = named(new QWidget, "tsCrop");
    auto* box = new QHBoxLayout(page);
    auto* gbCrop = named(new QGroupBox(page), "gbCrop");
    auto* g = new QGridLayout(gbCrop);
    chkCrop = named(new QCheckBox(gbCrop), "chkCrop");
    chkCropAddBar = named(new QCheckBox(gbCrop), "chkCropAddBar");
    // Adding bars starts ticked, while cropping itself starts off.
    chkCropAddBar->setChecked(true);
    edtCropTop = numberBox("edtCropTop", gbCrop);
    edtCropBottom = numberBox("edtCropBottom", gbCrop);
    edtCropLeft = numberBox("edtCropLeft", gbCrop);
    edtCropRight = numberBox("edtCropRight", gbCrop);
    QLabel* cropLabels[4];
    // The side names serve as translation keys for the labels and as suffixes of their object
    // names, for example "lblCropTop".
    const char* sides[] = {"Top", "Bottom", "Left", "Right"};
    QLineEdit* cropBoxes[] = {edtCropTop, edtCropBottom, edtCropLeft, edtCropRight};
    g->addWidget(chkCrop, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        cropLabels[i] = new QLabel(gbCrop);
        cropLabels[i]->setObjectName(QStringLiteral("lblCrop%1").arg(QLatin1String(sides[i])));
        // The sides go two to a row: i/2 picks the row and i%2 the column pair. Top (0) goes to
        // row 1, columns 0-1; Bottom (1) to row 1, columns 2-3; Left (2) to row 2, columns 0-1;
        // Right (3) to row 2, columns 2-3.
        g->addWidget(cropLabels[i], 1 + i / 2, (i % 2) * 2);
        g->addWidget(cropBoxes[i], 1 + i / 2, (i % 2) * 2 + 1);
    }
    // Row 3 falls below the four boxes, which take rows 1 and 2.
    g->addWidget(chkCropAddBar, 3, 0, 1, 4);
    // Pad: stored values only, kept hidden.
    gbPad = named(new QGroupBox(page), "gbPad");
    auto* p = new QGridLayout(gbPad);
    chkPad = named(new QCheckBox(gbPad), "chkPad");
    edtPadTop = numberBox("edtPadTop", gbPad);
    edtPadBottom = numberBox("edtPadBottom", gbPad);
    edtPadLeft = numberBox("edtPadLeft", gbPad);
    edtPadRight = numberBox("edtPadRight", gbPad);
    QLineEdit* padBoxes[] = {edtPadTop, edtPadBottom, edtPadLeft, edtPadRight};
    p->addWidget(chkPad, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i)
        p->addWidget(padBoxes[i], 1 + i / 2, (i % 2) * 2 + 1);
    gbPad->setVisible(false);
    box->addWidget(gbCrop);
    box->addWidget(gbPad);
    box->addStretch(1);
    // cropLabels and sides are local arrays that [=] copies into the setter, so its loop reads
    // those copies after this function returns.
    textSetters_.push_back([=, this] {
        gbCrop->setTitle(outText("CropPad"));
        chkCrop->setText(outText("EnableCrop"));
        chkCropAddBar->setText(outText("CropAddBar"));
        for (int i = 0; i < 4; ++i)
            cropLabels[i]->setText(outText(sides[i]));
        gbPad->setTitle(outText("Pad"));
        chkPad->setText(outText("EnablePad"));
    });
    return page;
}

// Builds the Subtitle page: the enable box, a read-only subtitle file with its chooser, the font
// size, the vertical margin, the primary and outline colour buttons, the character set list and a
// save button.
QWidget* TfrmOption::buildSubtitlePage()
{
    auto* page = named(new QWidget, "tsSubtitle");
    auto* grid = new QGridLayout(page);
    chkEnableSubtitle = named(new QCheckBox(page), "chkEnableSubtitle");
    auto* lblFile = named(new QLabel(page), "lblSubtitleFile");
    edtSubtitleFile = named(new QLineEdit(page), "edtSubtitleFile");
    edtSubtitleFile->setReadOnly(true);
    btnSubtitleFile = named(new QToolButton(page), "btnSubtitleFile");
    btnSubtitleFile->setText(QStringLiteral("..."));
    auto* lblSize = named(new QLabel(page), "lblSubtitleFontSize");
    // The font size runs from 8 to 500 and starts at 26.
    EdtSubtitleFontSize = spin("EdtSubtitleFontSize", 8, 500, 26, page);
    auto* lblPrimary = named(new QLabel(page), "lblPrimaryColor");
    btnPrimaryColour = named(new QPushButton(page), "btnPrimaryColour");
    auto* lblOutline = named(new QLabel(page), "lblOutlineColor");
    btnOutlineColour = named(new QPushButton(page), "btnOutlineColour");
    btnPrimaryColour->setFixedWidth(60);
    btnOutlineColour->setFixedWidth(60);
    auto* lblMargin = named(new QLabel(page), "lblMarginV");
    // The vertical margin runs from 1 to 3000 and starts at 20; 0 cannot be entered.
    edtMarginV = spin("edtMarginV", 1, 3000, 20, page);
    auto* lblEncoding = named(new QLabel(page), "lblEncoding");
    cbxEncoding = named(new QComboBox(page), "cbxEncoding");
    // The encoding entries come from CharsetItems() and are not translated by the setter.
    cbxEncoding->addItems(CharsetItems());
    btnSubtitleSave = named(new QPushButton(page), "btnSubtitleSave");
    grid->addWidget(chkEnableSubtitle, 0, 0, 1, 2);
    grid->addWidget(lblFile, 1, 0);
    grid->addWidget(edtSubtitleFile, 1, 1, 1, 3);
    grid->addWidget(btnSubtitleFile, 1, 4);
    grid->addWidget(lblSize, 2, 0);
    grid->addWidget(EdtSubtitleFontSize, 2, 1);
    grid->addWidget(lblMargin, 2, 2);
    grid->addWidget(edtMarginV, 2, 3);
    grid->addWidget(lblPrimary, 3, 0);
    grid->addWidget(btnPrimaryColour, 3, 1);
    grid->addWidget(lblOutline, 3, 2);
    grid->addWidget(btnOutlineColour, 3, 3);
    grid->addWidget(lblEncoding, 4, 0);
    grid->addWidget(cbxEncoding, 4, 1);
    grid->addWidget(btnSubtitleSave, 4, 3);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(5, 1);
    textSetters_.push_back([=, this] {
        chkEnableSubtitle->setText(outText("EnableSubtitle"));
        lblFile->setText(outText("SubtitleFile"));
        lblSize->setText(outText("SubtitleFontSize"));
        lblPrimary->setText(outText("PrimaryColor"));
        lblOutline->setText(outText("OutlineColor"));
        lblMargin->setText(outText("MarginV"));
        lblEncoding->setText(outText("Encoding"));
        // This button uses the same text key as the dialog's main "Save as default" button, but it
        // is a separate button.
        btnSubtitleSave->setText(outText("SaveAsDefault"));
    });
    return page;
}

// Builds the Norm page: two radio groups side by side, one for the video norm and one for the
// aspect ratio.
QWidget* TfrmOption::buildNormPage()
{
    auto* page = named(new QWidget, "tsNorm");
    auto* box = new QHBoxLayout(page);
    // The helper writes each new group through its reference parameter, so it fills normGroup_ and
    // aspectGroup_ themselves. It checks button 0, so every list passed to it must hold at least
    // one item.
    auto group = [this, page](const char* name, QButtonGroup*& buttons, const QStringList& items) {
        auto* gb = named(new QGroupBox(page), name);
        auto* l = new QVBoxLayout(gb);
        buttons = new QButtonGroup(this);
        for (int i = 0; i < items.size(); ++i) {
            auto* b = new QRadioButton(items[i], gb);
            // Object names join the group name and the index, for example "grpNormItem1" for PAL.
            b->setObjectName(QStringLiteral("%1Item%2").arg(QLatin1String(name)).arg(i));
            buttons->addButton(b, i);
            l->addWidget(b);
        }
        buttons->button(0)->setChecked(true);
        return gb;
    };
    // Item 0 starts without text and the setter captions it "Original"; the other items keep fixed
    // text. Ids follow list order: 0 is the original, 1 PAL and 2 NTSC.
    grpNorm = group("grpNorm", normGroup_, {QString(), QStringLiteral("PAL"), QStringLiteral("NTSC")});
    // The aspect ids follow the same order: 0 original, 1 4:3, 2 16:9, 3 37:20, 4 47:20.
    grpAspectRatio = group("grpAspectRatio", aspectGroup_,
                           {QString(), QStringLiteral("4:3"), QStringLiteral("16:9"), QStringLiteral("37:20"),
                            QStringLiteral("47:20")});
    box->addWidget(grpNorm);
    box->addWidget(grpAspectRatio);
    box->addStretch(1);
    // Only button 0 of each group needs a translated text, reached through the groups built above.
    textSetters_.push_back([this] {
        grpNorm->setTitle(outText("VideoNorm"));
        grpAspectRatio->setTitle(outText("VideoAspectRatio"));
        normGroup_->button(0)->setText(outText("Original"));
        aspectGroup_->button(0)->setText(outText("Original"));
    });
    return page;
}

// Builds the Others page: four option boxes stacked, then a labelled choice of three items.
QWidget* TfrmOption::buildOthersPage()
{
    auto* page = named(new QWidget, "tsOthers");
    auto* box = new QVBoxLayout(page);
    chkCopyTimestamp = named(new QCheckBox(page), "chkCopyTimestamp");
    chkConvertToRGB32 = named(new QCheckBox(page), "chkConvertToRGB32");
    chbUseExternaDecoder = named(new QCheckBox(page), "chbUseExternaDecoder");
    chkCBR = named(new QCheckBox(page), "chkCBR");
    lblAutoPadBlackBarOrCropLeftRight = named(new QLabel(page), "lblAutoPadBlackBarOrCropLeftRight");
    cboAutoPadBlackBarOrCropLeftRight = named(new QComboBox(page), "cboAutoPadBlackBarOrCropLeftRight");
    // The three items start empty, and the setter below captions them by index from the keys
    // AspChanged1 to AspChanged3.
    cboAutoPadBlackBarOrCropLeftRight->addItems({QString(), QString(), QString()});
    for (QWidget* w : std::initializer_list<QWidget*>{chkCopyTimestamp, chkConvertToRGB32, chbUseExternaDecoder, chkCBR})
        box->addWidget(w);
    auto* row = new QHBoxLayout;
    row->addWidget(lblAutoPadBlackBarOrCropLeftRight);
    row->addWidget(cboAutoPadBlackBarOrCropLeftRight);
    row->addStretch(1);
    box->addLayout(row);
    box->addStretch(1);
    textSetters_.push_back([this] {
        chkCopyTimestamp->setText(outText("CopyTimestamp"));
        chkConvertToRGB32->setText(outText("ConvertToRGB32"));
        chbUseExternaDecoder->setText(outText("UseExtCodec"));
        chkCBR->setText(outText("CBR"));
        lblAutoPadBlackBarOrCropLeftRight->setText(outText("AspChanged"));
        cboAutoPadBlackBarOrCropLeftRight->setItemText(0, outText("AspChanged1"));
        cboAutoPadBlackBarOrCropLeftRight->setItemText(1, outText("AspChanged2"));
        cboAutoPadBlackBarOrCropLeftRight->setItemText(2, outText("AspChanged3"));
    });
    return page;
}

}  // namespace converter::editing
