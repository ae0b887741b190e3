#pragma once
// A task's inputs, output and progress: the encoder sets them up, the task run reads them and
// writes the progress.

#include "platform/media/EncoderOptions.h"
#include "platform/media/input/InputSource.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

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

}  // namespace media
