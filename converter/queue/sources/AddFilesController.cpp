/*
 * Runs the main window's add-files, add-folder, drop and DVD requests as AddFilesBatch objects,
 * one at a time. The dialog entry points first test the output folder from the context provider.
 * startBatch then runs the request at once, or queues it while another batch or its queued end is
 * still pending. runBatch builds the batch from a fresh context and wires its progress to an
 * optional add-file window and its results to this object's signals. batchEnded, reached through a
 * queued connection, gathers the rejected names, closes the window, frees the batch later and
 * starts the next waiting request.
 */
#include "converter/queue/sources/AddFilesController.h"

#include "common/FileNameBytes.h"

#include "converter/queue/ConverterSettings.h"
#include "converter/queue/UiTextTable.h"
#include "converter/queue/sources/AddFileWindow.h"
#include "common/FolderName.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace converter {

namespace {

// The pattern of the add-files dialog, one line, with four names to fill.
const char kFilterPattern[] =
    "%1(*.*)|*.*|%2|*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.F4V;*.MKV;*.MOV;*.3GP;*.3G2;*.MP4;*.M4V;"
    "*.MPG;*.M1V;*.MPE;*.M2V;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*.RAM;*.RMVB;*.TS;*.TP;*.NSV;*.SWF;*.DV;"
    "*.MTS;*.M2TS;*.QT;*.MOD;*.TOD;*.WEBM;*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;"
    "*.MP2;*.MPA;*.MPC;*.APE;*.OFR;*.OGG;*.RA;*.WV;*.TTA;*.AC3;*.DTS;*.AMR;*.AIFF;|%3|*.AVI;*.AVM;"
    "*.ASF;*.WMV;*.AVS;*.FLV;*.F4V;*.MKV;*.MOV;*.3GP;*.3G2;*.MP4;*.M4V;*.MPG;*.M1V;*.MPE;*.M2V;"
    "*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*.RAM;*.RMVB;*.TS;*.TP;*.NSV;*.SWF;*.DV;*.MTS;*.M2TS;*.QT;*.MOD;"
    "*.TOD;*.WEBM;|%4|*.MP3;*.AAC;*.WAV;*.WMA;*.CDA;*.FLAC;*.M4A;*.MID;*.MKA;*.MP2;*.MPA;*.MPC;"
    "*.APE;*.OFR;*.OGG;*.RA;*.WV;*.TTA;*.AC3;*.DTS;*.AMR;*.AIFF;";

// Looks key up in the "Main" section of the UI text table.
QString main(const char* key)
{
    return uiText(QStringLiteral("Main"), QString::fromLatin1(key));
}

using common::withSlash;

}  // namespace

