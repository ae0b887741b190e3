#pragma once
// The album maker's frame and wave input adapters. A task reads from an adapter through
// the input formats "frameinput" and "waveinput"; the task's file name is the adapter's
// handle (Handle() as decimal text), looked up in a registry of live adapters, so no
// address is ever written as text and a freed adapter simply ends the stream.

#include <QImage>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace media {

struct TFrameInfo {
    int64_t TimeStamp = 0;  // microseconds of the requested frame
    int FrameNumber = 0;
    int Width = 0, Height = 0;
};

struct TInputWaveInfo {
    int64_t TimeStamp = 0;  // microseconds of the requested block
    int FrameNumber = 0;    // block number
    int FrameSize = 0;      // bytes wanted
    int SampleRate = 0;
    int Channels = 0;
};

struct AdapterCore;

class TFrameInputAdapter : public QObject {
    Q_OBJECT
public:
    explicit TFrameInputAdapter(QObject* parent = nullptr);
    ~TFrameInputAdapter() override;
    int Handle() const;
    // Draws frame info.FrameNumber into canvas (32-bit BGRA, the task's frame size). Returns 0
    // for a frame, -1 for the end of the stream. An exception fails the task with its text.
    std::function<int(QImage& canvas, const TFrameInfo& info)> OnReadFrameCanvas;
    // Instead of drawing into a canvas, hands frame info.FrameNumber over already drawn: a 32-bit
    // RGB picture of the task's frame size, which the encoder reads without copying and lets go
    // of when done (on one of its threads). Returns 0 for a frame, -1 for the end of the stream;
    // a picture of another size or depth fails the task. Used instead of OnReadFrameCanvas when
    // set.
    std::function<int(QImage& frame, const TFrameInfo& info)> OnTakeFrame;
    // The callback runs on the main thread (default) or on the encoder's thread.
    bool TriggerEventInMainThread = true;

private:
    std::shared_ptr<AdapterCore> core_;
};

class TWaveInputAdapter : public QObject {
    Q_OBJECT
public:
    explicit TWaveInputAdapter(QObject* parent = nullptr);
    ~TWaveInputAdapter() override;
    int Handle() const;
    // Fills at most info.FrameSize bytes of interleaved samples; returns the byte count or -1
    // for the end of the stream.
    std::function<int(uint8_t* data, const TInputWaveInfo& info)> OnReadWaveData;
    // Runs on the encoder's thread unless set.
    bool TriggerEventInMainThread = false;

private:
    std::shared_ptr<AdapterCore> core_;
};

// Makes "frameinput" and "waveinput" known to openInputSource (idempotent); every adapter does
// when it is made, so a task on a live adapter always finds them.
void registerAdapterInputs();

}  // namespace media
