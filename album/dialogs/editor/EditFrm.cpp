/*
 * The modal picture editor. It builds five pages of controls over a fixed preview canvas, fills
 * them from one record of the picture list, and writes the user's choices back into that record.
 * Each control change goes through a handler that first checks blocked(), updates the overlay
 * lists texts_ and images_, recomposes the preview through preview_ and enables Apply. Mouse
 * events on the preview labels, caught by eventFilter, drag and resize the selected text or
 * picture and write the new place back into the spin boxes. Apply, OK, Previous and Next write the
 * current record. When Apply to All items are checked, an ApplyToAllRun copies the chosen fields
 * into the other records, and the dialog stays disabled until it finishes.
 */
#include "album/dialogs/editor/EditFrm.h"

#include "album/dialogs/DialogControls.h"
#include "album/dialogs/editor/ApplyToAll.h"
#include "album/lists/DroppedFiles.h"
#include "album/render/effects/Effect.h"
#include "album/render/overlays/TextPaths.h"
#include "album/render/pictures/PictureLoading.h"
#include "album/render/texts/AlbumTexts.h"
#include "platform/media/pictures/PictureReader.h"
#include "platform/net/Addresses.h"
#include "platform/ui/PicShow.h"
#include "platform/ui/YieldingArea.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace album::editor {

using dialogs::named;
using dialogs::text;

namespace {

// Page indexes follow the order in which buildWidgets calls addPage. setTabVisible, the page
// checks in the handlers and the tab captions set by index in GetLanguage all rely on that order.
constexpr int kPageTransition = 0;
constexpr int kPageRotation = 1;
constexpr int kPageText = 2;
constexpr int kPageImage = 3;
constexpr int kPageRim = 4;
constexpr int kLeastPageHeight = 90;  // a page's lines left in view on a short screen

// With keyboard tracking off, valueChanged fires when an edit is finished or an arrow is used, not
// on every keystroke. Each such change recomposes the preview.
QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(min, max);
    s->setValue(value);
    s->setKeyboardTracking(false);
    return s;
}

// With autoDefault off, a focused button does not become the dialog's default, so Enter keeps
// going to btnOk, the only button made default in buildWidgets.
QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = named(new QPushButton(parent), name);
    b->setAutoDefault(false);
    return b;
}

// GetLanguage finds labels by these object names to set their text, so a name given here must
// match the one used there.
QLabel* label(QWidget* parent, const char* name)
{
    return named(new QLabel(parent), name);
}

// The common part of the text and picture pages: the entry's text or file with its add button
// and note, the list with Delete, Up and Down, and the entry's place; fields holds the rest.
void layOutOverlayPage(QWidget* page, QGridLayout* g, const char* caption, QWidget* entry, QWidget* add, QWidget* note,
                       QListWidget* list, const std::array<QPushButton*, 3>& rowButtons,
                       const std::array<QWidget*, 2>& place, const std::array<const char*, 2>& placeLabels,
                       QGridLayout* fields)
{
    // Row 0 holds caption, entry and add button; row 1 holds the note. The list spans rows 2 to 4
    // over two columns, with Delete, Up and Down stacked in column 2 beside it.
    g->addWidget(label(page, caption), 0, 0);
    g->addWidget(entry, 0, 1, 1, 3);
    g->addWidget(add, 0, 4);
    g->addWidget(note, 1, 1, 1, 4);
    list->setMaximumHeight(90);
    g->addWidget(list, 2, 0, 3, 2);
    for (int i = 0; i < 3; ++i)
        g->addWidget(rowButtons[i], 2 + i, 2);
    // The place fields take row 0 of fields. Both callers start their own rows at 1, so the two
    // sets do not overlap.
    fields->addWidget(label(page, placeLabels[0]), 0, 0);
    fields->addWidget(place[0], 0, 1);
    fields->addWidget(label(page, placeLabels[1]), 0, 2);
    fields->addWidget(place[1], 0, 3);
    g->addLayout(fields, 2, 3, 4, 2);
}

}  // namespace

// Brackets the filling of controls from data, so their change handlers do nothing meanwhile.
class TfrmEdit::Loading {
public:
    // A counter rather than a flag: the fill methods nest (loadRecord calls GetAddTextParms, which
    // calls fillOverlayList and showTextControls, each with its own Loading). Handlers stay quiet
    // until the outermost bracket ends.
    explicit Loading(TfrmEdit& f) : f_(f) { ++f_.loading_; }
    ~Loading() { --f_.loading_; }

private:
    TfrmEdit& f_;
};

// Steps run in order: widgets, texts, connections, rim thumbnails, then the record. The whole
// constructor stays inside one Loading, so no fill step enables Apply.
TfrmEdit::TfrmEdit(EditorSetup setup, QWidget* parent) : QDialog(parent), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmEdit"));
    setModal(true);
    // row_ is the list row being edited; Previous and Next move it, and writeCurrent writes back
    // there.
    row_ = setup_.row;
    Loading loading(*this);
    buildWidgets();
    // Runs after buildWidgets because it finds labels by the names given there.
    GetLanguage();
    connectControls();
    // Fills the rim list before loadRecord, which looks up the record's rim among that list's
    // captions; in the other order no rim row could be selected.
    GetImageEdge();
    // Previous, Next and Apply to All need at least two pictures; with no list the count is 0 and
    // all three stay disabled.
    const int count = setup_.pictures ? setup_.pictures->count() : 0;
    for (QWidget* w : std::initializer_list<QWidget*>{btnPre, btnNext, btnApplyToAll})
        w->setEnabled(count > 1);
    // An out-of-range row, or no list, leaves every control at its built default and preview_
    // unloaded.
    if (setup_.pictures && row_ >= 0 && row_ < count) {
        const TMyRec& r = setup_.pictures->at(row_);
        QString error;
        // A picture that cannot be read is only logged here; its record is still loaded into the
        // controls.
        if (!preview_.load(r.OriginalImageFileName, &error))
            qWarning("%s", qPrintable(error));
        loadRecord(r);
    }
    if (!setup_.caption.isEmpty())
        setWindowTitle(setup_.caption);
    // The overlays-only mode keeps just the text, picture and rim pages. It hides navigation,
    // Apply to All and Apply, so OK is the only way to write.
    if (setup_.overlaysOnly) {
        for (QWidget* w : std::initializer_list<QWidget*>{btnPre, btnNext, btnApplyToAll, btnApplication})
            w->hide();
        PageControl1->setTabVisible(kPageTransition, false);
        PageControl1->setTabVisible(kPageRotation, false);
    }
    // Clamped to the five pages, indexes 0 to 4.
    PageControl1->setCurrentIndex(std::clamp(setup_.page, 0, 4));
    // Filling the controls may have run handlers that enable Apply; it starts disabled, so only a
    // later user change turns it on.
    btnApplication->setEnabled(false);
    UpdatePreview();
    PageControl1Change();
    platform::ui::openAtDesignedSize(*this);
}

TfrmEdit::~TfrmEdit() = default;

