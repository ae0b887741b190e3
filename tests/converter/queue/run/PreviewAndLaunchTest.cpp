/*
 * Tests the progress window's previews and the album maker launch. FitPreviewFrame centres a frame
 * in its tab, keeping its aspect. Previewers made by TfrmProgress take frames from other threads,
 * and their tabs appear and go with them once the main thread handles events; Timer1Timer then
 * shows or hides the window and disables or enables the main window. AlbumMakerLauncher starts an
 * external program and signals hide at the start and show when the program ends.
 */
#include "RunTestSupport.h"
#include "converter/queue/run/AlbumLaunch.h"
#include "converter/queue/windows/PreviewFit.h"
#include "converter/queue/windows/ProgressFrm.h"
#include "tests/support/ModalDoubles.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

using namespace converter;

namespace {

TEST(PreviewFit, FramesFitTheirTab)
{
    struct Case {
        int w, h, W, H;
        QRect expected;
    } cases[] = {
        {1920, 1080, 640, 360, {0, 0, 640, 360}},     // exactly 16:9: by height
        {720, 576, 640, 360, {95, 0, 450, 360}},
        {2560, 1080, 640, 360, {0, 45, 640, 270}},    // wider than 16:9: by width
        {0, 576, 640, 360, {}},
    };
    // Example: 720x576 into 640x360 scales by height, 360/576 = 0.625, to 450 wide, and is centred
    // at (640 - 450) / 2 = 95; 2560x1080 scales by width, 0.25, to 270 high, offset 45. A zero
    // width gives an empty rect.
    for (const Case& c : cases)
        EXPECT_EQ(FitPreviewFrame(c.w, c.h, c.W, c.H), c.expected) << c.w << "x" << c.h;
}

class ProgressWindow : public ::testing::Test {
protected:
    // Owns the parent of the progress window, so it can be checked for being enabled after the
    // window is gone.
    std::unique_ptr<QWidget> mainWindowOwner;
    QWidget* mainWindowPtr = nullptr;
    std::unique_ptr<TfrmProgress> window;
    ModalDoubles modal;
    // Lets a test change the modal double's yes/no answer through a shorter name.
    bool& answer = modal.answerYes;

