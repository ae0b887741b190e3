/*
 * Drives TPicShow, a widget that steps from the current frame to a new picture. At each step it
 * calls a drawing function with the progress percent and a seed. It signals OnStart and OnStop
 * once per run, and OnProgress at each step. The tests run the Qt event loop until the control is
 * idle, then compare the recorded percents and frames. They cover the plain run and the threaded
 * run, and reversing, stopping or restarting in the middle. They also cover deletion from outside
 * and from the control's own handlers, and resizing during a run.
 */
#include "platform/ui/PicShow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace platform::ui;

namespace {

class QtApplication : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "picshow_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
testing::Environment* const kApp = testing::AddGlobalTestEnvironment(new QtApplication);

// Runs the event loop until done() holds; false when it never did.
bool runUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        // Handles events for at most 5 ms per round and then sleeps 1 ms, so frames from timers
        // and workers can arrive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// A wipe from the left: progress percent of the columns show the new frame; the seed tints the
// first pixel so that a change of seed would show.
void wipe(int, QImage& display, const QImage& image, int progress, uint32_t seed)
{
    // For example, with a width of 40 at 30 % this gives 40 * 30 / 100 = 12 columns, so x from 0
    // to 11 comes from the new image.
    const int columns = display.width() * progress / 100;
    for (int y = 0; y < display.height(); ++y)
        for (int x = 0; x < columns; ++x) display.setPixel(x, y, image.pixel(x, y));
    display.setPixel(0, 0, qRgb(int(seed & 0xff), 0, 0));
}

QImage solid(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Records the control's events in order.
struct Recorder {
    // These count OnStart and OnStop; progress and frames keep one entry per OnProgress, in the
    // order they fire.
    int starts = 0, stops = 0;
    std::vector<int> progress;
    std::vector<QImage> frames;

    void attach(TPicShow& show)
    {
        QObject::connect(&show, &TPicShow::OnStart, [this] { ++starts; });
        QObject::connect(&show, &TPicShow::OnStop, [this] { ++stops; });
        // Frame() is copied inside the handler, so each entry is the frame shown at that step.
        QObject::connect(&show, &TPicShow::OnProgress, [this, &show](int p) {
            progress.push_back(p);
            frames.push_back(show.Frame());
        });
    }
};

// A 40 x 30 control going from blue to yellow in steps of `step` percent, 1 ms apart.
std::unique_ptr<TPicShow> control(TPicShow::DrawTransition draw, int step, bool threaded = false)
{
    // Every control starts with a blue background and a yellow target, and uses a 1 ms delay so
    // that tests finish quickly.
    auto show = std::make_unique<TPicShow>(nullptr, std::move(draw));
    show->resize(40, 30);
    show->SetBgMode(TBgMode::None);
    show->SetBgColor(Qt::blue);
    show->SetPicture(solid({40, 30}, Qt::yellow));
    show->SetStep(step);
    show->SetDelay(1);
    show->SetThreaded(threaded);
    return show;
}

class PicShowTest : public testing::Test {
protected:
    // The fixed seed 0x42 lets the tests check the red tint the wipe puts on pixel (0, 0).
    void SetUp() override
    {
        show = control(wipe, 10);
        show->SetSeed(0x42);
        recorder.attach(*show);
    }

    QImage background() const { return solid({40, 30}, Qt::blue); }
    QImage picture() const { return solid({40, 30}, Qt::yellow); }

    std::unique_ptr<TPicShow> show;
    Recorder recorder;
};

TEST_F(PicShowTest, ExecuteRunsToTheEndWithOneStartAndOneStop)
{
    show->Execute();
    EXPECT_TRUE(show->Busy());
    ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_EQ(recorder.stops, 1);
    // A step of 10 gives ten events, ending at exactly 100.
    EXPECT_EQ(recorder.progress, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(show->Frame(), picture());
    EXPECT_EQ(show->Progress(), 100);
    // A middle frame is the effect's: 30 % of the columns new, the rest the background.
    const QImage& third = recorder.frames[2];
    // At 30 % the wipe covers 12 columns: x = 11 is the last yellow one and x = 12 is still blue.
    EXPECT_EQ(third.pixel(11, 5), QColor(Qt::yellow).rgb());
    EXPECT_EQ(third.pixel(12, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(third.pixel(0, 0), qRgb(0x42, 0, 0));
}

TEST_F(PicShowTest, LastStepIsShortenedToReachTheEnd)
{
    show->SetStep(30);
    show->Execute();
    ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
    // 30, 60 and 90 are full steps; the fourth is cut to 10 so the run stops at 100 rather than
    // 120.
    EXPECT_EQ(recorder.progress, (std::vector<int>{30, 60, 90, 100}));
}

TEST_F(PicShowTest, ReverseSwitchedAtTheEndPlaysBackToTheStart)
{
    // Threaded, the step drawn ahead must follow the turn.
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        const std::unique_ptr<TPicShow> shown = control(wipe, 30, threaded);
        TPicShow& turning = *shown;
        Recorder rec;
        rec.attach(turning);
        QObject::connect(&turning, &TPicShow::OnProgress, [&](int p) {
            // The check on Reverse() keeps the handler from turning a second time when the
            // backward run passes through progress 100.
            if (p == 100 && !turning.Reverse()) turning.SetReverse(true);
        });
        turning.Execute();
        ASSERT_TRUE(runUntil([&] { return !turning.Busy(); }));
        // After the turn the percents fall by 30 each step: 70, 40, 10 and then 0, the last
        // shortened.
        EXPECT_EQ(rec.progress, (std::vector<int>{30, 60, 90, 100, 70, 40, 10, 0}));
        // At 70 %, 40 * 70 / 100 = 28 columns are yellow, so x = 27 is yellow and x = 28 is blue.
        EXPECT_EQ(rec.frames[4].pixel(27, 5), QColor(Qt::yellow).rgb());
        EXPECT_EQ(rec.frames[4].pixel(28, 5), QColor(Qt::blue).rgb());
        EXPECT_EQ(rec.stops, 1);
        EXPECT_EQ(turning.Frame(), background());
    }
}

TEST_F(PicShowTest, StopShowsTheNewPictureAndEndsTheSteps)
{
    QObject::connect(show.get(), &TPicShow::OnProgress, [&](int p) {
        if (p == 30) show->Stop();
    });
    show->Execute();
    ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
    // Runs the loop for 50 ms with no end condition, so any step still queued would be recorded
    // now.
    runUntil([] { return false; }, 50);  // any step still pending would arrive now
    EXPECT_EQ(recorder.progress, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(recorder.stops, 1);
    EXPECT_EQ(show->Frame(), picture());
    // A Stop on an idle control emits no OnStop.
    show->Stop();  // not running: nothing
    EXPECT_EQ(recorder.stops, 1);
}

TEST_F(PicShowTest, ExecuteDuringATransitionStopsItFirst)
{
    bool again = true;
    QObject::connect(show.get(), &TPicShow::OnProgress, [&](int p) {
        if (p == 20 && again) {
            again = false;
            // Executing again at 20 % stops the run, emitting OnStop, and restarts from 10, so the
            // percents repeat.
            show->Execute();
        }
    });
    show->Execute();
    ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
    EXPECT_EQ(recorder.starts, 2);
    EXPECT_EQ(recorder.stops, 2);
    EXPECT_EQ(recorder.progress,
              (std::vector<int>{10, 20, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(show->Frame(), picture());
}

TEST_F(PicShowTest, PictureChangedDuringATransitionWaitsForTheNextOne)
{
    // As the slide show does: the next picture is loaded as soon as a transition starts.
    QObject::connect(show.get(), &TPicShow::OnStart, [&] {
        // This handler also fires on the second Execute, setting green again, which the checks
        // below allow for.
        show->SetPicture(solid({40, 30}, Qt::green));
    });
    show->Execute();
    ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
    EXPECT_EQ(show->Frame(), picture());
    // The next transition starts from the picture shown and goes to the one loaded meanwhile.
    recorder.frames.clear();
    show->Execute();
    ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
    // The first frame is at 10 %: 4 columns show the new green, while x = 30 still shows the
    // yellow picture from before.
    EXPECT_EQ(recorder.frames[0].pixel(30, 5), QColor(Qt::yellow).rgb());
    EXPECT_EQ(recorder.frames[0].pixel(2, 5), QColor(Qt::green).rgb());
    EXPECT_EQ(show->Frame(), solid({40, 30}, Qt::green));
    show->Clear();
    EXPECT_EQ(show->Frame(), background());
}

TEST_F(PicShowTest, ThreadedRunDrawsOffTheMainThreadAndShowsTheSameFrames)
{
    show->Execute();
    ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
    const std::vector<QImage> plainFrames = recorder.frames;

    std::atomic<int> offMain{0};
    const auto mainThread = std::this_thread::get_id();
    const std::unique_ptr<TPicShow> shown = control(
        [&](int style, QImage& d, const QImage& i, int p, uint32_t seed) {
            if (std::this_thread::get_id() != mainThread) ++offMain;
            wipe(style, d, i, p, seed);
        },
        10, true);
    TPicShow& threaded = *shown;
    threaded.SetSeed(0x42);
    Recorder rec;
    rec.attach(threaded);
    threaded.Execute();
    ASSERT_TRUE(runUntil([&] { return !threaded.Busy(); }));
    EXPECT_EQ(rec.starts, 1);
    EXPECT_EQ(rec.stops, 1);
    EXPECT_EQ(rec.progress, recorder.progress);
    EXPECT_EQ(rec.frames, plainFrames);
    EXPECT_EQ(threaded.Frame(), picture());
    // Nine of the ten steps, 10 to 90, are drawn on a worker; the step at 100 is not drawn by a
    // worker call.
    EXPECT_EQ(offMain.load(), 9);  // every frame between the two ends
}

TEST_F(PicShowTest, FreedDuringATransitionFiresNothing)
{
    for (bool threaded : {false, true}) {
        int starts = 0, stops = 0, steps = 0;
        auto slow = [](int style, QImage& d, const QImage& i, int p, uint32_t seed) {
            // The 3 ms sleep per step keeps the run slow enough to delete it part way through.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            wipe(style, d, i, p, seed);
        };
        auto* doomed = new TPicShow(nullptr, slow);
        doomed->resize(64, 48);
        doomed->SetPicture(picture());
        doomed->SetStep(1);
        doomed->SetDelay(0);
        doomed->SetThreaded(threaded);
        QObject::connect(doomed, &TPicShow::OnStart, [&] { ++starts; });
        QObject::connect(doomed, &TPicShow::OnStop, [&] { ++stops; });
        QObject::connect(doomed, &TPicShow::OnProgress, [&](int) { ++steps; });
        doomed->Execute();
        ASSERT_TRUE(runUntil([&] { return steps >= 3; }));
        // After deletion no signal may fire: OnStart has fired once, OnStop never, and the steps
        // stop well short of 100.
        delete doomed;  // a frame may be on its way back from the worker
        runUntil([] { return false; }, 50);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(stops, 0) << threaded;
        EXPECT_LT(steps, 100);
    }
}

TEST_F(PicShowTest, FreedByItsOwnHandlers)
{
    // From OnProgress: no further event, nothing touched afterwards.
    int stops = 0;
    bool gone = false;
    auto* show1 = new TPicShow(nullptr, wipe);
    show1->SetStep(10);
    show1->SetDelay(0);
    QObject::connect(show1, &TPicShow::OnStop, [&] { ++stops; });
    QObject::connect(show1, &TPicShow::OnProgress, [&](int p) {
        if (p == 30) {
            // Deleting from inside OnProgress at 30 % must end the run with no OnStop and no
            // further access.
            delete show1;
            gone = true;
        }
    });
    show1->Execute();
    ASSERT_TRUE(runUntil([&] { return gone; }));
    runUntil([] { return false; }, 30);
    EXPECT_EQ(stops, 0);

    // From OnStop, when Clear or a new Execute stops a running transition.
    for (bool clear : {true, false}) {
        auto* show2 = new TPicShow(nullptr, wipe);
        // The 10 s delay keeps the first run going, so Clear or the second Execute must stop it
        // and emit OnStop.
        show2->SetDelay(10000);
        QObject::connect(show2, &TPicShow::OnStop, [show2] { delete show2; });
        show2->Execute();
        QPointer<TPicShow> watch(show2);
        if (clear)
            show2->Clear();
        else
            show2->Execute();
        // QPointer becomes null once the object is destroyed, which shows the OnStop handler
        // deleted show2.
        EXPECT_TRUE(watch.isNull());
    }
}

TEST_F(PicShowTest, SurvivesResizingDuringATransition)
{
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        // Each pass first resets size, picture and shown frame, so the threaded pass starts just
        // as the plain one did.
        show->resize(40, 30);
        show->SetPicture(picture());
        show->Clear();
        show->SetThreaded(threaded);
        recorder.progress.clear();
        auto resizing = QObject::connect(show.get(), &TPicShow::OnProgress, [&](int p) {
            if (p == 30) show->resize(17, 61);
        });
        show->Execute();
        ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
        QObject::disconnect(resizing);
        EXPECT_EQ(recorder.progress.back(), 100);
        // Frames stay 40 x 30 for the whole run, while the widget itself paints at the new size.
        EXPECT_EQ(show->Frame(), picture());  // the frames keep the size they started with
        const QImage painted = show->grab().toImage();
        EXPECT_EQ(painted.size(), QSize(17, 61));
        EXPECT_EQ(painted.pixel(8, 30), QColor(Qt::yellow).rgb());
        // The next transition runs at the new size, from the picture shown (scaled) to the new
        // one, which fills the frame; then a small one is laid over the background.
        show->SetPicture(solid({17, 61}, Qt::green));
        recorder.frames.clear();
        show->Execute();
        ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
        // At 10 % only column 0 of 17 is new, so (16, 60) still shows the yellow picture scaled to
        // the new size.
        EXPECT_EQ(recorder.frames.front().pixel(16, 60), QColor(Qt::yellow).rgb());
        EXPECT_EQ(show->Frame(), solid({17, 61}, Qt::green));
        show->SetPicture(solid({5, 5}, Qt::red));
        show->Execute();
        ASSERT_TRUE(runUntil([&] { return !show->Busy(); }));
        // The 5 x 5 picture is centred at (6, 28) in 17 x 61, so (8, 30) is red and the corner is
        // blue background.
        EXPECT_EQ(show->Frame().pixel(8, 30), QColor(Qt::red).rgb());
        EXPECT_EQ(show->Frame().pixel(0, 0), QColor(Qt::blue).rgb());
    }
}

TEST_F(PicShowTest, DoubleClickIsReported)
{
    int clicks = 0;
    QObject::connect(show.get(), &TPicShow::OnDblClick, [&] { ++clicks; });
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The double-click is sent straight to the widget, so OnDblClick fires before sendEvent
    // returns.
    QApplication::sendEvent(show.get(), &click);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