void TfrmEdit::buildWidgets()
{
    auto* root = new QVBoxLayout(this);
    root->setSpacing(6);

    // The preview area; the drag images, frame, handles and lines lie over the picture.
    PanelPreview = named(new QWidget(this), "PanelPreview");
    // Every overlay widget below is a child of this fixed canvas and is placed in canvas
    // coordinates, the picture offset place_.offset added.
    PanelPreview->setFixedSize(kEditCanvasWidth, kEditCanvasHeight);
    PanelPreview->setAutoFillBackground(true);
    QPalette pal = PanelPreview->palette();
    pal.setColor(QPalette::Window, Qt::black);
    PanelPreview->setPalette(pal);
    // Shows the composed picture. Mouse tracking lets imageMouse receive moves with no button
    // held, which it uses to set the cursor.
    ImagePreview = label(PanelPreview, "ImagePreview");
    ImagePreview->setGeometry(0, 0, kEditCanvasWidth, kEditCanvasHeight);
    ImagePreview->setMouseTracking(true);
    // The transition player, given the effect drawing function. It stays hidden until btnPreview
    // runs it, and its OnStop swaps back to ImagePreview.
    PicShow = named(new platform::ui::TPicShow(PanelPreview, effects::drawTransition), "PicShow");
    PicShow->setGeometry(0, 0, kEditCanvasWidth, kEditCanvasHeight);
    PicShow->SetBgPicture(setup_.transitionBackground);
    PicShow->hide();
    // Image1 carries the selected text while it is dragged. It also takes the presses that start a
    // text drag (textMouse), with mouse tracking for the cursor.
    Image1 = label(PanelPreview, "Image1");
    Image1->setMouseTracking(true);
    Image1->hide();
    // Image2 carries the dragged picture. Scaled contents stretch it as a resize changes its
    // geometry. Being transparent for mouse events, presses and moves reach ImagePreview below it,
    // where imageMouse watches.
    Image2 = label(PanelPreview, "Image2");
    Image2->setScaledContents(true);
    Image2->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image2->hide();
    // A dashed outline that follows a drag; mouse events pass through it as well.
    Bevel1 = named(new QFrame(PanelPreview), "Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setStyleSheet(QStringLiteral("QFrame { border: 1px dashed white; background: transparent; }"));
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Bevel1->hide();
    // Eight handle squares Pf and eight lines Lf. UpdateFrameImage joins handle i to handle i+1;
    // each starts off the canvas and hidden.
    for (int i = 0; i < 8; ++i) {
        Lf[i] = new QFrame(PanelPreview);
        Lf[i]->setObjectName(QStringLiteral("Lf%1").arg(i));
        Lf[i]->setStyleSheet(QStringLiteral("background: #f0f0f0;"));
        Lf[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        Lf[i]->setGeometry(-8, -8, 1, 1);
        Lf[i]->hide();
        // Created with the name Pf, then renamed per index so each square can be told apart.
        Pf[i] = label(PanelPreview, "Pf");
        Pf[i]->setObjectName(QStringLiteral("Pf%1").arg(i));
        Pf[i]->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
        Pf[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        Pf[i]->setGeometry(-1, -1, 7, 7);
        Pf[i]->hide();
    }
    root->addWidget(PanelPreview, 0, Qt::AlignHCenter);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // Stretch 1 gives the pages all spare height; the preview keeps its fixed size.
    root->addWidget(PageControl1, 1);
    // Below the fixed preview the pages give way on a short screen: they scroll, and the
    // buttons stay in view.
    const auto addPage = [this](QWidget* page) {
        // Tabs are added with no caption; GetLanguage sets one by index.
        PageControl1->addTab(new platform::ui::YieldingArea(page, kLeastPageHeight), QString());
    };

    // 0: transition and display mode.
    auto* tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("TabSheet1"));
    auto* g1 = new QGridLayout(tab1);
    spSkinComboBox1 = named(new QComboBox(tab1), "spSkinComboBox1");
    spSkinComboBox1->setMaxVisibleItems(20);
    // Effects are looked up by ids 1 to kEffectCount, and combo row = id − 1. runTransitionPreview
    // relies on this; for example row 0 shows "001 - …" and plays style 1.
    const auto& effects = effects::Effects();
    for (int id = 1; id <= effects::kEffectCount; ++id)
        spSkinComboBox1->addItem(QStringLiteral("%1 - %2").arg(id, 3, 10, QLatin1Char('0')).arg(effects[id].Name));
    btnPreview = button(tab1, "btnPreview");
    spSkinComboBox2 = named(new QComboBox(tab1), "spSkinComboBox2");
    // Empty rows; GetLanguage fills them from the keys Display0 and up.
    for (int i = 0; i < kDisplayRows; ++i)
        spSkinComboBox2->addItem(QString());
    g1->addWidget(label(tab1, "lblTranEff"), 0, 0);
    g1->addWidget(spSkinComboBox1, 0, 1);
    g1->addWidget(btnPreview, 0, 2);
    g1->addWidget(label(tab1, "lblShowMode"), 1, 0);
    g1->addWidget(spSkinComboBox2, 1, 1, 1, 2);
    g1->setColumnStretch(1, 1);
    g1->setRowStretch(2, 1);
    addPage(tab1);

    // 1: rotation and flips.
    auto* tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tabRotationFlip"));
    auto* g2 = new QGridLayout(tab2);
    chbFlipReverse = named(new QCheckBox(tab2), "chbFlipReverse");
    chbVertReverse = named(new QCheckBox(tab2), "chbVertReverse");
    chbTurnRigth = named(new QCheckBox(tab2), "chbTurnRigth");
    chbTurnRigth90 = named(new QRadioButton(tab2), "chbTurnRigth90");
    // This radio keeps its literal text; GetLanguage sets texts only for the 90 and 270 radios.
    chbTurnRigth180 = named(new QRadioButton(QStringLiteral("180°"), tab2), "chbTurnRigth180");
    chbTurnRigth270 = named(new QRadioButton(tab2), "chbTurnRigth270");
    // The three turns share an exclusive group and stay disabled until chbTurnRigth is checked.
    auto* turns = new QButtonGroup(tab2);
    for (QRadioButton* r : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270}) {
        turns->addButton(r);
        r->setEnabled(false);
    }
    g2->addWidget(chbFlipReverse, 0, 0);
    g2->addWidget(chbVertReverse, 1, 0);
    g2->addWidget(chbTurnRigth, 0, 1);
    g2->addWidget(chbTurnRigth90, 1, 1);
    g2->addWidget(chbTurnRigth180, 2, 1);
    g2->addWidget(chbTurnRigth270, 3, 1);
    g2->setRowStretch(4, 1);
    addPage(tab2);

    // 2: added texts.
    auto* tab3 = new QWidget;
    tab3->setObjectName(QStringLiteral("tabAddText"));
    auto* g3 = new QGridLayout(tab3);
    edtAddText = named(new QLineEdit(tab3), "edtAddText");
    lblTextNote = label(tab3, "lblTextNote");
    lblTextNote->setStyleSheet(QStringLiteral("color: #c00000;"));
    btnAddText = button(tab3, "btnAddText");
    lstAddText = named(new QListWidget(tab3), "lstAddText");
    btnDeleteText = button(tab3, "btnDeleteText");
    btnTextUp = button(tab3, "btnTextUp");
    btnTextDown = button(tab3, "btnTextDown");
    // The place spin boxes accept negative values, so an entry may start to the left of or above
    // the picture.
    edtTextLeft = spin(tab3, "edtTextLeft", INT_MIN + 1, INT_MAX, 10);
    edtTextTop = spin(tab3, "edtTextTop", INT_MIN + 1, INT_MAX, 10);
    cbxFontName = named(new QComboBox(tab3), "cbxFontName");
    cbxFontName->addItems(overlays::fontFamilyChoices());
    cbxFontName->setCurrentIndex(0);
    cbxFontStyle = named(new QComboBox(tab3), "cbxFontStyle");
    // Four style rows, named later in GetLanguage (Style1 to Style4); row 1 is chosen at start.
    cbxFontStyle->addItems(QStringList(4, QString()));
    cbxFontStyle->setCurrentIndex(1);
    edtFontSize = spin(tab3, "edtFontSize", 5, 999, 30);
    edtTextStroke = spin(tab3, "edtTextStroke", 0, 150, 2);
    btnBeginColor = button(tab3, "btnBeginColor");
    btnEndColor = button(tab3, "btnEndColor");
    // The colour buttons show colour1_ and colour2_ as initialised; showTextControls repaints them
    // for each entry.
    setColourButton(btnBeginColor, colour1_);
    setColourButton(btnEndColor, colour2_);
    cbxGradientDirection = named(new QComboBox(tab3), "cbxGradientDirection");
    cbxGradientDirection->addItems(QStringList(4, QString()));
    edtTextAlpha = spin(tab3, "edtTextAlpha", 0, 100, 100);
    // The text page's own fields start at row 1; layOutOverlayPage puts the place fields in row 0.
    auto* f3 = new QGridLayout;
    f3->addWidget(label(tab3, "lblFont"), 1, 0);
    f3->addWidget(cbxFontName, 1, 1, 1, 3);
    f3->addWidget(label(tab3, "lblStyle"), 2, 0);
    f3->addWidget(cbxFontStyle, 2, 1);
    f3->addWidget(label(tab3, "lblSize"), 2, 2);
    f3->addWidget(edtFontSize, 2, 3);
    f3->addWidget(label(tab3, "lblBeginColor"), 3, 0);
    f3->addWidget(btnBeginColor, 3, 1);
    f3->addWidget(label(tab3, "lblEndColor"), 3, 2);
    f3->addWidget(btnEndColor, 3, 3);
    f3->addWidget(label(tab3, "lblGradientDirection"), 4, 0);
    f3->addWidget(cbxGradientDirection, 4, 1);
    f3->addWidget(label(tab3, "lblTextStroke"), 4, 2);
    auto* stroke = new QHBoxLayout;
    stroke->addWidget(edtTextStroke);
    stroke->addWidget(label(tab3, "lblPixels"));
    f3->addLayout(stroke, 4, 3);
    f3->addWidget(label(tab3, "lblTextAlpha"), 5, 0);
    f3->addWidget(edtTextAlpha, 5, 1);
    f3->addWidget(label(tab3, "lblTextAlphaNote"), 5, 2, 1, 2);
    layOutOverlayPage(tab3, g3, "lblText", edtAddText, btnAddText, lblTextNote, lstAddText,
                      {btnDeleteText, btnTextUp, btnTextDown}, {edtTextLeft, edtTextTop}, {"lblTextLeft", "lblTextTop"},
                      f3);
    addPage(tab3);

    // 3: added pictures.
    auto* tab4 = new QWidget;
    tab4->setObjectName(QStringLiteral("tabAddImage"));
    auto* g4 = new QGridLayout(tab4);
    edtImageFile = named(new QLineEdit(tab4), "edtImageFile");
    // Read-only: a file gets here only through AddImageFile, after browsing or a dropped file.
    edtImageFile->setReadOnly(true);
    lblImageNote = label(tab4, "lblImageNote");
    lblImageNote->setStyleSheet(QStringLiteral("color: #c00000;"));
    btnAddImageBrower = button(tab4, "btnAddImageBrower");
    lstAddImage = named(new QListWidget(tab4), "lstAddImage");
    btnDeleteImage = button(tab4, "btnDeleteImage");
    btnImageUp = button(tab4, "btnImageUp");
    btnImageDown = button(tab4, "btnImageDown");
    edtImageLeft = spin(tab4, "edtImageLeft", INT_MIN + 1, INT_MAX, 10);
    edtImageTop = spin(tab4, "edtImageTop", INT_MIN + 1, INT_MAX, 10);
    // Stretch percentages run from 1 to 1000; 100 is the picture's own size.
    edtHPecent = spin(tab4, "edtHPecent", 1, 1000, 100);
    edtVPecent = spin(tab4, "edtVPecent", 1, 1000, 100);
    chkKeepProportion = named(new QCheckBox(tab4), "chkKeepProportion");
    edtImageAlpha = spin(tab4, "edtImageAlpha", 0, 100, 100);
    auto* f4 = new QGridLayout;
    f4->addWidget(label(tab4, "lblHTensile"), 1, 0);
    f4->addWidget(edtHPecent, 1, 1);
    f4->addWidget(label(tab4, "lblVTensile"), 1, 2);
    f4->addWidget(edtVPecent, 1, 3);
    f4->addWidget(chkKeepProportion, 2, 0, 1, 2);
    f4->addWidget(label(tab4, "lblImageAlpha"), 3, 0);
    f4->addWidget(edtImageAlpha, 3, 1);
    f4->addWidget(label(tab4, "lblImageAlphaNote"), 3, 2, 1, 2);
    layOutOverlayPage(tab4, g4, "lblImageFile", edtImageFile, btnAddImageBrower, lblImageNote, lstAddImage,
                      {btnDeleteImage, btnImageUp, btnImageDown}, {edtImageLeft, edtImageTop},
                      {"lblImageLeft", "lblImageTop"}, f4);
    addPage(tab4);

    // 4: rim frame.
    auto* tab5 = new QWidget;
    tab5->setObjectName(QStringLiteral("tabAddEdge"));
    auto* v5 = new QVBoxLayout(tab5);
    // A checkable group box: while it is unchecked Qt disables its children, so no rim can be
    // clicked.
    chkAddEdge = named(new QGroupBox(tab5), "chkAddEdge");
    chkAddEdge->setCheckable(true);
    chkAddEdge->setChecked(false);
    auto* v5b = new QVBoxLayout(chkAddEdge);
    // A single row of 96×72 icons that scrolls sideways; GetImageEdge makes thumbnails of exactly
    // that size.
    spSkinHorzListBox1 = named(new QListWidget(chkAddEdge), "spSkinHorzListBox1");
    spSkinHorzListBox1->setViewMode(QListView::IconMode);
    spSkinHorzListBox1->setFlow(QListView::LeftToRight);
    spSkinHorzListBox1->setWrapping(false);
    spSkinHorzListBox1->setMovement(QListView::Static);
    spSkinHorzListBox1->setIconSize(QSize(96, 72));
    spSkinHorzListBox1->setFixedHeight(118);
    v5b->addWidget(spSkinHorzListBox1);
    v5->addWidget(chkAddEdge);
    btnMoreBorder = button(tab5, "btnMoreBorder");
    v5->addWidget(btnMoreBorder, 0, Qt::AlignRight);
    v5->addStretch(1);
    addPage(tab5);

    // The waiting panel of Apply to All, and the buttons.
    PanelWait = named(new QWidget(this), "PanelWait");
    auto* wait = new QHBoxLayout(PanelWait);
    wait->setContentsMargins(0, 0, 0, 0);
    lblWaitting = label(PanelWait, "lblWaitting");
    Gauge = named(new QProgressBar(PanelWait), "Gauge");
    wait->addWidget(lblWaitting);
    wait->addWidget(Gauge, 1);
    PanelWait->hide();
    root->addWidget(PanelWait);

    auto* buttons = new QHBoxLayout;
    btnPre = button(this, "btnPre");
    btnNext = button(this, "btnNext");
    btnApplyToAll = named(new QToolButton(this), "btnApplyToAll");
    btnApplyToAll->setPopupMode(QToolButton::InstantPopup);
    popupApplyToAll = named(new QMenu(btnApplyToAll), "popupApplyToAll");
    // Order matters. Index i is applyItems[i], ApplyChoice::checked[i] in applyChoice, and text
    // key ApplyToAll<i> in GetLanguage.
    static const char* const kItems[kApplyItems] = {"popupAll",  "popupTran",    "popupAddText",
                                                    "popupAddImage", "popupHori", "popupVert",
                                                    "popupRatate", "popAddEdge", "popupShowMode"};
    for (int i = 0; i < kApplyItems; ++i) {
        applyItems[i] = popupApplyToAll->addAction(QString());
        applyItems[i]->setObjectName(QLatin1String(kItems[i]));
        applyItems[i]->setCheckable(true);
    }
    btnApplyToAll->setMenu(popupApplyToAll);
    btnApplication = button(this, "btnApplication");
    btnOk = button(this, "btnOk");
    // The only default button, so Enter is OK.
    btnOk->setDefault(true);
    btnCancel = button(this, "btnCancel");
    buttons->addWidget(btnPre);
    buttons->addWidget(btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(btnApplyToAll);
    buttons->addStretch(1);
    buttons->addWidget(btnApplication);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
}

void TfrmEdit::GetLanguage()
{
    // Looks a label up by object name. A name with no label is skipped with no message, so a
    // misspelt name leaves that label blank.
    const auto set = [this](const char* name, const QString& t) {
        if (auto* w = findChild<QLabel*>(QLatin1String(name)))
            w->setText(t);
    };
    // The constructor replaces this title with setup_.caption when one is given.
    setWindowTitle(setup_.applicationTitle + QStringLiteral(" - ") + text("Editfrm", "Caption"));
    set("lblTranEff", text("Editfrm", "TranEff"));
    set("lblShowMode", text("Editfrm", "DisplayMode"));
    btnPreview->setText(text("Editfrm", "Preview"));
    btnAddText->setText(text("Editfrm", "AddText"));
    set("lblText", text("Editfrm", "Text"));
    for (const char* n : {"lblTextLeft", "lblImageLeft"})
        set(n, text("Editfrm", "Left"));
    for (const char* n : {"lblTextTop", "lblImageTop"})
        set(n, text("Editfrm", "Top"));
    btnAddImageBrower->setText(text("Editfrm", "AddImage"));
    for (QPushButton* b : {btnDeleteText, btnDeleteImage})
        b->setText(text("Editfrm", "Delete"));
    for (QPushButton* b : {btnTextUp, btnImageUp})
        b->setText(text("Editfrm", "Up"));
    for (QPushButton* b : {btnTextDown, btnImageDown})
        b->setText(text("Editfrm", "Down"));
    set("lblImageFile", text("Editfrm", "Image"));
    for (const char* n : {"lblTextAlpha", "lblImageAlpha"})
        set(n, text("Editfrm", "Transparency"));
    for (const char* n : {"lblTextAlphaNote", "lblImageAlphaNote"})
        set(n, text("Editfrm", "Description"));
    btnCancel->setText(text("Main", "Cancel"));
    btnOk->setText(text("Main", "OK"));
    btnApplyToAll->setText(text("Editfrm", "ApplyToAll"));
    // Keys are built from the index, ApplyToAll0 to ApplyToAll8 for the nine items.
    for (int i = 0; i < kApplyItems; ++i)
        applyItems[i]->setText(text("Editfrm", QStringLiteral("ApplyToAll%1").arg(i).toLatin1().constData()));
    chbFlipReverse->setText(text("Editfrm", "Horizontal"));
    chbVertReverse->setText(text("Editfrm", "Vertical"));
    chbTurnRigth->setText(text("Editfrm", "Rotation"));
    chbTurnRigth90->setText(text("Editfrm", "TurnRight"));
    chbTurnRigth270->setText(text("Editfrm", "TurnLeft"));
    lblWaitting->setText(text("Editfrm", "Waitting"));
    // Keys tab1Caption to tab5Caption go to tabs 0 to 4, in addPage order.
    for (int i = 0; i < 5; ++i)
        PageControl1->setTabText(i, text("Editfrm", QStringLiteral("tab%1Caption").arg(i + 1).toLatin1().constData()));
    btnPre->setText(text("Editfrm", "Pro"));
    btnNext->setText(text("Editfrm", "Next"));
    btnApplication->setText(text("Editfrm", "Apply"));
    set("lblFont", text("LRC", "FName"));
    set("lblStyle", text("LRC", "FStyle"));
    set("lblSize", text("LRC", "FSize"));
    set("lblBeginColor", text("LRC", "BeginCold"));
    set("lblEndColor", text("LRC", "EndColor"));
    set("lblGradientDirection", text("LRC", "GradientDirection"));
    set("lblTextStroke", text("LRC", "TextStroke"));
    set("lblPixels", text("LRC", "Pixels"));
    // Items 0 to 3 take keys Style1 to Style4 and GD1 to GD4.
    for (int i = 0; i < 4; ++i) {
        cbxFontStyle->setItemText(i, text("LRC", QStringLiteral("Style%1").arg(i + 1).toLatin1().constData()));
        cbxGradientDirection->setItemText(i, text("LRC", QStringLiteral("GD%1").arg(i + 1).toLatin1().constData()));
    }
    set("lblHTensile", text("Editfrm", "HTensile"));
    set("lblVTensile", text("Editfrm", "VTensile"));
    chkKeepProportion->setText(text("Editfrm", "Proportion"));
    chkAddEdge->setTitle(text("Editfrm", "EnableBorder"));
    btnMoreBorder->setText(text("Editfrm", "MoreBorder"));
    for (int i = 0; i < kDisplayRows; ++i)
        spSkinComboBox2->setItemText(i, text("Editfrm", QStringLiteral("Display%1").arg(i).toLatin1().constData()));
}

void TfrmEdit::connectControls()
{
    // The tool tip carries the whole effect name for when the combo is too narrow.
    connect(spSkinComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        spSkinComboBox1->setToolTip(spSkinComboBox1->currentText());
        changedOnly();
    });
    // The display mode changes no pixels of the preview, so it only enables Apply.
    connect(spSkinComboBox2, &QComboBox::currentIndexChanged, this, &TfrmEdit::changedOnly);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmEdit::runTransitionPreview);
    // When the transition ends, the still preview returns and Image1 goes back above it.
    connect(PicShow, &platform::ui::TPicShow::OnStop, this, [this] {
        PicShow->hide();
        ImagePreview->show();
        Image1->raise();
    });

    for (QCheckBox* c : {chbFlipReverse, chbVertReverse})
        connect(c, &QCheckBox::toggled, this, &TfrmEdit::rotationChanged);
    // Turning rotation off must uncheck all three radios. An exclusive group refuses to uncheck
    // its checked button, so exclusivity is lifted for the duration. Loading keeps the radios'
    // handlers quiet, and rotationChanged then runs once.
    connect(chbTurnRigth, &QCheckBox::toggled, this, [this](bool on) {
        for (QRadioButton* r : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
            r->setEnabled(on);
        if (!on) {
            Loading loading(*this);
            auto* group = chbTurnRigth90->group();
            group->setExclusive(false);
            for (QRadioButton* r : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
                r->setChecked(false);
            group->setExclusive(true);
        }
        rotationChanged();
    });
    // Toggled fires for both the radio turned on and the one turned off. Only the one turned on
    // recomposes, so one choice gives one preview.
    for (QRadioButton* r : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rotationChanged();
        });

    // textEdited fires only for user typing, not for setText, so showTextControls filling the
    // field does not reach textChanged.
    connect(edtAddText, &QLineEdit::textEdited, this, &TfrmEdit::textChanged);
    for (QSpinBox* s : {edtTextLeft, edtTextTop, edtFontSize, edtTextStroke, edtTextAlpha})
        connect(s, &QSpinBox::valueChanged, this, &TfrmEdit::textControlChanged);
    for (QComboBox* c : {cbxFontName, cbxFontStyle, cbxGradientDirection})
        connect(c, &QComboBox::currentIndexChanged, this, &TfrmEdit::textControlChanged);
    connect(btnBeginColor, &QPushButton::clicked, this, [this] { chooseColour(btnBeginColor); });
    connect(btnEndColor, &QPushButton::clicked, this, [this] { chooseColour(btnEndColor); });
    connect(btnAddText, &QPushButton::clicked, this, &TfrmEdit::btnAddTextClick);
    connect(btnDeleteText, &QPushButton::clicked, this, [this] { overlayDeleted(OverlayKind::Text); });
    connect(btnTextUp, &QPushButton::clicked, this, [this] { overlayMoved(OverlayKind::Text, -1); });
    connect(btnTextDown, &QPushButton::clicked, this, [this] { overlayMoved(OverlayKind::Text, +1); });

    for (QSpinBox* s : {edtImageLeft, edtImageTop, edtImageAlpha})
        connect(s, &QSpinBox::valueChanged, this, &TfrmEdit::imageControlChanged);
    for (QSpinBox* s : {edtHPecent, edtVPecent})
        connect(s, &QSpinBox::valueChanged, this, [this, s] { percentChanged(s); });
    // textChanged also fires on setText; blocked() inside changedOnly keeps fills from enabling
    // Apply.
    connect(edtImageFile, &QLineEdit::textChanged, this, &TfrmEdit::changedOnly);
    connect(btnAddImageBrower, &QPushButton::clicked, this, &TfrmEdit::btnAddImageBrowerClick);
    connect(btnDeleteImage, &QPushButton::clicked, this, [this] { overlayDeleted(OverlayKind::Image); });
    connect(btnImageUp, &QPushButton::clicked, this, [this] { overlayMoved(OverlayKind::Image, -1); });
    connect(btnImageDown, &QPushButton::clicked, this, [this] { overlayMoved(OverlayKind::Image, +1); });

    // itemChanged fires on a check box click and also on any item text change. That is why the
    // caption refresh in textControlChanged runs inside Loading.
    for (auto [list, kind] : {std::pair{lstAddText, OverlayKind::Text}, std::pair{lstAddImage, OverlayKind::Image}}) {
        connect(list, &QListWidget::itemClicked, this,
                [this, list, kind](QListWidgetItem* item) { overlayRowClicked(kind, list->row(item)); });
        connect(list, &QListWidget::itemChanged, this, [this, list, kind](QListWidgetItem* item) {
            overlayChecked(kind, list->row(item), item->checkState() == Qt::Checked);
        });
    }

    // rimChanged does not check blocked(), so the check is made here. Without it, loadRecord's
    // setChecked(false) would clear the EdgeFileName it had just set.
    connect(chkAddEdge, &QGroupBox::toggled, this, [this](bool on) {
        if (blocked())
            return;
        if (!on) {
            EdgeFileName.clear();
            spSkinHorzListBox1->clearSelection();
            spSkinHorzListBox1->setCurrentRow(-1);
        }
        rimChanged();
    });
    connect(spSkinHorzListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (blocked())
            return;
        // The item keeps the rim's file base name under UserRole; rimFileOfCaption turns it back
        // into a path under the program folder.
        EdgeFileName = rimFileOfCaption(setup_.programFolder, item->data(Qt::UserRole).toString());
        rimChanged();
    });
    // The address is checked once to enable the button and again on each click before the page is
    // opened.
    btnMoreBorder->setEnabled(platform::net::isPermittedAddress(setup_.framePage));
    connect(btnMoreBorder, &QPushButton::clicked, this, [this] {
        if (platform::net::isPermittedAddress(setup_.framePage) && setup_.services.openWebPage)
            setup_.services.openWebPage(setup_.framePage);
    });

    // Ticking or unticking an item enables Apply, so a checked item alone is enough to start Apply
    // to All.
    for (QAction* a : applyItems)
        connect(a, &QAction::toggled, this, [this] { btnApplication->setEnabled(true); });
    connect(btnPre, &QPushButton::clicked, this, [this] { stepPicture(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { stepPicture(+1); });
    connect(btnApplication, &QPushButton::clicked, this, &TfrmEdit::ApplicationToCur);
    connect(btnOk, &QPushButton::clicked, this, &TfrmEdit::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEdit::btnCancelClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmEdit::PageControl1Change);

    // Image1 gets the text drag and ImagePreview the picture drag. The text and picture pages,
    // found by the object names set in buildWidgets, report clicks on their background.
    Image1->installEventFilter(this);
    ImagePreview->installEventFilter(this);
    for (const char* page : {"tabAddText", "tabAddImage"})
        if (auto* w = findChild<QWidget*>(QLatin1String(page)))
            w->installEventFilter(this);
}

// Handlers do nothing while controls are filled, while Previous or Next loads a record, and during
// a text or picture drag. Drag releases clear their flag before calling a handler.
bool TfrmEdit::blocked() const
{
    return loading_ > 0 || proNexting_ || state_.TextDragging || ImageDragging;
}

void TfrmEdit::changedOnly()
{
    if (!blocked())
        btnApplication->setEnabled(true);
}

// choicesOf turns the record into control values. Every setter runs under Loading, so nothing here
// enables Apply.
void TfrmEdit::loadRecord(const TMyRec& r)
{
    Loading loading(*this);
    const EditorChoices c = choicesOf(r);
    spSkinComboBox1->setCurrentIndex(c.transitionRow);
    spSkinComboBox2->setCurrentIndex(c.displayRow);
    GetAddTextParms(r.AddTexts);
    GetAddImageParms(r.AddImages);
    // Set before the group box is checked. Its toggled handler returns early under Loading and so
    // cannot clear this name.
    EdgeFileName = r.AddEdgeImage;
    chkAddEdge->setChecked(r.EnableEdge);
    spSkinHorzListBox1->clearSelection();
    // Rim rows are matched by the base names stored under UserRole, not by the shown names, which
    // depend on the interface language.
    QStringList captions;
    for (int i = 0; i < spSkinHorzListBox1->count(); ++i)
        captions << spSkinHorzListBox1->item(i)->data(Qt::UserRole).toString();
    const int rim = rimRowOf(captions, setup_.programFolder, r.AddEdgeImage);
    spSkinHorzListBox1->setCurrentRow(rim);
    // A rim not in the folder list leaves no row selected; setCurrentRow(-1) alone may leave a
    // selection.
    if (rim < 0)
        spSkinHorzListBox1->clearSelection();
    chbFlipReverse->setChecked(c.flipHorizontal);
    chbVertReverse->setChecked(c.flipVertical);
    // Toggling chbTurnRigth runs its handler (which, when off, unchecks the radios). The radios
    // are enabled again explicitly because that handler may be passed over.
    chbTurnRigth->setChecked(c.rotation > 0);
    for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
        b->setEnabled(c.rotation > 0);
    auto* group = chbTurnRigth90->group();
    // Exclusivity is lifted so that all three radios can end unchecked. For example, rotation 0
    // leaves none checked, and 180 checks only chbTurnRigth180.
    group->setExclusive(false);
    chbTurnRigth90->setChecked(c.rotation == 90);
    chbTurnRigth180->setChecked(c.rotation == 180);
    chbTurnRigth270->setChecked(c.rotation == 270);
    group->setExclusive(true);
}

// List row i is always entry i of rows, so clicked row numbers index texts_ and images_ directly.
// Loading keeps setCheckState from reaching overlayChecked.
void TfrmEdit::fillOverlayList(QListWidget* list, const OverlayList& rows)
{
    Loading loading(*this);
    list->clear();
    for (const OverlayRow& r : rows.rows()) {
        auto* item = new QListWidgetItem(r.caption, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
    }
    list->setCurrentRow(rows.selected());
    if (rows.selected() < 0)
        list->clearSelection();
    // The same function serves both lists; the list pointer picks which page's Up, Down and Delete
    // buttons follow the list's rules.
    const bool texts = list == lstAddText;
    (texts ? btnTextUp : btnImageUp)->setEnabled(rows.canMoveUp());
    (texts ? btnTextDown : btnImageDown)->setEnabled(rows.canMoveDown());
    (texts ? btnDeleteText : btnDeleteImage)->setEnabled(rows.canDelete());
}

void TfrmEdit::GetAddTextParms(const QString& texts)
{
    Loading loading(*this);
    // The stored text list is parsed into rows; the selected row, if any, sets the controls.
    texts_.load(texts);
    fillOverlayList(lstAddText, texts_);
    if (texts_.selected() >= 0) {
        showTextControls(textControls(texts_.rows()[texts_.selected()].body));
    } else {
        TextControls d;
        // With no row selected the field shows a prompt text from the UI table rather than staying
        // empty, so Add is enabled.
        d.text = albumText(QStringLiteral("Main"), QStringLiteral("InputText"));
        // A new text starts on the family its default font is drawn with: the user chose no
        // font, so there is no missing one to note.
        d.font = overlays::resolveFontFamily(d.font);
        showTextControls(d);
    }
}

void TfrmEdit::GetAddImageParms(const QString& images)
{
    Loading loading(*this);
    images_.load(images);
    fillOverlayList(lstAddImage, images_);
    // With no picture selected, the controls return to ImageControls defaults, including an empty
    // file.
    showImageControls(images_.selected() >= 0 ? imageControls(images_.rows()[images_.selected()].body)
                                              : ImageControls{});
}

void TfrmEdit::selectFont(const QString& name)
{
    // An exact name match wins. Otherwise the family the font is really drawn with is looked up,
    // case-insensitively with MatchFixedString.
    const int exact = cbxFontName->findText(name, Qt::MatchExactly);
    if (exact >= 0) {
        cbxFontName->setCurrentIndex(exact);
        return;
    }
    // A font the machine lacks is drawn with the stand-in; the list shows which one.
    const QString used = overlays::resolveFontFamily(name);
    const int row = cbxFontName->findText(used, Qt::MatchFixedString);
    // When neither name is in the list, the combo keeps its previous row.
    if (row >= 0)
        cbxFontName->setCurrentIndex(row);
    // The note appears only when the family drawn with differs from the stored name by more than
    // letter case; it names both.
    if (used.compare(name, Qt::CaseInsensitive) != 0)
        lblTextNote->setText(albumTexts().format(QStringLiteral("Editfrm"), QStringLiteral("FontMissing"),
                                                 {name, cbxFontName->currentText()}));
}

void TfrmEdit::showTextControls(const TextControls& c)
{
    Loading loading(*this);
    // Cleared before selectFont, which may set a font note; in the other order a new note would be
    // wiped.
    lblTextNote->clear();
    edtAddText->setText(c.text);
    edtAddText->setToolTip(c.text);
    lstAddText->setToolTip(c.text);
    edtTextLeft->setValue(c.left);
    edtTextTop->setValue(c.top);
    selectFont(c.font);
    edtFontSize->setValue(c.size);
    edtTextStroke->setValue(c.outline);
    // The colours live in members because the buttons only show them; textControlsShown reads them
    // back from here.
    colour1_ = c.colour1;
    colour2_ = c.colour2;
    setColourButton(btnBeginColor, colour1_);
    setColourButton(btnEndColor, colour2_);
    // Clamped to the four rows of each combo, so a stored value out of range selects the nearest
    // end.
    cbxFontStyle->setCurrentIndex(std::clamp(c.style, 0, 3));
    cbxGradientDirection->setCurrentIndex(std::clamp(c.direction, 0, 3));
    edtTextAlpha->setValue(c.alpha);
    // Only emptiness is checked here; textChanged also refuses a separator as the user types.
    btnAddText->setEnabled(!c.text.isEmpty());
}

void TfrmEdit::showImageControls(const ImageControls& c)
{
    Loading loading(*this);
    lblImageNote->clear();
    edtImageFile->setText(c.file);
    edtImageFile->setPlaceholderText(c.file);
    edtImageFile->setToolTip(c.file);
    lstAddImage->setToolTip(c.file);
    edtImageLeft->setValue(c.left);
    edtImageTop->setValue(c.top);
    edtHPecent->setValue(c.widthPercent);
    edtVPecent->setValue(c.heightPercent);
    edtImageAlpha->setValue(c.alpha);
    // The picture is read once here, so a drag start need not read the file. An empty file gives a
    // null image, which LoadImageToMove draws as transparent.
    DragImage = c.file.isEmpty() ? QImage() : media::readPicture(c.file);
}

// The reverse of showTextControls: one record of the controls as now shown, with the colours taken
// from the members.
TextControls TfrmEdit::textControlsShown() const
{
    TextControls c;
    c.text = edtAddText->text();
    c.left = edtTextLeft->value();
    c.top = edtTextTop->value();
    c.font = cbxFontName->currentText();
    c.size = edtFontSize->value();
    c.outline = edtTextStroke->value();
    c.colour1 = colour1_;
    c.colour2 = colour2_;
    c.style = cbxFontStyle->currentIndex();
    c.direction = cbxGradientDirection->currentIndex();
    c.alpha = edtTextAlpha->value();
    return c;
}

ImageControls TfrmEdit::imageControlsShown() const
{
    ImageControls c;
    c.file = edtImageFile->text();
    c.left = edtImageLeft->value();
    c.top = edtImageTop->value();
    c.widthPercent = edtHPecent->value();
    c.heightPercent = edtVPecent->value();
    c.alpha = edtImageAlpha->value();
    return c;
}

void TfrmEdit::setColourButton(QPushButton* b, uint32_t colour)
{
    // windowsColor turns the stored number into a QColor; the button shows it as its background,
    // with the hex name as tip.
    const QColor c = overlays::windowsColor(colour);
    b->setStyleSheet(QStringLiteral("background: %1;").arg(c.name()));
    b->setToolTip(c.name());
}

void TfrmEdit::chooseColour(QPushButton* b)
{
    // The button pressed picks which member the choice is written into.
    uint32_t& value = b == btnBeginColor ? colour1_ : colour2_;
    const QColor chosen = QColorDialog::getColor(overlays::windowsColor(value), this);
    // A cancelled dialog returns an invalid colour, and nothing changes.
    if (!chosen.isValid())
        return;
    // Packed with red in the low byte, then green, then blue. For example red 255, green 128, blue
    // 0 gives 0x0080FF, which is 33023.
    value = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    setColourButton(b, value);
    textControlChanged();
}

void TfrmEdit::textChanged()
{
    if (blocked())
        return;
    const QString t = edtAddText->text();
    edtAddText->setToolTip(t);
    lstAddText->setToolTip(t);
    // A separator would break the stored list: the text is refused where it is typed.
    if (containsSeparator(t)) {
        lblTextNote->setText(text("Editfrm", "Separator"));
        btnAddText->setEnabled(false);
        return;
    }
    lblTextNote->clear();
    btnAddText->setEnabled(!t.isEmpty());
    textControlChanged();
}

void TfrmEdit::textControlChanged()
{
    if (blocked())
        return;
    // With no row selected, edits only change the preview; they become an entry when Add is
    // clicked. An empty or separated text is never written into a row.
    if (texts_.selected() >= 0 && !containsSeparator(edtAddText->text()) && !edtAddText->text().isEmpty()) {
        texts_.setSelectedBody(textBody(textControlsShown()));
        // Setting the caption fires itemChanged; Loading keeps that from being taken as a check
        // box click.
        Loading loading(*this);
        lstAddText->item(texts_.selected())->setText(texts_.rows()[texts_.selected()].caption);
    }
    UpdatePreview();
    btnApplication->setEnabled(true);
}

void TfrmEdit::imageControlChanged()
{
    if (blocked())
        return;
    // Without a file the controls are not written into the selected row; the preview is still
    // recomposed.
    if (images_.selected() >= 0 && !edtImageFile->text().isEmpty())
        images_.setSelectedBody(imageBody(imageControlsShown()));
    UpdatePreview();
    btnApplication->setEnabled(true);
}

void TfrmEdit::percentChanged(QSpinBox* changed)
{
    if (blocked())
        return;
    // Only a change typed in the focused box is mirrored. Values set by writeControls during a
    // drag, or by the mirror itself under Loading, leave the box unfocused and are not copied
    // back. Example: with the box ticked, typing 150 in edtHPecent sets edtVPecent to 150.
    if (chkKeepProportion->isChecked() && changed->hasFocus()) {
        Loading loading(*this);
        (changed == edtHPecent ? edtVPecent : edtHPecent)->setValue(changed->value());
    }
    imageControlChanged();
}

void TfrmEdit::btnAddTextClick()
{
    const TextControls c = textControlsShown();
    // The button is disabled in these cases too; the check covers a click that arrives anyway.
    if (c.text.isEmpty() || containsSeparator(c.text))
        return;
    // The new entry takes all current control values; the list is rebuilt so its buttons follow
    // the new row count.
    texts_.add(textBody(c));
    fillOverlayList(lstAddText, texts_);
    TextFrameShown = PageControl1->currentIndex() == kPageText;
    UpdatePreview();
    PageControl1Change();
    btnApplication->setEnabled(true);
}

void TfrmEdit::btnAddImageBrowerClick()
{
    QString file;
    // A picture chooser supplied by the host takes precedence over the plain file dialog.
    if (setup_.choosePicture) {
        file = setup_.choosePicture(this, setup_.pictureFolder);
    } else {
        file = QFileDialog::getOpenFileName(
            this, QString(), setup_.pictureFolder,
            QStringLiteral("%1 (*.gif *.png *.jpg *.jpeg *.bmp)").arg(text("Dialog", "AllSupportedFile")));
    }
    if (file.isEmpty())
        return;
    // The folder is remembered with a trailing slash and reported to the host; for example
    // /a/b/c.png gives /a/b/.
    setup_.pictureFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    if (setup_.pictureFolderChosen)
        setup_.pictureFolderChosen(setup_.pictureFolder);
    AddImageFile(file);
}

void TfrmEdit::AddImageFile(const QString& file)
{
    // A separator in the path would break the stored list, so the file is refused with a note and
    // nothing is added.
    if (containsSeparator(file)) {
        lblImageNote->setText(text("Editfrm", "SeparatorFile"));
        return;
    }
    // The new entry keeps the current place, stretch and transparency; only the file is new.
    ImageControls c = imageControlsShown();
    c.file = file;
    {
        Loading loading(*this);
        images_.add(imageBody(c));
        fillOverlayList(lstAddImage, images_);
        // Shows the new entry's values and reads its picture into DragImage for later drags.
        showImageControls(c);
    }
    ImageFrameShown = PageControl1->currentIndex() == kPageImage;
    UpdatePreview();
    PageControl1Change();
    btnApplication->setEnabled(true);
}

void TfrmEdit::overlayRowClicked(OverlayKind kind, int row)
{
    if (blocked())
        return;
    if (kind == OverlayKind::Text) {
        // Selecting refills the list so Up, Down and Delete follow the new selection, then the
        // row's values go into the controls.
        texts_.select(row);
        fillOverlayList(lstAddText, texts_);
        if (row >= 0)
            showTextControls(textControls(texts_.rows()[row].body));
    } else {
        images_.select(row);
        fillOverlayList(lstAddImage, images_);
        if (row >= 0)
            showImageControls(imageControls(images_.rows()[row].body));
    }
    UpdatePreview();
    PageControl1Change();
}

void TfrmEdit::overlayChecked(OverlayKind kind, int row, bool checked)
{
    if (blocked())
        return;
    (kind == OverlayKind::Text ? texts_ : images_).setChecked(row, checked);
    UpdatePreview();
    PageControl1Change();
    btnApplication->setEnabled(true);
}

void TfrmEdit::overlayMoved(OverlayKind kind, int delta)
{
    OverlayList& list = kind == OverlayKind::Text ? texts_ : images_;
    // delta −1 moves the selected entry up, +1 moves it down; the order is the drawing order.
    list.moveSelected(delta);
    fillOverlayList(kind == OverlayKind::Text ? lstAddText : lstAddImage, list);
    UpdatePreview();
    PageControl1Change();
    btnApplication->setEnabled(true);
}

void TfrmEdit::overlayDeleted(OverlayKind kind)
{
    if (kind == OverlayKind::Text) {
        texts_.removeSelected();
        fillOverlayList(lstAddText, texts_);
        // When the last text is gone, the field returns to the prompt text, under Loading so no
        // handler runs.
        if (texts_.count() == 0) {
            Loading loading(*this);
            edtAddText->setText(albumText(QStringLiteral("Main"), QStringLiteral("InputText")));
        }
    } else {
        images_.removeSelected();
        fillOverlayList(lstAddImage, images_);
        if (images_.count() == 0)
            showImageControls(ImageControls{});
    }
    UpdatePreview();
    PageControl1Change();
    btnApplication->setEnabled(true);
}

void TfrmEdit::pageBackgroundClicked()
{
    // Only the text and picture pages have entries to drop; on other pages a background click
    // changes nothing and does not recompose.
    const int page = PageControl1->currentIndex();
    if (page == kPageText) {
        texts_.select(-1);
        fillOverlayList(lstAddText, texts_);
        Loading loading(*this);
        edtAddText->setText(albumText(QStringLiteral("Main"), QStringLiteral("InputText")));
    } else if (page == kPageImage) {
        images_.select(-1);
        fillOverlayList(lstAddImage, images_);
        showImageControls(ImageControls{});
    } else {
        return;
    }
    UpdatePreview();
    PageControl1Change();
}

void TfrmEdit::rotationChanged()
{
    if (blocked())
        return;
    UpdatePreview();
    btnApplication->setEnabled(true);
}

void TfrmEdit::rimChanged()
{
    // Both callers check blocked() first; this only recomposes and enables Apply.
    UpdatePreview();
    btnApplication->setEnabled(true);
}

int TfrmEdit::CurrentRotation() const
{
    // Rotation on with no radio checked also gives 0. For example, on with chbTurnRigth270 checked
    // gives 270.
    if (!chbTurnRigth->isChecked())
        return 0;
    if (chbTurnRigth90->isChecked())
        return 90;
    if (chbTurnRigth180->isChecked())
        return 180;
    if (chbTurnRigth270->isChecked())
        return 270;
    return 0;
}

// One snapshot of every control, used both for the preview and for writeBack into the record.
EditorChoices TfrmEdit::choices() const
{
    EditorChoices c;
    c.transitionRow = spSkinComboBox1->currentIndex();
    c.displayRow = spSkinComboBox2->currentIndex();
    c.addTexts = texts_.build();
    c.addImages = images_.build();
    c.rimFile = EdgeFileName;
    c.rimChecked = chkAddEdge->isChecked();
    c.flipHorizontal = chbFlipReverse->isChecked();
    c.flipVertical = chbVertReverse->isChecked();
    c.rotation = CurrentRotation();
    return c;
}

ApplyChoice TfrmEdit::applyChoice() const
{
    ApplyChoice a;
    for (int i = 0; i < kApplyItems; ++i)
        a.checked[i] = applyItems[i]->isChecked();
    return a;
}

void TfrmEdit::warnRim(const QString& file)
{
    // Each missing rim file is reported once per dialog, however often the preview is recomposed.
    if (rimWarned_.contains(file))
        return;
    rimWarned_.insert(file);
    const QString message =
        albumTexts().format(QStringLiteral("Editfrm"), QStringLiteral("RimMissing"), {QFileInfo(file).fileName()});
    // The message is queued rather than shown at once, so a preview recompose is not halted by a
    // modal box.
    platform::ui::showQueued(this, [this, message] {
        if (setup_.services.showMessage)
            setup_.services.showMessage(message, windowTitle(), true);
    });
}

overlays::PictureEdits TfrmEdit::previewEdits()
{
    const EditorChoices c = choices();
    overlays::PictureEdits e;
    e.FlipHorizontal = c.flipHorizontal;
    e.FlipVertical = c.flipVertical;
    e.Rotate = c.rotation;
    // The rim counts only when both the box and the file pass rimInForce; a checked box with a
    // missing file draws no rim and warns.
    e.EnableEdge = overlays::rimInForce(c.rimChecked, c.rimFile);
    e.AddEdgeImage = e.EnableEdge ? c.rimFile : QString();
    if (c.rimChecked && !c.rimFile.isEmpty() && !e.EnableEdge)
        warnRim(c.rimFile);
    // Overlays are drawn only when some row is checked.
    e.hasAddImage = images_.hasEnabled();
    e.AddImages = c.addImages;
    e.hasAddText = texts_.hasEnabled();
    e.AddTexts = c.addTexts;
    return e;
}

void TfrmEdit::UpdatePreview()
{
    Bevel1->hide();
    // Indexes among checked rows only, so compose finds the selected entry among those it draws.
    state_.SelectedText = texts_.selectedEnabledIndex();
    state_.SelectedImage = images_.selectedEnabledIndex();
    // compose works on state_, and GetRect and the frame functions below read the selected text's
    // box and the picture's handles from it afterwards.
    const EditorPreview::Result r = preview_.compose(previewEdits(), state_);
    if (!r.error.isEmpty())
        qWarning("%s", qPrintable(r.error));
    ImagePreview->setToolTip(r.error);
    shown_ = r.image;
    // rate_ is picture pixels per screen pixel. place_ gives the area of the shown picture and its
    // offset on the canvas, which every overlay widget adds.
    rate_ = r.scale;
    place_ = previewPlace(shown_.size());
    ImagePreview->setGeometry(place_.area);
    ImagePreview->setPixmap(QPixmap::fromImage(shown_));
    GetRect();
    const int page = PageControl1->currentIndex();
    if (page == kPageImage)
        UpdateFrameImage(ImageFrameShown);
    else if (page == kPageText)
        UpdateFrameImage1(state_.SelectedTextBox, TextFrameShown);
}

void TfrmEdit::GetRect()
{
    // While a text is dragged the label follows the mouse and is not moved back. Picture
    // coordinates are divided by rate_ and the offset is added; for example rate 2 and left 100
    // give x 50 plus the offset.
    if (!state_.TextDragging) {
        // A zero or negative scale falls back to 1, so the division stays defined.
        const double rate = rate_ > 0 ? rate_ : 1.0;
        const QPoint at(int(edtTextLeft->value() / rate) + place_.offset.x(),
                        int(edtTextTop->value() / rate) + place_.offset.y());
        Image1->setGeometry(QRect(at, state_.SelectedTextBox.size() + QSize(2, 2)));
    }
}

// Each line stops 4 pixels short of both handle points, so it does not run under the 7-pixel
// squares. For example a vertical line from y 10 to y 60 runs from 14 with height 42; the length
// never drops below 1.
void TfrmEdit::placeLine(int i, QPoint a, QPoint b)
{
    const QPoint off = place_.offset;
    if (a.x() == b.x()) {
        const int top = std::min(a.y(), b.y()) + 4, bottom = std::max(a.y(), b.y()) - 4;
        Lf[i]->setGeometry(off.x() + a.x(), off.y() + top, 1, std::max(1, bottom - top));
    } else {
        const int left = std::min(a.x(), b.x()) + 4, right = std::max(a.x(), b.x()) - 4;
        Lf[i]->setGeometry(off.x() + left, off.y() + a.y(), std::max(1, right - left), 1);
    }
}

void TfrmEdit::UpdateFrameImage(bool show)
{
    // CalcHandlePoints fills state_.HandlePoints from the selected picture's rectangle.
    overlays::CalcHandlePoints(state_);
    for (int i = 0; i < 8; ++i) {
        const QPoint p = state_.HandlePoints[i];
        // Moved by 3, so each 7-pixel square is centred on its point.
        Pf[i]->move(place_.offset + p - QPoint(3, 3));
        Pf[i]->setVisible(show);
        placeLine(i, state_.HandlePoints[i], state_.HandlePoints[(i + 1) % 8]);
        Lf[i]->setVisible(show);
        Pf[i]->raise();
    }
}

// The text frame uses only four lines, one pixel outside the ink box: 0 left, 2 bottom, 4 right, 7
// top. All handles stay hidden.
void TfrmEdit::UpdateFrameImage1(const QRect& box, bool show)
{
    for (int i = 0; i < 8; ++i) {
        Pf[i]->hide();
        Lf[i]->hide();
    }
    if (!show)
        return;
    const int x = place_.offset.x() + box.x(), y = place_.offset.y() + box.y();
    Lf[0]->setGeometry(x - 1, y - 1, 1, box.height() + 2);
    Lf[2]->setGeometry(x - 1, y + box.height() + 1, box.width() + 3, 1);
    Lf[4]->setGeometry(x + box.width() + 1, y - 1, 1, box.height() + 2);
    Lf[7]->setGeometry(x - 1, y - 1, box.width() + 3, 1);
    for (int i : {0, 2, 4, 7}) {
        Lf[i]->show();
        Lf[i]->raise();
    }
}

void TfrmEdit::PageControl1Change()
{
    const int page = PageControl1->currentIndex();
    // A frame shows only on its own page, with at least one entry whose selected row is checked.
    ImageFrameShown = page == kPageImage && images_.count() > 0 && images_.selectedEnabledIndex() >= 0;
    TextFrameShown = page == kPageText && texts_.count() > 0 && texts_.selectedEnabledIndex() >= 0;
    if (page == kPageImage)
        UpdateFrameImage(ImageFrameShown);
    else if (page == kPageText)
        UpdateFrameImage1(state_.SelectedTextBox, TextFrameShown);
    else
        UpdateFrameImage(false);
    // Image1 is the grab target for a text drag, so it is visible only when a checked text is
    // selected and the field is not empty.
    Image1->setVisible(page == kPageText && texts_.hasEnabled() && texts_.selectedEnabledIndex() >= 0 &&
                       !edtAddText->text().isEmpty());
    Image1->raise();
    Image2->raise();
    Bevel1->hide();
    // The More borders button belongs to the rim page.
    btnMoreBorder->setVisible(page == kPageRim);
}

void TfrmEdit::LoadImageToMove()
{
    const overlays::SideRect& r = state_.SelectedImageRect;
    // Sides are inclusive, so width is right − left + 1, never below 1.
    const QSize size(std::max(1, r.right - r.left + 1), std::max(1, r.bottom - r.top + 1));
    QImage drag(size, QImage::Format_ARGB32_Premultiplied);
    drag.fill(Qt::transparent);
    if (!DragImage.isNull()) {
        QPainter p(&drag);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Transparency 0 to 100 becomes opacity; for example 40 gives 0.4, so the dragged copy
        // looks as the picture will.
        p.setOpacity(std::clamp(edtImageAlpha->value(), 0, 100) / 100.0);
        p.drawImage(QRect(QPoint(0, 0), size - QSize(1, 1)), DragImage);
    }
    Image2->setPixmap(QPixmap::fromImage(drag));
}

void TfrmEdit::LoadImageToMove1()
{
    // The text alone, drawn as the preview draws it, with its ink box at (0, 0).
    TextControls c = textControlsShown();
    // Drawn at 0, 0 so the text's box starts at the image's corner and can be cut out at its ink
    // size.
    c.left = 0;
    c.top = 0;
    QImage drag(QSize(kEditCanvasWidth, kEditCanvasHeight), QImage::Format_ARGB32_Premultiplied);
    drag.fill(Qt::transparent);
    // A state holding just this one text, selected, lets DrawAddTexts report its box in
    // SelectedTextBox.
    overlays::EditorOverlayState one;
    one.SelectedText = 0;
    overlays::DrawAddTexts(drag, QStringLiteral("|%|1&") + textBody(c), rate_, &one);
    const QSize ink = one.SelectedTextBox.size() + QSize(1, 1);
    Image1->resize(ink);
    Image1->setPixmap(QPixmap::fromImage(drag.copy(QRect(QPoint(0, 0), ink))));
}

void TfrmEdit::runTransitionPreview()
{
    ImagePreview->hide();
    PicShow->show();
    PicShow->raise();
    // The transition plays on a whole canvas, black around the shown picture, which is placed at
    // the same offset as on screen.
    QImage picture(kEditCanvasWidth, kEditCanvasHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter p(&picture);
        p.drawImage(place_.offset, shown_);
    }
    PicShow->SetPicture(picture);
    // Combo row + 1 is the effect id, as numbered in buildWidgets.
    PicShow->SetStyle(spSkinComboBox1->currentIndex() + 1);
    PicShow->SetDelay(30);
    PicShow->SetStep(6);
    PicShow->SetThreaded(false);
    PicShow->Clear();
    PicShow->Execute();
}

void TfrmEdit::mousePressEvent(QMouseEvent* event)
{
    // A click beside the controls drops the selected entry, as a click on the page does.
    pageBackgroundClicked();
    QDialog::mousePressEvent(event);
}

bool TfrmEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Image1 and ImagePreview events go entirely to their own functions; page presses are passed
    // on after dropping the selection.
    if (watched == Image1)
        return textMouse(event);
    if (watched == ImagePreview)
        return imageMouse(event);
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        (watched->objectName() == QLatin1String("tabAddText") || watched->objectName() == QLatin1String("tabAddImage")))
        pageBackgroundClicked();
    return QDialog::eventFilter(watched, event);
}

bool TfrmEdit::textMouse(QEvent* e)
{
    const auto type = e->type();
    // Other events, paint among them, go on to the label as usual.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPoint pos = m->position().toPoint();
    const bool onPage = PageControl1->currentIndex() == kPageText;
    if (type == QEvent::MouseButtonPress) {
        // A press with another button, or off the text page, is swallowed and starts no drag.
        if (!onPage || m->buttons() != Qt::LeftButton) {
            Image1->unsetCursor();
            return true;
        }
        // The text's frame is hidden and Old keeps the grab point. TextDragging keeps GetRect from
        // moving the label and makes blocked() true until release.
        TextFrameShown = false;
        Bevel1->setGeometry(Image1->geometry());
        Old = pos;
        LoadImageToMove1();
        state_.TextDragging = true;
        UpdatePreview();
        UpdateFrameImage1(state_.SelectedTextBox, false);
        return true;
    }
    if (type == QEvent::MouseMove) {
        if (onPage)
            Image1->setCursor(texts_.hasEnabled() && texts_.selected() >= 0 && !edtAddText->text().isEmpty()
                                  ? Qt::SizeAllCursor
                                  : Qt::ArrowCursor);
        if (state_.TextDragging && (m->buttons() & Qt::LeftButton)) {
            // The grab point stays under the mouse.
            Image1->move(Image1->pos() + pos - Old);
            Bevel1->setGeometry(Image1->geometry());
            Bevel1->show();
        } else {
            Bevel1->hide();
        }
        return true;
    }
    // A release with no drag started changes nothing.
    if (!state_.TextDragging)
        return true;
    TextFrameShown = true;
    {
        // The label's place relative to the picture area is turned back into picture pixels with
        // rate_. Under Loading the two setValue calls do not recompose twice; textControlChanged
        // then runs once, after TextDragging is cleared.
        Loading loading(*this);
        edtTextLeft->setValue(toPicture(Image1->x() - place_.area.left(), rate_));
        edtTextTop->setValue(toPicture(Image1->y() - place_.area.top(), rate_));
    }
    Image1->setPixmap(QPixmap());
    state_.TextDragging = false;
    Bevel1->hide();
    textControlChanged();
    return true;
}

bool TfrmEdit::imageMouse(QEvent* e)
{
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPoint p = m->position().toPoint();  // picture-area coordinates: the label lies at the offset
    const bool onPage = PageControl1->currentIndex() == kPageImage;
    // Counts only a selected row that is checked.
    const bool selected = images_.selectedEnabledIndex() >= 0;
    const bool shift = m->modifiers() & Qt::ShiftModifier;
    // Image2 and the outline are laid over the selected rectangle, converted to canvas coordinates
    // by adding the offset, and the handles follow.
    const auto placeDrag = [this] {
        const overlays::SideRect& r = state_.SelectedImageRect;
        const QRect rect(place_.offset + QPoint(r.left, r.top), QSize(r.right - r.left + 1, r.bottom - r.top + 1));
        Image2->setGeometry(rect);
        Bevel1->setGeometry(rect);
        Bevel1->show();
        UpdateFrameImage(true);
    };
    // placeImage turns the dragged rectangle back into place and stretch values. It keeps
    // proportion when the box is ticked or Shift is held; Loading stops these setValue calls from
    // recomposing mid-drag.
    const auto writeControls = [this](bool sizeToo, bool proportional) {
        Loading loading(*this);
        const ImageControls c = placeImage(imageControlsShown(), state_.SelectedImageRect, rate_,
                                           state_.SelectedImageNaturalSize,
                                           chkKeepProportion->isChecked() || proportional, sizeToo);
        edtImageLeft->setValue(c.left);
        edtImageTop->setValue(c.top);
        edtHPecent->setValue(c.widthPercent);
        edtVPecent->setValue(c.heightPercent);
    };
    if (type == QEvent::MouseButtonPress) {
        HandleIndex = -1;
        state_.ImageMoving = state_.ImageResizing = false;
        // With no checked entry selected, or on another page, a press does nothing but reset the
        // drag state.
        if (!onPage || !selected)
            return true;
        // A handle is hit within a 6-pixel square around its point; the first handle found wins.
        for (int i = 0; i < 8; ++i) {
            const QPoint h = state_.HandlePoints[i];
            if (QRect(h.x() - 3, h.y() - 3, 6, 6).contains(p)) {
                HandleIndex = i;
                break;
            }
        }
        const overlays::SideRect& r = state_.SelectedImageRect;
        if (HandleIndex < 0) {
            // With no handle hit, the press moves the picture only when it falls inside the
            // inclusive rectangle.
            state_.ImageMoving = p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
            if (!state_.ImageMoving)
                return true;
            ImageDragging = true;
            UpdatePreview();
            LoadImageToMove();
            placeDrag();
            Image2->show();
            DragStartPoint = p;
            return true;
        }
        LastMousePoint = p;
        // Resizing needs the left button alone, with no modifier or only Shift. Another press on a
        // handle sets the drag state but resizes nothing.
        state_.ImageResizing = m->buttons() == Qt::LeftButton &&
                               (m->modifiers() == Qt::NoModifier || m->modifiers() == Qt::ShiftModifier);
        ImageDragging = true;
        UpdatePreview();
        LoadImageToMove();
        placeDrag();
        Image2->show();
        return true;
    }
    if (type == QEvent::MouseMove) {
        if (state_.ImageMoving) {
            // DragStartPoint is reset on each move, so each step adds only the motion since the
            // last event.
            const QPoint d = p - DragStartPoint;
            overlays::SideRect& r = state_.SelectedImageRect;
            r = {r.left + d.x(), r.top + d.y(), r.right + d.x(), r.bottom + d.y()};
            DragStartPoint = p;
            placeDrag();
            return true;
        }
        if (state_.ImageResizing) {
            // resizeStep returns the new rectangle and the point to measure the next step from.
            const ResizeStep s = resizeStep(state_.SelectedImageRect, HandleIndex, LastMousePoint, p,
                                            state_.SelectedImageNaturalSize, shift);
            state_.SelectedImageRect = s.rect;
            LastMousePoint = s.point;
            // The stretch and place boxes follow live during a resize; during a move they are
            // written only on release.
            writeControls(true, shift);
            placeDrag();
            return true;
        }
        // The cursor tells what a press would do.
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (onPage && selected) {
            // The cursors repeat every four handles, so opposite handles share a shape: 0 and 4
            // both get SizeFDiagCursor.
            static const Qt::CursorShape kHandleCursor[8] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                                             Qt::SizeBDiagCursor, Qt::SizeVerCursor,
                                                             Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                                             Qt::SizeBDiagCursor, Qt::SizeVerCursor};
            const overlays::SideRect& r = state_.SelectedImageRect;
            if (p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom)
                shape = Qt::SizeAllCursor;
            // A handle's cursor overrides the move cursor, since its square can overlap the
            // rectangle.
            for (int i = 0; i < 8; ++i) {
                const QPoint h = state_.HandlePoints[i];
                if (QRect(h.x() - 3, h.y() - 3, 6, 6).contains(p))
                    shape = kHandleCursor[i];
            }
        }
        ImagePreview->setCursor(shape);
        return true;
    }
    // Release.
    Image2->hide();
    Bevel1->hide();
    ImagePreview->unsetCursor();
    const bool moving = state_.ImageMoving;
    state_.ImageResizing = false;
    if (HandleIndex >= 0 || moving) {
        if (moving) {
            // The last motion since the final move event is added before the place is written.
            const QPoint d = p - DragStartPoint;
            overlays::SideRect& r = state_.SelectedImageRect;
            r = {r.left + d.x(), r.top + d.y(), r.right + d.x(), r.bottom + d.y()};
        } else {
            state_.SelectedImageRect = resizeStep(state_.SelectedImageRect, HandleIndex, LastMousePoint, p,
                                                  state_.SelectedImageNaturalSize, shift)
                                           .rect;
        }
        // Size is written only after a resize. The flags are cleared before imageControlChanged
        // because blocked() would stop it while ImageDragging is set.
        writeControls(!moving, shift);
        state_.ImageMoving = false;
        ImageDragging = false;
        HandleIndex = -1;
        imageControlChanged();
        return true;
    }
    // A release that follows no move or resize only clears the state.
    state_.ImageMoving = false;
    ImageDragging = false;
    HandleIndex = -1;
    return true;
}

