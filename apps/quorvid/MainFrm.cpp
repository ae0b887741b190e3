/*
 * The converter's main window builds its menus and widgets in code, then FormCreate runs the
 * start-up in a fixed order: language, temp folder, settings, first-run page, skin pictures,
 * options, profiles, a background component check, DVD entries and the bindings. Captions reach
 * widgets directly and reach actions by object name through applyTexts, first with the built-in
 * English table and again with the loaded one. A close goes through FormCloseQuery, which can
 * refuse while converting and otherwise exports the log, saves the profile choices, stops the
 * encoders and clears the temp files. The destructor waits for the component-check thread and
 * releases everything that points into the task tree before the tree goes.
 */
#include "apps/quorvid/MainFrm.h"

#include "common/FileNameBytes.h"

#include "apps/quorvid/InterfaceLanguage.h"
#include "apps/quorvid/Welcome.h"
#include "common/ProfileScramble.h"
#include "converter/queue/ConverterLog.h"
#include "converter/queue/FirstRunPage.h"
#include "converter/queue/TempFolder.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileComboBinding.h"
#include "converter/queue/run/AlbumLaunch.h"
#include "converter/queue/sources/AddFilesController.h"
#include "converter/queue/sources/DvdSourceController.h"
#include "converter/queue/view/TaskListView.h"
#include "platform/avs/ScriptInput.h"
#include "platform/dvd/DvdInput.h"
#include "platform/media/Logger.h"
#include "platform/media/filters/NativeEqFilter.h"
#include "platform/media/filters/NativeHueFilter.h"
#include "common/MainThreadHandOff.h"
#include "common/TextFormat.h"
#include "converter/queue/profiles/ProfileComponents.h"
#include "platform/net/Addresses.h"
#include "platform/net/NetWorker.h"
#include "platform/os/OsInfo.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/SkinPictures.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <unistd.h>

