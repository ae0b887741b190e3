#pragma once
// Quorvid's main window: creation in its fixed order (folders, UI texts, settings, log,
// profiles, menus), the first activation, the single-instance activation and the close.

#include "apps/quorvid/QuorvidEnvironment.h"
#include "converter/queue/ConverterSettings.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/model/EditDefaults.h"
#include "converter/queue/model/TaskTree.h"
#include "converter/queue/options/InputPaths.h"
#include "converter/queue/preview/PreviewSubtitles.h"
#include "converter/queue/run/ConversionRun.h"
#include "converter/queue/run/EndOfRun.h"
#include "converter/queue/run/TaskOutcome.h"
#include "converter/queue/scripts/ScriptFiles.h"
#include "converter/queue/scripts/SubtitleCopies.h"
#include "converter/queue/setup/RejectedList.h"
#include "converter/queue/sources/AddFileWindow.h"
#include "converter/queue/sources/AudioTrackChoice.h"
#include "converter/queue/profiles/ProfileComponents.h"
#include "converter/queue/update/AdvertBanner.h"
#include "converter/queue/view/ControlRules.h"
#include "converter/queue/windows/ProgressFrm.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <mutex>
#include <map>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMovie;
class QPushButton;
class QThread;
class QSlider;
class QStackedLayout;
class QVBoxLayout;
class QTimer;
class QToolButton;
class QTreeView;

namespace media {
class Logger;
class TFFEncoder;
class TFFPlayer;
enum class TPlayState;
struct TPlayerFileInfo;
struct TProgressInfo;
struct TTerminateInfo;
}

namespace converter {
struct PreviewContext;
class AddFilesController;
class DvdSourceController;
class FileInfoController;
class AlbumMakerLauncher;
class ProfileCatalog;
class TaskListView;
class TfrmAddFile;
class TfrmProgress;
}

namespace converter::editing {
class TfrmOption;
}

namespace platform::ui {
class PictureButton;
}

namespace platform::net {
class NetWorker;
struct FetchedText;
}

namespace quorvid {

using platform::ui::PictureButton;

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
    // A later start asked for this window: shows it (also when it was hidden) and makes it
    // the active window. False once the window is closing.
    bool WMActivateMe();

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
    converter::ConverterOptions Options;
    converter::TEditDefaults EditDefaults;

    // The conversion run (btnStartClick asks first; StartConvertList starts).
    void btnStartClick();
    void StartConvertList();
    // Lowers the checked tasks' profile values above their inputs' (asking unless AutoOpt)
    // and sizes the scripts' memory limit; on the main thread, before any set-up.
    void AutoOptimizeList();
    int AVSMemoryMax = 64;  // megabytes for each input script of the run
    void btnPauseResumeClick();
    // Stop All; false when the user refused.
    bool menuMailnStopAllClick();
    void menuMainStopSelectedClick();
    // The progress window's tab of a task was closed (confirmed): stops that task.
    void StopTaskOfFile(const QString& outputFileName);
    void TimerFinishedTimer();
    void TimerAfterDoneTimer();
    void SetAfterConverterDone(int mode);
    void ConverterDone();

    // Main-window commands and control enabling.
    bool AddEnable(bool enable);
    bool EditEnable(bool enable);
    bool StartEnable(bool enable);
    bool StopEnable(bool enable);
    bool PauseEnable(bool enable);
    bool ClearEnable(bool enable);
    bool RemoveEnable(bool enable);
    bool StopSelectedEnable();
    // The Merge button, its arrow part and the popup item Merge.
    bool MergeEnable();
    bool CanMergeSelection();
    // Options, profile settings and the Help menu's entries: one rule for all of them.
    converter::WindowCommands WindowCommandsEnable();
    // The subtitle button's menu (MainFrmJoins.cpp): attach a subtitle file to the focused
    // task (then the editing dialog opens), detach it, hide a Matroska source's own subtitles.
    void PopUpMenuAddSubtitleFileClick();
    void PopUpMenuDeleteSubtitleClick();
    void popupMenuDisableIntSubClick(bool checked);
    // Merging and trimming (MainFrmJoins.cpp).
    void popupMenuMergeAllFilesClick();
    void popupMenuMergeTheSeletedFilesClick();
    int MergeCount = 0;
    void edOutPathButtonClick();
    void btnOpenFolderClick();
    // Help > Product Page: its address of the web settings in the desktop's browser.
    void menuProductPageClick();
    QUrl productPageAddress() const;
    QUrl helpPageAddress() const;
    QUrl supportPageAddress() const;
    void spSkinMenuButton1ShowTrackMenu();
    void popupMenuVexaClick();
    void cbxProfile2Change();
    // The profile editor on the focused task's profile (MainFrmSettings.cpp).
    void btnSettingsClick();
    // Where user profiles and profiles saved as default are written.
    QString userProfileFile() const;
    // An exception that reached the event loop (fromEncoder: the media engine's own).
    void ApplicationEventsException(const QString& message, bool fromEncoder);