void TfrmEdit::NotSameSizeHint()
{
    // The hint applies only when the list's pictures differ in size and some text or picture is
    // checked, since overlays are placed in picture pixels.
    if (!setup_.pictures || !sizesDiffer(setup_.pictures->items()))
        return;
    if (!texts_.hasEnabled() && !images_.hasEnabled())
        return;
    const QString message =
        albumTexts().format(QStringLiteral("Dialog"), QStringLiteral("ApplyToAll"), {QStringLiteral("\n\r\n\r")});
    if (setup_.services.showMessage)
        setup_.services.showMessage(message, windowTitle(), false);
}

void TfrmEdit::writeCurrent(bool store)
{
    // With no list or an out-of-range row, nothing is written and edited_ stays unchanged.
    if (!setup_.pictures || row_ < 0 || row_ >= setup_.pictures->count())
        return;
    const EditorChoices c = choices();
    // A checked rim whose file is missing is written into the record but warned about once.
    if (c.rimChecked && !overlays::rimInForce(c.rimChecked, c.rimFile))
        warnRim(c.rimFile);
    // The record is copied out, changed by writeBack, stored, then replaced in the list;
    // storePicture sees the edited values.
    TMyRec r = setup_.pictures->at(row_);
    writeBack(c, r);
    // The edited copy is made now (or by Apply to All's workers right after), so the video
    // shows this edit whatever the user does next.
    if (store && setup_.storePicture)
        setup_.storePicture(r);
    setup_.pictures->replace(row_, r);
    edited_ = true;
}