namespace quorvid {

using converter::uiText;
using platform::ui::skinPicture;
using platform::ui::skinPictures;

namespace {

// Set as both the application display name and the window title at the end of FormCreate.
const QString kAppTitle = QStringLiteral("Norvel全能视频转换器(Opalis)");

// The button is owned by its Qt parent; the object name lets findChild and style sheets reach it.
QToolButton* toolButton(const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Builds stem + i + suffix for each i from `from` to `to` inclusive; for example ("ADDimage", 1,
// 3) gives ADDimage1, ADDimage2, ADDimage3. When `from` is greater than `to` the list is empty.
QStringList numbered(const QString& stem, int from, int to, const QString& suffix = {})
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << stem + QString::number(i) + suffix;
    return names;
}

}  // namespace

// The order is needed: buildWidgets hands toolsMenu, snapshotMenu, subtitleMenu and stopMenu to
// buttons, so the menus must exist first. applyTexts needs both the widgets and the actions, and
// FormCreate relies on all of them.
TfrmMain::TfrmMain(QuorvidEnvironment env, QWidget* parent)
    : QMainWindow(parent), env_(std::move(env)), tree_(std::make_unique<converter::TaskTree>())
{
    setObjectName(QLatin1String(kWindowClass));
    buildMenus();
    buildWidgets();
    resize(1120, 740);
    // Every widget gets a caption even if no language file is read later; UpdateLanguage replaces
    // these once the table is loaded.
    applyTexts(converter::UiTextTable{});  // the form's own captions: the English texts
    FormCreate();
}

// Waiting here lets the component-check thread finish its body before the window it captured is
// torn down.
TfrmMain::~TfrmMain()
{
    if (componentCheck_)
        componentCheck_->wait();
    // Everything that points into the task tree goes before it.
    run_.reset();
    delete adder_;
    adder_ = nullptr;
    delete frmProgress_;
    delete taskList_;
    taskList_ = nullptr;
    // vsttree is the same object as taskList_, so it is only cleared here and not deleted a second
    // time.
    vsttree = nullptr;
}

// The object name is the key applyTexts uses to find the action. Until a text is set, an action
// without one shows its object name as its caption.
QAction* TfrmMain::addAction(QMenu* menu, const char* name, const QString& text)
{
    auto* a = new QAction(text.isEmpty() ? QString::fromLatin1(name) : text, this);
    a->setObjectName(QLatin1String(name));
    menu->addAction(a);
    return a;
}

void TfrmMain::buildMenus()
{
    // Each menu is parented to the window, which owns and deletes it.
    const auto menu = [this](const char* name, QWidget* parent) {
        auto* m = new QMenu(parent);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    MainMenuFile = menu("MainMenuFile", this);
    MainMenuFile->setTitle(QStringLiteral("  &File  "));
    addAction(MainMenuFile, "menuAddFiles");
    addAction(MainMenuFile, "menuAddfolder2");
    addAction(MainMenuFile, "menuAddfolder1");
    MainMenuFile->addSeparator();
    // The DVD source entries go in at positions 4 to 7.
    addAction(MainMenuFile, "menuMainFileinformation");
    addAction(MainMenuFile, "menuMainOpenOutputFolder");
    MainMenuFile->addSeparator();
    // Exit closes the window, so it goes through closeEvent and FormCloseQuery like any other
    // close.
    connect(addAction(MainMenuFile, "MainMenuExit"), &QAction::triggered, this, &QWidget::close);

    MainMenuEdit = menu("MainMenuEdit", this);
    addAction(MainMenuEdit, "menuEdit");
    addAction(MainMenuEdit, "menuMainRemove");
    addAction(MainMenuEdit, "menuMainClear");

    MainMenuActions = menu("MainMenuActions", this);
    addAction(MainMenuActions, "menuStart");
    addAction(MainMenuActions, "menuMailnStopAll");
    addAction(MainMenuActions, "menuMainStopSelected");
    addAction(MainMenuActions, "menuPause");
    MainMenuActions->addSeparator();
    menuAfterDone = menu("menuAfterDone", this);
    MainMenuActions->addMenu(menuAfterDone);
    // The exclusive group keeps one choice checked at a time. Its action order is the index that
    // setAfterDoneChecked and Options.AfterConversionDoneMode use: for example, mode 1 checks
    // menuACDOpenOutputFolder.
    afterDoneGroup = new QActionGroup(this);
    afterDoneGroup->setExclusive(true);
    for (const char* name : {"menuACDNoAction", "menuACDOpenOutputFolder", "menuACDExit", "menuACDShutDown",
                             "menuACDHibernate", "menuACDStandBy"}) {
        QAction* a = addAction(menuAfterDone, name);
        a->setCheckable(true);
        afterDoneGroup->addAction(a);
    }

    MainMenuHelp = menu("MainMenuHelp", this);
    addAction(MainMenuHelp, "menuHelpcontent");
    addAction(MainMenuHelp, "menuSupport");
    addAction(MainMenuHelp, "menuCheckforupdates");
    addAction(MainMenuHelp, "menuProductPage");
    MainMenuHelp->addSeparator();
    // The welcome dialog doubles as the about box. Its Timer1 is stopped before exec, so the timer
    // does not run while the box is shown.
    connect(addAction(MainMenuHelp, "menuAbout"), &QAction::triggered, this, [this] {
        TfrmWelcome about(this);
        about.Timer1()->stop();
        about.exec();
    });

    for (QMenu* m : {MainMenuFile, MainMenuEdit, MainMenuActions, MainMenuHelp})
        menuBar()->addMenu(m);

    popupMenuAdd = menu("popupMenuAdd", this);
    addAction(popupMenuAdd, "pupmenuAddfiles");
    addAction(popupMenuAdd, "pupmenuAddfolder2");
    addAction(popupMenuAdd, "pupmenuAddfolder1");

    popupMenuMerge = menu("popupMenuMerge", this);
    addAction(popupMenuMerge, "popupMenuMergeTheSeletedFiles");
    addAction(popupMenuMerge, "popupMenuMergeAllFiles");

    // This is the task list's context menu, opened at the cursor by vsttree's
    // customContextMenuRequested handler.
    spSkinPopupMenu1 = menu("spSkinPopupMenu1", this);
    addAction(spSkinPopupMenu1, "pupmenuAddfiles1");
    addAction(spSkinPopupMenu1, "pupmenuAddfolder4");
    addAction(spSkinPopupMenu1, "pupmenuAddfolder3");
    spSkinPopupMenu1->addSeparator();
    addAction(spSkinPopupMenu1, "pupmenuEdit");
    addAction(spSkinPopupMenu1, "pupmenuRemove");
    addAction(spSkinPopupMenu1, "pupmenuClear");
    pupmenuMerge = menu("pupmenuMerge", this);
    addAction(pupmenuMerge, "popupMenuMergetheseletedfiles1");
    addAction(pupmenuMerge, "popupMenuMergeallfiles1");
    spSkinPopupMenu1->addMenu(pupmenuMerge);
    addAction(spSkinPopupMenu1, "popmenuFileinformation");
    popupAutoCropPad = menu("popupAutoCropPad", this);
    auto* cropPadGroup = new QActionGroup(this);
    int cropPadTag = 0;
    // Each action carries a data tag from its place in the list: None 0, Pad 1, Crop 2.
    for (const char* name : {"popupAutoCropPadNone", "popupAutoPad", "popupAutoCrop"}) {
        QAction* a = addAction(popupAutoCropPad, name);
        a->setCheckable(true);
        a->setData(cropPadTag++);
        cropPadGroup->addAction(a);
    }
    spSkinPopupMenu1->addMenu(popupAutoCropPad);
    spSkinPopupMenu1->addSeparator();
    addAction(spSkinPopupMenu1, "popupStart");
    addAction(spSkinPopupMenu1, "popupStopAll");
    addAction(spSkinPopupMenu1, "popupStopSelected");
    addAction(spSkinPopupMenu1, "popupPauseResume");
    spSkinPopupMenu1->addSeparator();
    addAction(spSkinPopupMenu1, "menuOpenfolder");

    subtitleMenu = menu("PopupMenuSubtitle", this);
    addAction(subtitleMenu, "PopUpMenuAddSubtitleFile");
    addAction(subtitleMenu, "PopUpMenuDeleteSubtitle");
    QAction* hideOwn = addAction(subtitleMenu, "popupMenuDisableIntSub");
    hideOwn->setCheckable(true);

    snapshotMenu = menu("PopupMenuSnapshot", this);
    addAction(snapshotMenu, "pupmenuOpenfolder");
    addAction(snapshotMenu, "pupmenuSeletimgfolder");

    stopMenu = menu("PopupMenuStop", this);
    addAction(stopMenu, "menuStopAll");
    addAction(stopMenu, "menuStopSelected");

    toolsMenu = menu("PopupMenuTools", this);
    // applyTexts has no entry for this action, so its fixed caption stays in every language.
    popupMenuVexa = addAction(toolsMenu, "popupMenuVexa", QStringLiteral("VexaPro"));
    // The track menu is rebuilt by spSkinMenuButton1ShowTrackMenu each time the tools menu is
    // about to open.
    connect(toolsMenu, &QMenu::aboutToShow, this, &TfrmMain::spSkinMenuButton1ShowTrackMenu);
    connect(popupMenuVexa, &QAction::triggered, this, &TfrmMain::popupMenuVexaClick);
}

void TfrmMain::buildWidgets()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelMain"));
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header with the toolbar buttons drawn over its picture.
    TntImage1 = new QLabel(central);
    TntImage1->setObjectName(QStringLiteral("TntImage1"));
    TntImage1->setScaledContents(true);
    TntImage1->setFixedHeight(72);
    auto* toolbar = new QHBoxLayout(TntImage1);
    toolbar->setContentsMargins(10, 4, 10, 4);
    toolbar->setSpacing(2);
    // Each PictureButton gets its pictures and tag in InitInterface; until then only its object
    // name is set.
    btnAdd = new PictureButton(QStringLiteral("btnAdd"), TntImage1);
    btnAddDown = new PictureButton(QStringLiteral("btnAddDown"), TntImage1);
    btnRemove = new PictureButton(QStringLiteral("btnRemove"), TntImage1);
    btnEdit = new PictureButton(QStringLiteral("btnEdit"), TntImage1);
    btnMerge = new PictureButton(QStringLiteral("btnMerge"), TntImage1);
    btnMergeDown = new PictureButton(QStringLiteral("btnMergeDown"), TntImage1);
    btnOptions = new PictureButton(QStringLiteral("btnOptions"), TntImage1);
    toolbar->addWidget(btnAdd);
    toolbar->addWidget(btnAddDown);
    toolbar->addSpacing(8);
    toolbar->addWidget(btnRemove);
    toolbar->addWidget(btnEdit);
    toolbar->addSpacing(8);
    toolbar->addWidget(btnMerge);
    toolbar->addWidget(btnMergeDown);
    toolbar->addSpacing(8);
    toolbar->addWidget(btnOptions);
    toolbar->addStretch(1);
    // The button stays hidden until FormCreate shows it, after the DVD entries are in place.
    spSkinMenuButton1 = toolButton("spSkinMenuButton1", TntImage1);
    spSkinMenuButton1->setText(QStringLiteral("☰"));
    spSkinMenuButton1->setFixedSize(34, 30);
    spSkinMenuButton1->setMenu(toolsMenu);
    spSkinMenuButton1->setPopupMode(QToolButton::InstantPopup);
    spSkinMenuButton1->hide();
    toolbar->addWidget(spSkinMenuButton1);
    root->addWidget(TntImage1);
    // Each down-arrow button pops its menu at the bottom-left corner of the main button beside it,
    // not under the arrow itself.
    connect(btnAddDown, &QAbstractButton::clicked, this, [this] {
        popupMenuAdd->popup(btnAdd->mapToGlobal(QPoint(0, btnAdd->height())));
    });
    connect(btnMergeDown, &QAbstractButton::clicked, this, [this] {
        popupMenuMerge->popup(btnMerge->mapToGlobal(QPoint(0, btnMerge->height())));
    });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    body->setSpacing(8);
    root->addLayout(body, 1);

    // The task list, covered by the empty-list picture while it holds nothing.
    auto* listColumn = new QVBoxLayout;
    chkAll = new QCheckBox(central);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setChecked(true);
    chkAll->hide();
    listColumn->addWidget(chkAll);
    // The stack starts on the picture page; the list page replaces it only when something switches
    // the current widget.
    auto* listStack = new QStackedLayout;
    listStack_ = listStack;
    PanelFGimage = new QWidget(central);
    PanelFGimage->setObjectName(QStringLiteral("PanelFGimage"));
    auto* fgLayout = new QVBoxLayout(PanelFGimage);
    fgLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(PanelFGimage);
    Image1->setObjectName(QStringLiteral("Image1"));
    fgLayout->addWidget(Image1);
    // The view holds a reference to *tree_. For that reason the destructor deletes taskList_ in
    // its body, before the tree_ member is destroyed.
    taskList_ = new converter::TaskListView(*tree_, central);
    vsttree = taskList_;
    vsttree->setObjectName(QStringLiteral("vsttree"));
    vsttree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vsttree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { spSkinPopupMenu1->popup(vsttree->viewport()->mapToGlobal(pos)); });
    // There are seven column widths, matched by the seven column titles set in applyTexts.
    const int widths[] = {120, 65, 90, 100, 100, 65, 100};
    for (int c = 0; c < 7; ++c)
        vsttree->setColumnWidth(c, widths[c]);
    listStack->addWidget(PanelFGimage);
    listStack->addWidget(vsttree);
    listStack->setCurrentWidget(PanelFGimage);
    listColumn->addLayout(listStack, 1);
    body->addLayout(listColumn, 1);

