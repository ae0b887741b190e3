#pragma once
// Quorvid's main window: creation in its fixed order (folders, UI texts, settings, log,
// profiles, menus), the first activation, the single-instance activation and the close.

#include "apps/quorvid/QuorvidEnvironment.h"
#include "converter/queue/ConverterSettings.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/EditDefaults.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QToolButton;
class QTreeView;

namespace media {
class Logger;
}

namespace quorvid {

class PictureButton;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr char kWindowClass[] = "Norvel_Brix_Class";

    explicit TfrmMain(QuorvidEnvironment env, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Creation steps, in the order FormCreate runs them.
    void FormCreate();
    void InitInterface();
    void Initialize();
    void UpdateLanguage();
    // First activation only.
    void FormActivate();
    // False refuses the close.
    bool FormCloseQuery();
    // A later start asked for this window.
    void WMActivateMe();

    // Deletes the scripts and subtitle copies of the temp folder; always true.
    bool DeleteTempFile();

    // Program-wide values.
    QString WinBit;
    QString ProgramFolder;
    QString TempFolder;
    QString SettingsFile;
    QString OSVersionText;
    int ListID = 0;
    bool Converting = false;
    bool PreviewOpenning = false;
    bool CanMerge = false;
    int CPUThreadsCount = 1;
    bool UpdateDownloaded = false;  // set by the update download
    converter::ConverterOptions Options;
    converter::TEditDefaults EditDefaults;

    const QuorvidEnvironment& environment() const { return env_; }
    const converter::ConverterSettings& settings() const { return *settings_; }
    QString logFileName() const { return logFileName_; }
    QString convertedLogFileName() const { return env_.dataFolder + QStringLiteral("Converter.Log"); }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildMenus();
    void buildWidgets();
    void applyTexts(const converter::UiTextTable& t);
    QAction* addAction(QMenu* menu, const char* name, const QString& text = {});
    void chooseTempFolder();
    void openFirstRunPage();
    void openEncoderLog();
    void exportEncoderLog();
    void writeChosenProfiles();
    void runDownloadedUpdate();
    void setAfterDoneChecked(int index);

    // Call points of work that other parts of the converter add.
    void StartCodecRegistration();    // codec-registration thread
    void RegisterVideoFilters();      // "nativeeq", "nativehue" and rotate
    void GetProfileItems();           // profile data file into the combos and the grid
    void StartAdvertisementDownload();  // advertisement banner thread
    void TimerUpdateTimer();          // silent update check
    void LoadDVDLibrary();            // DVD library
    void AddDVDSourceMenuItems();     // DVD source entries of the three menus
    void StopAllEncoders();           // stop every slot encoder, waiting
    void DropFiles(const QStringList& files);  // files dropped on the list

    QuorvidEnvironment env_;
    std::unique_ptr<converter::ConverterSettings> settings_;
    media::Logger* FFLogger1 = nullptr;
    QString logFileName_;
    bool activated_ = false;

public:
    // Controls named as the rest of the converter knows them.
    QMenu* MainMenuFile = nullptr;
    QMenu* MainMenuEdit = nullptr;
    QMenu* MainMenuActions = nullptr;
    QMenu* MainMenuHelp = nullptr;
    QMenu* menuAfterDone = nullptr;
    QActionGroup* afterDoneGroup = nullptr;
    QMenu* popupMenuAdd = nullptr;
    QMenu* popupMenuMerge = nullptr;
    QMenu* spSkinPopupMenu1 = nullptr;
    QMenu* pupmenuMerge = nullptr;
    QMenu* popupAutoCropPad = nullptr;
    QMenu* subtitleMenu = nullptr;
    QMenu* snapshotMenu = nullptr;
    QMenu* stopMenu = nullptr;
    QMenu* toolsMenu = nullptr;

    QLabel* TntImage1 = nullptr;
    PictureButton* btnAdd = nullptr;
    PictureButton* btnAddDown = nullptr;
    PictureButton* btnRemove = nullptr;
    PictureButton* btnEdit = nullptr;
    PictureButton* btnMerge = nullptr;
    PictureButton* btnMergeDown = nullptr;
    PictureButton* btnOptions = nullptr;
    PictureButton* btnStart = nullptr;
    PictureButton* btnPauseResume = nullptr;
    PictureButton* btnStop = nullptr;
    QToolButton* btnStop1 = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* spSkinMenuButton1 = nullptr;

    QWidget* PanelFGimage = nullptr;
    QLabel* Image1 = nullptr;
    QTreeView* vsttree = nullptr;
    QStandardItemModel* placeholderModel = nullptr;
    QCheckBox* chkAll = nullptr;

    QWidget* PanelProfile = nullptr;
    QLabel* lblProfile = nullptr;
    QComboBox* cbxProfile1 = nullptr;
    QComboBox* cbxProfile2 = nullptr;
    QPushButton* btnSettings = nullptr;
    QLabel* lblOutput = nullptr;
    QLineEdit* edOutPath = nullptr;
    QPushButton* btnOpenFolder = nullptr;
    QLabel* lblAudio = nullptr;
    QComboBox* cboAudio = nullptr;
    QLabel* lblSubtitle = nullptr;
    QToolButton* btnAddSubtitieFile = nullptr;
    QComboBox* cboSubtitle = nullptr;
    QCheckBox* chkDeinterlace = nullptr;

    QGroupBox* gbPreview = nullptr;
    QLabel* ImagePreview = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnStopPlay = nullptr;
    QToolButton* btnSnapShot = nullptr;
    QToolButton* btnSnapshotFolder = nullptr;
    QGroupBox* gbFramePreview = nullptr;
    QCheckBox* chbRealtimePreview = nullptr;
    QLabel* ImageBanner = nullptr;

    QList<QPixmap> spPngImageListAddMerge;
    QList<QPixmap> spPngImageListTopButtons;
    QList<QPixmap> spPngImageListTopButton;
    QList<QPixmap> spPngImageListStart;
    QList<QPixmap> spPngImageListPRS;

    QTimer* TimerUpdate = nullptr;
};

}  // namespace quorvid
