/*
 * Waits for amount milliseconds or seconds: on the application's thread a nested QEventLoop runs
 * until a single-shot timer quits it, and anywhere else, or before a QCoreApplication exists, the
 * thread simply sleeps.
 */
#include "platform/os/PumpingDelay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

namespace platform::os {

void PumpingDelay(int amount, DelayUnit unit)
{
    if (amount <= 0)
        return;
    // Qt timers count in int milliseconds: longer waits are cut to about 24 days.
    const int64_t ms = std::min<int64_t>(
        unit == DelayUnit::Seconds ? int64_t(amount) * 1000 : int64_t(amount), INT_MAX);
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, or off its thread, there is no event loop to pump, so the
    // wait blocks the thread.
    if (!app || QThread::currentThread() != app->thread()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A precise timer keeps short waits close to the requested milliseconds.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::chrono::milliseconds(ms));
    loop.exec();
}

}  // namespace platform::os
