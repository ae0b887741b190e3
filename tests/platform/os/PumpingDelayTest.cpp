/*
 * Checks PumpingDelay against a fresh QCoreApplication built for each test. On the main thread a
 * 50 ms wait must run a posted timer and a queued call while it lasts. A wait of zero or less must
 * return before any event is handled. A wait on a worker thread must sleep for its full time
 * without running events queued to the main thread.
 */
#include "platform/os/PumpingDelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

using namespace platform::os;

namespace {

class PumpingDelayTest : public ::testing::Test {
protected:
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    // Declared after argc_ and argv_ so that both are built first; the application keeps a
    // reference to argc_, so argc_ must live as long as the application does.
    QCoreApplication app_{argc_, argv_};
};

}  // namespace

TEST_F(PumpingDelayTest, EventsRunWhileWaitingOnTheMainThread)
{
    bool timerFired = false;
    bool queuedRan = false;
    QTimer::singleShot(0, &app_, [&] { timerFired = true; });
    QMetaObject::invokeMethod(&app_, [&] { queuedRan = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    PumpingDelay(50, DelayUnit::Milliseconds);
    // The bound is 45 rather than 50, which leaves 5 ms of slack for a coarse clock.
    EXPECT_GE(clock.elapsed(), 45);
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(queuedRan);
}

TEST_F(PumpingDelayTest, NothingToWaitForReturnsAtOnce)
{
    bool queuedRan = false;
    QMetaObject::invokeMethod(&app_, [&] { queuedRan = true; }, Qt::QueuedConnection);
    PumpingDelay(0, DelayUnit::Seconds);
    PumpingDelay(-5, DelayUnit::Milliseconds);
    // A queued call only runs when something processes events, so staying false shows that neither
    // call entered the event loop.
    EXPECT_FALSE(queuedRan);
}

TEST_F(PumpingDelayTest, WorkerThreadSleepsWithoutRunningTheMainLoop)
{
    std::atomic<bool> mainEventRan = false;
    QMetaObject::invokeMethod(&app_, [&] { mainEventRan = true; }, Qt::QueuedConnection);
    qint64 elapsed = 0;
    QThread* worker = QThread::create([&] {
        QElapsedTimer clock;
        clock.start();
        PumpingDelay(30, DelayUnit::Milliseconds);
        elapsed = clock.elapsed();
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_GE(elapsed, 25);
    // The worker's wait must not run events for the main thread; the queued lambda stays pending
    // until the main loop runs.
    EXPECT_FALSE(mainEventRan);
}