void TfrmEdit::ApplicationToCur()
{
    btnApplication->setEnabled(false);
    const ApplyChoice a = applyChoice();
    if (a.has(ApplyTexts) || a.has(ApplyImages))
        NotSameSizeHint();
    // When Apply to All items are checked, the edited picture's own copy is left to the run's
    // workers rather than stored here.
    writeCurrent(!a.any());
    if (a.any())
        startApplyToAll(false);
}

void TfrmEdit::btnOkClick()
{
    TextFrameShown = false;
    btnOk->setEnabled(false);
    // With Apply disabled there is nothing unwritten, and OK just closes.
    if (!btnApplication->isEnabled()) {
        accept();
        return;
    }
    btnApplication->setEnabled(false);
    const ApplyChoice a = applyChoice();
    if (a.has(ApplyTexts) || a.has(ApplyImages))
        NotSameSizeHint();
    // Same as Apply, except that after an Apply to All run the dialog closes from ApplyToAllDone.
    writeCurrent(!a.any());
    if (a.any())
        startApplyToAll(true);
    else
        accept();
}

void TfrmEdit::btnCancelClick()
{
    TextFrameShown = false;
    reject();
}

// QDialog routes Escape and the window's close button through reject() too, so none of them can
// close the dialog while a run is going.
void TfrmEdit::reject()
{
    // Apply to All runs to its end; the dialog closes by itself after OK.
    if (applyRun_ && applyRun_->running())
        return;
    QDialog::reject();
}

