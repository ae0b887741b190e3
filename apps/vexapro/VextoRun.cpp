// The main window's side of a making run: Start with its start dialog, the run and its
// progress window, Pause, Resume and Stop, the end of the run and the after-done action.

#include "apps/vexapro/VextoFrm.h"

#include "album/dialogs/start/SelectFrm.h"
#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/ProgressFrm.h"
#include "apps/vexapro/VexaPictures.h"
#include "platform/os/AfterDone.h"
#include "apps/vexapro/WindowText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace vexapro {

using album::albumText;

namespace {

// Every file the album reads; the output never replaces one.
QStringList albumSources(const QList<album::TMyRec>& pictures, const QList<album::TMyRec>& music,
                         const album::AlbumExtras& extras)
{
    QStringList files;
    for (const QList<album::TMyRec>* list : {&pictures, &music})
        for (const album::TMyRec& r : *list)
            files << r.ImageFileName << r.OriginalImageFileName << r.LrcFileName;
    files << extras.HeaderFile << extras.TrailerFile << extras.BackgroundFile << extras.FrameImageFile;
    // Records without an original image or a lyrics file add empty names; these are dropped so
    // only real paths remain, and removeDuplicates keeps one entry for a file that several records
    // share.
    files.removeAll(QString());
    files.removeDuplicates();
    return files;
}

}  // namespace

// While a run is going the toolbar button acts as Stop; otherwise it goes through the same start
// path as the menu command.
void TfrmVexto::btnStartConvertClick()
{
    if (Converting) {
        StopConverter();
        return;
    }
    menuStartConverterClick();
}

void TfrmVexto::menuStartConverterClick()
{
    if (Converting) {
        StopConverter();
        return;
    }
    // A start asked for while inLongLoop() reports true is dropped without a message.
    if (inLongLoop())
        return;
    MakeVideo();
}

void TfrmVexto::MakeVideo()
{
    // The lists are saved again on a thread of their own while the video is made; the mark
    // tells the next start if this one never ends.
    Extras.HeaderDuration = HeaderDuration;
    Extras.TrailerDuration = TrailerDuration;
    Extras.AudioStartOffset = AudioStartOffset;
    album::making::markRunStart(*settings_, Options, AutoSaveList_, pictureModel->items(), musicModel->items(), Extras,
                                PictureListFile, MusicListFile);
    // Cleared so that the progress window's userStopped hook and the outcome reflect only a stop
    // made during this run.
    UserStop = false;
    PrepareJob();
    // JobTotals is read right after PrepareJob, first for the start check and then for the
    // no-audio hint.
    const album::StartRefusal refusal = album::checkStartable(JobTotals.PicCount);
    if (refusal.refused) {
        if (env_.showMessage)
            env_.showMessage(refusal.message, kApplicationTitle, true);
        return;
    }
    // With no music the hint is shown but the start goes on; the "%0:s" placeholder in the hint
    // text becomes three line breaks.
    if (JobTotals.MusicCount == 0) {
        const album::FixedAlbumTexts& fixed = album::fixedAlbumTexts();
        QString hint = fixed.NoAudioHint;
        hint.replace(QStringLiteral("%0:s"), QStringLiteral("\n\n\n"));
        ShowHintDialog(kApplicationTitle + QStringLiteral(" - ") + fixed.HintCaption, hint, QStringLiteral("Hint"),
                       QStringLiteral("NoAudio"));
    }

    album::StartChoices choices;
    // A cancelled start dialog ends here, before any run object exists.
    if (!runStartDialog(choices))
        return;
    OutputMode = choices.OutputMode;

    album::making::MakingJob job;
    job.pictures = pictureModel->items();
    job.music = musicModel->items();
    job.outputMode = choices.OutputMode;
    job.pictureDelayTime = Options.PictureDelayTime;
    job.transitionDelayTime = Options.TransitionDelayTime;
    job.profileLine = Profile;
    job.outputFile = choices.outputFile();
    job.extras = Extras;
    // The window's own screen is preferred, then the primary screen; with neither, a 1920x1080
    // size is assumed.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    job.screen = screen ? album::making::devicePixels(screen->size(), screen->devicePixelRatio()) : QSize(1920, 1080);
    job.tensile = Options.Tensile;
    job.lrcStyle = Options.LRC;
    job.kscStyle = Options.KSC;
    job.cpuCount = CPUCount;

    // The run object exists only from here on; if prepare fails it is freed at once, and a prepare
    // the user cancelled shows no message.
    run_ = std::make_unique<album::making::MakingRun>();
    const album::making::MakingPrepared prepared = run_->prepare(job);
    if (!prepared.ok) {
        run_.reset();
        if (!prepared.cancelled && env_.showMessage)
            env_.showMessage(prepared.message, kApplicationTitle, true);
        return;
    }
    // Connected before the progress window opens, so the end of the run always reaches
    // FFEncoderTerminate, which restores the window and frees the run.
    connect(run_.get(), &album::making::MakingRun::finished, this, &TfrmVexto::FFEncoderTerminate);
    setRunCommands(true);
    showProgressWindow();
}