    // Preview column.
    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    gbPreview = new QGroupBox(central);
    gbPreview->setObjectName(QStringLiteral("gbPreview"));
    auto* previewLayout = new QVBoxLayout(gbPreview);
    // buildPreviewArea creates ImagePreview, which InitInterface fills with the "Previewimage"
    // skin picture.
    buildPreviewArea(gbPreview, previewLayout);
    auto* playerRow = new QHBoxLayout;
    btnPlay = toolButton("btnPlay", gbPreview);
    btnPlay->setText(QStringLiteral("▶"));
    btnStopPlay = toolButton("btnStopPlay", gbPreview);
    btnStopPlay->setText(QStringLiteral("■"));
    btnSnapShot = toolButton("btnSnapShot", gbPreview);
    btnSnapShot->setText(QStringLiteral("◉"));
    btnSnapshotFolder = toolButton("btnSnapshotFolder", gbPreview);
    btnSnapshotFolder->setText(QStringLiteral("…"));
    btnSnapshotFolder->setMenu(snapshotMenu);
    btnSnapshotFolder->setPopupMode(QToolButton::InstantPopup);
    // Only the snapshot-folder menu button starts enabled; the player buttons wait for something
    // to preview.
    for (QToolButton* b : {btnPlay, btnStopPlay, btnSnapShot, btnSnapshotFolder}) {
        b->setEnabled(b == btnSnapshotFolder);
        playerRow->addWidget(b);
    }
    playerRow->addStretch(1);
    previewLayout->addLayout(playerRow);
    side->addWidget(gbPreview);
    gbFramePreview = new QGroupBox(central);
    gbFramePreview->setObjectName(QStringLiteral("gbFramePreview"));
    auto* frameLayout = new QVBoxLayout(gbFramePreview);
    chbRealtimePreview = new QCheckBox(gbFramePreview);
    chbRealtimePreview->setObjectName(QStringLiteral("chbRealtimePreview"));
    frameLayout->addWidget(chbRealtimePreview);
    side->addWidget(gbFramePreview);
    ImageBanner = new QLabel(central);
    ImageBanner->setObjectName(QStringLiteral("ImageBanner"));
    ImageBanner->setAlignment(Qt::AlignCenter);
    ImageBanner->setCursor(Qt::PointingHandCursor);
    side->addWidget(ImageBanner);
    side->addStretch(1);
    body->addLayout(side);

