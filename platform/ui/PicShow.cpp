#include "platform/ui/PicShow.h"

#include "common/MainThreadHandOff.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform::ui {

// One transition's fixed inputs: what was shown, the background and the picture, laid out into
// the two end frames once, on whichever thread first needs them (the worker, when threaded).
// Otherwise immutable, so a worker thread may draw from it while the control goes on.
class TPicShow::Run {
public:
    // readyBackground: the background frame at size when it is made already, else null.
    Run(QImage shown, QSize size, QImage background, QImage readyBackground, QImage picture,
        TPicShowLayout layout, uint32_t seed, DrawTransition draw)
        : m_shown(std::move(shown)), m_size(size), m_background(std::move(background)),
          m_readyBackground(std::move(readyBackground)), m_picture(std::move(picture)),
          m_layout(std::move(layout)), m_seed(seed), m_draw(std::move(draw))
    {
    }

    // Never throws: an effect that fails shows the nearer end frame instead. buffer, when it is
    // a frame of the right size nobody else holds, is drawn into (and taken) instead of a new one.
    QImage frameAt(int style, int progress) const noexcept
    {
        QImage none;
        return frameAt(style, progress, none);
    }
    QImage frameAt(int style, int progress, QImage& buffer) const noexcept
    {
        try {
            prepare();
            if (progress <= 0) return m_old;
            if (progress >= 100 || !m_draw) return progress >= 50 ? m_new : m_old;
            QImage display;
            if (!buffer.isNull() && buffer.size() == m_old.size() && buffer.format() == m_old.format() &&
                buffer.bytesPerLine() == m_old.bytesPerLine() && buffer.isDetached()) {
                display = std::exchange(buffer, QImage());
                std::memcpy(display.bits(), m_old.constBits(), size_t(m_old.sizeInBytes()));
            } else {
                display = m_old.copy();
            }
            m_draw(style, display, m_new, progress, m_seed);
            return display;
        } catch (...) {
            return progress >= 50 ? m_new : m_old;
        }
    }
    QSize size() const { return m_size; }
    const QImage& oldFrame() const { prepare(); return m_old; }
    const QImage& newFrame() const { prepare(); return m_new; }

private:
    void prepare() const
    {
        std::call_once(m_prepared, [this] {
            // Large frames are costly to make: the background only when something shows it.
            QImage background = m_readyBackground.size() == m_size ? m_readyBackground : QImage();
            const auto backgroundFrame = [&] {
                if (background.isNull()) background = composeBackground(m_size, m_background, m_layout);
                return background;
            };
            if (m_shown.isNull())
                m_old = backgroundFrame();
            else if (m_shown.size() == m_size)
                m_old = m_shown;
            else
                m_old = m_shown.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
            m_new = pictureFillsFrame(m_size, m_picture, m_layout)
                        ? m_picture.convertToFormat(QImage::Format_RGB32)
                        : composePicture(backgroundFrame(), m_picture, m_layout);
        });
    }

    const QImage m_shown;
    const QSize m_size;
    const QImage m_background;
    const QImage m_readyBackground;
    const QImage m_picture;
    const TPicShowLayout m_layout;
    const uint32_t m_seed;
    const DrawTransition m_draw;
    mutable std::once_flag m_prepared;
    mutable QImage m_old;  // written once, inside m_prepared
    mutable QImage m_new;
};

// Draws frames off the main thread, one job at a time, and hands each finished frame back to
// the control through its event queue (dropped by Qt if the control is gone by then). Frames and
// runs the control lets go of come back here, so that large pictures are reused or freed on
// this thread rather than on the main thread.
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

    // Makes the frames of a new size ahead: spare frames, and the background handed back.
    void warm(uint64_t generation, QSize size, QImage background, TPicShowLayout layout)
    {
        {
            std::lock_guard lock(m_mutex);
            m_warm = Warm{generation, size, std::move(background), std::move(layout)};
        }
        m_wake.notify_one();
    }

    // A frame the main thread lets go of: taken only when nobody else holds it (checked here, on
    // the main thread, so that no other holder can let go of it behind the worker's back).
    void giveBack(QImage frame)
    {
        if (frame.isNull() || !frame.isDetached()) return;
        {
            std::lock_guard lock(m_mutex);
            m_returned.push_back(std::move(frame));
        }
        m_wake.notify_one();
    }
    void giveBack(std::shared_ptr<const Run> run)
    {
        if (!run) return;
        {
            std::lock_guard lock(m_mutex);
            m_oldRuns.push_back(std::move(run));
        }
        m_wake.notify_one();
    }

