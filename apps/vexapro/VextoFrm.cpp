/*
 * Main window of the album program. The constructor builds the menus and widgets, then FormCreate
 * loads the language texts, settings, profile table and built-in pictures, in an order where each
 * step uses what the one before it made. On the first activation, FormActivate shows the welcome
 * hint or reloads, asks about, or deletes the saved lists. LongLoop keeps a count of running add
 * or load loops that both drops and closing respect. A close goes through FormCloseQuery, which
 * may put the close off until the loops end, asks before stopping a conversion, then saves the
 * lists and options.
 */
#include "apps/vexapro/VextoFrm.h"

#include "common/FileNameBytes.h"

#include "album/render/settings/AlbumProfileLine.h"
#include "album/render/settings/ProfileTable.h"
#include "album/render/startup/StartupDecisions.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/Splash.h"
#include "apps/vexapro/VexaPictures.h"
#include "platform/net/NetWorker.h"
#include "common/ProfileScramble.h"

#include <QCursor>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vexapro {

using album::albumText;

const QString TfrmVexto::kApplicationTitle = QStringLiteral("ZezoruDEV电子相册制作软件");

namespace {

// YesNoToAll::No, and any value the switch does not list, ends as LoadListAnswer::No.
album::LoadListAnswer loadListAnswer(platform::ui::YesNoToAll answer)
{
    switch (answer) {
    case platform::ui::YesNoToAll::Yes:
        return album::LoadListAnswer::Yes;
    case platform::ui::YesNoToAll::YesToAll:
        return album::LoadListAnswer::YesToAll;
    case platform::ui::YesNoToAll::NoToAll:
        return album::LoadListAnswer::NoToAll;
    case platform::ui::YesNoToAll::No:
        break;
    }
    return album::LoadListAnswer::No;
}

// A caption with its hint title in bold above the hint; "@" in a hint breaks the line.
QString hintText(const QString& title, const QString& hint)
{
    // The hint is escaped before '@' is replaced, so markup already in the hint shows as text
    // while the inserted breaks stay real. Example: "a<b@c" becomes "a&lt;b<br/>c".
    QString body = hint.toHtmlEscaped();
    body.replace(QLatin1Char('@'), QStringLiteral("<br/>"));
    return QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b><br/>") + body;
}

QString padded(const QString& title)
{
    // Menu bar titles get three spaces on each side.
    return QStringLiteral("   ") + title + QStringLiteral("   ");
}

// The view is given the model but does not own it. Both models are parented to the window in
// buildWidgets.
AlbumListView* listView(const char* name, album::AlbumListModel* model, QWidget* parent)
{
    auto* view = new AlbumListView(name, parent);
    view->setModel(model);
    return view;
}

}  // namespace

// LongLoop works as a scope guard: the constructor raises the window's count of running loops, and
// the destructor lowers it.
TfrmVexto::LongLoop::LongLoop(TfrmVexto& window) : window_(&window)
{
    ++window.longLoops_;
}

TfrmVexto::LongLoop::~LongLoop()
{
    // Only the guard that brings the count back to zero calls longLoopEnded, so nested loops
    // trigger it once, when the outermost one ends. A null window_ skips both the decrement and
    // the call.
    if (window_ && --window_->longLoops_ == 0)
        window_->longLoopEnded();
}

// Menus and widgets must exist before FormCreate. GetLanguage sets captions on both, and Init
// writes into edtOutput.
TfrmVexto::TfrmVexto(VexaEnvironment env, QWidget* parent) : QMainWindow(parent), env_(std::move(env))
{
    setObjectName(QLatin1String(kWindowClass));
    buildMenus();
    buildWidgets();
    resize(1000, 700);
    FormCreate();
}

TfrmVexto::~TfrmVexto()
{
    // A run still going is stopped as it is freed; its window goes with it.
    run_.reset();
    // QPointer::data() returns null for a window already destroyed, and deleting null does
    // nothing.
    delete frmProgress.data();
    delete retiredProgress_.data();
}

QAction* TfrmVexto::addAction(QMenu* menu, const char* name)
{
    // The action's caption starts as its object name until GetLanguage replaces it with the
    // translated text. Parenting the action to the window lets findChild and findChildren locate
    // it by that name.
    auto* a = new QAction(QString::fromLatin1(name), this);
    a->setObjectName(QLatin1String(name));
    menu->addAction(a);
    return a;
}

QToolButton* TfrmVexto::toolButton(const char* name, QWidget* parent, const QString& picture)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    // The icon is set only when a picture name is given. btnLRCSet is created without one and gets
    // its icon in LoadResourcePictures.
    if (!picture.isEmpty()) {
        b->setIcon(builtinPicture(picture));
        b->setIconSize(QSize(40, 40));
    }
    return b;
}