void TfrmEdit::startApplyToAll(bool closeWhenDone)
{
    if (!setup_.pictures || row_ < 0 || row_ >= setup_.pictures->count())
        return;
    PanelWait->show();
    // The gauge counts the other pictures, the edited one excluded; for example 10 pictures give 0
    // to 9. max keeps a valid range for a single picture.
    Gauge->setRange(0, std::max(1, setup_.pictures->count() - 1));
    Gauge->setValue(0);
    for (QWidget* w : std::initializer_list<QWidget*>{btnCancel, btnApplication, btnOk, PageControl1, PanelPreview,
                                                      btnPre, btnNext, btnApplyToAll})
        w->setEnabled(false);
    // Parented to the dialog and freed with deleteLater in ApplyToAllDone.
    auto* run = new ApplyToAllRun(*setup_.pictures, setup_.editedFolder, this);
    applyRun_ = run;
    // Gauge is the receiver context, so the connection ends with the gauge.
    connect(run, &ApplyToAllRun::progress, Gauge, [this](int value, int maximum) {
        Gauge->setRange(0, std::max(1, maximum));
        Gauge->setValue(value);
    });
    connect(run, &ApplyToAllRun::finished, this, [this, closeWhenDone] { ApplyToAllDone(closeWhenDone); });
    // writeCurrent left the edited picture's own copy to the run's workers.
    run->start(applyChoice(), setup_.pictures->at(row_), bool(setup_.storePicture));
}

