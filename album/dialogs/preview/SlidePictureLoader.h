#pragma once
// Decodes the slide show's next picture on a thread of its own, already at the size the show's
// area needs and fitted for it (SlideShowRules' pictureForShow), so a large photograph never
// holds up the main thread. One job at a time: a new request replaces one not yet started.
//
// Threads: request() and the destructor run on the main thread; the decoding runs on the
// loader's thread, at a lower priority than the main thread, and touches only its job; the
// result reaches onLoaded on the main thread (through the context object) and never after the
// loader is gone.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace album::preview {

struct LoadedSlide {
    uint64_t ticket = 0;
    QImage picture;      // null when the file is of another kind or could not be decoded
    QString problem;     // the decoder's text for a file that could not be decoded
};

class SlidePictureLoader {
public:
    explicit SlidePictureLoader(QObject* context);
    ~SlidePictureLoader();
    SlidePictureLoader(const SlidePictureLoader&) = delete;
    SlidePictureLoader& operator=(const SlidePictureLoader&) = delete;

    // Queues a file for an area; gives the ticket its result will carry.
    uint64_t request(const QString& file, QSize area);
    std::function<void(const LoadedSlide&)> onLoaded;

private:
    struct Job {
        uint64_t ticket;
        QString file;
        QSize area;
    };
    void loop();

    QObject* const context_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;      // guarded by mutex_
    bool quit_ = false;           // guarded by mutex_
    uint64_t tickets_ = 0;        // main thread only
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // main thread only
    std::thread thread_;          // last: starts once the members above exist
};

}  // namespace album::preview