void TfrmVexto::buildMenus()
{
    const auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    menuFile = menu("menuFile");
    addAction(menuFile, "menuAddImageFile");
    addAction(menuFile, "menuAddAudioFile");
    menuFile->addSeparator();
    addAction(menuFile, "menuOpenFileLocation");
    addAction(menuFile, "menuOpenOutputFolder");
    menuFile->addSeparator();
    connect(addAction(menuFile, "menuExit"), &QAction::triggered, this, &TfrmVexto::menuExitClick);

    menuEdit = menu("menuEdit");
    addAction(menuEdit, "menuEditImage");
    addAction(menuEdit, "menuAddLRCFile");
    menuEdit->addSeparator();
    addAction(menuEdit, "menuRemoveSelected");
    addAction(menuEdit, "menuClearAll");
    addAction(menuEdit, "menuClearAllImages");
    addAction(menuEdit, "menuClearAllAudios");

    menuActions = menu("menuActions");
    addAction(menuActions, "menuStartConverter");
    addAction(menuActions, "menuStartPreview");
    menuActions->addSeparator();
    addAction(menuActions, "menuPause");
    addAction(menuActions, "menuResume");

    menuTemplate = menu("menuTemplate");
    auto* templates = new QActionGroup(this);
    // In an exclusive group, checking one template unchecks the others. Each action's data holds
    // the tag at the same index in kTemplateMenuTags, so that table needs at least kTemplateCount
    // entries.
    templates->setExclusive(true);
    for (int i = 0; i < album::kTemplateCount; ++i) {
        auto* a = new QAction(this);
        a->setObjectName(QStringLiteral("menuTemplate%1").arg(i));
        a->setCheckable(true);
        a->setData(album::kTemplateMenuTags[std::size_t(i)]);  // the template's tag
        templates->addAction(a);
        menuTemplate->addAction(a);
        // A single separator follows the first template item only.
        if (i == 0)
            menuTemplate->addSeparator();
    }

    menuHelp = menu("menuHelp");
    addAction(menuHelp, "menuHelpContent");
    addAction(menuHelp, "menuHomepage");
    menuCheckforupdates = addAction(menuHelp, "menuCheckforupdates");
    addAction(menuHelp, "menuShare");
    menuHelp->addSeparator();
    connect(addAction(menuHelp, "menuAbout"), &QAction::triggered, this, &TfrmVexto::menuAboutClick);

    for (QMenu* m : {menuFile, menuEdit, menuActions, menuTemplate, menuHelp})
        menuBar()->addMenu(m);

    // The list context menu is built after the menu bar. Its actions are window children too, so
    // the disabling loop below covers them as well.
    popupMenuList = menu("popupMenuList");
    for (const char* name : {"popupAddimage", "popupAddaudioFiles"})
        addAction(popupMenuList, name);
    popupMenuList->addSeparator();
    for (const char* name : {"popupMenuEdit", "popUpmenuLRC", "popmenuLyricsMaker"})
        addAction(popupMenuList, name);
    popupMenuList->addSeparator();
    for (const char* name : {"popupRemoveSeleted", "popupClearAll", "popupClearAllImages", "popupClearAllAudios"})
        addAction(popupMenuList, name);
    popupMenuList->addSeparator();
    for (const char* name : {"popupOpenFileLocation", "popupOpenFilePath"})
        addAction(popupMenuList, name);

    // Commands whose work is not part of this window yet stay disabled, so no click is lost.
    for (QAction* a : findChildren<QAction*>())
        if (!a->menu() && a->objectName() != QLatin1String("menuExit") && a->objectName() != QLatin1String("menuAbout"))
            a->setEnabled(false);
}

