#include "album/dialogs/editor/ApplyToAll.h"

#include "album/dialogs/editor/EditedPicture.h"
#include "common/MainThreadHandOff.h"

#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace album::editor {

namespace {

// Records written into the list per main-thread event: a handful of list writes and one gauge
// step, so the window answers between them.
constexpr int kBatch = 8;

}  // namespace

ApplyToAllRun::ApplyToAllRun(AlbumListModel& pictures, QString editedFolder, QObject* parent)
    : QObject(parent), pictures_(pictures), editedFolder_(std::move(editedFolder))
{
}

ApplyToAllRun::~ApplyToAllRun()
{
    stopWorkers();
}

void ApplyToAllRun::stopWorkers()
{
    stop_ = true;
    for (std::thread& t : workers_)
        if (t.joinable())
            t.join();
    workers_.clear();
}

void ApplyToAllRun::start(const ApplyChoice& choice, const TMyRec& edited, bool storeEdited)
{
    if (running_)
        return;
    stopWorkers();
    running_ = true;
    choice_ = choice;
    edited_ = edited;
    recompose_ = choice.changesPicture();
    snapshot_ = pictures_.items();
    jobs_.clear();
    // Read only through const access: the snapshot may share its data with the list.
    const QList<TMyRec>& snapshot = std::as_const(snapshot_);
    for (int row = 0; row < snapshot.size(); ++row) {
        if (snapshot[row].Id != edited.Id)
            jobs_.push_back({row, true});
        else if (storeEdited)
            jobs_.insert(jobs_.begin(), {row, false});  // first: the picture the user just edited
    }
    total_ = int(jobs_.size());
    written_ = 0;
    unreadable_.clear();
    others_ = 0;
    othersTotal_ = int(std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.copy; }));
    nextJob_ = 0;
    stop_ = false;
    mailbox_.clear();
    wakePending_ = false;
    if (total_ == 0) {
        common::postToMainThread(this, [this] {
            running_ = false;
            emit finished();
        });
        return;
    }
    // One core is left to the window's thread, which must keep answering.
    const int threads = std::clamp(QThread::idealThreadCount() - 1, 1, total_);
    for (int k = 0; k < threads; ++k)
        workers_.emplace_back([this] { work(); });
}

void ApplyToAllRun::work()
{
    // Below the window's thread, which must win whenever the two wait for the same core.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
    for (;;) {
        const int job = nextJob_.fetch_add(1);
        if (job >= total_ || stop_)
            return;
        const Job& j = jobs_[size_t(job)];
        // Const access: a non-const one would detach the shared list on several threads at once.
        Done done{j.row, std::as_const(snapshot_)[j.row], j.copy};
        try {
            if (j.copy)
                copyChosen(choice_, edited_, done.record);
            done.unreadable =
                (recompose_ || !j.copy) && !storeEditedPictureFromFile(done.record, editedFolder_, &cache_);
            if (done.unreadable)
                qWarning("Apply to All: cannot read \"%s\"; its edited copy stays as it was",
                         qPrintable(done.record.OriginalImageFileName));
        } catch (const std::exception& e) {
            qWarning("Apply to All: \"%s\": %s", qPrintable(done.record.OriginalImageFileName), e.what());
        }
        deliver(std::move(done));
    }
}

void ApplyToAllRun::deliver(Done done)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mailbox_.push_back(std::move(done));
        wake = !wakePending_;
        wakePending_ = true;
    }
    if (wake)
        common::postToMainThread(this, [this] { applyBatch(); });
}

void ApplyToAllRun::applyBatch()
{
    std::vector<Done> batch;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t n = std::min(mailbox_.size(), size_t(kBatch));
        batch.assign(std::make_move_iterator(mailbox_.begin()), std::make_move_iterator(mailbox_.begin() + n));
        mailbox_.erase(mailbox_.begin(), mailbox_.begin() + n);
        more = !mailbox_.empty();
        wakePending_ = more;
    }
    for (Done& d : batch) {
        // The rows cannot move while the editor is modal; a record is written only where its Id still is.
        if (d.row < pictures_.count() && pictures_.at(d.row).Id == d.record.Id)
            pictures_.replace(d.row, d.record);
        ++written_;
        if (d.unreadable)
            unreadable_ << d.record.OriginalImageFileName;
        if (d.other)
            ++others_;
    }
    if (!batch.empty())
        emit progress(others_, othersTotal_);
    if (more) {
        common::postToMainThread(this, [this] { applyBatch(); });
        return;
    }
    if (written_ >= total_ && running_) {
        stopWorkers();
        running_ = false;
        snapshot_.clear();
        emit finished();
    }
}

}  // namespace album::editor
