// The picture and music lists of the main window: adding, removing, clearing, reordering,
// the preview of the focused picture, the list files and the job table of a run.
#include "apps/vexapro/VextoFrm.h"

#include "album/dialogs/editor/EditedPicture.h"
#include "album/lists/DroppedFiles.h"
#include "album/lists/ListCommands.h"
#include "album/lists/MusicFacts.h"
#include "album/render/overlays/PictureComposition.h"
#include "album/render/pictures/PictureLoading.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/LyricsMaker.h"
#include "apps/vexapro/WindowText.h"
#include "common/FileNameBytes.h"
#include "common/FolderScan.h"
#include "platform/media/pictures/PictureReader.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/TextLoading.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <chrono>
#include <future>

namespace vexapro {

namespace {

// How often a long loading loop lets the window handle its events (a cancel, a redraw).
constexpr qint64 kLoadingEventsMs = 40;

}  // namespace

using album::albumText;

namespace {

// The hint shown once pictures were added; each %0:s is a triple line break (LF CR).
QString editImageHint()
{
    // The text carries "%0:s" markers in three places. QString::arg would not match that form, so
    // they are swapped by plain text replacement below.
    QString t = QStringLiteral(
        "添加的图片可以进行简单编辑，如在图片中加上一些文字或点缀%0:s图片等，设置图片过渡效果，加上边框等，"
        "从而制作出个性十足%0:s的电子相册。在列表中点击图片文件名以选定文件，然后点击工%0:s具栏的“编辑图片”"
        "按钮即可对其进行各种编辑设置。");
    // Each of the three markers becomes three LF CR pairs, which splits the hint into four blocks
    // with blank space between them; replace works on t in place and a copy is returned.
    return t.replace(QStringLiteral("%0:s"), QStringLiteral("\n\r\n\r\n\r"));
}

}  // namespace

// Looks up the action by object name among the window's children. A name with no matching action
// does nothing, so the rule tables below can name actions that a menu lacks.
void TfrmVexto::setAction(const char* name, bool enabled)
{
    if (auto* a = findChild<QAction*>(QLatin1String(name)))
        a->setEnabled(enabled);
}

// Needs the widgets and menus to exist already, because the buttons and lists are used directly
// and the actions are found by name. It ends by computing the first enabled state from the lists
// as they stand.
void TfrmVexto::connectListCommands()
{
    // The slot is generic, so both member functions and lambdas fit. An action name that finds no
    // action is skipped without a connection.
    const auto on = [this](const char* name, auto slot) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            connect(a, &QAction::triggered, this, slot);
    };
    on("menuAddImageFile", &TfrmVexto::btnAddImageFileClick);
    on("popupAddimage", &TfrmVexto::btnAddImageFileClick);
    on("menuAddAudioFile", &TfrmVexto::btnAddAudioFileClick);
    on("popupAddaudioFiles", &TfrmVexto::btnAddAudioFileClick);
    on("menuRemoveSelected", &TfrmVexto::RemoveSelectedClick);
    on("popupRemoveSeleted", &TfrmVexto::RemoveSelectedClick);
    on("menuClearAll", &TfrmVexto::ClearAllClick);
    on("popupClearAll", &TfrmVexto::ClearAllClick);
    on("menuClearAllImages", &TfrmVexto::ClearAllImagesClick);
    on("popupClearAllImages", &TfrmVexto::ClearAllImagesClick);
    on("menuClearAllAudios", &TfrmVexto::ClearAllAudiosClick);
    on("popupClearAllAudios", &TfrmVexto::ClearAllAudiosClick);
    on("menuOpenFileLocation", &TfrmVexto::OpenFileLocationClick);
    on("popupOpenFileLocation", &TfrmVexto::OpenFileLocationClick);
    on("menuOpenOutputFolder", &TfrmVexto::btnOpenClick);
    on("popupOpenFilePath", &TfrmVexto::btnOpenClick);
    // The Open button is a push button rather than an action, so it is connected directly.
    connect(btnOpen, &QPushButton::clicked, this, &TfrmVexto::btnOpenClick);
    // The output folder edit always names a folder, so these always act.
    setAction("menuOpenOutputFolder", true);
    setAction("popupOpenFilePath", true);
    on("menuStartConverter", &TfrmVexto::menuStartConverterClick);
    on("menuPause", &TfrmVexto::menuPauseClick);
    on("menuAddLRCFile", &TfrmVexto::menuAddLRCFileClick);
    // A lambda so that the preview opens with no "over" widget; the checked flag of triggered is
    // not passed on.
    on("menuStartPreview", [this] { btnStartPreviewClick(); });
    on("popUpmenuLRC", &TfrmVexto::menuAddLRCFileClick);
    // Starts the lyrics maker when it is there and minimises in any case: it always acts.
    on("popmenuLyricsMaker", &TfrmVexto::popmenuLyricsMakerClick);
    setAction("popmenuLyricsMaker", true);
    on("menuResume", &TfrmVexto::menuResumeClick);
    connect(btnAddImageFile, &QToolButton::clicked, this, &TfrmVexto::btnAddImageFileClick);
    connect(btnAddAudioFile, &QToolButton::clicked, this, &TfrmVexto::btnAddAudioFileClick);
    connect(btnRemoveSelected, &QToolButton::clicked, this, &TfrmVexto::RemoveSelectedClick);
    connect(btnStartConvert, &QToolButton::clicked, this, &TfrmVexto::btnStartConvertClick);
    connect(btnLRCSet, &QToolButton::clicked, this, &TfrmVexto::menuAddLRCFileClick);
    connect(btnStartPreview, &QToolButton::clicked, this, [this] { btnStartPreviewClick(); });
    connect(btnOptions, &QToolButton::clicked, this, &TfrmVexto::btnOptionsClick);
    connect(btnTemplate, &QToolButton::clicked, this, &TfrmVexto::btnTemplateClick);
    // Only the checkable entries of the Template menu are treated as templates, and each passes
    // its data() value as the tag.
    for (QAction* a : menuTemplate->actions())
        if (a->isCheckable())
            connect(a, &QAction::triggered, this, [this, a] { menuTemplateClick(a->data().toInt()); });
    on("menuEditImage", [this] { EditImages(0); });
    on("popupMenuEdit", [this] { EditImages(0); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { EditImages(0); });
    connect(btnAddText, &QToolButton::clicked, this, [this] { EditImages(2); });
    connect(btnAddEdge, &QToolButton::clicked, this, [this] { EditImages(4); });
    connect(vsttree, &QAbstractItemView::doubleClicked, this, [this] { EditImages(0); });
    // Events of the preview label go through this window's eventFilter.
    ImagePreview->installEventFilter(this);

    // The checked state of a flip button is the flip value that FlipRotateClick reads;
    // showPreviewPic sets it back from the focused item.
    btnHoriFlip->setCheckable(true);
    btnVertFlip->setCheckable(true);
    // The array position is the tag: 0 horizontal flip, 1 vertical flip, 2 turn +90, 3 turn +270,
    // 4 turn +180.
    QToolButton* const turns[] = {btnHoriFlip, btnVertFlip, btnTurnRigth90, btnTurnRigth270, btnTurnRigth180};
    for (int tag = 0; tag < 5; ++tag)
        connect(turns[tag], &QToolButton::clicked, this, [this, tag] { FlipRotateClick(tag); });

    // Both lists follow the same rules. Reordering is refused while Converting, a drop on either
    // list goes to AddDroppedFiles, and any selection or row change recomputes the commands.
    for (AlbumListView* v : {vsttree, vsttree1}) {
        v->canReorder = [this] { return !Converting; };
        connect(v, &AlbumListView::filesDropped, this, &TfrmVexto::AddDroppedFiles);
        connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmVexto::UpdateListCommands);
        connect(v->model(), &QAbstractItemModel::rowsInserted, this, &TfrmVexto::UpdateListCommands);
        connect(v->model(), &QAbstractItemModel::rowsRemoved, this, &TfrmVexto::UpdateListCommands);
        connect(v->model(), &QAbstractItemModel::modelReset, this, &TfrmVexto::UpdateListCommands);
    }
    // Only the picture list drives the preview; moving the focus in the music list loads nothing.
    connect(vsttree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmVexto::pictureFocusChanged);
    // A click on the picture that is current already (after a run or a reload hid the preview)
    // changes no focus but still shows it.
    connect(vsttree, &QAbstractItemView::clicked, this, [this] { pictureFocusChanged(); });
    // The popup follows the list it opened over.
    connect(popupMenuList, &QMenu::aboutToShow, this, [this] {
        // The choice rests only on the music list having focus. A popup opened while neither list
        // has focus therefore shows the picture entries.
        const bool pictures = !vsttree1->hasFocus();
        for (const char* n : {"popupAddimage", "popupClearAllImages", "popupMenuEdit"})
            if (auto* a = findChild<QAction*>(QLatin1String(n)))
                a->setVisible(pictures);
        for (const char* n : {"popupAddaudioFiles", "popupClearAllAudios"})
            if (auto* a = findChild<QAction*>(QLatin1String(n)))
                a->setVisible(!pictures);
    });
    // With the lists still empty, this sets the starting enabled state of every command.
    UpdateListCommands();
}

