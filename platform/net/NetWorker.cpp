/*
 * Runs one piece of work on its own QThread and posts its completion to context's thread. The
 * worker and the thread's lambda share a Shared block, which the worker alone owns. The thread
 * holds a raw pointer for the cancel and finished flags, and the posted completion holds a weak
 * pointer. The destructor sets cancel and waits for the thread, so the raw pointer is never used
 * after the block is gone.
 */
#include "platform/net/NetWorker.h"

#include "common/MainThreadHandOff.h"

#include <QThread>

namespace platform::net {

struct NetWorker::Shared {
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::function<void()> done;  // read and cleared on the main thread only
};

NetWorker::NetWorker(QObject* context, std::function<void(const std::atomic<bool>& cancel)> work,
                     std::function<void()> done)
    : shared_(std::make_shared<Shared>())
{
    shared_->done = std::move(done);
    std::weak_ptr<Shared> weak = shared_;
    // The thread captures a raw pointer, not a shared_ptr, so the block dies with the worker; this
    // is sound only because the destructor waits for the thread before the members are destroyed.
    thread_.reset(QThread::create([work = std::move(work), weak, context, shared = shared_.get()] {
        work(shared->cancel);
        shared->finished = true;
        // Once cancelled, nothing is posted, so done cannot run after the worker is destroyed.
        if (shared->cancel)
            return;
        common::postToMainThread(context, [weak] {
            // The posted call may run after the worker is gone (the weak pointer has expired) or
            // after it was cancelled; in either case done is skipped.
            if (auto s = weak.lock(); s && !s->cancel && s->done) {
                // done is moved into a local before the call, so it stays alive even if it
                // destroys this worker; the lock above keeps the block alive for the same reason.
                auto done = std::move(s->done);
                s->done = nullptr;
                done();
            }
        });
    }));
    thread_->start();
}

NetWorker::~NetWorker()
{
    shared_->cancel = true;
    thread_->wait();
}

bool NetWorker::finished() const
{
    return shared_->finished;
}

std::unique_ptr<NetWorker> fetchTextInBackground(QObject* context, const HttpRequest& request,
                                                 std::function<void(const FetchedText&)> done)
{
    // The result is written by work on the worker thread and read by done on context's thread
    // after the hand-off, so both lambdas share it.
    auto fetched = std::make_shared<FetchedText>();
    return std::make_unique<NetWorker>(
        context,
        [request, fetched](const std::atomic<bool>& cancel) {
            HttpClient client;
            client.setCancelFlag(&cancel);
            const HttpResult r = client.get(request);
            // On failure text stays empty (nullopt), and status and error tell why.
            if (r.ok)
                fetched->text = QString::fromLatin1(r.body);
            fetched->status = r.status;
            fetched->error = r.error;
        },
        [fetched, done = std::move(done)] { done(*fetched); });
}

}  // namespace platform::net