// Lays out the window as a banner with the tool bar on top, a body with the lists on the left and
// the preview column on the right, an output row below, and a status label in the status bar.
void TfrmVexto::buildWidgets()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PanelMain"));
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The banner with the tool bar drawn over it.
    ImageHF = new QLabel(central);
    ImageHF->setObjectName(QStringLiteral("ImageHF"));
    ImageHF->setScaledContents(true);
    ImageHF->setFixedHeight(78);
    // The banner picture is wider than small screens: it is scaled, never a minimum width.
    ImageHF->setMinimumWidth(1);
    // The tool bar layout is installed on the banner label itself, so the buttons are drawn over
    // the banner picture.
    auto* toolbar = new QHBoxLayout(ImageHF);
    toolbar->setContentsMargins(8, 2, 8, 2);
    toolbar->setSpacing(2);
    btnAddImageFile = toolButton("btnAddImageFile", ImageHF, QStringLiteral("TopAddImage"));
    btnAddAudioFile = toolButton("btnAddAudioFile", ImageHF, QStringLiteral("TopAddMusic"));
    btnEdit = toolButton("btnEdit", ImageHF, QStringLiteral("TopEdit"));
    btnRemoveSelected = toolButton("btnRemoveSelected", ImageHF, QStringLiteral("TopRemove"));
    btnTemplate = toolButton("btnTemplate", ImageHF, QStringLiteral("TopTemplate"));
    btnLRCSet = toolButton("btnLRCSet", ImageHF);
    btnLRCSet->setIconSize(QSize(40, 40));
    btnOptions = toolButton("btnOptions", ImageHF, QStringLiteral("TopOptions"));
    for (QToolButton* b :
         {btnAddImageFile, btnAddAudioFile, btnEdit, btnRemoveSelected, btnTemplate, btnLRCSet, btnOptions}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setEnabled(false);  // the enabling rule switches them on
        // The stretch placed before btnOptions pushes that button to the right end of the banner.
        if (b == btnOptions)
            toolbar->addStretch(1);
        toolbar->addWidget(b);
    }
    // White icons and captions on the banner: a hovered or pressed button is tinted, never
    // given the style's near-white box; the keyboard focus is a white frame.
    ImageHF->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; border: 1px solid transparent; border-radius: 4px; background: transparent;"
        " padding: 1px; }"
        " QToolButton:focus { border-color: white; }"
        " QToolButton:hover { background: rgba(255, 255, 255, 48); }"
        " QToolButton:pressed { background: rgba(0, 0, 0, 48); }"
        " QToolButton:disabled { color: #d8c8e8; background: transparent; }"));
    root->addWidget(ImageHF);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    body->setSpacing(8);
    root->addLayout(body, 1);

    // Both lists; the empty-list picture lies over them while they hold nothing.
    PanelList = new QWidget(central);
    PanelList->setObjectName(QStringLiteral("PanelList"));
    auto* lists = new QVBoxLayout(PanelList);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    pictureModel = new album::AlbumListModel(album::AlbumListModel::Kind::Pictures, this);
    musicModel = new album::AlbumListModel(album::AlbumListModel::Kind::Music, this);
    vsttree = listView("vsttree", pictureModel, PanelList);
    vsttree1 = listView("vsttree1", musicModel, PanelList);
    lists->addWidget(vsttree, 3);
    lists->addWidget(vsttree1, 2);
    // Only the first three columns are given widths. The headers set in GetLanguage cover four
    // columns, so the fourth keeps its default width.
    const int widths[] = {230, 60, 90};
    for (int c = 0; c < 3; ++c) {
        vsttree->setColumnWidth(c, widths[c]);
        vsttree1->setColumnWidth(c, widths[c]);
    }
    for (QTreeView* v : {vsttree, vsttree1}) {
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each view opens the same popup menu at the click point, which is mapped from viewport
        // coordinates to screen coordinates.
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, v](const QPoint& pos) { popupMenuList->popup(v->viewport()->mapToGlobal(pos)); });
    }
    // PanelFG is a child of PanelList but is not added to its layout, so its geometry comes only
    // from placePanelFG. The event filter on PanelFG handles drops onto it.
    PanelFG = new QWidget(PanelList);
    PanelFG->setObjectName(QStringLiteral("PanelFG"));
    PanelFG->setAutoFillBackground(true);
    PanelFG->setAcceptDrops(true);
    PanelFG->installEventFilter(this);
    auto* fg = new QVBoxLayout(PanelFG);
    fg->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(PanelFG);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(1, 1);  // the empty-list picture is cut, not the window widened
    Image1->setStyleSheet(QStringLiteral("background: #f6f4fa;"));
    fg->addWidget(Image1);
    // This filter on PanelList lets resizes and layout changes re-place PanelFG over the lists.
    PanelList->installEventFilter(this);
    body->addWidget(PanelList, 1);

    // The preview of the selected picture with the picture tools, and the two run buttons.
    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    gbPreview = new QGroupBox(central);
    gbPreview->setObjectName(QStringLiteral("gbPreview"));
    auto* preview = new QVBoxLayout(gbPreview);
    auto* box = new QWidget(gbPreview);
    box->setObjectName(QStringLiteral("PanelPreview"));
    box->setFixedSize(250, 186);
    box->setStyleSheet(QStringLiteral("#PanelPreview { background: #20202a; }"));
    // ImagePreview and ImageBuffer share the same geometry inside the box. ImagePreviewProgress
    // shows one and hides the other, so the busy picture replaces the preview while a picture is
    // being prepared.
    ImagePreview = new QLabel(box);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->setGeometry(0, 0, 250, 186);
    ImagePreview->setAlignment(Qt::AlignCenter);
    ImageBuffer = new QLabel(box);
    ImageBuffer->setObjectName(QStringLiteral("ImageBuffer"));
    ImageBuffer->setGeometry(0, 0, 250, 186);
    ImageBuffer->setAlignment(Qt::AlignCenter);
    ImageBuffer->setPixmap(builtinPicture(QStringLiteral("Busyimage")));
    preview->addWidget(box, 0, Qt::AlignHCenter);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    btnTurnRigth90 = toolButton("btnTurnRigth90", gbPreview);
    btnTurnRigth270 = toolButton("btnTurnRigth270", gbPreview);
    btnTurnRigth180 = toolButton("btnTurnRigth180", gbPreview);
    btnHoriFlip = toolButton("btnHoriFlip", gbPreview);
    btnVertFlip = toolButton("btnVertFlip", gbPreview);
    btnAddText = toolButton("btnAddText", gbPreview);
    btnAddEdge = toolButton("btnAddEdge", gbPreview);
    for (QToolButton* b : {btnTurnRigth90, btnTurnRigth270, btnTurnRigth180, btnHoriFlip, btnVertFlip, btnAddText,
                           btnAddEdge}) {
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setEnabled(false);  // until a picture is selected
        tools->addWidget(b);
    }
    tools->addStretch(1);
    preview->addLayout(tools);
    side->addWidget(gbPreview);
    PanelAdd = new QWidget(central);
    PanelAdd->setObjectName(QStringLiteral("PanelAdd"));
    auto* adding = new QVBoxLayout(PanelAdd);
    adding->setContentsMargins(0, 0, 0, 0);
    lblAdd = new QLabel(PanelAdd);
    lblAdd->setObjectName(QStringLiteral("lblAdd"));
    lblAdd->setMaximumWidth(270);
    GaugeAdd = new QProgressBar(PanelAdd);
    GaugeAdd->setObjectName(QStringLiteral("GaugeAdd"));
    btnCancelAdd = new QPushButton(PanelAdd);
    btnCancelAdd->setObjectName(QStringLiteral("btnCancelAdd"));
    // The Cancel button only sets CancelAdd. FormCloseQuery sets the same flag when it puts a
    // close off.
    connect(btnCancelAdd, &QPushButton::clicked, this, [this] { CancelAdd = true; });
    adding->addWidget(lblAdd);
    adding->addWidget(GaugeAdd);
    adding->addWidget(btnCancelAdd, 0, Qt::AlignRight);
    PanelAdd->hide();
    side->addWidget(PanelAdd);
    side->addStretch(1);
    auto* run = new QHBoxLayout;
    btnStartPreview = toolButton("btnStartPreview", central, QStringLiteral("TopPreview"));
    btnStartConvert = toolButton("btnStartConvert", central, QStringLiteral("TopStart"));
    for (QToolButton* b : {btnStartPreview, btnStartConvert}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumHeight(52);
        b->setEnabled(false);  // until the lists hold something
        run->addWidget(b, 1);
    }
    side->addLayout(run);
    PanelAD = new QWidget(central);
    PanelAD->setObjectName(QStringLiteral("PanelAD"));
    side->addWidget(PanelAD);
    body->addLayout(side);

    // Output row: profile and output folder.
    auto* output = new QVBoxLayout;
    output->setContentsMargins(8, 4, 8, 8);
    auto* profileRow = new QHBoxLayout;
    profileRow->setSpacing(3);
    lblProfile = new QLabel(central);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    cbxProfile = new QComboBox(central);
    cbxProfile->setObjectName(QStringLiteral("cbxProfile"));
    cbxProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    btnSettings = new QPushButton(central);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    profileRow->addWidget(lblProfile);
    profileRow->addWidget(cbxProfile, 1);
    profileRow->addSpacing(6);
    profileRow->addWidget(btnSettings);
    output->addLayout(profileRow);
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(3);
    lblOutputForder = new QLabel(central);
    lblOutputForder->setObjectName(QStringLiteral("lblOutputForder"));
    edtOutput = new QLineEdit(central);
    edtOutput->setObjectName(QStringLiteral("edtOutput"));
    edtOutput->setReadOnly(true);
    btnOpen = new QPushButton(central);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    folderRow->addWidget(lblOutputForder);
    folderRow->addWidget(edtOutput, 1);
    folderRow->addSpacing(6);
    folderRow->addWidget(btnOpen);
    btnShare = new QPushButton(central);
    btnShare->setObjectName(QStringLiteral("btnShare"));
    folderRow->addWidget(btnShare);
    output->addLayout(folderRow);
    root->addLayout(output);
    // The signal is connected once here. fillProfileCombo blocks it while it refills the combo.
    connect(cbxProfile, &QComboBox::currentIndexChanged, this, &TfrmVexto::cbxProfileChange);

    // Connected after all the list widgets and buttons exist.
    connectListCommands();

    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusBar()->addWidget(StatusPanel, 1);
}