void TfrmEdit::ApplyToAllDone(bool closeWhenDone)
{
    if (applyRun_) {
        // Said after this signal returns, over the main window when the editor closes now.
        const QStringList unreadable = applyRun_->unreadableFiles();
        if (!unreadable.isEmpty() && setup_.services.showMessage)
            QTimer::singleShot(0, parentWidget() ? static_cast<QObject*>(parentWidget()) : qApp,
                               [show = setup_.services.showMessage, title = setup_.applicationTitle, unreadable] {
                                   show(refusedPicturesText(unreadable), title, true);
                               });
        // Deferred because this code runs inside the run's own finished signal.
        applyRun_->deleteLater();
    }
    // After OK the dialog closes with no re-enabling.
    if (closeWhenDone) {
        accept();
        return;
    }
    PanelWait->hide();
    const bool several = setup_.pictures && setup_.pictures->count() > 1;
    for (QWidget* w : std::initializer_list<QWidget*>{btnCancel, btnOk, PageControl1, PanelPreview})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btnPre, btnNext, btnApplyToAll})
        w->setEnabled(several);
    btnApplication->setEnabled(false);
    // Unticking the All item fires its toggled handler, which enables Apply.
    applyItems[ApplyAll]->setChecked(false);
    // So Apply is disabled again after the item was unticked above.
    btnApplication->setEnabled(false);
}

