#pragma once
// A Qt application for the run tests and a wait that keeps events flowing.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

inline QApplication& runTestApp()
{
    static int argc = 1;
    static char name[] = "converter_queue_run_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Processes events until done() holds; false when it never did (a generous guard, not a
// speed requirement).
inline bool waitUntil(const std::function<bool()>& done, int guardMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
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
