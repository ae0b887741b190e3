#pragma once
// VexaPro's main window: creation in its fixed order (UI texts, settings file, folders, the
// profile table, built-in pictures, work pictures, the profile combo), the first activation
// (reloading the last lists or the welcome hint, the small-screen warning), the single-instance
// activation and the close (lists saved again, edited-picture cache cleared, abnormal-exit mark
// cleared, chosen profile stored).

#include "album/job/JobTable.h"
#include "album/listfiles/BackgroundListSave.h"
#include "album/listfiles/ListFile.h"
#include "album/lists/AlbumListModel.h"
#include "album/lists/ListCommands.h"
#include "album/lists/MusicFacts.h"
#include "album/lists/TemplatePresets.h"
#include "album/making/MakingRun.h"
#include "album/profiles/OutputOptions.h"
#include "album/render/settings/AlbumSettings.h"
#include "apps/vexapro/AlbumListView.h"
#include "apps/vexapro/ProgressFrm.h"
#include "apps/vexapro/VexaEnvironment.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;

namespace platform::net {
class NetWorker;
}

namespace album {
struct StartChoices;
namespace editor {
struct EditorSetup;
}
namespace overlays {
class PictureFileCache;
}
}

namespace vexapro {

class TfrmVexto : public QMainWindow {
    Q_OBJECT
public:
    static constexpr char kWindowClass[] = "Norvel_VextoPro_CHS_Class";
    static const QString kApplicationTitle;

    explicit TfrmVexto(VexaEnvironment env, QWidget* parent = nullptr);
    ~TfrmVexto() override;

    // Creation steps, in the order FormCreate runs them.
    void FormCreate();
    void Init();
    void GetLanguage();
    void LoadResourcePictures();
    // First activation only.
    void FormActivate();
    // False refuses the close.
    bool FormCloseQuery();
    // A later start asked for this window.
    void WMActivateMe();
    void menuExitClick();
    void menuAboutClick();
    // Web pages and the update check.
    void menuHelpContentClick();
    void menuHomepageClick();
    void TimerUpdateTimer();  // the automatic check, once, when the stored setting arms it
    void menuCheckforupdatesClick();
    void UpdateCheckDone(const std::optional<QString>& reply);
    void cbxProfileChange();
    // Busy indication of the preview while a picture decodes: 0 starting, 1 running, 2 ending.
    void ImagePreviewProgress(int stage);

    // List commands. The Click handlers open their file dialogs; the Add functions take the
    // chosen files (also from drops) and return how many joined the list. A picture that
    // cannot be read is named in a message of its own and skipped; a song that cannot be used
    // is named and ends the adding. With `refused` given (a drop), every readable file is added
    // and each refused one is collected there for one message instead.
    void btnAddImageFileClick();
    void btnAddAudioFileClick();
    int AddImageFiles(const QStringList& files, QStringList* refused = nullptr);
    int AddAudioFiles(const QStringList& files, QList<album::RefusedSong>* refused = nullptr);
    // Probes a song on a thread of its own while the window goes on.
    album::MusicProbe measureSong(const QString& file);
    // Dropped lyric files join the song of the same name; the others are refused in one message.
    void AttachLyricFiles(const QStringList& lyrics);
    void AddDroppedFiles(const QStringList& paths);
    void RemoveSelectedClick();
    void ClearAllClick();
    void ClearAllImagesClick();
    void ClearAllAudiosClick();
    // Flip and rotate buttons by their tag: 0 horizontal, 1 vertical, 2 +90, 3 +270, 4 +180.
    void FlipRotateClick(int tag);
    void OpenFileLocationClick();
    void btnOpenClick();  // Open button, Open Output Folder menu and popup items
    // The Start/Stop button: stops a running video, else starts as the Start menu item.
    void btnStartConvertClick();
    // Start: the lists saved in the background, the job, the start dialog, the run and its
    // progress window.
    void menuStartConverterClick();
    // Asks, and stops the running video on Yes (the Stop button, the progress window).
    void StopConverter();
    void menuPauseClick();
    void menuResumeClick();
    // Fills the job table from the checked items and the output options from the chosen
    // profile; false when there is no checked picture.
    bool PrepareJob();
    // Renders a picture item with its edits from FSource, updates its size and edited copy,
    // and with show puts it into the preview.
    void showPreviewPic(album::TMyRec& data, bool show, album::overlays::PictureFileCache* cache = nullptr);
    // Reads a picture item's original file, whole, into FSource; one that cannot be read is named
    // in the unsupported-picture message and gives false (FSource is then left as it was).
    bool loadSource(const QString& file);
    // The lyric command (tool-bar button, list pop-up and Edit menu item): the lyrics dialog on
    // the first selected song; its OK writes the file, style and shift into the song.
    void menuAddLRCFileClick();
    // The Preview button and menu item, and the start dialog's Preview (over): the slide show
    // of the checked pictures with the album's music; its times become the album's.
    void btnStartPreviewClick(QWidget* over = nullptr);
    // The options dialog; its OK takes effect from the next run on.
    void btnOptionsClick();
    // A Template menu item: asks, then makes tag the current template and gives every checked
    // picture its preset and the album its default times; No leaves everything as it was.
    void menuTemplateClick(int tag);
    // Asks whether the template captioned name goes to all pictures; true for Yes.
    bool ChangeTemplate(const QString& name);
    // The template chooser; its OK goes on as the chosen template's menu item.
    void btnTemplateClick();
    // The encoder settings of the chosen profile; OK puts the new line in force and stores it.
    void btnSettingsClick();
    // The share dialog, always shown (its box hidden).
    void btnShareClick();
    // The share dialog unless mode is 0 and its box was ticked before (section, key).
    void ShowShareDialog(const QString& caption, const QString& section, int mode, const QString& key);
    // The header, trailer, frame and background dialog over the start dialog, on a page (0
    // header, 1 trailer, 2 frame); its result becomes the album's extras for the next video.
    void MoreSettings(QWidget* over, int page);
    // The list pop-up's lyrics maker: starts Kaltune from the program folder when it is there,
    // and minimises the window in any case.
    void popmenuLyricsMakerClick();
    // Applies the list command rule to buttons, menus and the empty-list panel.
    void UpdateListCommands();
    // The enabling rule of every command, from the lists and the run as they stand.
    album::ListCommands currentCommands() const;
    // Opens the picture editor on the focused picture at a page: 0 from Edit and double clicks,
    // 2 from Add Text, 4 from Add Rim.
    void EditImages(int page);
    // The picture editor's set-up every opening shares: folders, services, the file dialog.
    album::editor::EditorSetup editorSetup();

