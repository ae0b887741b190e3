#include "common/MainThreadHandOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "handoff_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

// Runs events until done or a generous limit; the limit only keeps a broken build from hanging.
template <class Pred>
bool pumpUntil(Pred done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace

// Plain data a worker wrote before posting is read on the main thread without a lock: under
// ThreadSanitizer this test fails if the hand-off is not seen as ordering them.
TEST(MainThreadHandOff, CallsRunOnTheMainThreadInOrderAndSeeTheWorkersWrites)
{
    app();
    QObject context;
    std::vector<int> seen;
    std::vector<int> written(50);  // plain data: the worker writes each slot before posting it
    std::atomic<bool> wrongThread{false};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            written[i] = i * 3;
            common::postToMainThread(&context, [&, i] {
                if (QThread::currentThread() != app().thread())
                    wrongThread = true;
                seen.push_back(written[i]);
            });
        }
    });
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 50; }));
    worker.join();
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i * 3);
}

TEST(MainThreadHandOff, NothingRunsOnceTheContextIsGone)
{
    app();
    auto context = std::make_unique<QObject>();
    bool ran = false;
    std::thread worker([&] { common::postToMainThread(context.get(), [&] { ran = true; }); });
    worker.join();
    context.reset();
    QObject marker;
    bool markerRan = false;
    common::postToMainThread(&marker, [&] { markerRan = true; });
    ASSERT_TRUE(pumpUntil([&] { return markerRan; }));
    EXPECT_FALSE(ran);
}