    // Profile, output and track choices, with the run buttons on the right.
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 8);
    root->addLayout(bottom);
    PanelProfile = new QWidget(central);
    PanelProfile->setObjectName(QStringLiteral("PanelProfile"));
    auto* grid = new QVBoxLayout(PanelProfile);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* profileRow = new QHBoxLayout;
    lblProfile = new QLabel(PanelProfile);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    lblProfile->setMinimumWidth(70);
    cbxProfile1 = new QComboBox(PanelProfile);
    cbxProfile1->setObjectName(QStringLiteral("cbxProfile1"));
    cbxProfile1->setMinimumWidth(160);
    cbxProfile2 = new QComboBox(PanelProfile);
    cbxProfile2->setObjectName(QStringLiteral("cbxProfile2"));
    cbxProfile2->setMinimumWidth(260);
    btnSettings = new QPushButton(PanelProfile);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    profileRow->addWidget(lblProfile);
    profileRow->addWidget(cbxProfile1);
    profileRow->addWidget(cbxProfile2, 1);
    profileRow->addWidget(btnSettings);
    grid->addLayout(profileRow);

    auto* outputRow = new QHBoxLayout;
    lblOutput = new QLabel(PanelProfile);
    lblOutput->setObjectName(QStringLiteral("lblOutput"));
    lblOutput->setMinimumWidth(70);
    edOutPath = new QLineEdit(PanelProfile);
    edOutPath->setObjectName(QStringLiteral("edOutPath"));
    edOutPath->setReadOnly(true);
    btnOpenFolder = new QPushButton(PanelProfile);
    btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    outputRow->addWidget(lblOutput);
    outputRow->addWidget(edOutPath, 1);
    outputRow->addWidget(btnOpenFolder);
    grid->addLayout(outputRow);

    auto* trackRow = new QHBoxLayout;
    trackRow->setSpacing(5);
    lblAudio = new QLabel(PanelProfile);
    lblAudio->setObjectName(QStringLiteral("lblAudio"));
    lblAudio->setMinimumWidth(70);
    cboAudio = new QComboBox(PanelProfile);
    cboAudio->setObjectName(QStringLiteral("cboAudio"));
    cboAudio->setMinimumWidth(160);
    cboAudio->setEnabled(false);
    lblSubtitle = new QLabel(PanelProfile);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    btnAddSubtitieFile = toolButton("btnAddSubtitieFile", PanelProfile);
    btnAddSubtitieFile->setFixedWidth(100);
    btnAddSubtitieFile->setMenu(subtitleMenu);
    btnAddSubtitieFile->setPopupMode(QToolButton::InstantPopup);
    btnAddSubtitieFile->hide();
    cboSubtitle = new QComboBox(PanelProfile);
    cboSubtitle->setObjectName(QStringLiteral("cboSubtitle"));
    cboSubtitle->setMinimumWidth(160);
    cboSubtitle->setEnabled(false);
    chkDeinterlace = new QCheckBox(PanelProfile);
    chkDeinterlace->setObjectName(QStringLiteral("chkDeinterlace"));
    chkDeinterlace->hide();
    trackRow->addWidget(lblAudio);
    trackRow->addWidget(cboAudio);
    trackRow->addWidget(lblSubtitle);
    trackRow->addWidget(btnAddSubtitieFile);
    trackRow->addWidget(cboSubtitle);
    trackRow->addWidget(chkDeinterlace);
    trackRow->addStretch(1);
    grid->addLayout(trackRow);
    bottom->addWidget(PanelProfile, 1);

    auto* runColumn = new QVBoxLayout;
    runColumn->setSpacing(2);
    // btnPauseResume and btnStop share one nine-picture list in the order Pause 1–3, Resume 1–3,
    // Stop 1–3. Their tags, 0 and 6, line up with Pause1image and Stop1image.
    btnPauseResume = new PictureButton(QStringLiteral("btnPauseResume"), central);
    btnStop = new PictureButton(QStringLiteral("btnStop"), central);
    btnStop->setTag(6);
    btnPauseResume->setEnabled(false);
    btnStop->setEnabled(false);
    runColumn->addWidget(btnPauseResume);
    runColumn->addWidget(btnStop);
    btnStop1 = toolButton("btnStop1", central);
    btnStop1->setMenu(stopMenu);
    btnStop1->setPopupMode(QToolButton::MenuButtonPopup);
    btnStop1->hide();
    btnPause = toolButton("btnPause", central);
    btnPause->hide();
    runColumn->addWidget(btnStop1);
    runColumn->addWidget(btnPause);
    bottom->addLayout(runColumn);
    btnStart = new PictureButton(QStringLiteral("btnStart"), central);
    btnStart->setEnabled(false);
    bottom->addWidget(btnStart);

    // The timer fires once a second, but FormCreate starts it only when Options.AutoCheckNewVer is
    // set.
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(1000);
    connect(TimerUpdate, &QTimer::timeout, this, &TfrmMain::TimerUpdateTimer);
}

// The order matters. The language comes first because default folder names come from the text
// table. chooseTempFolder comes before Initialize, which opens the log in TempFolder. settings_
// must exist before openFirstRunPage and Initialize read it. Initialize fills Options, which
// GetProfileItems and the timer check read. GetProfileItems creates catalog_, which
// StartCodecRegistration uses.
void TfrmMain::FormCreate()
{
    WinBit = converter::osBitnessText();
    ProgramFolder = env_.programFolder;

    // The result is not checked: when the file is not read, the English texts from the constructor
    // stay in place.
    LoadInterfaceLanguage(ProgramFolder);
    UpdateLanguage();

    chooseTempFolder();
    SettingsFile = env_.dataFolder + QStringLiteral("Options.kts");
    settings_ = std::make_unique<converter::ConverterSettings>(SettingsFile);
    OSVersionText = platform::os::GetOsVersion();

    ListID = 0;
    Converting = false;
    PreviewOpenning = false;
    CanMerge = false;

    openFirstRunPage();

    InitInterface();
    Image1->setAlignment(Qt::AlignCenter);

    Initialize();

    GetProfileItems();
    StartCodecRegistration();

    // This clears files left in the temp folder by an earlier run before anything new is written
    // there.
    DeleteTempFile();
    StartAdvertisementDownload();

    QGuiApplication::setApplicationDisplayName(kAppTitle);
    setWindowTitle(kAppTitle);

    if (Options.AutoCheckNewVer)
        TimerUpdate->start();

    // Drops are handled by eventFilter, installed on the picture panel and on the list's viewport,
    // because the viewport receives the list's drag events.
    PanelFGimage->setAcceptDrops(true);
    vsttree->setAcceptDrops(true);
    PanelFGimage->installEventFilter(this);
    vsttree->viewport()->installEventFilter(this);

    lblSubtitle->show();
    cboSubtitle->show();

    LoadDVDLibrary();
    AddDVDSourceMenuItems();
    spSkinMenuButton1->show();

    buildRun();
    bindList();
    bindPreview();
    bindEdit();
    bindWeb();
    chbRealtimePreview->setChecked(Options.ShowRTPreview);
    // PreviewOn mirrors the saved preview option, matching the checkbox set just above.
    PreviewOn = Options.ShowRTPreview;
}

