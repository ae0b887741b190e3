/*
 * Rate-limits seeks with a single-shot timer: a request while the timer runs only replaces the
 * waiting position, and each timeout makes the latest waiting seek.
 */
#include "platform/ui/CoalescedSeek.h"

#include <QTimer>

namespace platform::ui {

CoalescedSeek::CoalescedSeek(std::function<void(int64_t)> seek, int intervalMs, QObject* parent)
    : QObject(parent), seek_(std::move(seek)), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(intervalMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!waiting_)
            return;
        const int64_t at = *waiting_;
        waiting_.reset();
        // Restarted before seeking, so requests during the next interval wait too; a timeout with
        // nothing waiting lets the timer stop.
        timer_->start();
        seek_(at);
    });
}

void CoalescedSeek::request(int64_t position)
{
    if (timer_->isActive()) {
        waiting_ = position;
        return;
    }
    timer_->start();
    seek_(position);
}

void CoalescedSeek::cancel()
{
    waiting_.reset();
}

}  // namespace platform::ui
