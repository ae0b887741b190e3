#include "album/dialogs/editor/ApplyToAll.h"

#include "common/MainThreadHandOff.h"

#include <QTimer>

namespace album::editor {

ApplyToAllRun::ApplyToAllRun(AlbumListModel& pictures, StorePicture store, QObject* parent)
    : QObject(parent), pictures_(pictures), store_(std::move(store))
{
}

ApplyToAllRun::~ApplyToAllRun()
{
    if (worker_.joinable())
        worker_.join();
}

void ApplyToAllRun::start(const ApplyChoice& choice, const TMyRec& edited)
{
    if (running_)
        return;
    running_ = true;
    recompose_ = choice.changesPicture();
    editedId_ = edited.Id;
    next_ = 0;
    done_ = 0;
    QList<TMyRec> snapshot = pictures_.items();
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, choice, edited, snapshot = std::move(snapshot)]() mutable {
        for (TMyRec& r : snapshot)
            if (r.Id != edited.Id)
                copyChosen(choice, edited, r);
        copied_ = std::move(snapshot);
        common::postToMainThread(this, [this] {
            worker_.join();
            step();
        });
    });
}

void ApplyToAllRun::step()
{
    const int maximum = std::max(0, int(copied_.size()) - 1);
    while (next_ < copied_.size() && copied_[next_].Id == editedId_)
        ++next_;
    if (next_ >= copied_.size() || next_ >= pictures_.count()) {
        running_ = false;
        copied_.clear();
        emit finished();
        return;
    }
    TMyRec& r = copied_[next_];
    if (recompose_ && store_)
        store_(r);
    pictures_.replace(next_, r);
    ++next_;
    emit progress(++done_, maximum);
    // One picture per event: the window repaints and answers between them.
    QTimer::singleShot(0, this, &ApplyToAllRun::step);
}

}  // namespace album::editor