void TfrmMain::InitInterface()
{
    TntImage1->setPixmap(skinPicture(QStringLiteral("HFimage")));
    ImageBanner->setPixmap(bannerPicture());

    // This gives six pictures: ADD at 0–2 and Merge at 3–5. btnAdd's tag 0 and btnMerge's tag 3
    // pick their three.
    spPngImageListAddMerge = skinPictures(numbered(QStringLiteral("ADDimage"), 1, 3)
                                          + numbered(QStringLiteral("Mergeimage"), 1, 3));
    // This gives nine pictures: Delete at 0–2, EDIT at 3–5 and OPT at 6–8, matching tags 0, 3 and
    // 6 on Remove, Edit and Options.
    spPngImageListTopButtons = skinPictures(numbered(QStringLiteral("Deleteimage"), 1, 3)
                                            + numbered(QStringLiteral("EDITimage"), 1, 3)
                                            + numbered(QStringLiteral("OPTimage"), 1, 3));
    spPngImageListTopButton = skinPictures(numbered(QStringLiteral("Downimage"), 1, 3));
    spPngImageListStart = skinPictures({QStringLiteral("Start1image"), QStringLiteral("Start2image"),
                                        QStringLiteral("Start3image")});
    spPngImageListPRS = skinPictures({QStringLiteral("Pause1image"), QStringLiteral("Pause2image"),
                                      QStringLiteral("Pause3image"), QStringLiteral("Resume1image"),
                                      QStringLiteral("Resume2image"), QStringLiteral("Resume3image"),
                                      QStringLiteral("Stop1image"), QStringLiteral("Stop2image"),
                                      QStringLiteral("Stop3image")});

    btnAdd->setImages(spPngImageListAddMerge);
    btnAdd->setTag(0);
    btnMerge->setImages(spPngImageListAddMerge);
    btnMerge->setTag(3);
    btnRemove->setImages(spPngImageListTopButtons);
    btnRemove->setTag(0);
    btnEdit->setImages(spPngImageListTopButtons);
    btnEdit->setTag(3);
    btnOptions->setImages(spPngImageListTopButtons);
    btnOptions->setTag(6);
    btnAddDown->setImages(spPngImageListTopButton);
    btnMergeDown->setImages(spPngImageListTopButton);
    PictureButton::pair(btnAdd, btnAddDown);
    PictureButton::pair(btnMerge, btnMergeDown);
    btnStart->setImages(spPngImageListStart);
    btnPauseResume->setImages(spPngImageListPRS);
    btnPauseResume->setTag(0);
    btnStop->setImages(spPngImageListPRS);
    btnStop->setTag(6);

    ImagePreview->setPixmap(skinPicture(QStringLiteral("Previewimage")));
    Image1->setPixmap(skinPicture(QStringLiteral("FGimage")));

    btnAddSubtitieFile->setFixedWidth(100);
    PanelProfile->show();
}

void TfrmMain::Initialize()
{
    // Damaged settings would be read as garbage and written back as garbage at every close.
    const QString keptAs = settings_->keepDamagedAside();
    // An empty name means the settings were not set aside. The message is queued through
    // reportStartProblem, so it appears once the event loop runs.
    if (!keptAs.isEmpty())
        reportStartProblem(converter::uiTexts().format(QStringLiteral("Startup"), QStringLiteral("SettingsDamaged"),
                                                       {SettingsFile, keptAs}));
    EditDefaults = settings_->GetDefualtValue();
    // This keeps at least one thread when the environment reports zero or a negative count.
    CPUThreadsCount = qMax(1, env_.processorCount);
    settings_->createIfMissing();

    Options.EnableThreadMode = true;
    Options.AfterConversionDoneMode = 1;
    Options.ImageFormats = 0;

    // The FFmpeg libraries are linked in: there is no loading step that could fail.
    RegisterVideoFilters();
    // Task scripts are read in-process; the encoder opens them as inputs of their own format.
    avs::registerScriptInput();

    converter::OptionDefaults defaults;
    defaults.processorCount = CPUThreadsCount;
    // The default folder names come from the text table, so they follow the language loaded in
    // FormCreate.
    defaults.outputFolder = converter::defaultOutputFolder(env_.documentsFolder, uiText("Main", "OutPutDir"));
    defaults.snapshotFolder = converter::defaultSnapshotFolder(env_.documentsFolder, uiText("Main", "SnapshotDir"));
    defaults.openPath = QDir::homePath() + QLatin1Char('/');
    Options = settings_->readOptions(defaults);
    converter::applySubtitleDefaults(EditDefaults, Options);
    // Only the default folders are created here, even when the saved options point elsewhere.
    QDir().mkpath(defaults.outputFolder);
    QDir().mkpath(defaults.snapshotFolder);
    // An index outside 0–5 leaves every after-done entry unchecked.
    setAfterDoneChecked(Options.AfterConversionDoneMode);
    edOutPath->setText(Options.OutputFolder);

    openEncoderLog();
}

