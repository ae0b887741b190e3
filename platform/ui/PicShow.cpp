#include "platform/ui/PicShow.h"

#include "common/MainThreadHandOff.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::ui {

// One transition's fixed inputs: the two frames and the seed. Immutable, so a worker thread may
// draw from it while the control goes on.
class TPicShow::Run {
public:
    Run(QImage oldFrame, QImage newFrame, uint32_t seed, DrawTransition draw)
        : m_old(std::move(oldFrame)), m_new(std::move(newFrame)), m_seed(seed),
          m_draw(std::move(draw))
    {
    }

    // Never throws: an effect that fails shows the nearer end frame instead.
    QImage frameAt(int style, int progress) const noexcept
    {
        if (progress <= 0) return m_old;
        if (progress >= 100 || !m_draw) return progress >= 50 ? m_new : m_old;
        try {
            QImage display = m_old.copy();
            m_draw(style, display, m_new, progress, m_seed);
            return display;
        } catch (...) {
            return progress >= 50 ? m_new : m_old;
        }
    }
    const QImage& oldFrame() const { return m_old; }
    const QImage& newFrame() const { return m_new; }

private:
    const QImage m_old;
    const QImage m_new;
    const uint32_t m_seed;
    const DrawTransition m_draw;
};

// Draws frames off the main thread, one job at a time, and hands each finished frame back to
// the control through its event queue (dropped by Qt if the control is gone by then).
class TPicShow::FrameWorker {
public:
    explicit FrameWorker(TPicShow* control) : m_control(control), m_thread([this] { loop(); }) {}

    ~FrameWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void post(uint64_t runId, std::shared_ptr<const Run> run, int style, int progress)
    {
        {
            std::lock_guard lock(m_mutex);
            m_job = Job{runId, std::move(run), style, progress};
        }
        m_wake.notify_one();
    }

private:
    struct Job {
        uint64_t runId;
        std::shared_ptr<const Run> run;
        int style;
        int progress;
    };

    void loop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || m_job.has_value(); });
                if (m_quit) return;
                job = std::move(*m_job);
                m_job.reset();
            }
            QImage frame = job.run->frameAt(job.style, job.progress);
            TPicShow* control = m_control;
            common::postToMainThread(control, [control, id = job.runId, p = job.progress, f = std::move(frame)] {
                control->showStep(id, p, f);
            });
        }
    }

    TPicShow* const m_control;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    bool m_quit = false;
    std::thread m_thread;  // last: starts once the members above exist
};

TPicShow::TPicShow(QWidget* parent, DrawTransition draw) : QWidget(parent), m_draw(std::move(draw))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TPicShow::nextStep);
}

TPicShow::~TPicShow()
{
    // Silently: no event reaches a handler of a control that is going away.
    m_timer.stop();
    ++m_runId;
    m_busy = false;
    m_worker.reset();
}

void TPicShow::SetDrawTransition(DrawTransition draw)
{
    m_draw = std::move(draw);
}

void TPicShow::SetStep(int step)
{
    m_step = std::clamp(step, 1, 100);
}

void TPicShow::SetDelay(int delay)
{
    m_delay = std::max(delay, 0);
}

void TPicShow::SetBgPicture(const QImage& picture)
{
    m_bgPicture = picture;
    if (m_frame.isNull()) update();
}

void TPicShow::SetBgMode(TBgMode mode)
{
    m_layout.BgMode = mode;
    if (m_frame.isNull()) update();
}

void TPicShow::SetBgColor(const QColor& color)
{
    m_layout.BgColor = color;
    if (m_frame.isNull()) update();
}

QImage TPicShow::backgroundFrame(QSize size) const
{
    return composeBackground(size, m_bgPicture, m_layout);
}

QImage TPicShow::Frame() const
{
    return m_frame.isNull() ? backgroundFrame(size()) : m_frame;
}

void TPicShow::Execute()
{
    if (m_busy) {
        QPointer<TPicShow> self(this);
        Stop();
        if (!self || m_busy) return;  // freed, or OnStop started the next transition already
    }
    const QSize frameSize = size().expandedTo(QSize(1, 1));
    QImage oldFrame;
    if (m_frame.isNull())
        oldFrame = backgroundFrame(frameSize);
    else if (m_frame.size() == frameSize)
        oldFrame = m_frame;
    else
        oldFrame = m_frame.scaled(frameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    QImage newFrame = composePicture(backgroundFrame(frameSize), m_picture, m_layout);
    const uint32_t seed = m_seed ? m_seed : QRandomGenerator::global()->generate();
    m_run = std::make_shared<const Run>(std::move(oldFrame), std::move(newFrame), seed, m_draw);

    ++m_runId;
    m_busy = true;
    m_progress = m_reverse ? 100 : 0;
    m_frame = m_run->frameAt(m_style, m_progress);
    update();

    const uint64_t runId = m_runId;
    QPointer<TPicShow> self(this);
    emit OnStart();
    if (!self || runId != m_runId || !m_busy) return;  // stopped or restarted by the handler
    m_stepClock.start();
    m_timer.start(m_delay);
}

void TPicShow::nextStep()
{
    if (!m_busy || !m_run) return;
    const int next = std::clamp(m_reverse ? m_progress - m_step : m_progress + m_step, 0, 100);
    m_stepClock.start();
    if (m_threaded) {
        if (!m_worker) m_worker = std::make_unique<FrameWorker>(this);
        m_worker->post(m_runId, m_run, m_style, next);
        return;
    }
    showStep(m_runId, next, m_run->frameAt(m_style, next));
}

void TPicShow::showStep(uint64_t runId, int progress, const QImage& frame)
{
    if (runId != m_runId || !m_busy) return;  // a frame of a transition that has ended
    m_progress = progress;
    m_frame = frame;
    update();

    QPointer<TPicShow> self(this);
    emit OnProgress(progress);
    if (!self || runId != m_runId || !m_busy) return;

    // The direction as it is now: the handler may have turned the transition round.
    if (m_reverse ? m_progress <= 0 : m_progress >= 100) {
        finish();
        return;
    }
    // Steps keep their pace: the time spent drawing counts towards the delay.
    const qint64 spent = m_stepClock.elapsed();
    m_timer.start(int(std::max<qint64>(0, m_delay - spent)));
}

void TPicShow::Stop()
{
    if (!m_busy) return;
    m_progress = m_reverse ? 0 : 100;
    if (m_run) m_frame = m_reverse ? m_run->oldFrame() : m_run->newFrame();
    update();
    finish();
}

void TPicShow::finish()
{
    m_timer.stop();
    ++m_runId;
    m_busy = false;
    m_run.reset();
    emit OnStop();
}

void TPicShow::Clear()
{
    QPointer<TPicShow> self(this);
    Stop();
    if (!self || m_busy) return;  // freed, or OnStop started the next transition
    m_frame = QImage();
    m_progress = 0;
    update();
}

void TPicShow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage frame = m_frame.isNull() ? backgroundFrame(size()) : m_frame;
    if (frame.size() == size())
        p.drawImage(QPoint(0, 0), frame);
    else
        p.drawImage(rect(), frame);  // resized since the transition began
}

void TPicShow::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit OnDblClick();
    event->accept();
}

}  // namespace platform::ui