// Gathers counts, selections and run state into ListFacts and lets listCommands decide.
// profileChosen holds only for an index inside Profiles: with 3 profiles, -1 or 3 gives false.
album::ListCommands TfrmVexto::currentCommands() const
{
    album::ListFacts facts;
    facts.pictureCount = pictureModel->count();
    facts.musicCount = musicModel->count();
    facts.selectedPictures = int(vsttree->selectedRows().size());
    facts.selectedMusic = int(vsttree1->selectedRows().size());
    facts.converting = Converting;
    facts.profileChosen = ProfileIndex >= 0 && ProfileIndex < Profiles.count();
    return album::listCommands(facts);
}

void TfrmVexto::UpdateListCommands()
{
    const album::ListCommands c = currentCommands();

    // While a video is made the Start button and menu item stop it.
    btnStartConvert->setEnabled(c.startAndPreview || Converting);
    setAction("menuStartConverter", c.startAndPreview || Converting);
    for (const char* n : {"menuClearAll", "popupClearAll"})
        setAction(n, c.clearAll);
    for (const char* n : {"menuClearAllImages", "popupClearAllImages"})
        setAction(n, c.clearPictures);
    for (const char* n : {"menuClearAllAudios", "popupClearAllAudios"})
        setAction(n, c.clearMusic);
    for (const char* n : {"menuRemoveSelected", "popupRemoveSeleted"})
        setAction(n, c.removeSelected);
    for (const char* n : {"menuOpenFileLocation", "popupOpenFileLocation"})
        setAction(n, c.openFileLocation);
    // Adding is also refused while a long loop pumps events. Otherwise a click handled inside one
    // adding loop could start a second one.
    for (const char* n : {"menuAddImageFile", "popupAddimage", "menuAddAudioFile", "popupAddaudioFiles"})
        setAction(n, c.addFiles && !inLongLoop());
    btnAddImageFile->setEnabled(c.addFiles && !inLongLoop());
    btnAddAudioFile->setEnabled(c.addFiles && !inLongLoop());
    btnRemoveSelected->setEnabled(c.removeSelected);
    for (QToolButton* b : {btnEdit, btnAddText, btnAddEdge})
        b->setEnabled(c.editPicture);
    for (const char* n : {"menuEditImage", "popupMenuEdit"})
        setAction(n, c.editPicture);
    btnLRCSet->setEnabled(c.lyricSettings);
    for (const char* n : {"menuAddLRCFile", "popUpmenuLRC"})
        setAction(n, c.lyricSettings);
    btnStartPreview->setEnabled(c.slideShow);
    btnOptions->setEnabled(c.options);
    // Templates and encoder settings are also locked while a long loop runs, like adding.
    btnTemplate->setEnabled(c.templates && !inLongLoop());
    for (QAction* a : menuTemplate->actions())
        if (a->isCheckable())
            a->setEnabled(c.templates && !inLongLoop());
    btnSettings->setEnabled(c.encoderSettings && !inLongLoop());
    btnShare->setEnabled(c.share);
    setAction("menuShare", c.share);
    setAction("menuStartPreview", c.slideShow);
    // Cached so that FlipRotateClick can check it without recomputing the rule.
    CanEditImage = c.canEditImage;
    for (QToolButton* b : {btnTurnRigth90, btnTurnRigth270, btnTurnRigth180, btnHoriFlip, btnVertFlip})
        b->setEnabled(CanEditImage);
    // The panel shown over empty lists.
    PanelFG->setVisible(c.emptyPanelVisible);
    // Clearing PreviewPicId matters: without it, the next focus change or click would match the
    // old Id and return early, and the preview would stay hidden.
    if (!CanEditImage && !PreviewPicId.isEmpty()) {
        // The background replaces the preview until one picture is chosen again.
        ImagePreview->hide();
        PreviewPicId.clear();
    }
}

