#include "converter/queue/run/SlotEncoder.h"

namespace converter {

EncoderSlot::~EncoderSlot()
{
    // Events of a slot being freed are of no interest any more; its workers may still be
    // calling the hooks, so those stay until the encoder has ended.
    encoder_->disconnect();
    encoder_->CancelOpen();
    encoder_.release()->DeleteLater();
}

void EncoderSlot::clearTasks()
{
    if (media::TEncoderTask* first = encoder_->Task(0))
        first->FBitmapImg = QImage();
    encoder_->ClearTasks();
}

}  // namespace converter