bool TfrmVexto::runStartDialog(album::StartChoices& choices)
{
    // The output folder is made when missing, so the proposed names and the video can go there.
    Options.OutputPath = album::outputFolder(
        Options.OutputPath, album::defaultAlbumOutputFolder(env_.documentsFolder, text("Main", "Output")));
    // mkpath also makes any missing parent folders; its result is not checked.
    QDir().mkpath(Options.OutputPath);
    album::SelectSetup s;
    s.PictureDelayTime = Options.PictureDelayTime;
    s.TransitionDelayTime = Options.TransitionDelayTime;
    s.OutputPath = Options.OutputPath;
    // The titles come from the combo box in its order, while the lines come from Profiles.current,
    // so ProfileIndex must point at the same entry in both.
    for (int i = 0; i < cbxProfile->count(); ++i)
        s.profileTitles << cbxProfile->itemText(i);
    s.profileLines = Profiles.current;
    s.ProfileIndex = ProfileIndex;
    s.PicCount = JobTotals.PicCount;
    s.MusicCount = JobTotals.MusicCount;
    s.AudioDuration = AudioDuration;
    s.PicFirstIndex = Options.PicFirstIndex;
    s.MusicFirstIndex = Options.MusicFirstIndex;
    s.extrasEnabled = {Extras.HeaderEnabled, Extras.TrailerEnabled, Extras.FrameImageEnabled};
    s.timeLine = album::albumTimeLine(Extras);
    const album::ListCommands commands = currentCommands();
    s.previewOffered = commands.slideShow;
    s.extrasOffered = commands.albumExtras;
    s.sources = albumSources(pictureModel->items(), musicModel->items(), Extras);
    s.applicationTitle = kApplicationTitle;
    s.settings = settings_.get();
    s.services = env_;

    album::TfrmSelect dialog(std::move(s), this);
    // The dialog is captured by reference; this is sound because the lambdas can only run while
    // the dialog is open within this function. A preview may change the delays, so they are pushed
    // back into the dialog.
    connect(&dialog, &album::TfrmSelect::previewRequested, this, [this, &dialog] {
        btnStartPreviewClick(&dialog);
        dialog.setDelays(Options.PictureDelayTime, Options.TransitionDelayTime);
    });
    // More settings can change the header, trailer and frame image, so the dialog's switches, time
    // line and source list are rebuilt from Extras afterwards.
    connect(&dialog, &album::TfrmSelect::moreRequested, this, [this, &dialog](int page) {
        MoreSettings(&dialog, page);
        dialog.setExtrasEnabled({Extras.HeaderEnabled, Extras.TrailerEnabled, Extras.FrameImageEnabled});
        dialog.setTimeLine(album::albumTimeLine(Extras));
        dialog.setSources(albumSources(pictureModel->items(), musicModel->items(), Extras));
    });
    // Delays edited in the dialog go straight into Options, so a preview started from the dialog
    // already uses them.
    connect(&dialog, &album::TfrmSelect::delaysChanged, this, [this](double picture, double transition) {
        Options.PictureDelayTime = picture;
        Options.TransitionDelayTime = transition;
    });
    connect(&dialog, &album::TfrmSelect::profileIndexChanged, this, [this](int index) {
        cbxProfile->setCurrentIndex(index);
    });
    // Without an execDialog service the dialog is never shown, and the choices are read from its
    // initial state.
    if (env_.execDialog)
        env_.execDialog(dialog);
    choices = dialog.choices();
    if (choices.cancelled())
        return false;
    Options.PictureDelayTime = choices.PictureDelayTime;
    Options.TransitionDelayTime = choices.TransitionDelayTime;
    OutputFileName = choices.OutputFileName;
    // The profile is taken only when its index is in range; with three profiles, an index of -1 or
    // 3 keeps the current ProfileIndex and Profile.
    if (choices.ProfileIndex >= 0 && choices.ProfileIndex < Profiles.count()) {
        ProfileIndex = choices.ProfileIndex;
        Profile = choices.Profile;
    }
    return true;
}