    // Members are destroyed in reverse order, so without this the modal double would go before the
    // window whose ask hook it backs.
    void TearDown() override { window.reset(); }
    void SetUp() override
    {
        runTestApp();
        mainWindowOwner = std::make_unique<QWidget>();
        mainWindowPtr = mainWindowOwner.get();
        TfrmProgress::Hooks hooks;
        // Every question starts out answered no.
        modal.answerYes = false;
        platform::ui::UiServices services;
        modal.install(services);
        hooks.askYesNo = services.askYesNo;
        // A fixed task progress of 42, which the gauge check after Timer1Timer relies on.
        hooks.taskProgress = [](const QString&, QString& text) {
            text = QStringLiteral("Progress : 42.00%");
            return 42.0;
        };
        window = std::make_unique<TfrmProgress>(hooks, mainWindowPtr);
    }
    QImage frame(QColor c)
    {
        QImage img(320, 180, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
};

TEST_F(ProgressWindow, EncoderThreadsHandFramesWithoutWaitingAndTabsFollowThePreviewers)
{
    auto first = window->createPreviewer(QStringLiteral("/out/a.mp4"));
    auto second = window->createPreviewer(QStringLiteral("/out/b.mp4"));
    // The main thread handles no event while the "encoders" paint: were a call to wait for
    // the main thread, this join would never return.
    std::thread encoderA([&] {
        // Frames 0 to 198 are red and only the last is green, so a green pixel proves the newest
        // frame is the one shown.
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(first->PaintFrame(frame(i < 199 ? Qt::red : Qt::green), i, i * 40000));
    });
    std::thread encoderB([&] {
        for (int i = 0; i < 50; ++i)
            second->PaintFrame(frame(Qt::blue), i, i * 40000);
    });
    encoderA.join();
    encoderB.join();
    // The tabs are made from requests the encoder threads post, which only take effect here.
    QCoreApplication::processEvents();

    ASSERT_EQ(window->tabCount(), 2);
    QTabWidget* tabs = window->PageControlFPreview;
    // Tabs are numbered in the order they are first shown.
    EXPECT_EQ((QSet<QString>{tabs->tabText(0), tabs->tabText(1)}),
              (QSet<QString>{QStringLiteral("Task  1"), QStringLiteral("Task  2")}));
    // Which tab is a.mp4 depends on which previewer posted first, so the test finds it by its
    // tooltip, the output path.
    const int tabA = tabs->tabToolTip(0) == QStringLiteral("/out/a.mp4") ? 0 : 1;
    EXPECT_EQ(tabs->tabToolTip(1 - tabA), QStringLiteral("/out/b.mp4"));
    // The newest frame is shown.
    auto* image = tabs->widget(tabA)->findChild<QLabel*>(QStringLiteral("FImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmap().toImage().pixel(5, 5), QColor(Qt::green).rgb());

    // The window shows itself over a disabled main window while tabs exist.
    window->Timer1Timer();
    // Timer1Timer reads the progress hook into the gauge, giving 42.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(mainWindowPtr->isEnabled());
    EXPECT_EQ(window->spSkinGauge1->value(), 42);

    // The encoder frees a task's previewer: its tab goes.
    std::thread([p = std::move(first)]() mutable { p.reset(); }).join();
    // Freeing a previewer on another thread removes its tab only once events are handled.
    QCoreApplication::processEvents();
    ASSERT_EQ(window->tabCount(), 1);
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("/out/b.mp4"));

    second.reset();
    QCoreApplication::processEvents();
    // With no tabs left, the timer hides the window and enables the main window again.
    window->Timer1Timer();
    EXPECT_EQ(window->tabCount(), 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(mainWindowPtr->isEnabled());
}

TEST_F(ProgressWindow, ClosingATabAsksAndStopsThatTabsTask)
{
    auto a = window->createPreviewer(QStringLiteral("/out/a.mp4"));
    auto b = window->createPreviewer(QStringLiteral("/out/b.mp4"));
    a->PaintFrame(frame(Qt::red), 1, 0);
    b->PaintFrame(frame(Qt::blue), 1, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->tabCount(), 2);
    QStringList stops;
    QObject::connect(window.get(), &TfrmProgress::stopTaskRequested, [&](const QString& f) { stops << f; });

    // The answer is no, so the question is asked but no stop is sent and both tabs stay.
    window->PageControlFPreviewClose(0);
    EXPECT_EQ(modal.questions.size(), 1u);
    EXPECT_EQ(stops.count(), 0);
    EXPECT_EQ(window->tabCount(), 2);

    answer = true;
    window->PageControlFPreviewClose(0);  // not the tab shown last
    ASSERT_EQ(stops.count(), 1);
    EXPECT_EQ(stops.at(0), QStringLiteral("/out/a.mp4"));
    // The tab stays until the encoder frees the previewer.
    EXPECT_EQ(window->tabCount(), 2);
}

TEST_F(ProgressWindow, AFrameAfterTheWindowIsGoneIsDroppedAndStopsThePreview)
{
    auto a = window->createPreviewer(QStringLiteral("/out/a.mp4"));
    a->PaintFrame(frame(Qt::red), 1, 0);
    QCoreApplication::processEvents();
    window->UserClosed = false;
    // The previewer outlives the window; its next frame must neither wait nor crash.
    window.reset();
    a->PaintFrame(frame(Qt::red), 2, 40000);
    QCoreApplication::processEvents();  // the posted request finds no window
    a.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindowPtr->isEnabled());
}

TEST(AlbumMakerLaunch, StartsWithItsPathAndBrixHidesAndShowsAgain)
{
    runTestApp();
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("VexaPro"));
    const QString argsFile = dir.filePath(QStringLiteral("args.txt"));

    // A path with no file behind it is not available and will not launch.
    AlbumMakerLauncher missing(program);
    EXPECT_FALSE(missing.available());
    EXPECT_FALSE(missing.launch());

    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes each argument it gets on its own line to args.txt and then sleeps, so the
    // program is still running when launch() returns.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nsleep 0.3\n").arg(argsFile).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    AlbumMakerLauncher launcher(program);
    EXPECT_TRUE(launcher.available());
    int hides = 0, shows = 0;
    QObject::connect(&launcher, &AlbumMakerLauncher::hideRequested, [&] { ++hides; });
    QObject::connect(&launcher, &AlbumMakerLauncher::showRequested, [&] { ++shows; });
    // Hide is signalled at once; show only when the program ends, so it is awaited with events
    // flowing.
    ASSERT_TRUE(launcher.launch());
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 0);  // the launch returns while the album maker runs
    ASSERT_TRUE(waitUntil([&] { return shows == 1; }));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The launcher passes its own program path as the first argument, followed by "Brix".
    EXPECT_EQ(QString::fromUtf8(args.readAll()), program + QStringLiteral("\nBrix\n"));
}

}  // namespace