void TfrmMain::UpdateLanguage()
{
    // A table without the File menu text leaves the form's own captions.
    if (uiText("Main", "Menu_File").isEmpty())
        return;
    applyTexts(converter::uiTexts());
}

// The set helper skips names it cannot find. Many texts go to several actions with the same
// meaning in the main menu, the list popup and the Add popup.
void TfrmMain::applyTexts(const converter::UiTextTable& t)
{
    const auto set = [this](const char* name, const QString& text) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setText(text);
    };
    const auto main = [&t](const char* key) { return t.text(QStringLiteral("Main"), QLatin1String(key)); };
    const auto hint = [&t](const char* key) { return t.text(QStringLiteral("Hint"), QLatin1String(key)); };
    const auto options = [&t](const char* key) { return t.text(QStringLiteral("Options"), QLatin1String(key)); };

    lblProfile->setText(main("Profile"));
    lblOutput->setText(main("Output"));
    lblAudio->setText(main("Audio"));
    lblSubtitle->setText(main("Subtitle"));
    btnSettings->setText(main("Settings"));
    btnOpenFolder->setText(main("Open"));
    chkDeinterlace->setText(main("Deinterlace"));

    pupmenuMerge->setTitle(main("Merge"));
    for (const char* n : {"popupMenuMergeTheSeletedFiles", "popupMenuMergetheseletedfiles1"})
        set(n, main("MergeSel"));
    for (const char* n : {"popupMenuMergeAllFiles", "popupMenuMergeallfiles1"})
        set(n, main("MergeAll"));

    btnAddSubtitieFile->setText(main("AddSubtitle"));
    set("PopUpMenuAddSubtitleFile", main("SeletePluginSubtitle"));
    set("PopUpMenuDeleteSubtitle", main("DeletePluginSubtitle"));
    set("popupMenuDisableIntSub", main("DisableIntSub"));
    set("popmenuFileinformation", t.text("FileInfo", "Caption"));
    set("menuMainFileinformation", t.text("FileInfo", "Caption"));

    gbFramePreview->setTitle(main("RealtimePreview"));
    chbRealtimePreview->setText(main("EnableRealtimePreview"));
    gbPreview->setTitle(main("Preview"));

    set("menuOpenfolder", main("Open_output_folder"));
    set("menuMainOpenOutputFolder", main("Open_output_folder"));
    set("pupmenuOpenfolder", main("Open_Imageoutput_folder"));
    set("pupmenuSeletimgfolder", main("Selete_Imageoutput_folder"));

    // There is no ListTitle2 key here: column 2 takes ListTitle3, and so on up to column 6, which
    // takes ListTitle7.
    const QString columnKeys[] = {QStringLiteral("ListTitle0"), QStringLiteral("ListTitle1"),
                                  QStringLiteral("ListTitle3"), QStringLiteral("ListTitle4"),
                                  QStringLiteral("ListTitle5"), QStringLiteral("ListTitle6"),
                                  QStringLiteral("ListTitle7")};
    if (QAbstractItemModel* model = vsttree->model()) {
        // The loop stops at the model's own column count when the model has fewer than seven
        // columns.
        for (int c = 0; c < 7 && c < model->columnCount(); ++c) {
            QString title = t.text(QStringLiteral("Main"), columnKeys[c]);
            if (c == 0)
                title = QString(11, QLatin1Char(' ')) + title;
            model->setHeaderData(c, Qt::Horizontal, title);
        }
    }

    // The spaces pad the menu-bar titles; File has two trailing spaces and the others three.
    MainMenuFile->setTitle(QStringLiteral("  ") + main("Menu_File") + QStringLiteral("  "));
    MainMenuEdit->setTitle(QStringLiteral("  ") + main("Menu_Edit") + QStringLiteral("   "));
    MainMenuActions->setTitle(QStringLiteral("  ") + main("Menu_Actions") + QStringLiteral("   "));
    MainMenuHelp->setTitle(QStringLiteral("  ") + main("Menu_Help") + QStringLiteral("   "));

    for (const char* n : {"menuAddFiles", "pupmenuAddfiles1", "pupmenuAddfiles"})
        set(n, main("Menu_File_AddFiles"));
    for (const char* n : {"menuAddfolder2", "pupmenuAddfolder4", "pupmenuAddfolder2"})
        set(n, main("Menu_File_AddFolder1"));
    for (const char* n : {"menuAddfolder1", "pupmenuAddfolder3", "pupmenuAddfolder1"})
        set(n, main("Menu_File_AddFolder2"));
    set("MainMenuExit", main("Menu_File_Exit"));
    set("menuEdit", main("Menu_Edit_Edit"));
    set("pupmenuEdit", main("Menu_Edit_Edit"));
    set("menuMainRemove", main("Menu_Edit_Remove"));
    set("pupmenuRemove", main("Menu_Edit_Remove"));
    set("menuMainClear", main("Menu_Edit_Clear"));
    set("pupmenuClear", main("Menu_Edit_Clear"));
    set("menuStart", main("Menu_Actions_Start"));
    set("popupStart", main("Menu_Actions_Start"));
    for (const char* n : {"menuMailnStopAll", "popupStopAll", "menuStopAll"})
        set(n, main("Menu_Actions_StopAll"));
    btnStop1->setText(main("Main_btnStop"));
    for (const char* n : {"menuMainStopSelected", "popupStopSelected", "menuStopSelected"})
        set(n, main("Menu_Actions_StopSel"));
    set("menuPause", main("Menu_Actions_Pause"));
    set("popupPauseResume", main("Menu_Actions_Pause"));
    btnPause->setText(main("Menu_Actions_Pause"));

    menuAfterDone->setTitle(options("AfterConDone"));
    set("menuACDNoAction", options("NoAction"));
    set("menuACDOpenOutputFolder", options("OpenFolder"));
    set("menuACDExit", options("Exit"));
    set("menuACDShutDown", options("Shutdown"));
    set("menuACDHibernate", options("Hibernate"));
    set("menuACDStandBy", options("Standby"));

    set("menuHelpcontent", main("Menu_Help_Content"));
    set("menuSupport", main("Menu_Help_Support"));
    set("menuCheckforupdates", main("Menu_Help_Updates"));
    set("menuProductPage", main("Menu_Help_Page"));
    set("menuAbout", main("Menu_Help_About"));

    btnAdd->setToolTip(hint("AddFilesHint"));
    btnEdit->setToolTip(hint("EditHint"));
    btnOptions->setToolTip(hint("OptionsHint"));
    cbxProfile1->setToolTip(hint("ProfileHint"));
    cbxProfile2->setToolTip(hint("ProfileHint"));
    btnRemove->setToolTip(hint("RemoveHint"));
    btnMerge->setToolTip(hint("MergeHint"));
    edOutPath->setToolTip(hint("OutputHint"));
    btnOpenFolder->setToolTip(hint("OpenHint"));
    btnPlay->setToolTip(hint("PlayHint"));
    btnStopPlay->setToolTip(hint("StopPreHint"));
    btnSnapShot->setToolTip(hint("SnapShotHint"));
    btnSnapshotFolder->setToolTip(hint("OpenSnapShoHint"));
    btnStart->setToolTip(hint("StartHint"));
    btnStop->setToolTip(hint("StopHint"));
    btnStop1->setToolTip(hint("StopHint"));
    btnPauseResume->setToolTip(hint("PauseHint"));

    popupAutoCropPad->setTitle(main("CropAndPad"));
    set("popupAutoCropPadNone", t.text("OutputSettings", "AspChanged1"));
    set("popupAutoPad", t.text("OutputSettings", "AspChanged2"));
    set("popupAutoCrop", t.text("OutputSettings", "AspChanged3"));
}

