#pragma once
// A batch of inputs added to the task list. The probes run one after the other on a worker
// thread, so a large folder keeps the window responsive; nodes are made on the thread that
// owns the tree, in the order of the names. A batch can be cancelled between two files and
// ends cleanly when its owner goes away.

#include "common/FolderScan.h"
#include "converter/queue/model/TaskTree.h"
#include "converter/queue/sources/SourceProbe.h"
#include "platform/media/conversion/Encoder.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace converter {

// The names a folder gives (every file, "*.*"; with subfolders files of a folder come before
// those of its subfolders), and the folders that could not be read; cancel stops the scan.
common::FolderScanResult FolderToListNames(const QString& folder, bool recursive,
                                           const std::atomic<bool>* cancel = nullptr);

// How a batch reads a folder (FolderToListNames unless replaced); called on the batch's worker.
using FolderScanner =
    std::function<common::FolderScanResult(const QString& folder, bool recursive, const std::atomic<bool>* cancel)>;

class AddFilesBatch : public QObject {
    Q_OBJECT
public:
    // How the names are read: plain files (add-files dialog), the files of one folder (add-
    // folder dialog; the scan itself runs on the worker), dropped names where a folder
    // adds the files directly in it and anything else is skipped, or a DVD (one name: a
    // drive, folder or image) whose titles are read and probed over one open disc.
    enum class Source { Files, Folder, FolderWithSubfolders, Drop, Dvd };

    AddFilesBatch(TaskTree& tree, ProbeContext context, QObject* parent = nullptr);
    // Cancels (the probe in progress gives up) and waits for the worker; results not yet
    // applied are dropped.
    ~AddFilesBatch() override;

    // Before start.
    void setFolderScanner(FolderScanner scanner) { scanner_ = std::move(scanner); }
    // Starts the worker; names is the file list, the folder (one name) or the dropped names.
    void start(Source source, const QStringList& names);
    // Between two files; a folder scan stops at its next entry, and a probe still opening its
    // file gives up.
    void cancel();
    bool isRunning() const { return running_; }
    bool isCancelled() const { return cancel_; }

    const QStringList& rejected() const { return rejected_; }
    TaskNode* lastAddNode() const { return lastAddNode_; }
    // Why the DVD of a Dvd batch gave no titles (empty when it gave some, or was cancelled).
    const QString& dvdRefusal() const { return dvdRefusal_; }

signals:
    void maximumChanged(int maximum);           // the gauge's maximum (grows with dropped folders)
    void fileStarted(const QString& name);      // the label: the file being probed
    void fileDone(int done, int maximum);       // the gauge after each file
    void nodeAdded(converter::TaskNode* node);  // select and focus it, scroll a page down
    void probeRefused(const QString& message);  // show as an error message
    void dvdAdded(converter::TaskNode* root);   // the titles of a DVD are in the list
    // rejected(), lastAddNode() and dvdRefusal() are final. A refusal is said by the batch's
    // owner after the add-file window has gone: a box that window owned would go with it.
    void finished();

private:
    void run(Source source, QStringList names);
    void probeOne(const QString& name, media::TFFEncoder& encoder);
    // The files of a scan join the batch; its unreadable folders join the rejected list.
    QStringList takeScan(const common::FolderScanResult& scan);
    void probeDvd(const QString& path);
    void applyResult(std::shared_ptr<ProbedSource> result);
    void finish();

    TaskTree& tree_;
    ProbeContext context_;
    FolderScanner scanner_ = [](const QString& folder, bool recursive, const std::atomic<bool>* cancel) {
        return FolderToListNames(folder, recursive, cancel);
    };
    // Made on this thread, used by the worker only; cancel() reaches a probe in progress.
    std::unique_ptr<media::TFFEncoder> probeEncoder_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    int maximum_ = 0;
    int done_ = 0;
    QStringList rejected_;
    TaskNode* lastAddNode_ = nullptr;
    QString dvdRefusal_;
};

}  // namespace converter
