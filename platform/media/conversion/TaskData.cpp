/*
 * Interrupts and frees a task's input sources under sourceMutex, so a stop from another thread
 * never reaches a source while it is being released.
 */
#include "platform/media/conversion/TaskData.h"

namespace media {

void TaskData::interruptSources()
{
    std::lock_guard lock(sourceMutex);
    for (auto& in : inputs)
        if (in.source)
            in.source->interrupt();
}

void TaskData::releaseSources()
{
    std::lock_guard lock(sourceMutex);
    for (auto& in : inputs)
        in.source.reset();
}

}  // namespace media