// The order of steps matters. ProgramFolder must be set before the language file is read, and the
// language must be loaded before Init, because Init names the default output folder with
// albumText. Init must run before fillProfileCombo, because it reads Profiles and ProfileIndex.
void TfrmVexto::FormCreate()
{
    PrepareLyricDrawing();
    ProgramFolder = env_.programFolder;
    album::LoadLanguageFile(ProgramFolder + QStringLiteral("Languages/") + QLatin1String(album::kLanguageFileName));
    SettingsFile = env_.dataFolder + QLatin1String(album::kSettingsFileName);
    settings_ = std::make_unique<album::AlbumSettings>(SettingsFile);
    GetLanguage();
    Converting = false;

    // The edited-picture cache lives in the private data folder.
    TempFolder = env_.dataFolder + QStringLiteral("Temp/");
    // The Temp folder is created before anything is stored in it. mkpath also succeeds when the
    // folder already exists.
    QDir().mkpath(TempFolder);
    PictureListFile = env_.dataFolder + QLatin1String(album::kPictureListFileName);
    MusicListFile = env_.dataFolder + QLatin1String(album::kMusicListFileName);

    Init();
    LoadResourcePictures();

    ImagePreview->hide();
    ImageBuffer->hide();
    PicIdCount = 0;
    MusicIdCount = 0;

    // No application display name: the platform would add it to every title, which names the
    // program already.
    setWindowTitle(kApplicationTitle);

    AudioDuration = 0;
    // A processor count of zero or less is raised to 1.
    CPUCount = std::max(1, env_.processorCount);

    menuCheckforupdates->setVisible(false);
    bindWeb();
    TimerAfterDone = new QTimer(this);
    TimerAfterDone->setObjectName(QStringLiteral("TimerAfterDone"));
    TimerAfterDone->setSingleShot(true);
    // Single shot with a 1 ms interval, so TimerAfterDoneTimer runs once, from the event loop,
    // after whatever started the timer has returned.
    TimerAfterDone->setInterval(1);
    connect(TimerAfterDone, &QTimer::timeout, this, &TfrmVexto::TimerAfterDoneTimer);
    setAction("menuPause", false);
    setAction("menuResume", false);
    PanelAD->hide();
    // At startup both lists are empty, so this shows the empty-list picture over them.
    placePanelFG();
    fillProfileCombo();
    bindSettingsAndShare();
    HeaderDuration = 0;
    TrailerDuration = 0;
    AudioStartOffset = 0;
}