// TempFolder::choose is given the user id so the folder can be per user. If the chosen folder
// cannot be prepared, the data folder's own Temp/ is used instead; that second prepare's result is
// not checked, so TempFolder stays set to it either way.
void TfrmMain::chooseTempFolder()
{
    const QString own = env_.dataFolder + QStringLiteral("Temp/");
    TempFolder = converter::TempFolder::choose(env_.dataFolder, env_.systemTempFolder,
                                               QString::number(::getuid()));
    if (!converter::TempFolder::prepare(TempFolder) && TempFolder != own) {
        TempFolder = own;
        converter::TempFolder::prepare(TempFolder);
    }
}

void TfrmMain::openFirstRunPage()
{
    // The first-run page opens only when takeFirstRun reports a first run, given whether the
    // settings file exists and the marker path under the data folder.
    if (converter::takeFirstRun(settings_->exists(), env_.dataFolder + QStringLiteral("Norvelsoft/50")))
        converter::openWebPage(converter::installPageUrl(platform::net::webSettingsFile()), env_.openWebPage);
}

// The log lives in the temp folder as "~kt.tmp". FFLogger1 stays null if the log cannot be started
// or the file cannot be set, and every user of it checks for null.
void TfrmMain::openEncoderLog()
{
    logFileName_ = TempFolder + QStringLiteral("~kt.tmp");
    if (!converter::startEncoderLog(logFileName_, OSVersionText, WinBit))
        return;
    FFLogger1 = new media::Logger(this);
    FFLogger1->setObjectName(QStringLiteral("FFLogger1"));
    if (!FFLogger1->setLogFile(logFileName_)) {
        delete FFLogger1;
        FFLogger1 = nullptr;
        return;
    }
    FFLogger1->setActive(true);
}

// The export runs only when a logger exists, and only after deleting it has flushed and closed the
// file.
void TfrmMain::exportEncoderLog()
{
    if (!FFLogger1)
        return;
    const QString name = FFLogger1->logFile();
    delete FFLogger1;  // writes what is queued and closes the file
    FFLogger1 = nullptr;
    converter::ExportLogFile(name, convertedLogFileName());
}

void TfrmMain::reportStartProblem(const QString& text)
{
    // singleShot(0) defers the box until the event loop runs, so problems found during
    // construction show once the window can show them; the text is captured by copy.
    QTimer::singleShot(0, this, [this, text] { showMessage(text, uiText("Dialog", "CaptionError"), true); });
}

void TfrmMain::setAfterDoneChecked(int index)
{
    const auto actions = afterDoneGroup->actions();
    // Checking each action by index, rather than only the chosen one, also unchecks every other
    // entry.
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == index);
}

// This always reports true; whether the files were removed is not checked.
bool TfrmMain::DeleteTempFile()
{
    converter::TempFolder::deleteTempFiles(TempFolder);
    return true;
}

bool TfrmMain::event(QEvent* e)
{
    // Only the first activation runs FormActivate; activated_ keeps later activations from
    // repeating it.
    if (e->type() == QEvent::WindowActivate && !activated_)
        FormActivate();
    return QMainWindow::event(e);
}

void TfrmMain::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    converter::TempFolder::deleteSubtitleCopies(TempFolder);
    activateWindow();
    raise();
}

// This refuses while a close is under way. Otherwise it clears the minimized state, shows a hidden
// window and brings it to the front.
bool TfrmMain::WMActivateMe()
{
    if (closing_)
        return false;
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!isVisible())
        show();
    raise();
    activateWindow();
    return true;
}

bool TfrmMain::FormCloseQuery()
{
    // Ask first: a refused close leaves the run, its encoders and its log as they were.
    if (Converting && !(env_.askYesNo && env_.askYesNo(uiText("Dialog", "BeforeExit"), uiText("Dialog", "Exit"))))
        return false;

    // After this, closeEvent accepts further closes without asking again, and WMActivateMe refuses
    // to bring the window back.
    closing_ = true;
    // Every window of the run goes with the main window; nothing started later.
    if (frmProgress_)
        frmProgress_->hide();
    if (adder_)
        adder_->cancel();
    // The log is exported before the encoders are stopped, so lines written while they stop are
    // not in the exported file.
    exportEncoderLog();
    writeChosenProfiles();
    StopAllEncoders();
    DeleteTempFile();
    // A verified update goes to the desktop's installer as the program ends.
    if (!updateToInstall_.isEmpty() && env_.openFile)
        env_.openFile(updateToInstall_);
    return true;
}

