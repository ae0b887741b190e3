#pragma once
// Hands a call from any thread to the main thread: fn runs there after the current event has
// returned, in posting order with the poster's other queued calls, and not at all once context
// is gone. Whatever the poster wrote before posting is visible to fn.
//
// Every worker-to-main hand-off goes through here rather than a queued invokeMethod: Qt's event
// queue is guarded by its own futex-based locks, which ThreadSanitizer cannot see, so a
// sanitized build would report the hand-off itself as a race. Here the posting thread releases
// the call's own event and the main thread acquires it before running it, which the sanitizer
// does see; in other builds this is a plain posted event.

#include <functional>

class QObject;

namespace common {

// context must live on the main thread; with no application object nothing runs.
void postToMainThread(QObject* context, std::function<void()> fn);

// The same hand-off edge for data passed by other means (a signal's arguments, a mailbox read
// later): release on the sending thread before the data leaves, acquire on the receiving one
// before it is read. No-ops outside ThreadSanitizer builds.
void handOffRelease(const void* token);
void handOffAcquire(const void* token);

}  // namespace common