    // The editing dialog on the focused task (MainFrmEdit.cpp).
    void btnEditClick();
    void EditVideoFileInList(converter::TaskNode* node);
    converter::editing::TfrmOption* optionDialog();

    // Preview player and snapshots (MainFrmPreview.cpp).
    void btnPlayClick();
    // Opens a source in the preview with what it draws on the shown picture.
    bool openPreview(const QString& fileName, const QString& subtitleDocument, bool paused,
                     const QString& inputOptions = {});
    void btnStopPlayClick();
    void StopPreview();
    void btnSnapShotClick();
    QString GetSaveImageFile();
    void pupmenuSeletimgfolderClick();
    void pupmenuOpenfolderClick();
    media::TFFPlayer* FFPlayer = nullptr;
    int64_t FDuration = 0;
    bool UserMove = false;
    bool PreviewOpened = false;
    bool PreviewStoped = false;
    QString PlayID;

    converter::TaskTree& taskTree() { return *tree_; }
    converter::TaskListView* taskList() const { return taskList_; }
    converter::ConversionRun* run() const { return run_.get(); }
    converter::AddFilesController* adder() const { return adder_; }
    converter::ProfileCatalog* catalog() const { return catalog_; }
    converter::TfrmProgress* progressWindow() const { return frmProgress_; }
    converter::AlbumMakerLauncher* albumMaker() const { return albumMaker_; }
    converter::FileInfoController* fileInfo() const { return fileInfo_; }
    converter::DvdSourceController* dvdSources() const { return dvd_; }

    // The template encoder's values copied to every slot encoder.
    bool PreviewOn = false;
    int ProgressInterval = 1000;
    converter::RunTimings RunTimings;
    converter::StoppedItems StoppedList;
    converter::RejectedList RejectedLines;
    converter::AfterDoneDecision LastDecision;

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
    void setAfterDoneChecked(int index);
    void buildRun();
    void bindList();
    std::unique_ptr<converter::SlotEncoder> createSlot(int slot);
    void buildTask(converter::SlotEncoder& slot, converter::TMyRec& rec, int slotIndex);
    // cboAudioChange for media files: the choice for every selected file, refusals shown after.
    void fileAudioChosen(int index);
    converter::AudioListTexts audioListTexts() const;
    void slotBeforeStart(int slot, converter::SlotEncoder& encoder);
    void slotStarted(int slot);
    void runEnded();
    void encoderTerminate(media::TFFEncoder* sender, const media::TTerminateInfo& info);
    // How a task of a slot ended, its unfinished output removed (every way a task ends).
    converter::TaskConclusion concludeTask(media::TFFEncoder& encoder, int taskIndex, bool finished,
                                           const QString& error, const converter::TMyRec& task);
    void setupFailed(converter::TaskNode* task, const QString& message);
    // Tells the user which tasks' profiles cannot convert their sources; false when none.
    bool reportProfileMismatches(const std::vector<converter::TaskNode*>& nodes);
    // Tells the user which tasks a profile put back on their first audio line, and why.
    void reportAudioRefusals(const QStringList& refusals);
    // The audio list (and a DVD title's panel) filled from the focused task's own choice.
    void fillTrackLists(const converter::TaskNode* focused);
    // The preview playing one of these tasks follows its choice: a file's sound moves to the
    // chosen track where it plays, or mutes; a DVD title's new input opens where it was.
    void previewFollowsChoice(const std::vector<converter::TaskNode*>& nodes);
    void selectionChanged();
    void showMessage(const QString& text, const QString& caption, bool warning = false);
    // A problem found while the window is made, told once the event loop runs.
    void reportStartProblem(const QString& text);
    void execDialog(QDialog& dialog);
    void setPaused(bool paused);
    std::vector<converter::TaskNode*> selectedNodes() const;
    // Joins the nodes into one merged item under the current profile and selects it.
    void mergeIntoOne(const std::vector<converter::TaskNode*>& nodes);

