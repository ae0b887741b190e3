#include "album/listfiles/BackgroundListSave.h"

namespace album {

BackgroundListSave::~BackgroundListSave()
{
    join();
}

void BackgroundListSave::start(QList<TMyRec> pictures, QList<TMyRec> music, AlbumExtras extras, QString pictureFile,
                               QString musicFile)
{
    join();
    // The caller keeps changing its lists while the save runs; unshared copies keep the saving
    // thread from ever touching a buffer the caller still uses.
    pictures.detach();
    music.detach();
    thread_ = std::thread([this, pictures = std::move(pictures), music = std::move(music), extras = std::move(extras),
                           pictureFile = std::move(pictureFile), musicFile = std::move(musicFile)] {
        bool ok = true;
        try {
            ok = writeListFile(pictureFile, pictures, &extras) && ok;
            ok = writeListFile(musicFile, music, nullptr) && ok;
        } catch (...) {
            ok = false;
        }
        succeeded_.store(ok);
    });
}

void BackgroundListSave::join()
{
    if (thread_.joinable())
        thread_.join();
}

}  // namespace album
