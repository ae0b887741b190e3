#pragma once
// Runs a function on the main (GUI) thread and waits for it, from a worker thread. The wait
// gives up as soon as the cancel flag is raised, so a main thread that stops the worker and
// waits for it never deadlocks: a call not yet run is then skipped.

#include <atomic>
#include <functional>

namespace media {

// Returns true when fn ran, false when the wait was cancelled first. On the main thread, or
// without an application object, fn runs at once.
bool runOnMainThread(const std::function<void()>& fn, const std::atomic<bool>& cancel);

}  // namespace media
