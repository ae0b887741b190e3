#pragma once
// One encoder slot of a conversion run as the scheduler sees it: the id of the task it holds,
// the encoder's working state and its commands. The run's real slots wrap a TFFEncoder; tests
// use a controllable stand-in. Everything here is called on the main thread only; the slot's
// phase (choosing, running, finished) is the run's and never kept in the task id.

#include "platform/media/conversion/Encoder.h"

#include <functional>
#include <memory>

namespace converter {

class SlotEncoder {
public:
    virtual ~SlotEncoder() = default;
    // The TaskID of the task the slot holds, 0 for none. The engine's events find their task
    // by it.
    virtual int taskId() const = 0;
    virtual void setTaskId(int id) = 0;
    virtual int tasksCount() const = 0;
    virtual bool working() const = 0;
    virtual bool terminated() const = 0;
    virtual bool start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Tells the encoder to stop and returns at once; its terminate events follow.
    virtual void stop() = 0;
    // A set-up still opening the task's inputs gives up (from any thread).
    virtual void cancelSetUp() = 0;
    virtual void clearTasks() = 0;
};

// A slot over the media engine's encoder.
class EncoderSlot final : public SlotEncoder {
public:
    explicit EncoderSlot(std::unique_ptr<media::TFFEncoder> encoder) : encoder_(std::move(encoder)) {}
    // The encoder is freed once none of its own code is running (never under its events).
    ~EncoderSlot() override;

    media::TFFEncoder& encoder() { return *encoder_; }

    int taskId() const override { return encoder_->Tag; }
    void setTaskId(int id) override { encoder_->Tag = id; }
    int tasksCount() const override { return encoder_->TasksCount(); }
    bool working() const override { return encoder_->Working(); }
    bool terminated() const override { return encoder_->Terminated(); }
    bool start() override { return encoder_->Start(1); }
    void pause() override { encoder_->Pause(); }
    void resume() override { encoder_->Resume(); }
    void stop() override { encoder_->Stop(false); }
    void cancelSetUp() override { encoder_->CancelOpen(); }
    void clearTasks() override;

private:
    std::unique_ptr<media::TFFEncoder> encoder_;
};

}  // namespace converter