// CancelAdd is reset so that a cancel left over from an earlier loop does not end this one. The
// maximum is at least 1 because a 0..0 range makes QProgressBar show a busy indicator.
void TfrmVexto::showAddingPanel(int count)
{
    CancelAdd = false;
    GaugeAdd->setRange(0, std::max(1, count));
    GaugeAdd->setValue(0);
    lblAdd->clear();
    PanelAdd->show();
}

void TfrmVexto::hideAddingPanel()
{
    PanelAdd->hide();
}

void TfrmVexto::btnAddImageFileClick()
{
    // %2 occurs in three filter entries, and every occurrence gets the same format word.
    const QString filter = QStringLiteral("%1 (*.gif *.png *.jpg *.jpeg *.bmp);;GIF %2 (*.gif);;"
                                          "Portable Network Graphics (*.png);;JPEG %2 (*.jpg);;JPEG %2 (*.jpeg);;"
                                          "Bitmaps (*.bmp)")
                               .arg(text("Dialog", "AllSupportedFile"), text("Dialog", "ImageFormat"));
    // Starts in the folder that existingFolder derives from Options.IOD; a cancelled dialog gives
    // an empty list.
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), common::existingFolder(Options.IOD), filter);
    if (files.isEmpty())
        return;
    // The folder of the first chosen file, with a trailing slash, is remembered and written to the
    // settings for the next dialog.
    Options.IOD = QFileInfo(files.first()).absolutePath() + QLatin1Char('/');
    settings().SaveFileNameToINI(QStringLiteral("IOD"), Options.IOD);
    AddImageFiles(files);
}

