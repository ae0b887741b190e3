#pragma once
// A Qt application for the run tests and a wait that keeps events flowing.

#include "tests/support/EventWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

inline QApplication& runTestApp()
{
    static int argc = 1;
    static char name[] = "converter_queue_run_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Keeps events flowing for a while (to give a wrong end a chance to happen).
inline void spinEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