    // A long loop that pumps events (adding files, loading a list) holds one of these; a close
    // asked for meanwhile cancels the loop and happens when the loop has let go.
    class LongLoop {
    public:
        explicit LongLoop(TfrmVexto& window);
        ~LongLoop();
        LongLoop(const LongLoop&) = delete;
        LongLoop& operator=(const LongLoop&) = delete;

    private:
        QPointer<TfrmVexto> window_;
    };
    bool inLongLoop() const { return longLoops_ > 0; }

    // Program-wide values.
    QString ProgramFolder;
    QString SettingsFile;
    QString TempFolder;       // the edited-picture cache
    QString PictureListFile;  // "lastimage.lif"
    QString MusicListFile;    // "lastMusic.lif"
    bool Converting = false;  // a video is being made
    bool CancelAdd = false;   // set to end a long adding or loading loop
    int PicIdCount = 0;
    int MusicIdCount = 0;
    int CPUCount = 1;
    int64_t AudioDuration = 0;
    int64_t HeaderDuration = 0;
    int64_t TrailerDuration = 0;
    int64_t AudioStartOffset = 0;
    album::AlbumExtras Extras;        // header, trailer, album frame and background
    album::JobTable PicPram;          // the job table
    album::JobTotals JobTotals;       // its counts and the reference picture size
    album::OutputFields OutputFields;           // from the chosen profile line
    album::OutputOptionsRecord OutputOptions;
    QString PreviewPicId;             // Id of the picture in the preview
    bool CanEditImage = false;
    QStringList ListFileProblems;     // corrections made while reading the list files
    album::AlbumOptions Options;
    album::AlbumProfiles Profiles;  // the album profile lines, current and shipped
    int ProfileIndex = 0;
    QString Profile;                // the selected profile line
    // The making run, from a prepared start to its end.
    int OutputMode = 0;         // the start dialog's length policy; 0 cancelled
    bool UserStop = false;      // the user stopped the run
    QString OutputFileName;     // the start dialog's output name, without folder
    album::making::MakingOutcome LastOutcome;
    album::making::MakingRun* makingRun() const { return run_.get(); }
    // The progress window of a making run, while it exists.
    QPointer<TPregressFrm> frmProgress;

    // Work pictures of the preview and the renderer.
    QImage FBitmap, FSource, FDestination, FTarget, OringeSource;
    QImage HeaderBitmap, TrailerBitmap, BackgroundBitmap;
    std::optional<QImage> FrameImage;