    // Call points of work that other parts of the converter add.
    void StartCodecRegistration();    // the start-up check of the FFmpeg components
    void ComponentCheckDone(const std::vector<converter::UnavailableProfile>& unavailable,
                            const QString& readerMissing);
    void RegisterVideoFilters();      // "nativeeq", "nativehue" and rotate
    void GetProfileItems();           // profile data file into the combos and the grid
    void StartAdvertisementDownload();  // advertisement banner thread
    void TimerUpdateTimer();          // silent update check
    void menuCheckforupdatesClick();
    void UpdateCheckDone(const platform::net::FetchedText& reply);  // the reply's evaluation
    void AdImageDone(const converter::BannerResult& result);
    void menuHelpcontentClick();
    void menuSupportClick();
    QUrl webEndpoint(const char* key, const char* defaultPath) const;
    // A page or folder that nothing on this desktop opens is named in a message, not dropped.
    void openPage(const QUrl& page);
    // A command's page: when the address rule refuses it (the web settings changed since the
    // entry was enabled), the entries are brought up to date and nothing opens.
    void openPermittedPage(const QUrl& page);
    void openFolder(const QString& folder);
    QString updateFolder() const;
    void bindWeb();
    void LoadDVDLibrary();            // DVD library
    void AddDVDSourceMenuItems();     // DVD source entries of the three menus
    void StopAllEncoders();           // stop every slot encoder, waiting
    void DropFiles(const QStringList& files);  // files dropped on the list
    void GetMergeAVSFile(converter::TaskNode* node, int slot);  // a merged item's script
    void ApplyChosenAudioTrack();     // the audio combo's handler with Tag 1, after playing
    void ShowPreferences(int page);   // the preferences dialog, modal, on a page
    void SetTrimItemInList(converter::TaskNode* node, bool merge);  // clips into a trimmed item

    void bindEdit();
    void buildPreviewArea(QWidget* parent, QVBoxLayout* layout);
    void bindPreview();
    void FFPlayerFileOpen(const media::TPlayerFileInfo& info);
    void FFPlayerPosition(qint64 position);
    void FFPlayerState(media::TPlayState state);
    converter::PreviewContext previewContext() const;
    void setPlayPicture(int index, const QString& hintKey);
    void setSliderQuietly(int value);

    QuorvidEnvironment env_;
    // The tree outlives the list, the run and the adding controller that point into it.
    std::unique_ptr<converter::TaskTree> tree_;
    std::unique_ptr<converter::ConversionRun> run_;
    std::unique_ptr<converter::ScriptFiles> scriptFiles_;
    std::unique_ptr<converter::SubtitleCopies> subtitleCopies_;
    converter::TaskListView* taskList_ = nullptr;
    converter::ProfileCatalog* catalog_ = nullptr;
    converter::AddFilesController* adder_ = nullptr;
    converter::DvdSourceController* dvd_ = nullptr;
    converter::AlbumMakerLauncher* albumMaker_ = nullptr;
    converter::FileInfoController* fileInfo_ = nullptr;
    QPointer<converter::TfrmProgress> frmProgress_;
    converter::editing::TfrmOption* frmOption_ = nullptr;
    QStackedLayout* listStack_ = nullptr;
    bool overwriteConfirmed_ = false;
    // Read by the set-up workers; fixed while a run goes.
    QString edOutPathText_;
    bool runMultiThreadingEncoding_ = true;
    QString aacEncoderName_;
    bool hideOwnSubtitles_ = false;
    // The inputs of every task at the start of the run: never an output, never removed.
    converter::InputPaths queueInputs_;
    // Outputs the run's set-ups chose so far (set-up workers, under runOutputsMutex_): a
    // later task of the run never deletes one.
    std::mutex runOutputsMutex_;
    converter::InputPaths runOutputs_;
    // Tasks whose set-up could not open their input (set-up workers, under runOutputsMutex_):
    // the summary lists them as rejected files, headed by why.
    std::map<int, converter::UnopenedInput> unopenedInputs_;
    std::unique_ptr<converter::ConverterSettings> settings_;
    media::Logger* FFLogger1 = nullptr;
    QMovie* previewWait_ = nullptr;
    // What the preview draws on the shown picture (a DVD title's own subtitle); shared with the
    // player's video hook, which may outlive the window's members.
    std::shared_ptr<converter::PreviewSubtitles> previewSubtitles_ = std::make_shared<converter::PreviewSubtitles>();
    QString logFileName_;
    bool activated_ = false;
    bool closing_ = false;
    // The update check and the advertisement banner run on workers of their own.
    std::unique_ptr<QThread> componentCheck_;
    std::unique_ptr<platform::net::NetWorker> updateCheck_;
    std::unique_ptr<platform::net::NetWorker> advert_;
    bool silentCheck_ = false;  // TimerUpdate's Tag: the running check is the automatic one
    QString updateToInstall_;   // verified; handed to the desktop when the window closes
    converter::BannerResult banner_;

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
    QWidget* PanelDisplay = nullptr;
    QWidget* PanelFGPreview = nullptr;
    QLabel* ImagePreview = nullptr;
    QSlider* spSkinSlider1 = nullptr;
    QLabel* Label1 = nullptr;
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
    QTimer* TimerFinished = nullptr;
    QTimer* TimerAfterDone = nullptr;
    QAction* popupMenuVexa = nullptr;

signals:
    // The run and what follows it are over (after the after-done action, or the list of
    // stopped items).
    void runFinished();
    // The close was accepted and everything was stopped: the program ends.
    void closeAccepted();
};

}  // namespace quorvid