private:
    struct Warm {
        uint64_t generation;
        QSize size;
        QImage background;
        TPicShowLayout layout;
    };
    struct Job {
        uint64_t runId;
        std::shared_ptr<const Run> run;
        int style;
        int progress;
    };

    // Frames kept for reuse: a fresh large picture costs many page faults.
    static constexpr size_t kSpareFrames = 3;

    void loop()
    {
        std::vector<QImage> spares;  // this thread only
        for (;;) {
            std::optional<Job> job;
            std::optional<Warm> warm;
            std::vector<QImage> returned;
            std::vector<std::shared_ptr<const Run>> oldRuns;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] {
                    return m_quit || m_job.has_value() || m_warm.has_value() || !m_returned.empty() ||
                           !m_oldRuns.empty();
                });
                if (m_quit) return;
                job.swap(m_job);
                warm.swap(m_warm);
                returned.swap(m_returned);
                oldRuns.swap(m_oldRuns);
            }
            // Freed here, outside the lock: the last holder of a large frame pays for it.
            oldRuns.clear();
            for (QImage& frame : returned) {
                if (spares.size() >= kSpareFrames) spares.erase(spares.begin());
                spares.push_back(std::move(frame));
            }
            returned.clear();
            if (warm) warmUp(*warm, spares);
            if (!job) continue;
            QImage buffer;
            const auto fits = std::find_if(spares.begin(), spares.end(),
                                           [&](const QImage& b) { return b.size() == job->run->size(); });
            if (fits != spares.end()) {
                buffer = std::move(*fits);
                spares.erase(fits);
            }
            QImage frame = job->run->frameAt(job->style, job->progress, buffer);
            if (!buffer.isNull()) spares.push_back(std::move(buffer));  // not needed for this one
            TPicShow* control = m_control;
            common::postToMainThread(control, [control, id = job->runId, p = job->progress, f = std::move(frame)] {
                control->frameReady(id, p, f);
            });
        }
    }

    void warmUp(const Warm& warm, std::vector<QImage>& spares)
    {
        try {
            std::erase_if(spares, [&](const QImage& b) { return b.size() != warm.size; });
            while (spares.size() < kSpareFrames) {
                QImage frame(warm.size, QImage::Format_RGB32);
                if (frame.isNull()) break;
                frame.fill(Qt::black);  // its pages are really there now
                spares.push_back(std::move(frame));
            }
            QImage background = composeBackground(warm.size, warm.background, warm.layout);
            TPicShow* control = m_control;
            common::postToMainThread(control, [control, g = warm.generation, b = std::move(background)] {
                control->backgroundReady(g, b);
            });
        } catch (...) {
            // Out of memory: the frames are made when they are needed.
        }
    }

    TPicShow* const m_control;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    std::optional<Warm> m_warm;
    std::vector<QImage> m_returned;
    std::vector<std::shared_ptr<const Run>> m_oldRuns;
    bool m_quit = false;
    std::thread m_thread;  // last: starts once the members above exist
};

TPicShow::TPicShow(QWidget* parent, DrawTransition draw) : QWidget(parent), m_draw(std::move(draw))
{
    // Every paint covers the whole control: nothing needs to be drawn beneath it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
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

void TPicShow::SetThreaded(bool threaded)
{
    m_threaded = threaded;
    // Started now rather than with the first step, which would wait for it.
    if (threaded && !m_worker) m_worker = std::make_unique<FrameWorker>(this);
    if (threaded) warmUp();
}

void TPicShow::warmUp()
{
    ++m_bgGeneration;
    if (m_threaded && m_worker)
        m_worker->warm(m_bgGeneration, size().expandedTo(QSize(1, 1)), m_bgPicture, m_layout);
}

void TPicShow::backgroundReady(uint64_t generation, const QImage& background)
{
    if (generation != m_bgGeneration || background.size() != size().expandedTo(QSize(1, 1))) return;
    m_background = background;
}

void TPicShow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    warmUp();
}

void TPicShow::SetBgPicture(const QImage& picture)
{
    m_bgPicture = picture;
    m_background = QImage();
    warmUp();
    if (m_frame.isNull()) update();
}

void TPicShow::SetBgMode(TBgMode mode)
{
    m_layout.BgMode = mode;
    m_background = QImage();
    warmUp();
    if (m_frame.isNull()) update();
}

void TPicShow::SetBgColor(const QColor& color)
{
    m_layout.BgColor = color;
    m_background = QImage();
    warmUp();
    if (m_frame.isNull()) update();
}