void TfrmVexto::showProgressWindow()
{
    // The hooks give the progress window access to the run through this window; each one checks
    // run_, since FFEncoderTerminate releases it while the window may still call in.
    TPregressFrm::Hooks hooks;
    hooks.start = [this] {
        if (run_)
            run_->start();  // a refused start ends the run like any other
    };
    hooks.paused = [this] { return run_ && run_->paused(); };
    hooks.pause = [this] { menuPauseClick(); };
    hooks.resume = [this] { menuResumeClick(); };
    hooks.stopConverter = [this] { StopConverter(); };
    hooks.userStopped = [this] { return UserStop; };
    hooks.progress = [this] {
        TPregressFrm::View v;
        if (!run_)
            return v;
        const album::making::MakingProgress p = run_->progress();
        v.converting = p.converting;
        v.gauge = p.gauge;
        v.text = progressGaugeText(p.percent, p.timeLength, p.timePair, p.currentSize);
        return v;
    };
    hooks.enableMainWindow = [this](bool on) { setEnabled(on); };

    // A window is built only when none exists, and the timeLength it receives is fixed when it is
    // built.
    if (!frmProgress)
        frmProgress = new TPregressFrm(std::move(hooks), run_->figures().timeLength, this);
    frmProgress->sizePreview(run_->figures().seenWidth, run_->figures().seenHeight);
    run_->setPreview(frmProgress->previewSink(), true);
    // The main window stays disabled until the run ends; FFEncoderTerminate and the
    // enableMainWindow hook turn it back on.
    setEnabled(false);
    frmProgress->show();
}

void TfrmVexto::setRunCommands(bool running)
{
    Converting = running;
    if (running) {
        btnStartConvert->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
        btnStartConvert->setText(text("Menu", "StopConverter"));
        btnStartConvert->setToolTip(text("ToolBar", "StopConvert") + QStringLiteral("\n") + text("Menu", "SCHint2"));
        setAction("menuStartConverter", true);
        if (auto* a = findChild<QAction*>(QStringLiteral("menuStartConverter")))
            a->setText(text("Menu", "StopConverter"));
    } else {
        btnStartConvert->setIcon(builtinPicture(QStringLiteral("TopStart")));
        btnStartConvert->setText(text("ToolBar", "StartConvert"));
        btnStartConvert->setToolTip(text("ToolBar", "StartConvert") + QStringLiteral("\n") + text("Menu", "SCHint1"));
        if (auto* a = findChild<QAction*>(QStringLiteral("menuStartConverter")))
            a->setText(text("Menu", "StartConverter"));
    }
    setAction("menuPause", running);
    // Resume is off after both changes, since a run that has just started or ended is not paused.
    setAction("menuResume", false);
    UpdateListCommands();
}

void TfrmVexto::menuPauseClick()
{
    // Pausing a run that is not running, or is already paused, does nothing, so repeated clicks
    // cannot desync the menu items.
    if (!run_ || !run_->running() || run_->paused())
        return;
    run_->pause();
    setAction("menuPause", false);
    setAction("menuResume", true);
}

void TfrmVexto::menuResumeClick()
{
    if (!run_ || !run_->running() || !run_->paused())
        return;
    run_->resume();
    setAction("menuPause", true);
    setAction("menuResume", false);
}

void TfrmVexto::StopConverter()
{
    if (!run_ || !run_->running())
        return;
    // True when the run was still going; only then is it paused for the question and resumed after
    // a "No", so a run the user had paused stays paused.
    const bool pausedHere = !run_->paused();
    if (pausedHere)
        menuPauseClick();
    // The question may be asked by the progress window itself: if the run ends meanwhile, the
    // window is freed only after the question has returned into it.
    stopQuestionOpen_ = true;
    // Without an askYesNo service the answer counts as "No".
    const bool stop = env_.askYesNo && env_.askYesNo(text("Dialog", "StopCurConver"), kApplicationTitle);
    stopQuestionOpen_ = false;
    if (!run_ || !run_->running()) {
        freeProgressWindow();  // the run ended while the question was open
        return;
    }
    // The stop only asks the run to end; setRunCommands(false), the outcome and the after-done
    // work follow in FFEncoderTerminate when the run reports finished.
    if (stop) {
        UserStop = true;
        btnStartConvert->setIcon(builtinPicture(QStringLiteral("TopStart")));
        btnStartConvert->setText(text("Menu", "StartConverter"));
        run_->stop(true);
        StatusPanel->setText(text("Status", "Stoped"));
    } else if (pausedHere) {
        menuResumeClick();
    }
}

