#pragma once
// The add-files, add-folder and drop entry points of the main window. Each batch checks the
// output folder, shows the add-file window with its gauge, probes the names on a worker and
// ends with the rejected list. The window binds its menu entries and drop handler here and
// follows batchStarted / batchFinished to disable and enable Start and the add controls.

#include "converter/queue/sources/AddFilesBatch.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace converter {

class ConverterSettings;
class TfrmAddFile;

// The saved state of the two dialogs ([Options] keys of the settings file).
struct AddDialogState {
    QString LastOpenPath;
    QString LastOpenDir;
    int OpenDialogListViewStyle = 3;   // 3 details, anything else a plain list
    int OpenDialogFilterIndex = 2;     // 1-based, as the filter line counts
};

// The add-files dialog's filter: the program's one-line pattern with its four names filled,
// as Qt name filters (patterns in both cases, since names here are case-sensitive).
QStringList AddFilesDialogFilters();

class AddFilesController : public QObject {
    Q_OBJECT
public:
    // owner is the main window: the parent of the dialogs and the add-file window; null
    // runs batches without any window (tests, scripts).
    AddFilesController(TaskTree& tree, QWidget* owner, QObject* parent = nullptr);
    ~AddFilesController() override;

    // The profile, edit defaults, output folder and option builder of a new batch, read when
    // the batch begins (on the main thread).
    void setContextProvider(std::function<ProbeContext()> provider);
    // Opens the preferences on their output-folder page after an invalid output folder.
    void setOpenOutputFolderPreferences(std::function<void()> open);
    // Where the dialogs keep their state; null keeps it in memory only.
    void setSettings(const ConverterSettings* settings, AddDialogState state);
    // How folders are read (tests replace it).
    void setFolderScanner(FolderScanner scanner) { scanner_ = std::move(scanner); }
    // Drops are refused while a run is going.
    void setConverting(bool converting) { converting_ = converting; }

    // menuAddFilesClick: the add-files dialog, then the batch.
    void menuAddFilesClick();
    // menuAddfolder1Click / pupmenuAddfolder1Click: tag 1 with subfolders, 0 without.
    void addFolderClick(int tag);
    // HandleDroppedFiles: names dropped on the window, the empty-list panel or the list.
    void HandleDroppedFiles(const QStringList& names);

    // The batches themselves, without dialogs. A request made while a batch runs (or before its
    // end has been handled) waits and starts once that batch has ended, so none is lost.
    bool addFiles(const QStringList& files);
    bool addFolder(const QString& folder, bool recursive);
    bool addDropped(const QStringList& names);
    // The titles of the DVD at path (drive, folder or image), read on the batch's worker.
    bool addDvd(const QString& path);

    // The output-folder test (PathExists).
    bool PathExists();

    // True from a batch's start until its end has been handled and no request waits.
    bool isAdding() const { return batch_ != nullptr || !pending_.empty(); }
    void cancel();
    const AddDialogState& dialogState() const { return dialogState_; }
    // The rejected names of the last batch.
    const QStringList& lastRejected() const { return lastRejected_; }

signals:
    void batchStarted();                         // disable Start and the add controls
    void nodeAdded(converter::TaskNode* node);   // select and focus, scroll a page down
    // The batch ended: select and focus lastAddNode (may be null); enable adding, and Start
    // when a node is checked.
    void batchFinished(converter::TaskNode* lastAddNode);
    void dvdAdded(converter::TaskNode* root);   // show the list, expand and select the root
    // The DVD has no titles: said after the batch's end (batchFinished), its window gone.
    void dvdRefused(const QString& message);

private:
    struct Request {
        AddFilesBatch::Source source;
        QStringList names;
    };
    bool startBatch(AddFilesBatch::Source source, const QStringList& names);
    void runBatch(const Request& request);
    void batchEnded(AddFilesBatch* batch);
    void showError(const QString& text);

    TaskTree& tree_;
    QPointer<QWidget> owner_;
    std::function<ProbeContext()> contextProvider_;
    std::function<void()> openPreferences_;
    const ConverterSettings* settings_ = nullptr;
    AddDialogState dialogState_;
    bool converting_ = false;
    std::unique_ptr<AddFilesBatch> batch_;
    std::deque<Request> pending_;   // requests that came while a batch was under way
    QPointer<TfrmAddFile> window_;
    QStringList lastRejected_;
    FolderScanner scanner_;
};

}  // namespace converter
