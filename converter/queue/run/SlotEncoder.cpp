#include "converter/queue/run/SlotEncoder.h"

namespace converter {

EncoderSlot::~EncoderSlot()
{
    // Events of a slot being freed are of no interest any more.
    encoder_->disconnect();
    encoder_->OnVideoInputHook = nullptr;
    encoder_->OnAudioOutputHook = nullptr;
    encoder_->OnVideoOutputHook = nullptr;
    encoder_->ClearTasks();
}

void EncoderSlot::clearTasks()
{
    if (media::TEncoderTask* first = encoder_->Task(0))
        first->FBitmapImg = QImage();
    encoder_->ClearTasks();
}

}  // namespace converter