// The filled pattern is split on "|" into alternating name and pattern-list parts, and each pair
// becomes one Qt filter of the form "name (patterns)".
QStringList AddFilesDialogFilters()
{
    // Texts from the language file go in as arguments, so a "%" in them is kept as it is.
    const QString line = QString::fromLatin1(kFilterPattern)
                             .arg(main("AllFiles"), main("VideoAudioFiles"), main("VideoFiles"),
                                  main("AudioFiles"));
    const QStringList parts = line.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken two at a time; an odd last part with no pattern list after it gives no
    // filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // SkipEmptyParts drops the empty piece that follows each list's trailing ";".
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.*" becomes "*", so the first pair gives the AllFiles text followed by " (*)".
            if (p == QLatin1String("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << p.toLower();
            // The upper-case form is added only when it differs from the lower-case one, so
            // "*.AVI" gives "*.avi *.AVI" and a pattern with no letters would appear once.
            if (p.toUpper() != p.toLower())
                patterns << p.toUpper();
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

AddFilesController::AddFilesController(TaskTree& tree, QWidget* owner, QObject* parent)
    : QObject(parent), tree_(tree), owner_(owner)
{
}

AddFilesController::~AddFilesController()
{
    // The batch waits for the probe in progress; its pending results are dropped with it.
    batch_.reset();
    // window_ is a QPointer, so data() is null once the window has been destroyed, and deleting
    // null does nothing.
    delete window_.data();
}

void AddFilesController::setContextProvider(std::function<ProbeContext()> provider)
{
    contextProvider_ = std::move(provider);
}

void AddFilesController::setOpenOutputFolderPreferences(std::function<void()> open)
{
    openPreferences_ = std::move(open);
}

// A null settings pointer leaves later dialog choices in dialogState_ only.
void AddFilesController::setSettings(const ConverterSettings* settings, AddDialogState state)
{
    settings_ = settings;
    dialogState_ = std::move(state);
}

void AddFilesController::showError(const QString& text)
{
    // Without an owner window no box is shown and the text is dropped.
    if (owner_)
        QMessageBox::critical(owner_, uiText(QStringLiteral("Dialog"), QStringLiteral("CaptionError")), text);
}

// The output folder must be a non-empty path to an existing directory. Otherwise the error box is
// shown, the preferences callback runs if set, and false makes the caller stop.
bool AddFilesController::PathExists()
{
    // The context is read anew on each test; with no provider, a default-constructed context is
    // tested.
    const ProbeContext context = contextProvider_ ? contextProvider_() : ProbeContext{};
    if (!context.outputFolder.isEmpty() && QFileInfo(context.outputFolder).isDir())
        return true;
    showError(uiText(QStringLiteral("Dialog"), QStringLiteral("InvalidDir")));
    if (openPreferences_)
        openPreferences_();
    return false;
}

void AddFilesController::menuAddFilesClick()
{
    // Refused while a batch runs or a request waits, so the dialog never opens over a batch.
    if (isAdding() || !PathExists())
        return;
    QFileDialog dialog(owner_, main("AddDialogTitle"), dialogState_.LastOpenPath);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Only the stored value 3 gives the detail view; any other value shows a plain list.
    dialog.setViewMode(dialogState_.OpenDialogListViewStyle == 3 ? QFileDialog::Detail : QFileDialog::List);
    const QStringList filters = AddFilesDialogFilters();
    dialog.setNameFilters(filters);
    const int index = dialogState_.OpenDialogFilterIndex;
    // The stored index is 1-based. A value outside 1..4, such as 0, leaves Qt's default filter
    // selected.
    if (index >= 1 && index <= filters.size())
        dialog.selectNameFilter(filters[index - 1]);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return;
    // The folder of the first selected file is remembered, with a slash appended by withSlash.
    dialogState_.LastOpenPath = withSlash(QFileInfo(files.first()).absolutePath());
    dialogState_.OpenDialogListViewStyle = dialog.viewMode() == QFileDialog::Detail ? 3 : 1;
    // indexOf gives -1 for a filter not in the list, so 0 is stored, and the range check above
    // ignores it next time.
    dialogState_.OpenDialogFilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (settings_) {
        settings_->WriteOptionFileName(QStringLiteral("LastOpenPath"), dialogState_.LastOpenPath);
        settings_->WriteOptionInteger(QStringLiteral("OpenDialogListViewStyle"), dialogState_.OpenDialogListViewStyle);
        settings_->WriteOptionInteger(QStringLiteral("OpenDialogFilterIndex"), dialogState_.OpenDialogFilterIndex);
    }
    addFiles(files);
}

void AddFilesController::addFolderClick(int tag)
{
    if (isAdding() || !PathExists())
        return;
    // Any nonzero tag picks the second title, but only tag 1 scans subfolders.
    const QString title = main(tag != 0 ? "SelectDirectoryDialogTitle1" : "SelectDirectoryDialogTitle");
    const QString folder = QFileDialog::getExistingDirectory(owner_, title, dialogState_.LastOpenDir);
    if (folder.isEmpty())
        return;
    dialogState_.LastOpenDir = folder;
    if (settings_)
        settings_->WriteOptionFileName(QStringLiteral("LastOpenDir"), folder);
    addFolder(folder, tag == 1);
}

void AddFilesController::HandleDroppedFiles(const QStringList& names)
{
    // Unlike the menu entries, drops are also refused while a conversion runs.
    if (converting_ || isAdding())
        return;
    if (!PathExists())
        return;
    addDropped(names);
}

bool AddFilesController::addFiles(const QStringList& files)
{
    return startBatch(AddFilesBatch::Source::Files, files);
}

bool AddFilesController::addFolder(const QString& folder, bool recursive)
{
    return startBatch(recursive ? AddFilesBatch::Source::FolderWithSubfolders : AddFilesBatch::Source::Folder,
                      {folder});
}

bool AddFilesController::addDropped(const QStringList& names)
{
    return startBatch(AddFilesBatch::Source::Drop, names);
}

bool AddFilesController::addDvd(const QString& path)
{
    return startBatch(AddFilesBatch::Source::Dvd, {path});
}

void AddFilesController::cancel()
{
    if (batch_)
        batch_->cancel();
}

// Always returns true, because the request either runs now or waits in pending_.
bool AddFilesController::startBatch(AddFilesBatch::Source source, const QStringList& names)
{
    // The batch before may have finished its work while its end still waits in the event queue.
    if (isAdding())
        pending_.push_back({source, names});
    else
        runBatch({source, names});
    return true;
}

void AddFilesController::runBatch(const Request& request)
{
    const AddFilesBatch::Source source = request.source;
    const QStringList& names = request.names;
    // The context is read when the batch begins, so changes made between batches apply to the next
    // one.
    ProbeContext context = contextProvider_ ? contextProvider_() : ProbeContext{};
    // Setting batch_ makes isAdding true until batchEnded releases it.
    batch_ = std::make_unique<AddFilesBatch>(tree_, std::move(context));
    AddFilesBatch* batch = batch_.get();
    // An empty scanner leaves the batch's own folder reading in place.
    if (scanner_)
        batch->setFolderScanner(scanner_);
    emit batchStarted();

    if (owner_) {
        window_ = new TfrmAddFile(owner_);
        // File, drop and DVD batches show their first name at once; a folder name is not shown as
        // a file.
        if (!names.isEmpty() && source != AddFilesBatch::Source::Folder
            && source != AddFilesBatch::Source::FolderWithSubfolders)
            window_->showFile(names.first());
        connect(window_, &TfrmAddFile::cancelRequested, batch, &AddFilesBatch::cancel);
        connect(batch, &AddFilesBatch::fileStarted, window_, &TfrmAddFile::showFile);
        // Each new maximum resets the gauge to 0. The window is the connection's context, so the
        // lambda is disconnected when the window is destroyed.
        connect(batch, &AddFilesBatch::maximumChanged, window_,
                [w = window_.data()](int maximum) { w->setGauge(0, maximum); });
        connect(batch, &AddFilesBatch::fileDone, window_, &TfrmAddFile::setGauge);
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    connect(batch, &AddFilesBatch::nodeAdded, this, &AddFilesController::nodeAdded);
    connect(batch, &AddFilesBatch::probeRefused, this, &AddFilesController::showError);
    connect(batch, &AddFilesBatch::dvdAdded, this, &AddFilesController::dvdAdded);
    // The connection is queued, so batchEnded runs after finished has returned. The captured
    // pointer lets batchEnded ignore the end of a batch that is no longer current.
    connect(batch, &AddFilesBatch::finished, this, [this, batch] { batchEnded(batch); }, Qt::QueuedConnection);
    batch->start(source, names);
}

void AddFilesController::batchEnded(AddFilesBatch* batch)
{
    // A stale or repeated end does nothing.
    if (!batch_ || batch_.get() != batch)
        return;
    // The results are read here, before the batch is released below.
    lastRejected_ = batch_->rejected();
    TaskNode* last = batch_->lastAddNode();
    const QString dvdRefusal = batch_->dvdRefusal();
    if (window_) {
        for (const QString& name : lastRejected_)
            window_->addRejected(common::readableFileName(name));
        // The rejected list is shown before the window is closed.
        if (!lastRejected_.isEmpty())
            window_->showRejectedModal();
        window_->FCanClose = true;
        window_->close();
        window_->deleteLater();
    }
    // Cleared even when there was no window, so the next batch starts without one.
    window_ = nullptr;
    // The batch object may still be on the stack of its own signal; free it later.
    batch_.release()->deleteLater();
    // batch_ is already empty here, so slots of this signal see isAdding false unless a request
    // waits.
    emit batchFinished(last);
    // Said once the add-file window is closed, so that no box is made its child.
    if (!dvdRefusal.isEmpty())
        emit dvdRefused(dvdRefusal);
    // The next request starts after the window has seen this batch end.
    if (!batch_ && !pending_.empty()) {
        // A request made from a slot of the signals above joins the back of pending_ while others
        // wait, so requests run in the order they came. Moving the request into a local keeps it
        // alive through runBatch after it is popped.
        const Request next = std::move(pending_.front());
        pending_.pop_front();
        runBatch(next);
    }
}

}  // namespace converter
