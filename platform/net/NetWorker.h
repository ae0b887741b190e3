#pragma once
// One piece of network work on a thread of its own (the HTTP client runs its own event loop
// there), then its completion on the main thread.
//
// work runs at once on the worker thread with a cancel flag it hands to its clients; done
// runs afterwards on context's thread, after the current event has returned, and reads what
// work wrote (the hand-off orders it). Destroying the worker sets the flag and waits for the
// thread, which never waits for the main thread; done then never runs. The worker never
// outlives context (its owner).

#include "platform/net/HttpClient.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;

namespace platform::net {

class NetWorker {
public:
    NetWorker(QObject* context, std::function<void(const std::atomic<bool>& cancel)> work, std::function<void()> done);
    ~NetWorker();
    NetWorker(const NetWorker&) = delete;
    NetWorker& operator=(const NetWorker&) = delete;

    bool finished() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThread> thread_;
};

// What a text request gave: the text when it succeeded, else why it failed.
struct FetchedText {
    FetchedText() = default;
    FetchedText(std::optional<QString> reply) : text(std::move(reply)) {}  // NOLINT: a reply or a bare failure
    FetchedText(QString reply) : text(std::move(reply)) {}                 // NOLINT: a reply
    std::optional<QString> text;
    int status = 0;  // the HTTP status; 0 when no answer came
    QString error;   // the network layer's own words: a detail
};

// The text at an address (Latin-1; the update replies are plain ASCII) fetched on a worker
// with the program's proxy; done gets it, or why the request failed.
std::unique_ptr<NetWorker> fetchTextInBackground(QObject* context, const HttpRequest& request,
                                                 std::function<void(const FetchedText&)> done);

}  // namespace platform::net