int TfrmVexto::appendPicture(const QString& file)
{
    // An index of 0 means the name is not a supported picture, and the file is refused before its
    // contents are read.
    const int index = album::pictureImageIndex(file);
    if (!index)
        return -1;
    // A picture the run could not read whole is refused now, by name, not half-way through a run.
    media::PictureReader reader(file);
    if (const QString problem = reader.problem(); !problem.isEmpty()) {
        qWarning("%s: %s", qPrintable(file), qPrintable(problem));
        return -1;
    }
    // The reader's size goes into the prepared item. The new item also takes the Id counter, the
    // template draws, the current template and the number of checked pictures.
    const QSize size = reader.size();
    const album::TMyRec prepared = album::preparedPicture(file, index, size.width(), size.height());
    const album::TMyRec item = album::makePictureItem(prepared, PicIdCount, pictureDraws_, Options.Template,
                                                      pictureModel->checkedCount());
    // The model's row of the new item, which the caller scrolls to.
    return pictureModel->append(item);
}

int TfrmVexto::AddImageFiles(const QStringList& files, QStringList* refused)
{
    // Nothing joins while a video is made; the result is then 0, the same as for an empty choice.
    if (files.isEmpty() || Converting)
        return 0;
    int added = 0;
    {
        // The LongLoop lives only in this block. When it ends, the following UpdateListCommands
        // sees no long loop and enables adding again, and a close asked for meanwhile can then go
        // ahead.
        LongLoop loop(*this);
        // Now that the loop is counted, this disables adding, templates and settings for the time
        // of the loop.
        UpdateListCommands();
        showAddingPanel(int(files.size()));
        for (const QString& file : files) {
            // Pending clicks (Cancel, Close) are handled between files.
            QApplication::processEvents();
            // A cancel ends the loop between files; pictures already added stay in the list.
            if (CancelAdd)
                break;
            // The label names the current file as readableFileName gives it, without its folder.
            lblAdd->setText(text("Main", "AddCapton") + QStringLiteral(" : ") + QFileInfo(common::readableFileName(file)).fileName());
            PanelFG->hide();
            const int row = appendPicture(file);
            // The gauge advances for refused files too, so it reaches its maximum even when some
            // files fail.
            GaugeAdd->setValue(GaugeAdd->value() + 1);
            if (row >= 0) {
                ++added;
                vsttree->scrollTo(pictureModel->index(row, 0));
            } else if (refused) {
                *refused << file;
            } else if (env_.showMessage) {
                env_.showMessage(album::refusedPicturesText({file}), kApplicationTitle, true);
            }
        }
        hideAddingPanel();
    }
    UpdateListCommands();
    // The hint comes only when at least one picture joined. ShowHintDialog gets section "Hint" and
    // key "EditImage".
    if (added > 0)
        ShowHintDialog(kApplicationTitle + QStringLiteral(" - ") + QStringLiteral("提示"), editImageHint(),
                       QStringLiteral("Hint"), QStringLiteral("EditImage"));
    return added;
}

