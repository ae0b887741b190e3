#pragma once
// Saves both lists on a thread of its own while a video is made. The lists are handed over as
// copies taken on the main thread, so the save never reads the live lists. start() and join()
// are called on the main thread only; a new start or the close joins the save before it.

#include "album/listfiles/ListFile.h"

#include <QList>
#include <QString>
#include <atomic>
#include <thread>

namespace album {

class BackgroundListSave {
public:
    BackgroundListSave() = default;
    ~BackgroundListSave();
    BackgroundListSave(const BackgroundListSave&) = delete;
    BackgroundListSave& operator=(const BackgroundListSave&) = delete;

    void start(QList<TMyRec> pictures, QList<TMyRec> music, AlbumExtras extras, QString pictureFile,
               QString musicFile);
    // Waits for a save under way; nothing when none is.
    void join();
    // Whether the last save that ended wrote both files (written by the saving thread, read
    // after join()).
    bool succeeded() const { return succeeded_.load(); }

private:
    std::thread thread_;
    std::atomic<bool> succeeded_{true};
};

}  // namespace album