void TfrmMain::writeChosenProfiles()
{
    // An index of -1 means no choice, and then neither value is written.
    if (cbxProfile1->currentIndex() < 0 || cbxProfile2->currentIndex() < 0)
        return;
    settings_->WriteOptionInteger(QStringLiteral("profile1"), cbxProfile1->currentIndex());
    settings_->WriteOptionInteger(QStringLiteral("profile2"), cbxProfile2->currentIndex());
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    // Once closing_ is set, any later close is accepted without running the query. A refused query
    // leaves closing_ false, so the event is ignored.
    if (closing_ || !FormCloseQuery()) {
        e->setAccepted(closing_);
        return;
    }
    e->accept();
    // closeAccepted is emitted only on the first accepted close, since later ones return early
    // above.
    emit closeAccepted();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(e);
        // Drags are accepted only while idle and only when they carry URLs; anything else falls
        // through to the base filter.
        if (!Converting && drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (watched == edOutPath && e->type() == QEvent::MouseButtonRelease) {
        edOutPathButtonClick();
        return true;
    } else if (e->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(e);
        // Only local files are kept. A drop with none, or one arriving during a conversion, goes
        // on to the base filter.
        const QStringList files = common::localFilesFromUrls(drop->mimeData()->urls());
        if (!Converting && !files.isEmpty()) {
            drop->acceptProposedAction();
            DropFiles(files);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// At every start a worker checks that the linked FFmpeg has every encoder, muxer and filter
// the profiles name and what the script reader opens by name; what is missing goes into the
// log and the profile's hint. Nothing waits for it and nothing is shown.
void TfrmMain::StartCodecRegistration()
{
    // The profile lines are read on the main thread and copied into the worker. Results come back
    // through shared pointers that both lambdas hold, so they outlive the thread function.
    const QStringList lines = catalog_->allProfileLines();
    auto found = std::make_shared<std::vector<converter::UnavailableProfile>>();
    auto readerMissing = std::make_shared<QString>();
    componentCheck_.reset(QThread::create([this, lines, found, readerMissing] {
        *found = converter::UnavailableProfiles(lines);
        *readerMissing = converter::ScriptReaderMissingComponents();
        // The results are handed back to the main thread, so ComponentCheckDone touches catalog_
        // and the logger only there.
        common::postToMainThread(this, [this, found, readerMissing] { ComponentCheckDone(*found, *readerMissing); });
    }));
    componentCheck_->start();
}

void TfrmMain::ComponentCheckDone(const std::vector<converter::UnavailableProfile>& unavailable,
                                  const QString& readerMissing)
{
    if (FFLogger1 && !readerMissing.isEmpty())
        FFLogger1->writeLine(QStringLiteral("The script reader cannot read everything here: missing %1").arg(readerMissing));
    QHash<QString, QString> reasons;
    for (const auto& p : unavailable) {
        // Reasons are keyed by profile title. safeFormat is given the English default as a second
        // pattern to fall back on.
        reasons.insert(p.title, common::safeFormat(uiText("Startup", "ProfileUnavailable"),
                                                   converter::UiTextTable::englishDefault(
                                                       QStringLiteral("Startup"), QStringLiteral("ProfileUnavailable")),
                                                   {p.missingText}));
        if (FFLogger1)
            FFLogger1->writeLine(QStringLiteral("Profile \"%1\" cannot convert here: missing %2").arg(p.title, p.missing));
    }
    catalog_->setUnavailableProfiles(reasons);
}
// "nativeeq" and "nativehue" join the filter-chain runner (rotate is one of its own stages).
void TfrmMain::RegisterVideoFilters()
{
    media::RegisterNativeEq(true);
    media::RegisterNativeHue(true);
}

// The profile data file fills the two profile combos with the saved choice; choosing a
// profile applies it to the selected tasks.
void TfrmMain::GetProfileItems()
{
    // The catalog is a child of the window, so Qt deletes it with the window.
    catalog_ = new converter::ProfileCatalog(this);
    // The user's own profiles and profiles saved as default lie over the shipped ones.
    catalog_->GetProfileItems(ProgramFolder + QLatin1String(converter::kProfileDataFileName), userProfileFile(),
                              common::ProfileScrambleKey(), Options.profile1, Options.profile2);
    // Without its profiles the converter cannot convert: the user learns why and where.
    const QString problem = converter::ProfileLoadMessage(catalog_->lastLoad());
    if (!problem.isEmpty())
        reportStartProblem(problem);
    // The callback runs cbxProfile2Change when the profile choice changes, which applies the
    // profile to the selected tasks.
    converter::BindProfileCombos(cbxProfile1, cbxProfile2, *catalog_, [this] { cbxProfile2Change(); });
    connect(btnSettings, &QPushButton::clicked, this, &TfrmMain::btnSettingsClick);
    connect(btnOptions, &QAbstractButton::clicked, this, [this] {
        // Preferences cannot be opened while a conversion runs; the click is ignored then.
        if (!Converting)
            ShowPreferences(0);
    });
}
// DVD input texts become readable by the engine and the probe decoder.
void TfrmMain::LoadDVDLibrary()
{
    dvd::registerDvdInput();
}
// The DVD source entries join the File menu, the Add popup and the list popup.
void TfrmMain::AddDVDSourceMenuItems()
{
    dvd_ = new converter::DvdSourceController(*tree_, this, this);
    const QStringList drives = converter::GetCDROMDrives();
    // Position 4 comes after the three add entries and the separator at 0–3 in the File menu. The
    // list popup uses the same index, since it starts with three add entries and a separator too.
    dvd_->AddDVDSourceMenuItems(MainMenuFile, 4, drives);
    dvd_->AddDVDSourceMenuItems(spSkinPopupMenu1, 4, drives);
    dvd_->AddDVDSourceMenuItems(popupMenuAdd, -1, drives);
}
// Dropped files and folders join the list through the adding controller.
void TfrmMain::DropFiles(const QStringList& files)
{
    // Drops are ignored when there is no adding controller.
    if (adder_)
        adder_->HandleDroppedFiles(files);
}

}  // namespace quorvid
