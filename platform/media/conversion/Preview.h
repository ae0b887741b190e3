#pragma once
// Live preview of a running task. The encoder hands a sink an RGB picture of the output
// frame now and then (bounded rate) on its worker thread; the sink must not block there.

#include <QImage>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace media {

class PreviewSink {
public:
    virtual ~PreviewSink() = default;
    // Called on the encoder's thread; must return quickly and never wait for the main thread.
    // Returning false stops the preview of this task.
    virtual bool PaintFrame(const QImage& frame, int frameNumber, int64_t pts) = 0;
};

// A sink for widgets: keeps only the latest frame and tells the main thread through a queued
// signal; frames arriving while one is still pending simply replace it.
class TPreviewMailbox : public QObject, public PreviewSink {
    Q_OBJECT
public:
    explicit TPreviewMailbox(QObject* parent = nullptr);
    bool PaintFrame(const QImage& frame, int frameNumber, int64_t pts) override;
    // Main thread: the latest frame (null when none came since the last call).
    QImage takeFrame(int* frameNumber = nullptr, int64_t* pts = nullptr);
    // After Close every PaintFrame returns false, so the encoder stops previewing.
    void Close() { closed_ = true; }
    bool Closed() const { return closed_; }

signals:
    void frameReady();

private:
    std::mutex mutex_;
    QImage latest_;
    int frameNumber_ = 0;
    int64_t pts_ = 0;
    bool signalPending_ = false;
    std::atomic<bool> closed_{false};
};

}  // namespace media
