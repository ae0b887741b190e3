#include "album/dialogs/preview/SlidePictureLoader.h"

#include "album/dialogs/preview/SlideShowRules.h"
#include "album/render/pictures/PictureLoading.h"
#include "common/MainThreadHandOff.h"
#include "platform/os/ThreadPriority.h"

namespace album::preview {

SlidePictureLoader::SlidePictureLoader(QObject* context) : context_(context), thread_([this] { loop(); }) {}

SlidePictureLoader::~SlidePictureLoader()
{
    *alive_ = false;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        job_.reset();
    }
    wake_.notify_one();
    // A picture being decoded is a bounded wait: it is decoded at the show's size.
    thread_.join();
}

uint64_t SlidePictureLoader::request(const QString& file, QSize area)
{
    const uint64_t ticket = ++tickets_;
    {
        std::lock_guard lock(mutex_);
        job_ = Job{ticket, file, area};
    }
    wake_.notify_one();
    return ticket;
}

void SlidePictureLoader::loop()
{
    // Below the main thread and the transition's frames: on a busy machine the program's threads
    // share its part of the processors, and a decode must not hold up a step. (Refused: normal.)
    platform::os::ApplyThreadPriority(1);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
            if (quit_)
                return;
            job = std::move(*job_);
            job_.reset();
        }
        LoadedSlide slide;
        slide.ticket = job.ticket;
        try {
            if (std::optional<QImage> picture = loadPicture(job.file, job.area))
                slide.picture = pictureForShow(*picture, job.area);
        } catch (const PictureError& e) {
            slide.problem = e.message();
        } catch (const std::exception& e) {
            slide.problem = QString::fromUtf8(e.what());
        }
        common::postToMainThread(context_, [this, alive = alive_, slide = std::move(slide)] {
            if (*alive && onLoaded)
                onLoaded(slide);
        });
    }
}

}  // namespace album::preview