void TfrmVexto::Init()
{
    // Damaged settings are kept aside, so every value written later reaches a sound file.
    settings_->keepDamagedAside();
    settings_->createIfMissing();
    // The default output folder is created before the options are read, so the folder exists
    // whenever the options fall back to it.
    album::AlbumDefaults defaults;
    defaults.programFolder = ProgramFolder;
    defaults.defaultOutputFolder = album::defaultAlbumOutputFolder(env_.documentsFolder, albumText("Main", "Output"));
    QDir().mkpath(defaults.defaultOutputFolder);
    Options = settings_->readOptions(defaults);
    edtOutput->setText(Options.OutputPath);
    ProfileIndex = Options.ProfileIndex;
    checkTemplateItem(Options.Template);

    // The profile table is read with the scramble key from common::ProfileScrambleKey. The edits
    // made in Settings are then applied to it, checked against the stored ProfileVersion.
    Profiles = album::readProfileTable(ProgramFolder + QLatin1String(album::kProfileTableFileName),
                                       common::ProfileScrambleKey());
    settings_->applyProfileEdits(Profiles, Options.ProfileVersion);
}

// Refills the combo with one entry per profile row: the shown title as the text and the caption as
// the tooltip. It then selects ProfileIndex and sets Profile to match.
void TfrmVexto::fillProfileCombo()
{
    const album::ProfileCaptionLabels labels{albumText("Main", "Resolution"), albumText("Main", "VideoEncoder"),
                                             albumText("Main", "FrameRate"), albumText("Main", "AudioEncoder"),
                                             album::fixedAlbumTexts().Automatic};
    // Without the blocker, clear() would emit currentIndexChanged with -1, and cbxProfileChange
    // would overwrite ProfileIndex before it is used below. setCurrentIndex is blocked too, so
    // Profile is set by hand at the end.
    const QSignalBlocker block(cbxProfile);
    cbxProfile->clear();
    for (int row = 0; row < Profiles.count(); ++row) {
        const QString& line = Profiles.current[row];
        // A line Settings has changed shows the chosen values, now and after a restart.
        const QString title = album::profileShownTitle(line, Profiles.shipped.value(row), labels.automatic);
        cbxProfile->addItem(title);
        QString caption = album::profileComboCaption(line, labels, title);
        // Each "\n\r" pair becomes "\n". Example: "a\n\rb" shows as two lines, "a" and "b".
        caption.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
        cbxProfile->setItemData(cbxProfile->count() - 1, caption, Qt::ToolTipRole);
    }
    // A stored row the table no longer has selects the first profile.
    if (ProfileIndex < 0 || ProfileIndex >= Profiles.count())
        ProfileIndex = Profiles.count() > 0 ? 0 : -1;
    cbxProfile->setCurrentIndex(ProfileIndex);
    Profile = ProfileIndex >= 0 ? Profiles.current[ProfileIndex] : QString();
}

void TfrmVexto::cbxProfileChange()
{
    ProfileIndex = cbxProfile->currentIndex();
    // currentIndex() is -1 for an empty combo. The bounds check then gives an empty Profile
    // instead of reading past the table.
    Profile = ProfileIndex >= 0 && ProfileIndex < Profiles.count() ? Profiles.current[ProfileIndex] : QString();
}

