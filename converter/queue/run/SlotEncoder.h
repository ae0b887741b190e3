#pragma once
// One encoder slot of a conversion run as the scheduler sees it: a tag that tells what the
// slot holds, the encoder's working state and its commands. The run's real slots wrap a
// TFFEncoder; tests use a controllable stand-in.

#include "platform/media/Encoder.h"

#include <functional>
#include <memory>

namespace converter {

class SlotEncoder {
public:
    virtual ~SlotEncoder() = default;
    // 1 choosing a task, 0 task chosen, the task's TaskID once added, -2 finished.
    virtual int tag() const = 0;
    virtual void setTag(int tag) = 0;
    virtual int tasksCount() const = 0;
    virtual bool working() const = 0;
    virtual bool terminated() const = 0;
    virtual bool start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop(bool wait) = 0;
    virtual void clearTasks() = 0;
};

// A slot over the media engine's encoder.
class EncoderSlot final : public SlotEncoder {
public:
    explicit EncoderSlot(std::unique_ptr<media::TFFEncoder> encoder) : encoder_(std::move(encoder)) {}
    ~EncoderSlot() override;

    media::TFFEncoder& encoder() { return *encoder_; }

    int tag() const override { return encoder_->Tag; }
    void setTag(int tag) override { encoder_->Tag = tag; }
    int tasksCount() const override { return encoder_->TasksCount(); }
    bool working() const override { return encoder_->Working(); }
    bool terminated() const override { return encoder_->Terminated(); }
    bool start() override { return encoder_->Start(1); }
    void pause() override { encoder_->Pause(); }
    void resume() override { encoder_->Resume(); }
    void stop(bool wait) override { encoder_->Stop(wait); }
    void clearTasks() override;

private:
    std::unique_ptr<media::TFFEncoder> encoder_;
};

}  // namespace converter
