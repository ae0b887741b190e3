#pragma once
// Apply to All: the chosen fields of the edited picture copied into every other picture of the
// list, and each picture whose look changes composed and stored again.
//
// Threads and owners:
// - start() (main thread) snapshots the list; the snapshot is read-only from then on, and only
//   through const access (it shares its data with the list until one of them is written; a
//   non-const read would detach it on several threads at once). The list's rows cannot move
//   meanwhile: the editor is modal over the window that owns it.
// - Worker threads (one per core but one, at a lower priority than the window's thread) take
//   the other pictures one by one: each copies the
//   chosen fields into its own copy of the record and, when the look changes, composes and
//   stores its edited copy from the original file (EditedPicture.h; the copy is named after the
//   record's Id, so no two workers write one file). A worker touches no window object and
//   waits for nothing on the main thread.
// - A finished record goes into the mailbox (guarded by mutex_); the main thread takes a few
//   at a time, writes them into the list and moves the gauge, so the window keeps repainting
//   and answering.
// - finished comes once, on the main thread, after the last picture was written. Every picture
//   is written, also one whose file could not be read (its fields are copied; its edited copy
//   stays as it was; unreadableFiles() names it). The edited picture gets no field copied; when
//   asked, a worker stores its edited copy too (the editor's write-back, kept off the main
//   thread), without a gauge step.
// - Destroying the run early stops the pictures not yet begun and waits for the ones in hand.

#include "album/dialogs/editor/EditorModel.h"
#include "album/lists/AlbumListModel.h"
#include "album/render/overlays/Overlays.h"

#include <QObject>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace album::editor {

class ApplyToAllRun : public QObject {
    Q_OBJECT
public:
    // editedFolder: where edited copies are stored (ends with "/").
    ApplyToAllRun(AlbumListModel& pictures, QString editedFolder, QObject* parent = nullptr);
    ~ApplyToAllRun() override;

    // Starts the copy of `edited`'s chosen fields; `edited` is the record as just written into
    // the list. storeEdited: also compose and store `edited`'s own copy.
    void start(const ApplyChoice& choice, const TMyRec& edited, bool storeEdited);
    bool running() const { return running_; }
    // The original files of the pictures whose edited copy could not be made, as they were written.
    const QStringList& unreadableFiles() const { return unreadable_; }

signals:
    void progress(int value, int maximum);
    void finished();

private:
    struct Done {
        int row = 0;
        TMyRec record;
        bool other = true;  // not the edited picture
        bool unreadable = false;  // its original could not be read
    };
    void work();
    void deliver(Done done);
    void applyBatch();
    void stopWorkers();

    // Main thread.
    AlbumListModel& pictures_;
    bool running_ = false;
    int total_ = 0;    // jobs
    int written_ = 0;  // jobs written into the list
    int others_ = 0;   // of them, pictures other than the edited one (the gauge)
    int othersTotal_ = 0;
    QStringList unreadable_;
    std::vector<std::thread> workers_;

    // Written by start() before the workers exist, read-only while they run.
    QString editedFolder_;
    ApplyChoice choice_;
    TMyRec edited_;
    bool recompose_ = false;
    struct Job {
        int row = 0;
        bool copy = true;  // copy the chosen fields (false: the edited picture, store only)
    };
    std::vector<Job> jobs_;
    QList<TMyRec> snapshot_;
    overlays::PictureFileCache cache_;  // added pictures and rims, shared by the workers

    std::atomic<int> nextJob_{0};
    std::atomic<bool> stop_{false};

    std::mutex mutex_;
    std::vector<Done> mailbox_;  // guarded by mutex_
    bool wakePending_ = false;   // guarded by mutex_: a main-thread batch is posted
};

}  // namespace album::editor