void TfrmEdit::stepPicture(int delta)
{
    if (!setup_.pictures || setup_.pictures->count() == 0)
        return;
    QPushButton* b = delta < 0 ? btnPre : btnNext;
    b->setEnabled(false);
    // Loading the next record must not count as user changes; blocked() reads this flag.
    proNexting_ = true;
    // Apply enabled means unwritten changes; they are written only if the user says yes.
    if (btnApplication->isEnabled() && setup_.services.askYesNo &&
        setup_.services.askYesNo(text("Dialog", "SaveChanged"), setup_.applicationTitle))
        writeCurrent();
    row_ = steppedRow(row_, setup_.pictures->count(), delta);
    const TMyRec& r = setup_.pictures->at(row_);
    QString error;
    if (!preview_.load(r.OriginalImageFileName, &error)) {
        qWarning("%s", qPrintable(error));
        // With showPicture the main window reads the picture too, and says so itself.
        if (!setup_.showPicture && setup_.services.showMessage)
            setup_.services.showMessage(refusedPicturesText({r.OriginalImageFileName}), setup_.applicationTitle,
                                        true);
    }
    loadRecord(r);
    UpdatePreview();
    if (setup_.showPicture)
        setup_.showPicture(r);
    // The new record has no unwritten changes.
    btnApplication->setEnabled(false);
    proNexting_ = false;
    b->setEnabled(true);
    PageControl1Change();
}

void TfrmEdit::GetImageEdge()
{
    Loading loading(*this);
    spSkinHorzListBox1->clear();
    const QDir dir(rimFolder(setup_.programFolder));
    // Only PNG files, sorted by name, become rims.
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        // Thumbnails are made in memory.
        const QImage rim(dir.filePath(name));
        QImage thumb(96, 72, QImage::Format_ARGB32_Premultiplied);
        // A grey tile stands for a rim file that cannot be read, so it still shows in the list.
        thumb.fill(QColor(96, 96, 96));
        if (!rim.isNull()) {
            QPainter p(&thumb);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(thumb.rect(), rim);
        }
        // Shown by its name in the interface language; the file is found by its own name.
        const QString caption = QFileInfo(name).completeBaseName();
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), rimDisplayName(caption),
                                         spSkinHorzListBox1);
        item->setData(Qt::UserRole, caption);
        item->setToolTip(item->text());
    }
}

}  // namespace album::editor
