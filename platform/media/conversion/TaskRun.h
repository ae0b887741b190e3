#pragma once
// One conversion: reads the task's inputs, runs hooks and filters, encodes and muxes. Runs
// on an encoder worker thread; failures leave as TaskFailure with a readable message.

#include "platform/media/conversion/TaskFailure.h"

namespace media {

class TFFEncoder;
class TEncoderTask;

void runTask(TFFEncoder& encoder, TEncoderTask& task, int taskIndex);

}  // namespace media