// Sets every visible text from the loaded language file. A menu command and its popup counterpart
// share a caption, and the set lambda silently skips any name that has no action.
void TfrmVexto::GetLanguage()
{
    const auto text = [](const char* section, const char* key) {
        return albumText(QLatin1String(section), QLatin1String(key));
    };
    const auto set = [this](const char* name, const QString& caption) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setText(caption);
    };
    menuFile->setTitle(padded(text("Menu", "File")));
    menuEdit->setTitle(padded(text("Menu", "Edit")));
    menuActions->setTitle(padded(text("Menu", "Actions")));
    menuHelp->setTitle(padded(text("Menu", "Help")));
    for (const char* n : {"menuAddImageFile", "popupAddimage"})
        set(n, text("Menu", "AddImageFile"));
    for (const char* n : {"menuAddAudioFile", "popupAddaudioFiles"})
        set(n, text("Menu", "AddAudioFile"));
    for (const char* n : {"menuOpenFileLocation", "popupOpenFileLocation"})
        set(n, text("Menu", "OpenFileLocation"));
    for (const char* n : {"menuOpenOutputFolder", "popupOpenFilePath"})
        set(n, text("Menu", "OpenOutputFolder"));
    set("menuExit", text("Menu", "Exit"));
    for (const char* n : {"menuEditImage", "popupMenuEdit"})
        set(n, text("ToolBar", "EditImage") + QStringLiteral("(&E)"));
    for (const char* n : {"menuRemoveSelected", "popupRemoveSeleted"})
        set(n, text("Menu", "RemoveSelected"));
    for (const char* n : {"menuClearAll", "popupClearAll"})
        set(n, text("Menu", "ClearAll"));
    for (const char* n : {"menuClearAllImages", "popupClearAllImages"})
        set(n, text("Menu", "ClearAllImages"));
    for (const char* n : {"menuClearAllAudios", "popupClearAllAudios"})
        set(n, text("Menu", "ClearAllAudios"));
    set("menuStartConverter", text("Menu", "StartConverter"));
    set("menuStartPreview", text("Menu", "StartPreview"));
    set("menuPause", text("Menu", "Pause"));
    set("menuResume", text("Menu", "Resume"));
    set("popmenuLyricsMaker", text("LRC", "Make"));
    set("menuHelpContent", text("Menu", "HelpContent"));
    set("menuHomepage", text("Menu", "Homepage"));
    set("menuCheckforupdates", text("Menu", "Checkforupdates"));
    set("menuAbout", text("Menu", "About"));
    for (const char* n : {"popUpmenuLRC", "menuAddLRCFile"})
        set(n, text("ToolBar", "LRCSet") + QStringLiteral("(&L)"));

    const album::FixedAlbumTexts& fixed = album::fixedAlbumTexts();
    menuTemplate->setTitle(fixed.TemplateMenu);
    // The loop follows the number of template names. Any name past the last template action finds
    // no action and is skipped.
    for (int i = 0; i < fixed.TemplateNames.size(); ++i)
        set(QStringLiteral("menuTemplate%1").arg(i).toLatin1().constData(), fixed.TemplateNames[i]);
    btnTemplate->setText(fixed.TemplateButton);
    btnTemplate->setToolTip(hintText(fixed.TemplateButtonHintTitle, fixed.TemplateButtonHint));

    // Each tooltip's bold title is the caption set on the line before, so the two always match.
    const auto button = [&](QToolButton* b, const char* captionKey, const char* hintSection, const char* hintKey) {
        b->setText(text("ToolBar", captionKey));
        b->setToolTip(hintText(b->text(), text(hintSection, hintKey)));
    };
    button(btnAddImageFile, "AddImageFile", "ToolBar", "AddImageFileHint");
    button(btnAddAudioFile, "AddAudioFile", "ToolBar", "AddAudioFileHint");
    button(btnEdit, "EditImage", "ToolBar", "EditImageHint1");
    button(btnRemoveSelected, "RemoveSelected", "ToolBar", "RemoveSelectedHint");
    button(btnOptions, "Options", "ToolBar", "OptionsHint");
    button(btnStartPreview, "StartPreview", "Menu", "SPHint");
    button(btnStartConvert, "StartConvert", "Menu", "SCHint1");
    button(btnLRCSet, "LRCSet", "ToolBar", "LRCSetHint");

    // Header keys are Columns00 to Columns03 for the pictures and Columns10 to Columns13 for the
    // music.
    for (int c = 0; c < 4; ++c) {
        pictureModel->setHeaderData(c, Qt::Horizontal, text("List", QStringLiteral("Columns0%1").arg(c).toLatin1()));
        musicModel->setHeaderData(c, Qt::Horizontal, text("List", QStringLiteral("Columns1%1").arg(c).toLatin1()));
    }
    vsttree->setToolTip(text("List", "DrapHint"));
    vsttree1->setToolTip(text("List", "DrapHint"));

    StatusPanel->setText(text("Status", "Ready"));
    gbPreview->setTitle(text("Main", "Preview"));
    btnCancelAdd->setText(text("Main", "Cancel"));
    btnSettings->setText(text("Main", "Settings"));
    btnShare->setText(album::fixedAlbumTexts().Share);
    set("menuShare", album::fixedAlbumTexts().Share);
    lblProfile->setText(text("Selectfrm", "Formats"));
    lblOutputForder->setText(text("Main", "OutputFolder"));
    btnOpen->setText(text("Main", "OPen"));
    btnVertFlip->setToolTip(text("Editfrm", "Vertical"));
    btnHoriFlip->setToolTip(text("Editfrm", "Horizontal"));
    btnTurnRigth90->setToolTip(text("Editfrm", "TurnRight"));
    btnTurnRigth270->setToolTip(text("Editfrm", "TurnLeft"));
    btnTurnRigth180->setToolTip(text("Editfrm", "180"));
    btnAddText->setToolTip(text("Editfrm", "AddTextHint"));
    btnAddEdge->setToolTip(text("Editfrm", "AddEdgeHint"));
}

void TfrmVexto::LoadResourcePictures()
{
    ImageHF->setPixmap(builtinPicture(QStringLiteral("HFimage")));
    Image1->setPixmap(builtinPicture(QStringLiteral("FGimage")));

    spPngImageListTurnRigth.clear();
    // Btn1image to Btn7image are loaded in order, and entry i goes to the i-th button of the turn
    // array below, so both lists must keep the same order.
    for (int i = 1; i <= 7; ++i)
        spPngImageListTurnRigth << builtinPicture(QStringLiteral("Btn%1image").arg(i));
    QToolButton* const turn[] = {btnTurnRigth90, btnTurnRigth270, btnTurnRigth180, btnHoriFlip, btnVertFlip,
                                 btnAddText, btnAddEdge};
    for (int i = 0; i < 7; ++i)
        turn[i]->setIcon(spPngImageListTurnRigth[i]);

    spPngImageListTopButton = {builtinPicture(QStringLiteral("TopAddImage")), builtinPicture(QStringLiteral("TopAddMusic")),
                               builtinPicture(QStringLiteral("TopEdit")), builtinPicture(QStringLiteral("TopRemove")),
                               builtinPicture(QStringLiteral("TopOptions")),
                               builtinPicture(QStringLiteral("BtnLyricsImage40"))};
    btnLRCSet->setIcon(spPngImageListTopButton[5]);

    // The list starts with ten null pixmaps. Only entries 7 and 9 are filled.
    spPngImageListMenu = QList<QPixmap>(10);
    spPngImageListMenu[7] = builtinPicture(QStringLiteral("BtnLyricsImage16"));
    spPngImageListMenu[9] = builtinPicture(QStringLiteral("LRCMakerimage"));
    for (const char* n : {"menuAddLRCFile", "popUpmenuLRC"})
        findChild<QAction*>(QLatin1String(n))->setIcon(spPngImageListMenu[7]);
    findChild<QAction*>(QStringLiteral("popmenuLyricsMaker"))->setIcon(spPngImageListMenu[9]);
}


