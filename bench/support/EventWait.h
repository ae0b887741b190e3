#pragma once
// Waits of the benchmark drivers. Each runs the event loop, which sleeps until an event comes,
// so the processor time a driver reports is the work it measures and never its own waiting.
// (processEvents with a time limit returns at once when nothing is pending: a loop of it spins.)

#include "tests/support/EventWait.h"   // runEventsFor

#include <QAbstractEventDispatcher>
#include <QEventLoop>

// Runs the event loop until done() holds. done() is asked each time the loop has handled what
// was pending and is about to wait, so a state that no signal carries is seen as soon as the
// event that changed it is over.
template <class Done>
void runEventsUntil(Done done)
{
    if (done())
        return;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&loop, &done] {
                         if (done())
                             loop.quit();
                     });
    loop.exec();
}