// Unlike StopConverter this asks nothing: a running run is stopped, and the progress window is
// deleted at once rather than later.
void TfrmVexto::stopRun()
{
    if (run_ && run_->running()) {
        UserStop = true;
        run_->stop(true);
    }
    if (frmProgress) {
        frmProgress->UseCloseWindow = false;
        frmProgress->close();
        delete frmProgress.data();
    }
    Converting = false;
}

void TfrmVexto::freeProgressWindow()
{
    if (!frmProgress)
        return;
    // deleteLater is used because this can be reached from inside the progress window's own call.
    // frmProgress is cleared so that the next run builds a new window.
    frmProgress->deleteLater();
    retiredProgress_ = frmProgress;
    frmProgress = nullptr;
}

void TfrmVexto::FFEncoderTerminate(const album::making::MakingOutcome& outcome)
{
    // Kept for TimerAfterDoneTimer, which runs after this slot has returned.
    LastOutcome = outcome;
    setRunCommands(false);
    if (frmProgress) {
        frmProgress->UseCloseWindow = false;
        frmProgress->close();
        // While StopConverter's question is open, the window is left alive; StopConverter frees it
        // once the question returns.
        if (!stopQuestionOpen_)
            freeProgressWindow();
    }
    setEnabled(true);
    // The run is freed after its own signal has returned.
    if (run_)
        run_.release()->deleteLater();
    // Only failures the user did not cause, and that have a message, are reported. The message is
    // copied into the queued call so it does not depend on outcome after this slot returns.
    if (!outcome.succeeded && !outcome.userStopped && !outcome.message.isEmpty()) {
        const QString message = outcome.message;
        platform::ui::showQueued(this, [this, message] {
            if (env_.showMessage)
                env_.showMessage(message, kApplicationTitle, true);
        });
    }
    TimerAfterDone->start();
}

void TfrmVexto::TimerAfterDoneTimer()
{
    // Stopped first so the after-done work runs once per finished run.
    TimerAfterDone->stop();
    // A timeout of 0 keeps the alert on until the window is activated.
    QApplication::alert(this, 0);
    const album::making::MakingOutcome& o = LastOutcome;
    const bool failed = !o.succeeded && !o.userStopped;
    // Success is checked first, then a user stop; anything else is shown as an error, matching
    // failed above.
    StatusPanel->setText(o.succeeded    ? text("Status", "Finished")
                         : o.userStopped ? text("Status", "Stoped")
                                         : text("Dialog", "Error"));
    const platform::os::AfterDoneDecision d = platform::os::DecideAfterDone(
        Options.AfterDoneIndex, o.userStopped, failed, false, platform::os::AfterUserStop::OpenFolderAndClose);
    if (d.showFinishedMessage && env_.showMessage)
        env_.showMessage(text("Dialog", "Finished"), kApplicationTitle, false);
    if (d.openOutputFolder)
        openFolder(Options.OutputPath);
    // A power action needs both a decision and the powerAction service; a failure is reported only
    // when showMessage exists.
    if (d.powerAction && env_.powerAction) {
        const platform::os::PowerActionResult r = env_.powerAction(d.powerAction);
        if (!r.ok && env_.showMessage) {
            // Named as the options dialog names it.
            const QString action = album::albumText(
                QStringLiteral("Optionsfrm"),
                QStringLiteral("AfterDone%1").arg(int(platform::os::AfterDoneModeOf(d.powerAction))));
            const QString heading =
                album::albumTexts().format(QStringLiteral("Dialog"), QStringLiteral("PowerActionFailed"), {action});
            env_.showMessage(platform::os::PowerActionFailureText(heading, r), kApplicationTitle, true);
        }
    }
    // Emitted before a possible close, so listeners hear about the end of the run even when the
    // window then closes.
    emit runFinished();
    if (d.closeMainWindow)
        close();
}

}  // namespace vexapro
