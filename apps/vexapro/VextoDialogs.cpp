// The main window's commands that open the lyrics dialog, the slide-show preview, the options
// and the header, trailer, frame and background dialog.

#include "apps/vexapro/VextoFrm.h"
#include "apps/vexapro/VexaPictures.h"

#include "album/dialogs/editor/EditFrm.h"
#include "album/dialogs/lyrics/LRCFrm.h"
#include "album/dialogs/more/MoreSetFrm.h"
#include "album/dialogs/options/OptionsFrm.h"
#include "album/dialogs/preview/PreviewFrm.h"
#include "album/dialogs/start/StartRules.h"
#include "album/render/lyrics/LyricCommand.h"
#include "album/render/texts/AlbumTexts.h"

#include <QLineEdit>
#include <QTimer>

namespace vexapro {

using album::albumText;

// The lyrics dialog is refused during a making run or a long loop. lyricCommandStart decides from
// the song count and the selection count whether to open it, or to warn and possibly add music
// instead.
void TfrmVexto::menuAddLRCFileClick()
{
    using namespace album::lyrics;
    if (Converting || inLongLoop())
        return;
    const QList<int> selected = vsttree1->selectedRows();
    const LyricCommandStart start = lyricCommandStart(musicModel->count(), int(selected.size()));
    if (start.action != LyricCommandStart::Action::OpenDialog) {
        if (env_.showMessage)
            env_.showMessage(albumText(QStringLiteral("Dialog"), start.warningKey), kApplicationTitle, true);
        if (start.thenAddMusic)
            btnAddAudioFileClick();
        return;
    }
    // The lowest selected row is used. After the dialog the item is found again by its Id, and
    // nothing is written when it is gone (row < 0).
    const album::TMyRec item = musicModel->at(*std::min_element(selected.begin(), selected.end()));
    LyricStyleStore styles(Options.LRC, Options.KSC);
    styles.SetLrcProperty(item.LrcTextProperty);  // the dialog opens with the song's style

    LyricsDialogSetup s;
    s.applicationTitle = kApplicationTitle;
    s.settings = settings_.get();
    s.styles = &styles;
    s.lyricFolder = Options.LOD;
    s.services = env_;
    TLRCFrm dialog(std::move(s), this);
    dialog.AudioFileName = item.OriginalImageFileName;
    dialog.AudioFileDuration = item.MusicDuration;
    // A song that already has a lyric file opens with its delay; otherwise the hint is shown and
    // the file dialog is queued.
    if (!item.LrcFileName.isEmpty()) {
        dialog.AudioDelayTime = dialogDelayFor(item.LrcDelayTime);
        dialog.setFileName(item.LrcFileName);
    } else {
        const album::FixedAlbumTexts& fixed = album::fixedAlbumTexts();
        QString hint = fixed.ImportLrcHint;
        // The "%0:s" placeholder becomes three line breaks.
        hint.replace(QStringLiteral("%0:s"), QStringLiteral("\n\n\n"));
        ShowHintDialog(kApplicationTitle + QStringLiteral(" - ") + fixed.HintCaption, hint, QStringLiteral("Hint"),
                       QStringLiteral("inportLRC"));
        // The file dialog opens over the lyrics dialog once that is shown.
        QTimer::singleShot(0, &dialog, &TLRCFrm::btnAddLRCClick);
    }
    // Without an execDialog service the dialog is not run here.
    if (env_.execDialog)
        env_.execDialog(dialog);

    // A cancelled dialog leaves the song's style in force, as the next making run starts it.
    Options.LRC = *styles.lrc();
    Options.KSC = *styles.ksc();
    // The lyric folder is kept whether or not the dialog was accepted.
    Options.LOD = dialog.lyricFolder();
    const int row = musicModel->rowOfId(item.Id);
    if (!dialog.accepted() || row < 0)
        return;
    // The item's fields are derived from the chosen file, lyrics mode and delay together with the
    // current styles.
    const LyricItemFields f =
        lyricItemFields({dialog.fileName(), dialog.LyricsMode, dialog.AudioDelayTime}, styles);
    album::TMyRec changed = musicModel->at(row);
    changed.LrcFileName = f.LrcFileName;
    changed.LrcTextProperty = f.LrcTextProperty;
    changed.LrcDelayTime = f.LrcDelayTime;
    musicModel->replace(row, changed);
}

void TfrmVexto::btnStartPreviewClick(QWidget* over)
{
    if (Converting || inLongLoop())
        return;
    const album::FixedAlbumTexts& fixed = album::fixedAlbumTexts();
    QString hint = fixed.PreviewDialogHint;
    hint.replace(QStringLiteral("%0:s"), QStringLiteral("\n\n\n"));
    ShowHintDialog(kApplicationTitle + QStringLiteral(" - ") + fixed.ExplainCaption, hint, QStringLiteral("Hint"),
                   QStringLiteral("PreviewDialog"));
    // PrepareJob fills JobTotals and PicPram, which the refusal check and the slide show read.
    PrepareJob();
    const album::StartRefusal refusal = album::checkStartable(JobTotals.PicCount);
    if (refusal.refused) {
        if (env_.showMessage)
            env_.showMessage(refusal.message, kApplicationTitle, true);
        return;
    }
    album::preview::SlideShowSetup show =
        album::preview::slideShowFromJob(PicPram, Options.PictureDelayTime, Options.TransitionDelayTime);
    show.background = builtinImage(QStringLiteral("bjtimage"));
    album::preview::TfrmPreview dialog(std::move(show), env_, kApplicationTitle, over ? over : this);
    // Delay changes are stored as the dialog reports them, not only on OK.
    connect(&dialog, &album::preview::TfrmPreview::delaysChanged, this, [this](double picture, double transition) {
        Options.PictureDelayTime = picture;
        Options.TransitionDelayTime = transition;
    });
    if (env_.execDialog)
        env_.execDialog(dialog);
}

void TfrmVexto::btnOptionsClick()
{
    album::OptionsSetup s;
    s.options = Options;
    // Started with an argument, the dialog hides the automatic update choice.
    s.hideAutoUpdate = env_.startedWithArgument;
    s.applicationTitle = kApplicationTitle;
    s.settings = settings_.get();
    s.services = env_;
    album::TfrmOptions dialog(std::move(s), this);
    // The folder button stores its folder at once, kept even when the dialog is cancelled.
    connect(&dialog, &album::TfrmOptions::folderChosen, this, [this](const QString& folder) {
        Options.OutputPath = folder;
        edtOutput->setText(folder);
    });
    if (env_.execDialog)
        env_.execDialog(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    const album::OptionsChoices c = dialog.choices();
    Options.AfterDoneIndex = c.AfterDoneIndex;
    Options.PicFirstIndex = c.PicFirstIndex;
    Options.MusicFirstIndex = c.MusicFirstIndex;
    Options.AutoUpdateChecked = c.AutoUpdateChecked;
    Options.AutoSaveLoadList = c.AutoSaveLoadList;
    // The flag stays true only while it was true and the box is unticked. Ticking the box once
    // sets it to false for good.
    Options.AutoSaveLoadListNeverStored = Options.AutoSaveLoadListNeverStored && !c.AutoSaveLoadList;
    Options.Tensile = c.Tensile;
    Options.AutoAddLRC = c.AutoAddLRC;
    Options.OutputPath = dialog.outputPath();
    edtOutput->setText(Options.OutputPath);
    // The automatic check runs exactly while the box is ticked.
    if (c.AutoUpdateChecked)
        TimerUpdate->start();
    else
        TimerUpdate->stop();
}

void TfrmVexto::MoreSettings(QWidget* over, int page)
{
    if (Converting)
        return;
    // The current durations go into Extras so the dialog starts from them.
    Extras.HeaderDuration = HeaderDuration;
    Extras.TrailerDuration = TrailerDuration;
    Extras.AudioStartOffset = AudioStartOffset;
    album::MoreSetSetup s;
    s.extras = Extras;
    s.page = page;
    s.applicationTitle = kApplicationTitle;
    s.services = env_;
    s.folders = {Options.HOD, Options.TOD, Options.EOD, Options.BOD};
    s.folderChosen = [this](album::ExtraPage p, const QString& folder) {
        // p indexes both arrays, so its order must match HOD, TOD, EOD and BOD. The folder is
        // saved to the settings at once.
        static const char* const keys[] = {"HOD", "TOD", "EOD", "BOD"};
        QString* fields[] = {&Options.HOD, &Options.TOD, &Options.EOD, &Options.BOD};
        *fields[int(p)] = folder;
        settings().SaveFileNameToINI(QLatin1String(keys[int(p)]), folder);
    };
    s.editor = editorSetup();

    album::TfrmMoreSet dialog(std::move(s), over ? over : this);
    // Without an execDialog service, the dialog runs through its own exec().
    if (env_.execDialog)
        env_.execDialog(dialog);
    else
        dialog.exec();
    // Cancel keeps only what the picture editor stored; OK brings every page.
    Extras = dialog.extras();
    HeaderDuration = Extras.HeaderDuration;
    TrailerDuration = Extras.TrailerDuration;
    AudioStartOffset = Extras.AudioStartOffset;
    HeaderBitmap = dialog.headerBitmap();
    TrailerBitmap = dialog.trailerBitmap();
}

}  // namespace vexapro
