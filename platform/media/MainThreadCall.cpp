#include "platform/media/MainThreadCall.h"

#include "common/MainThreadHandOff.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace media {

namespace {
struct CallState {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;
    bool running = false;
    std::function<void()> fn;
};
}  // namespace

bool runOnMainThread(const std::function<void()>& fn, const std::atomic<bool>& cancel)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    auto state = std::make_shared<CallState>();
    state->fn = fn;
    common::postToMainThread(
        app,
        [state] {
            {
                std::lock_guard lock(state->mutex);
                if (state->abandoned)
                    return;
                state->running = true;
            }
            // The worker waits while this runs, so fn may use what the worker handed over.
            try {
                state->fn();
            } catch (...) {
            }
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->cv.notify_all();
        });
    std::unique_lock lock(state->mutex);
    while (!state->done) {
        if (cancel.load() && !state->running) {
            // Not started yet: skip it. Once running it may use the caller's buffers, so the
            // caller waits for it; the main thread is busy running it and is not waiting then.
            state->abandoned = true;
            return false;
        }
        state->cv.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace media
