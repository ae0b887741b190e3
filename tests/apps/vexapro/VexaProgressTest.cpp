/*
 * Tests drive the conversion progress window TPregressFrm through hooks that FakeRun provides.
 * Each hook either records a call or answers from FakeRun's fields. A test sets answerYes, paused
 * or view, acts on the window, and then reads starts, stopQuestions, userStopped and mainEnabled
 * to see what the window asked of the run. Two further tests check how previewPanelRect places the
 * preview inside a 640 by 360 area and the shape of frames painted into the preview label. Every
 * widget test calls app() first.
 */
#include "apps/vexapro/ProgressFrm.h"
#include "tests/support/EventWait.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using vexapro::TPregressFrm;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "vexapro_progress_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The run as the window sees it.
struct FakeRun {
    int starts = 0;
    bool paused = false;
    // stopConverter counts each stop question and copies answerYes into userStopped, standing in
    // for the user's reply to that question.
    int stopQuestions = 0;
    bool answerYes = false;
    bool userStopped = false;
    // Holds one entry for each enableMainWindow call, in call order, so a test can check both how
    // often the main window was switched and its final state.
    QList<bool> mainEnabled;
    TPregressFrm::View view;

    // The lambdas capture this, so the FakeRun must outlive any window built from these hooks.
    // Each test declares run before the window for that reason.
    TPregressFrm::Hooks hooks()
    {
        TPregressFrm::Hooks h;
        h.start = [this] { ++starts; };
        h.paused = [this] { return paused; };
        h.pause = [this] { paused = true; };
        h.resume = [this] { paused = false; };
        h.stopConverter = [this] {
            ++stopQuestions;
            userStopped = answerYes;
        };
        h.userStopped = [this] { return userStopped; };
        // The current view is returned on each call, so a test sets view and then calls
        // updateProgress to have the new values shown.
        h.progress = [this] { return view; };
        h.enableMainWindow = [this](bool on) { mainEnabled << on; };
        return h;
    }
};

}  // namespace

TEST(VexaProgress, PreviewPanelFollowsTheFrameShape)
{
    // The frame is fitted into a 640 by 360 area and centred. For example, 640x480 scaled to 360
    // lines is 480 wide, so x = (640-480)/2 = 80. A 2560x1080 frame fits by width instead: it is
    // 640 wide and 270 tall, so y = (360-270)/2 = 45. A 1080x1920 frame is 202.5 wide, made even
    // to 202, so x = 219.
    struct Case {
        int w, h;
        QRect rect;
    } const cases[] = {
        {1280, 720, {0, 0, 640, 360}},
        {640, 480, {80, 0, 480, 360}},
        {1080, 1920, {219, 0, 202, 360}},    // 202.5 made even
        {720, 576, {95, 0, 450, 360}},
        {2560, 1080, {0, 45, 640, 270}},     // wider than the area: full width, centred
        {1920, 1080, {0, 0, 640, 360}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vexapro::previewPanelRect(c.w, c.h), c.rect) << c.w << "x" << c.h;
}

// The live preview shows a frame at the shape it is seen at: a disc's 720 x 576 at 4:3.
TEST(VexaProgress, PreviewFramesAreShownAtTheShapeTheyAreSeenAt)
{
    app();
    struct Case {
        QSize frame, seen;
    } const cases[] = {
        {{720, 576}, {768, 576}},
        {{720, 480}, {640, 480}},
        {{1280, 720}, {1280, 720}},
    };
    for (const Case& c : cases) {
        FakeRun run;
        // The test expects 60000000 to appear in the gauge text as "Duration: 01:00".
        TPregressFrm w(run.hooks(), 60000000);
        // The frame is declared to be seen at this size. Painting a 720x576 frame into it should
        // therefore show the 768:576 shape, not the frame's own.
        w.sizePreview(c.seen.width(), c.seen.height());
        w.show();
        QImage frame(c.frame, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        w.previewSink()->PaintFrame(frame, 0, 0);
        auto* label = w.findChild<QLabel*>(QStringLiteral("PreviewFrame"));
        ASSERT_TRUE(label);
        // The frame reaches the label only after events are processed, so the test polls until a
        // pixmap appears.
        ASSERT_TRUE(waitUntil([&] { return !label->pixmap().isNull(); }, 10000));
        const QSize shown = label->pixmap().size();
        // Only the width-to-height ratio is compared, within 0.01, because the label may scale the
        // picture to any size.
        EXPECT_NEAR(double(shown.width()) / shown.height(), double(c.seen.width()) / c.seen.height(), 0.01)
            << c.frame.width() << "x" << c.frame.height() << " shown " << shown.width() << "x" << shown.height();
    }
}

TEST(VexaProgress, StartsOncePausesAndResumes)
{
    app();
    FakeRun run;
    TPregressFrm w(run.hooks(), 60000000);
    EXPECT_TRUE(w.spSkinGauge1->format().startsWith(QStringLiteral("Progress: 0.00% , Duration: 01:00 ,")));
    EXPECT_TRUE(w.gbAD->isHidden());
    EXPECT_TRUE(w.gbFree->isHidden());
    w.show();
    w.activateWindow();
    // The run starts only once the window has been shown. Hiding and showing it again must not
    // start the run a second time.
    ASSERT_TRUE(waitUntil([&] { return run.starts > 0; }, 10000));
    w.hide();
    w.show();
    w.activateWindow();
    // Processing events gives any queued second start a chance to run before the count is checked.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(run.starts, 1);

    w.btnPause->click();
    EXPECT_TRUE(run.paused);
    EXPECT_EQ(w.btnPause->text(), QStringLiteral("&Resume"));
    w.btnPause->click();
    EXPECT_FALSE(run.paused);
    EXPECT_EQ(w.btnPause->text(), QStringLiteral("&Pause"));

    run.view = {true, 42, QStringLiteral("forty-two")};
    w.updateProgress();
    EXPECT_EQ(w.spSkinGauge1->value(), 42);
    EXPECT_EQ(w.spSkinGauge1->format(), QStringLiteral("forty-two"));
}

TEST(VexaProgress, ClosingDuringARunAsksAndNoKeepsRunAndWindow)
{
    app();
    FakeRun run;
    TPregressFrm w(run.hooks(), 10000000);
    w.show();
    ASSERT_TRUE(waitUntil([&] { return run.starts > 0; }, 10000));

    run.answerYes = false;
    // With the answer No, close() returns false and Escape asks the same question. Both keep the
    // window open and disable the main window each time, giving false twice.
    EXPECT_FALSE(w.close());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
    QApplication::sendEvent(&w, &escape);
    EXPECT_EQ(run.stopQuestions, 2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(run.mainEnabled, (QList<bool>{false, false}));

    // OK during a run asks the same stop question and, with No, also leaves the window open.
    w.btnOK->click();
    EXPECT_EQ(run.stopQuestions, 3);
    EXPECT_TRUE(w.isVisible());

    // Only a Yes answer lets close() succeed, and the last main-window call then re-enables it.
    run.answerYes = true;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(run.stopQuestions, 4);
    EXPECT_TRUE(run.mainEnabled.last());
}

TEST(VexaProgress, AtTheEndOfARunTheWindowClosesWithoutAQuestion)
{
    app();
    FakeRun run;
    TPregressFrm w(run.hooks(), 10000000);
    w.show();
    ASSERT_TRUE(waitUntil([&] { return run.starts > 0; }, 10000));
    // With UseCloseWindow false, the test expects closing not to ask the stop question and still
    // to re-enable the main window.
    w.UseCloseWindow = false;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(run.stopQuestions, 0);
    EXPECT_TRUE(run.mainEnabled.last());
}