QImage TPicShow::backgroundFrame(QSize size) const
{
    const QSize frameSize = size.expandedTo(QSize(1, 1));
    if (m_background.size() != frameSize)
        m_background = composeBackground(frameSize, m_bgPicture, m_layout);
    return m_background;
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
    const uint32_t seed = m_seed ? m_seed : QRandomGenerator::global()->generate();
    m_run = std::make_shared<const Run>(m_frame, frameSize, m_bgPicture,
                                        m_background.size() == frameSize ? m_background : QImage(), m_picture,
                                        m_layout, seed, m_draw);

    ++m_runId;
    m_busy = true;
    m_progress = m_reverse ? 100 : 0;
    m_ready = QImage();
    m_readyProgress = -1;
    m_waitingForFrame = false;
    // Going forward the control shows what it showed (scaled while the sizes differ) until the
    // first step: the end frames are laid out by the worker.
    if (!m_threaded || m_reverse)
        setFrame(m_run->frameAt(m_style, m_progress));
    update();

    const uint64_t runId = m_runId;
    QPointer<TPicShow> self(this);
    emit OnStart();
    if (!self || runId != m_runId || !m_busy) return;  // stopped or restarted by the handler
    if (!m_clock.isValid()) m_clock.start();
    m_dueNs = m_clock.nsecsElapsed() + qint64(m_delay) * 1000000;
    if (m_threaded) requestFrame(nextProgress());
    m_timer.start(m_delay);
}

int TPicShow::nextProgress() const
{
    return std::clamp(m_reverse ? m_progress - m_step : m_progress + m_step, 0, 100);
}

void TPicShow::requestFrame(int progress)
{
    if (!m_worker) m_worker = std::make_unique<FrameWorker>(this);
    m_worker->post(m_runId, m_run, m_style, progress);
}

void TPicShow::nextStep()
{
    if (!m_busy || !m_run) return;
    const int next = nextProgress();
    if (!m_threaded) {
        showStep(next, m_run->frameAt(m_style, next));
        return;
    }
    if (m_readyProgress == next) {
        m_readyProgress = -1;
        showStep(next, std::exchange(m_ready, QImage()));
        return;
    }
    // Not drawn yet (or drawn for a step that changed since): shown as soon as it is there.
    if (m_readyProgress >= 0) {
        m_worker->giveBack(std::exchange(m_ready, QImage()));
        m_readyProgress = -1;
        requestFrame(next);
    }
    m_waitingForFrame = true;
}

void TPicShow::frameReady(uint64_t runId, int progress, const QImage& frame)
{
    if (runId != m_runId || !m_busy) return;  // a frame of a transition that has ended
    if (m_readyProgress >= 0) m_worker->giveBack(std::exchange(m_ready, QImage()));
    m_ready = frame;
    m_readyProgress = progress;
    if (m_waitingForFrame) {
        m_waitingForFrame = false;
        nextStep();
    }
}

void TPicShow::setFrame(QImage frame)
{
    QImage old = std::exchange(m_frame, std::move(frame));
    if (m_worker) m_worker->giveBack(std::move(old));
}

void TPicShow::showStep(int progress, QImage frame)
{
    const uint64_t runId = m_runId;
    m_progress = progress;
    setFrame(std::move(frame));
    update();

    QPointer<TPicShow> self(this);
    emit OnProgress(progress);
    if (!self || runId != m_runId || !m_busy) return;

    // The direction as it is now: the handler may have turned the transition round.
    if (m_reverse ? m_progress <= 0 : m_progress >= 100) {
        finish();
        return;
    }
    // The next step is due one delay after this one was due: a late step is caught up with. A
    // step more than a delay behind starts the count again rather than rushing several.
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 delayNs = qint64(m_delay) * 1000000;
    m_dueNs = std::max(m_dueNs + delayNs, now - delayNs);
    if (m_threaded) requestFrame(nextProgress());
    m_timer.start(int(std::max<qint64>(0, (m_dueNs - now + 500000) / 1000000)));
}

void TPicShow::Stop()
{
    if (!m_busy) return;
    m_progress = m_reverse ? 0 : 100;
    if (m_run) setFrame(m_reverse ? m_run->oldFrame() : m_run->newFrame());
    update();
    finish();
}

void TPicShow::finish()
{
    m_timer.stop();
    ++m_runId;
    m_busy = false;
    m_waitingForFrame = false;
    m_readyProgress = -1;
    if (m_worker) {
        m_worker->giveBack(std::exchange(m_ready, QImage()));
        m_worker->giveBack(std::exchange(m_run, nullptr));
    } else {
        m_ready = QImage();
        m_run.reset();
    }
    emit OnStop();
}

void TPicShow::Clear()
{
    QPointer<TPicShow> self(this);
    Stop();
    if (!self || m_busy) return;  // freed, or OnStop started the next transition
    setFrame(QImage());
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