bool TfrmVexto::listsHaveItems() const
{
    return pictureModel->rowCount() > 0 || musicModel->rowCount() > 0;
}

// The hover repair runs on every activation. The queued FormActivate runs only on the first,
// guarded by activated_.
bool TfrmVexto::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // A dialog that opened from a tool bar button took the mouse away without a leave:
        // the button would stay highlighted.
        for (QToolButton* b : ImageHF->findChildren<QToolButton*>()) {
            // A button counts as stuck when Qt still marks it as under the mouse but the cursor
            // lies outside its rectangle. Clearing the attribute and sending a Leave resets the
            // hover style.
            if (b->underMouse() && !b->rect().contains(b->mapFromGlobal(QCursor::pos()))) {
                b->setAttribute(Qt::WA_UnderMouse, false);
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(b, &leave);
                b->update();
            }
        }
    }
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        // Questions of the first activation open once the activation itself is over.
        QMetaObject::invokeMethod(this, &TfrmVexto::FormActivate, Qt::QueuedConnection);
    }
    return QMainWindow::event(e);
}

// Drag and drop events on PanelFG are consumed here by returning true, so they never reach the
// default handling.
bool TfrmVexto::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PanelList && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
        placePanelFG();
    // Files dropped on the empty-list picture join the lists as dropped on the lists.
    if (watched == PanelFG && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
        auto* drag = static_cast<QDragMoveEvent*>(e);
        // A drag is accepted only when it carries URLs and neither a conversion nor a long loop is
        // running. Otherwise the cursor shows the drop is refused.
        if (drag->mimeData()->hasUrls() && !Converting && !inLongLoop()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    if (watched == PanelFG && e->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(e);
        const QStringList paths = common::localFilesFromUrls(drop->mimeData()->urls());
        drop->setDropAction(Qt::CopyAction);
        // The drop itself is always accepted. The files are added only when no conversion or long
        // loop is running, so a drop at the wrong moment is ignored.
        drop->accept();
        if (!Converting && !inLongLoop())
            AddDroppedFiles(paths);
        return true;
    }
    if (watched == ImagePreview && e->type() == QEvent::MouseButtonDblClick) {
        // A double click on the preview opens the editor at page 0, just as the Edit button does.
        EditImages(0);
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

// PanelFG covers the picture list's width plus one pixel, and the two lists' heights together.
// Because the lists layout has no spacing, this covers both lists. Example: lists 380 and 250
// pixels tall give a panel 630 pixels tall.
void TfrmVexto::placePanelFG()
{
    // The empty-list picture lies exactly over both lists and shows while they are empty.
    PanelFG->setGeometry(vsttree->x(), vsttree->y(), vsttree->width() + 1, vsttree->height() + vsttree1->height());
    PanelFG->setVisible(!listsHaveItems());
    // Raising the panel keeps it above both list views, which are its siblings inside PanelList.
    PanelFG->raise();
}

// Builds the list memory from whether the list files exist and from three stored options, and lets
// decideFirstActivation choose. The choice is the welcome hint, a silent reload or deletion, or a
// question to the user.
void TfrmVexto::FormActivate()
{
    album::ListMemory memory;
    memory.pictureListExists = QFile::exists(PictureListFile);
    memory.musicListExists = QFile::exists(MusicListFile);
    memory.autoSaveLoadList = Options.AutoSaveLoadList;
    memory.autoSaveLoadListNeverStored = Options.AutoSaveLoadListNeverStored;
    memory.nonNormalExit = Options.NonNormalExit;
    const album::FirstActivation decision = album::decideFirstActivation(memory);

    if (decision.showWelcome) {
        ShowHintDialog(album::welcomeHintTitle(kApplicationTitle), album::welcomeHintText(), QStringLiteral("Hint"),
                       QStringLiteral("Welcome"));
    } else {
        bool reload = decision.reload;
        // The question is asked only when the environment provides askYesNoToAll. Without it, the
        // decision's own reload value stands.
        if (decision.ask && env_.askYesNoToAll) {
            const album::LoadListOutcome outcome = album::applyLoadListAnswer(
                loadListAnswer(env_.askYesNoToAll(albumText("Dialog", "LoadList"), kApplicationTitle)));
            reload = outcome.reload;
            // The answer is written to the settings only when the outcome asks for it. Clearing
            // NeverStored then stops the next start from treating the choice as never made.
            if (outcome.storeAutoSaveLoadList) {
                Options.AutoSaveLoadList = *outcome.storeAutoSaveLoadList;
                Options.AutoSaveLoadListNeverStored = false;
                settings_->SaveOptionsToINI(QStringLiteral("AutoSaveLoadList"), Options.AutoSaveLoadList ? 1 : 0);
            }
        }
        if (reload)
            LoadListFiles();
        else
            deleteListFiles();
    }

    // The small-screen text has the built-in English text passed along with it.
    if (album::screenTooSmall(screenHeight()) && env_.showMessage)
        env_.showMessage(album::smallScreenText(albumText("Dialog", "SmallScreen"),
                                                album::AlbumTextTable::englishDefault("Dialog", "SmallScreen")),
                         kApplicationTitle, true);
}

int TfrmVexto::screenHeight() const
{
    // Unknown (0) warns nobody.
    const int h = env_.screenHeight ? env_.screenHeight(*this) : 0;
    return h > 0 ? h : album::kSmallScreenHeight;
}

void TfrmVexto::deleteListFiles()
{
    QFile::remove(PictureListFile);
    QFile::remove(MusicListFile);
}

void TfrmVexto::WMActivateMe()
{
    activateWindow();
    raise();
    // The window is shown again only while a progress window exists.
    if (frmProgress)
        show();
}

void TfrmVexto::menuExitClick()
{
    close();
}

void TfrmVexto::menuAboutClick()
{
    TSplashForm about(this);
    about.showAsAbout(this);
}

// Stage 0 disables the lists and swaps the preview for the busy picture. Stage 2 swaps them back
// and returns focus to the picture list. Any other stage changes nothing.
void TfrmVexto::ImagePreviewProgress(int stage)
{
    if (stage == 0) {
        PanelList->setEnabled(false);
        ImagePreview->hide();
        ImageBuffer->show();
        // repaint(), not update(), so the busy picture is drawn at once, before the caller's work
        // begins.
        ImageBuffer->repaint();
    } else if (stage == 2) {
        PanelList->setEnabled(true);
        ImagePreview->show();
        ImageBuffer->hide();
        ImagePreview->repaint();
        vsttree->setFocus();
    }
}

// Returns whether the window may close. When it may, the lists, temporary pictures and options are
// saved or cleaned up first.
bool TfrmVexto::FormCloseQuery()
{
    // A loop that adds files or loads a list still uses the lists: end it first, close after.
    if (inLongLoop()) {
        CancelAdd = true;
        closeAfterLoop_ = true;
        // closeAfterLoop_ makes longLoopEnded close the window again once the last loop finishes.
        return false;
    }
    // During a conversion, the window closes only if askYesNo exists and the user answers yes. A
    // missing askYesNo keeps the window open.
    if (Converting && !(env_.askYesNo && env_.askYesNo(albumText("Dialog", "StopCurConver"), kApplicationTitle)))
        return false;

    // A background save of the lists ends before the files are touched again.
    AutoSaveList_.join();
    // The old list files are always removed first. They are written again only when
    // saveListsOnClose says so, so lists that are not wanted do not survive the close.
    deleteListFiles();
    if (album::saveListsOnClose(listsHaveItems(), Options.AutoSaveLoadList, Options.AutoSaveLoadListNeverStored)) {
        // The window hides before the lists are saved, so it disappears while the files are
        // written.
        hide();
        SaveListFiles();
    }
    album::DeleteTempPictures(TempFolder);
    // Clearing NonNormalExit, in memory and in the settings, marks this run as closed normally for
    // decideFirstActivation at the next start.
    Options.NonNormalExit = false;
    settings_->SaveOptionsToINI(QStringLiteral("NonNormalExit"), 0);
    stopRun();

    FBitmap = FSource = FDestination = FTarget = OringeSource = QImage();
    HeaderBitmap = TrailerBitmap = BackgroundBitmap = QImage();
    FrameImage.reset();

    // The profile row is saved only when one is selected. An empty combo keeps the stored value.
    if (cbxProfile->currentIndex() >= 0)
        settings_->SaveOptionsToINI(QStringLiteral("ProfileIndex"), cbxProfile->currentIndex());
    return true;
}

void TfrmVexto::longLoopEnded()
{
    // Does nothing unless a close was put off while a loop ran.
    if (!closeAfterLoop_)
        return;
    closeAfterLoop_ = false;
    // CancelAdd is cleared so that a later add loop is not cancelled at once.
    CancelAdd = false;
    // A zero-delay shot lets the ending loop return fully before close() runs FormCloseQuery
    // again.
    QTimer::singleShot(0, this, &QWidget::close);
}

void TfrmVexto::closeEvent(QCloseEvent* e)
{
    // A close that FormCloseQuery refuses is ignored, and the window stays open.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    e->accept();
}

// The hint window with its do-not-show-again box; a ticked box is remembered in [Hint].
void TfrmVexto::ShowHintDialog(const QString& caption, const QString& text, const QString& section,
                               const QString& key)
{
    // Only the "Hint" section is handled, compared without regard to case. Any other section, or a
    // key already dismissed, shows nothing.
    if (section.compare(QLatin1String("Hint"), Qt::CaseInsensitive) != 0 || settings_->hintDismissed(key))
        return;
    // The key is stored as dismissed only when showHint exists and returns true.
    if (env_.showHint && env_.showHint(caption, text))
        settings_->setHintDismissed(key);
}

// The lyric lines and the text format of the lyric drawing are set up here.
void TfrmVexto::PrepareLyricDrawing() {}

}  // namespace vexapro