void TfrmVexto::btnAddAudioFileClick()
{
    const QString filter =
        QStringLiteral("%1 (*.aac *.ac3 *.ape *.dts *.flac *.m4a *.mka *.mp2 *.mp3 *.mpa *.mpc *.ofr *.ogg *.ra *.tta "
                       "*.wav *.wma);;%2 (*.mp4 *.avi *.mkv *.rmvb *.rm *.mov *.flv *.f4v *.m4v *.webm *.wmv *.mpeg "
                       "*.mpg *.asf *.vob *.ts *.swf *.m2v *.mts *.m2ts *.mod *.tod *.3gp *.3g2 *.dat);;%3 (*)")
            .arg(text("Main", "AudioFiles"), text("Main", "VideoFiles"), text("Main", "AllFiles"));
    // Before any music was added, the dialog opens where pictures were last added from.
    QFileDialog dialog(this, QString(), common::existingFolder(QStringList{Options.AOD, Options.IOD}), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // A cancelled dialog or an empty selection adds nothing and leaves the stored folder
    // unchanged.
    if (!dialog.exec() || dialog.selectedFiles().isEmpty())
        return;
    const QStringList files = dialog.selectedFiles();
    // Remembered and stored as for pictures, from the first chosen file.
    Options.AOD = QFileInfo(files.first()).absolutePath() + QLatin1Char('/');
    settings().SaveFileNameToINI(QStringLiteral("AOD"), Options.AOD);
    AddAudioFiles(files);
}

// Polls the future every 20 ms and handles events for up to 20 ms between polls. A cancel or close
// clicked meanwhile only takes effect after this song has been measured.
album::MusicProbe TfrmVexto::measureSong(const QString& file)
{
    // Measured by decoding the whole song: on a thread of its own, the window goes on.
    std::future<album::MusicProbe> measuring = std::async(std::launch::async, album::probeMusic, file);
    while (measuring.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // get() gives the probe, or rethrows what probeMusic threw on its thread.
    return measuring.get();
}

int TfrmVexto::AddAudioFiles(const QStringList& files, QList<album::RefusedSong>* refused)
{
    if (files.isEmpty() || Converting)
        return 0;
    int added = 0;
    {
        LongLoop loop(*this);
        UpdateListCommands();
        for (const QString& file : files) {
            QApplication::processEvents();
            if (CancelAdd)
                break;
            // A probe without facts is a refusal; its reason builds the message text.
            const album::MusicProbe probe = measureSong(file);
            if (!probe.facts) {
                const QString message = album::musicRefusalText(probe, file);
                qWarning("%s", qPrintable(message));
                if (refused) {
                    *refused << album::RefusedSong{file, probe};
                    continue;
                }
                // One message, and the rest of this choice is not added.
                if (env_.showMessage)
                    env_.showMessage(message, kApplicationTitle, true);
                // Songs before the refused one stay; this one and all later songs of the choice
                // are not added.
                break;
            }
            album::TMyRec prepared = album::preparedMusic(file, *probe.facts);
            // With AutoAddLRC on, a lyric file found beside the song is attached with the lyric
            // style from the options.
            if (Options.AutoAddLRC) {
                if (const auto lrc = album::lyricFileBeside(file)) {
                    prepared.LrcFileName = *lrc;
                    prepared.LrcTextProperty = album::lyricStyleText(Options.LRC);
                }
            }
            musicModel->append(album::makeMusicItem(prepared, MusicIdCount));
            ++added;
        }
    }
    UpdateListCommands();
    // The number of songs added. Unlike pictures, music brings no hint.
    return added;
}

void TfrmVexto::AddDroppedFiles(const QStringList& paths)
{
    // Every readable file of a drop joins its list; one message per list names the refused.
    QStringList unreadableFolders;
    // Folders that cannot be read are collected rather than refused one by one. The sorted result
    // splits the files into pictures, music, lyrics and unsupported pictures.
    const album::DroppedFiles dropped = album::sortDroppedFiles(album::droppedFilesInOrder(paths, &unreadableFolders));
    // Starts from the unsupported pictures, so one message names them together with those that
    // fail to read.
    QStringList refusedPictures = dropped.unsupportedPictures;
    AddImageFiles(dropped.pictures, &refusedPictures);
    if (!refusedPictures.isEmpty() && env_.showMessage)
        env_.showMessage(album::refusedPicturesText(refusedPictures), kApplicationTitle, true);
    // Only what the decoder can read joins from a folder; files dropped one by one are tried.
    QStringList sounds;
    // A file dropped by itself is tried even if hasAudio says no; a file found inside a dropped
    // folder must pass hasAudio.
    for (const QString& f : dropped.music)
        if (paths.contains(f) || album::hasAudio(f))
            sounds << f;
    QList<album::RefusedSong> refusedSongs;
    AddAudioFiles(sounds, &refusedSongs);
    // A folder that cannot be read could not be opened, as a song that cannot be.
    album::MusicProbe unreadable;
    unreadable.failure = album::MusicProbe::Failure::CannotOpen;
    for (const QString& folder : unreadableFolders)
        refusedSongs << album::RefusedSong{folder, unreadable};
    if (!refusedSongs.isEmpty() && env_.showMessage)
        env_.showMessage(album::refusedSongsText(refusedSongs), kApplicationTitle, true);
    // Lyrics are attached last, so a song from the same drop is already in the list to receive its
    // lyric file.
    AttachLyricFiles(dropped.lyrics);
}

// A lyric file that is not text goes to notText. One whose name matches no song goes to orphans.
// Each group gives at most one message.
void TfrmVexto::AttachLyricFiles(const QStringList& lyrics)
{
    QStringList orphans, notText;
    for (const QString& lrc : lyrics) {
        if (!platform::os::isTextFile(lrc)) {
            notText << lrc;
            continue;
        }
        const int row = album::songForLyric(musicModel->items(), lrc);
        if (row < 0) {
            orphans << lrc;
            continue;
        }
        // The song is changed on a copy and written back with replace.
        album::TMyRec song = musicModel->at(row);
        song.LrcFileName = lrc;
        song.LrcTextProperty = album::lyricStyleText(Options.LRC);
        musicModel->replace(row, song);
    }
    if (!orphans.isEmpty() && env_.showMessage)
        env_.showMessage(text("Making", "LyricNoSong") + QLatin1Char('\n') + orphans.join('\n'), kApplicationTitle,
                         true);
    if (!notText.isEmpty() && env_.showMessage)
        env_.showMessage(text("Dialog", "ErrorLRC") + QLatin1Char('\n') + notText.join('\n'), kApplicationTitle, true);
}

// Pictures come first: when both lists have a selection, only the selected pictures are removed.
// With nothing selected, a non-error message is shown.
void TfrmVexto::RemoveSelectedClick()
{
    if (Converting)
        return;
    const QList<int> pictures = vsttree->selectedRows();
    const QList<int> music = vsttree1->selectedRows();
    if (!pictures.isEmpty()) {
        pictureModel->removeItems(pictures);
        // The preview is hidden because the removed rows may hold the picture shown in it.
        ImagePreview->hide();
        PreviewPicId.clear();
    } else if (!music.isEmpty()) {
        musicModel->removeItems(music);
    } else if (env_.showMessage) {
        env_.showMessage(text("Dialog", "RemovedFiles"), kApplicationTitle, false);
    }
    UpdateListCommands();
}

// markListCleared with true tells the job table that the picture list was emptied; the music
// version below passes false.
void TfrmVexto::ClearAllImagesClick()
{
    if (Converting)
        return;
    pictureModel->clear();
    ImagePreview->hide();
    PreviewPicId.clear();
    album::markListCleared(PicPram, true);
    UpdateListCommands();
}

void TfrmVexto::ClearAllAudiosClick()
{
    if (Converting)
        return;
    musicModel->clear();
    album::markListCleared(PicPram, false);
    UpdateListCommands();
}

// Each half returns by itself while Converting, so nothing clears during a run. UpdateListCommands
// runs once per half.
void TfrmVexto::ClearAllClick()
{
    ClearAllImagesClick();
    ClearAllAudiosClick();
}

void TfrmVexto::OpenFileLocationClick()
{
    // Music items also keep their file in OriginalImageFileName. A current row outside the model
    // gives an empty name.
    const auto focused = [](AlbumListView* v, album::AlbumListModel* m) -> QString {
        const QModelIndex i = v->currentIndex();
        return i.isValid() && i.row() < m->count() ? m->at(i.row()).OriginalImageFileName : QString();
    };
    // The picture list is used only when it has a selection. The music list's current row counts
    // only when the music list has a selection, so a focused row alone is not enough.
    QString file = vsttree->selectedRows().isEmpty() ? QString() : focused(vsttree, pictureModel);
    if (file.isEmpty() && !vsttree1->selectedRows().isEmpty())
        file = focused(vsttree1, musicModel);
    if (!file.isEmpty())
        openFolder(QFileInfo(file).absolutePath());
}

void TfrmVexto::btnOpenClick()
{
    // The edit's text is used as it stands; openFolder reports a failure.
    openFolder(edtOutput->text());
}

void TfrmVexto::popmenuLyricsMakerClick()
{
    const LyricsMakerLaunch launch = lyricsMakerLaunch(ProgramFolder);
    if (launch.start && env_.startDetached)
        env_.startDetached(launch.program, launch.arguments, launch.folder);
    showMinimized();
}

void TfrmVexto::openFolder(const QString& folder)
{
    // The environment's opener takes precedence when set. A failure names the folder with native
    // separators.
    const bool opened = env_.openFolder ? env_.openFolder(folder) : platform::os::OpenFolder(folder);
    if (!opened && env_.showMessage)
        env_.showMessage(text("Dialog", "OpenFolderFailed") + QLatin1Char('\n') + QDir::toNativeSeparators(folder),
                         kApplicationTitle, true);
}

// Returns early during a run, and also when the focused item is already the one shown, so clicking
// it again does not decode it a second time.
void TfrmVexto::pictureFocusChanged()
{
    const QModelIndex current = vsttree->currentIndex();
    if (!current.isValid() || current.row() >= pictureModel->count() || Converting)
        return;
    album::TMyRec item = pictureModel->at(current.row());
    if (item.Id == PreviewPicId)
        return;
    // The busy indication wraps the decoding: 0 before loadSource, 1 after it, 2 after the preview
    // is drawn.
    ImagePreviewProgress(0);
    const bool loaded = loadSource(item.OriginalImageFileName);
    ImagePreviewProgress(1);
    if (loaded) {
        showPreviewPic(item, true);
        // Written back after showPreviewPic, which updates the item's size and edited copy.
        pictureModel->replace(current.row(), item);
        PreviewPicId = item.Id;
    }
    ImagePreviewProgress(2);
    if (!loaded)
        ImagePreview->hide();
    UpdateListCommands();
}

// Both a false result from GetBitmap and a PictureError end at the same unsupported-picture
// message; only the exception is also logged.
bool TfrmVexto::loadSource(const QString& file)
{
    try {
        if (album::GetBitmap(FSource, file))
            return true;
    } catch (const album::PictureError& e) {
        qWarning("%s", qPrintable(e.message()));
    }
    if (env_.showMessage)
        env_.showMessage(album::refusedPicturesText({file}), kApplicationTitle, true);
    return false;
}

// storeEditedPicture composes the item's edits onto FSource and keeps the edited copy in
// TempFolder, through the cache when one is given. The flip buttons are set from the item so they
// match the picture shown.
void TfrmVexto::showPreviewPic(album::TMyRec& data, bool show, album::overlays::PictureFileCache* cache)
{
    const album::overlays::ComposedPicture composed =
        album::editor::storeEditedPicture(data, FSource, TempFolder, cache);
    btnHoriFlip->setChecked(data.FlipHorizontal);
    btnVertFlip->setChecked(data.FlipVertical);
    if (show) {
        QImage fitted;
        // When fitting fails, the preview keeps its previous picture and visibility.
        if (album::FitPictureToPreview(fitted, composed.image, ImagePreview->width(), ImagePreview->height())) {
            ImagePreview->setPixmap(QPixmap::fromImage(fitted));
            ImagePreview->show();
            ImageBuffer->hide();
        }
    }
}

// Acts only when editing is allowed and the current row is valid; a tag outside 0..4 changes
// nothing.
void TfrmVexto::FlipRotateClick(int tag)
{
    const QModelIndex current = vsttree->currentIndex();
    if (!CanEditImage || !current.isValid() || current.row() >= pictureModel->count())
        return;
    album::TMyRec item = pictureModel->at(current.row());
    switch (tag) {
    case 0:
        // clicked has already toggled the checkable button, so its checked state is the new flip
        // value.
        item.FlipHorizontal = btnHoriFlip->isChecked();
        break;
    case 1:
        item.FlipVertical = btnVertFlip->isChecked();
        break;
    case 2:
    case 3:
    case 4:
        // The buttons turn the picture the user sees, mirrors included.
        item.Rotate = album::overlays::turnedAsSeen(album::editor::editsOf(item), tag == 2 ? 90 : tag == 3 ? 270 : 180);
        break;
    default:
        return;
    }
    // FSource holds the original only of the picture in the preview, so another item is loaded
    // first. A failed load changes nothing.
    if (PreviewPicId != item.Id && !loadSource(item.OriginalImageFileName))
        return;
    showPreviewPic(item, true);
    pictureModel->replace(current.row(), item);
    PreviewPicId = item.Id;
}

void TfrmVexto::appendListItem(album::TMyRec item)
{
    (item.isPicture() ? pictureModel : musicModel)->append(item);
}

// Both list files are read whole first, and their problems are logged, before any item joins. Item
// joining then pumps events every kLoadingEventsMs.
void TfrmVexto::LoadListFiles()
{
    if (Converting)
        return;
    ListFileProblems.clear();
    int loaded = 0;
    {
        LongLoop loop(*this);
        UpdateListCommands();
        const album::ListFileContents pictures =
            album::readListFile(PictureListFile, PicIdCount, MusicIdCount, TempFolder);
        const album::ListFileContents music = album::readListFile(MusicListFile, PicIdCount, MusicIdCount, TempFolder);
        ListFileProblems << pictures.problems << music.problems;
        for (const QString& p : ListFileProblems)
            qWarning("%s", qPrintable(p));
        showAddingPanel(int(pictures.items.size() + music.items.size()));
        // The window is drawn a few dozen times a second, not once per item: for a long list
        // the drawing would take far longer than the loading.
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        QApplication::processEvents();
        for (const album::ListFileContents* contents : {&pictures, &music}) {
            for (const album::ListFileItem& li : contents->items) {
                if (sinceEvents.hasExpired(kLoadingEventsMs)) {
                    QApplication::processEvents();
                    sinceEvents.restart();
                }
                if (CancelAdd)
                    break;
                album::TMyRec item = li.item;
                // A song whose stored length fails the check is measured again. One that cannot be
                // measured is listed in ListFileProblems and skipped.
                if (contents == &music && !album::storedLengthFits(item.ImageFileName, item.MusicDuration)) {
                    // A stored length the file cannot have is not trusted: the song is measured again.
                    const album::MusicProbe probe = measureSong(item.ImageFileName);
                    if (!probe.facts) {
                        ListFileProblems << album::musicRefusalText(probe, item.ImageFileName);
                        qWarning("%s", qPrintable(ListFileProblems.back()));
                        continue;
                    }
                    album::takeMusicFacts(item, *probe.facts);
                }
                lblAdd->setText(text("Main", "AddCapton") + QStringLiteral(" : ") + item.Text);
                PanelFG->hide();
                // The rebuild goes through showPreviewPic, which also shows it, so the last
                // rebuilt picture stays in the preview. Read failures and PictureError are dropped
                // without a message.
                if (li.editedCopyMissing) {
                    // The edited copy is made again; a picture that cannot be loaded keeps its original.
                    try {
                        if (album::GetBitmap(FSource, item.OriginalImageFileName)) {
                            showPreviewPic(item, true);
                            PreviewPicId = item.Id;
                        }
                    } catch (const album::PictureError&) {
                    }
                }
                appendListItem(item);
                ++loaded;
                GaugeAdd->setValue(GaugeAdd->value() + 1);
            }
        }
        // Extras are taken only from the picture list file, and their durations are copied into
        // the window's fields.
        if (pictures.extras) {
            Extras = *pictures.extras;
            HeaderDuration = Extras.HeaderDuration;
            TrailerDuration = Extras.TrailerDuration;
            AudioStartOffset = Extras.AudioStartOffset;
        }
        hideAddingPanel();
    }
    UpdateListCommands();
}

void TfrmVexto::SaveListFiles()
{
    // Waits for any background list save to end before these writes.
    AutoSaveList_.join();
    // The current durations go into Extras so the picture file stores them; the music file is
    // written without extras.
    Extras.HeaderDuration = HeaderDuration;
    Extras.TrailerDuration = TrailerDuration;
    Extras.AudioStartOffset = AudioStartOffset;
    QString error;
    // A failed write is only logged; the error text is reused for the second file.
    if (!album::writeListFile(PictureListFile, pictureModel->items(), &Extras, &error))
        qWarning("%s: %s", qPrintable(PictureListFile), qPrintable(error));
    if (!album::writeListFile(MusicListFile, musicModel->items(), nullptr, &error))
        qWarning("%s: %s", qPrintable(MusicListFile), qPrintable(error));
}

bool TfrmVexto::PrepareJob()
{
    // Picture rows come first with the delay and transition times from the options, then music,
    // both adding to JobTotals.
    album::GetPictruePara(PicPram, pictureModel->items(), Options.PictureDelayTime, Options.TransitionDelayTime,
                          JobTotals);
    album::GetMusicPara(PicPram, musicModel->items(), JobTotals);
    AudioDuration = JobTotals.AudioDuration;
    // Reset before SetOutputOptions fills it from the profile, so nothing is left over from an
    // earlier run.
    OutputOptions = album::OutputOptionsRecord{};
    OutputFields = album::SetOutputOptions(OutputOptions, Profile);
    // False only when the job holds no picture; the option fields are filled either way.
    return JobTotals.PicCount > 0;
}

}  // namespace vexapro
