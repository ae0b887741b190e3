#pragma once
// One conversion: reads the task's inputs, runs hooks and filters, encodes and muxes. Runs
// on an encoder worker thread; failures leave as TaskFailure with a readable message.

#include "platform/media/EncoderOptions.h"
#include "platform/media/InputSource.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace media {

class TFFEncoder;
class TEncoderTask;

struct TaskFailure : std::runtime_error {
    explicit TaskFailure(const std::string& text, std::string cause = {})
        : std::runtime_error(text), cause(std::move(cause))
    {
    }
    std::string cause;  // the library's or the system's own words ("No space left on device"), when known

    // A negative AVERROR as a failure: "what: «the library's words»", those words the cause.
    static void check(int r, const std::string& what)
    {
        if (r < 0)
            throw TaskFailure(what + ": " + avErrorText(r), avErrorText(r));
    }
};

struct TaskInput {
    QString fileName;
    ParsedInputOptions options;
    std::unique_ptr<InputSource> source;  // released when the task has run
    SourceFacts facts;                      // kept for queries after the run
};

class TaskData {
public:
    std::vector<TaskInput> inputs;
    bool hasOutput = false;
    QString outputFile;
    ParsedOutputOptions output;
    bool join = false;
    bool videoInputHook = false, videoOutputHook = false, audioOutputHook = false;
    std::mutex sourceMutex;  // guards the sources against a stop while they are released

    void interruptSources();
    void releaseSources();

    // Progress, written by the worker and read by the progress timer.
    std::atomic<bool> running{false};
    std::atomic<bool> taken{false};  // a worker has picked the task up
    std::atomic<bool> finished{false};  // it ran to its end, not stopped
    std::atomic<int> fileIndex{0};
    std::atomic<int64_t> frames{0};
    std::atomic<int64_t> sizeBytes{0};
    std::atomic<int64_t> currentUs{0};
    std::atomic<int64_t> totalUs{0};
    std::atomic<int64_t> qualityX100{0};
    std::chrono::steady_clock::time_point startedAt;
};

// Checks what SetOutput can check without running: the container, the encoders (their
// successors for old names) and every option's value on the chosen codecs and muxer.
bool validateOutput(const TaskData& task, const std::string& fileUtf8, const ParsedOutputOptions& out,
                    std::string& error);

// Expected output length in microseconds (0 when unknown).
int64_t expectedDuration(const TaskData& task);

void runTask(TFFEncoder& encoder, TEncoderTask& task, int taskIndex);

}  // namespace media
