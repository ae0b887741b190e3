#pragma once
// TPicShow: the transition control. It shows a background, and on Execute plays a transition
// effect from what it shows to its picture in steps of Step percent, Delay milliseconds apart.
//
// - Execute takes snapshots: the frame shown now (the old frame) and the picture laid over the
//   background at the control's size (the new frame). Changing Picture or BgPicture during a
//   transition changes the next one only.
// - Progress runs 0 -> 100 (Reverse: 100 -> 0); OnProgress comes after each step is shown, also
//   for the last one. Reverse may be switched in OnProgress: the transition then turns round and
//   runs to the other end. It ends at 100 going forward, at 0 going backwards, with OnStop.
// - Stop ends at once and shows the end frame (forward: the new picture), with OnStop. Execute
//   during a transition stops it first.
// - After a transition the control keeps showing its end frame; Clear shows the background again.
// - Steps keep an even pace on their own clock: each is due one Delay after the one before was
//   due (not after it was shown), so a late step is followed by a quicker one.
// - Threaded computes the frames on a worker thread; they are shown on the main thread. The
//   worker also lays out the two end frames and draws each step ahead while the one before is
//   shown, and frames the control has let go of are freed or reused there: on the main thread a
//   step only swaps in a finished frame. Frames of a new size are made there ahead, as soon as
//   the control is resized.
// - Resizing during a transition scales the frames to the control; freeing the control during one
//   fires no event.
// - Threads: the control and every member of it belong to the main thread. The worker owns its
//   spare frames; it gets each job, and the frames and runs let go of, through its own locked
//   mailbox, and hands finished frames back through the main thread's event queue.
// The drawing itself is given as a function (the effects table lives above this layer).

#include "platform/ui/PicShowFrame.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {

class TPicShow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Step READ Step WRITE SetStep)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool Threaded READ Threaded WRITE SetThreaded)
    Q_PROPERTY(bool Reverse READ Reverse WRITE SetReverse)
    Q_PROPERTY(bool Busy READ Busy)
    Q_PROPERTY(int Progress READ Progress)

public:
    // Draws one step of transition `style` onto display (holding the old frame) towards image.
    using DrawTransition = std::function<void(int style, QImage& display, const QImage& image,
                                              int progress, uint32_t seed)>;

    explicit TPicShow(QWidget* parent = nullptr, DrawTransition draw = {});
    ~TPicShow() override;

    void SetDrawTransition(DrawTransition draw);

    int Style() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    int Step() const { return m_step; }           // percent per step, 1..100
    void SetStep(int step);
    int Delay() const { return m_delay; }         // milliseconds between steps
    void SetDelay(int delay);
    bool Threaded() const { return m_threaded; }
    void SetThreaded(bool threaded);
    bool Reverse() const { return m_reverse; }
    void SetReverse(bool reverse) { m_reverse = reverse; }

    QImage Picture() const { return m_picture; }
    void SetPicture(const QImage& picture) { m_picture = picture; }
    QImage BgPicture() const { return m_bgPicture; }
    void SetBgPicture(const QImage& picture);
    TBgMode BgMode() const { return m_layout.BgMode; }
    void SetBgMode(TBgMode mode);
    QColor BgColor() const { return m_layout.BgColor; }
    void SetBgColor(const QColor& color);
    bool Center() const { return m_layout.Center; }
    void SetCenter(bool center) { m_layout.Center = center; }
    bool Stretch() const { return m_layout.Stretch; }
    void SetStretch(bool stretch) { m_layout.Stretch = stretch; }
    bool Proportional() const { return m_layout.Proportional; }
    void SetProportional(bool proportional) { m_layout.Proportional = proportional; }
    // The pattern seed handed to the effect; 0 (the default) picks a fresh one per transition.
    uint32_t Seed() const { return m_seed; }
    void SetSeed(uint32_t seed) { m_seed = seed; }

    bool Busy() const { return m_busy; }
    int Progress() const { return m_progress; }
    // What the control shows now, at the size of the frames of the last transition.
    QImage Frame() const;

    void Execute();
    void Stop();
    void Clear();

signals:
    void OnStart();
    void OnProgress(int progress);
    void OnStop();
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Run;
    class FrameWorker;

    void nextStep();
    void frameReady(uint64_t runId, int progress, const QImage& frame);
    void showStep(int progress, QImage frame);
    int nextProgress() const;
    void requestFrame(int progress);
    void setFrame(QImage frame);
    void finish();
    void warmUp();
    void backgroundReady(uint64_t generation, const QImage& background);
    QImage backgroundFrame(QSize size) const;

    DrawTransition m_draw;
    int m_style = 1;
    int m_step = 1;
    int m_delay = 30;
    bool m_threaded = false;
    bool m_reverse = false;
    uint32_t m_seed = 0;
    QImage m_picture;
    QImage m_bgPicture;
    TPicShowLayout m_layout;

    bool m_busy = false;
    int m_progress = 0;
    uint64_t m_runId = 0;          // changes whenever a transition starts or ends
    std::shared_ptr<const Run> m_run;
    QImage m_frame;                // shown frame; null: the background alone
    mutable QImage m_background;   // the background alone at the control's last size
    uint64_t m_bgGeneration = 0;   // changes with the size and the background's settings
    QTimer m_timer;
    QElapsedTimer m_clock;         // runs from the first transition on
    qint64 m_dueNs = 0;            // when the next step is due, on m_clock
    // Threaded: the frame drawn ahead for the next step, and whether its step is due already.
    int m_readyProgress = -1;
    QImage m_ready;
    bool m_waitingForFrame = false;
    std::unique_ptr<FrameWorker> m_worker;
};

}  // namespace platform::ui