    const album::AlbumSettings& settings() const { return *settings_; }
    const VexaEnvironment& environment() const { return env_; }
    bool listsHaveItems() const;

signals:
    // A run has ended and its after-done action has been taken.
    void runFinished();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildWidgets();
    QAction* addAction(QMenu* menu, const char* name);
    QToolButton* toolButton(const char* name, QWidget* parent, const QString& picture = {});
    void fillProfileCombo();
    void placePanelFG();
    void deleteListFiles();
    int screenHeight() const;
    void longLoopEnded();
    void connectListCommands();
    void pictureFocusChanged();
    void showAddingPanel(int count);
    void hideAddingPanel();
    int appendPicture(const QString& file);  // its row, or -1 when it cannot be read
    void appendListItem(album::TMyRec item);
    void setAction(const char* name, bool enabled);
    // Opens a folder in the file manager; says so when none can.
    void openFolder(const QString& folder);
    void MakeVideo();
    // The start dialog; false when it was cancelled.
    bool runStartDialog(album::StartChoices& choices);
    void showProgressWindow();
    // Commands while a video is made (the Start button as Stop) or idle again.
    void setRunCommands(bool running);
    // The end of a run (main thread, from the run's finished signal).
    void FFEncoderTerminate(const album::making::MakingOutcome& outcome);
    void TimerAfterDoneTimer();
    // Stops a running video without asking (the close has asked).
    void stopRun();
    // Frees the progress window after the event that called this has returned; while its Stop
    // question is open the window stays, and is freed once the question is answered.
    void freeProgressWindow();
    bool stopQuestionOpen_ = false;
    // A freed progress window not yet gone: it owns no parent (it stays usable while the main
    // window is disabled), so the main window frees it itself if it goes first.
    QPointer<TPregressFrm> retiredProgress_;
    album::TemplateDraws pictureDraws_{std::random_device{}()};  // the picture list's template draws
    album::BackgroundListSave AutoSaveList_;

    // Call points of work that later parts of the album maker add.
    void ShowHintDialog(const QString& caption, const QString& text, const QString& section, const QString& key);
    void PrepareLyricDrawing();  // the lyric lines and text format of the lyric drawing
    void LoadListFiles();   // reads "lastimage.lif" and "lastMusic.lif" into the lists
    void SaveListFiles();   // writes both lists into their list files
    // Makes tag the current template: its menu item checked, the settings key stored.
    void UpdateTemplateChecked(int tag);
    void checkTemplateItem(int tag);
    QAction* templateItem(int tag) const;

    void bindWeb();
    void bindSettingsAndShare();
    // The help and home pages as they stand, and their entries enabled by one rule.
    QUrl helpPage() const;
    QUrl homePage() const;
    void updateWebCommands();
    QUrl webEndpoint(const char* key, const char* defaultPath) const;

    std::unique_ptr<album::making::MakingRun> run_;
    QTimer* TimerAfterDone = nullptr;
    std::unique_ptr<platform::net::NetWorker> updateCheck_;
    bool silentCheck_ = false;  // TimerUpdate's Tag
    QUrl homePage_;             // the home-page command's address from an update reply (its Hint)
    VexaEnvironment env_;
    std::unique_ptr<album::AlbumSettings> settings_;
    bool activated_ = false;
    int longLoops_ = 0;
    bool closeAfterLoop_ = false;

public:
    // Controls named as the rest of the album maker knows them.
    QMenu* menuFile = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuActions = nullptr;
    QMenu* menuTemplate = nullptr;
    QMenu* menuHelp = nullptr;
    QMenu* popupMenuList = nullptr;
    QAction* menuCheckforupdates = nullptr;
    QTimer* TimerUpdate = nullptr;
    QLabel* ImageHF = nullptr;
    QToolButton* btnAddImageFile = nullptr;
    QToolButton* btnAddAudioFile = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnRemoveSelected = nullptr;
    QToolButton* btnTemplate = nullptr;
    QToolButton* btnLRCSet = nullptr;
    QToolButton* btnOptions = nullptr;
    QToolButton* btnStartPreview = nullptr;
    QToolButton* btnStartConvert = nullptr;
    QWidget* PanelList = nullptr;
    AlbumListView* vsttree = nullptr;    // pictures
    AlbumListView* vsttree1 = nullptr;   // music
    album::AlbumListModel* pictureModel = nullptr;
    album::AlbumListModel* musicModel = nullptr;
    QWidget* PanelAdd = nullptr;         // progress of adding files or loading a list
    QLabel* lblAdd = nullptr;
    QProgressBar* GaugeAdd = nullptr;
    QWidget* PanelFG = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* btnCancelAdd = nullptr;
    QGroupBox* gbPreview = nullptr;
    QLabel* ImagePreview = nullptr;
    QLabel* ImageBuffer = nullptr;
    QToolButton* btnTurnRigth90 = nullptr;
    QToolButton* btnTurnRigth270 = nullptr;
    QToolButton* btnTurnRigth180 = nullptr;
    QToolButton* btnHoriFlip = nullptr;
    QToolButton* btnVertFlip = nullptr;
    QToolButton* btnAddText = nullptr;
    QToolButton* btnAddEdge = nullptr;
    QWidget* PanelAD = nullptr;
    QLabel* lblProfile = nullptr;
    QComboBox* cbxProfile = nullptr;
    QPushButton* btnSettings = nullptr;
    QLabel* lblOutputForder = nullptr;
    QLineEdit* edtOutput = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnShare = nullptr;
    QLabel* StatusPanel = nullptr;

    QList<QPixmap> spPngImageListTurnRigth;
    QList<QPixmap> spPngImageListTopButton;
    QList<QPixmap> spPngImageListMenu;
};

}  // namespace vexapro
