#include "platform/ui/WindowFit.h"
#include "platform/ui/YieldingArea.h"
#include "platform/ui/ProgramEnvironment.h"
#include "tests/support/ScreenFitChecks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using platform::ui::fitWindow;

namespace {

// A 1280x720 screen with a panel of 40 lines at its foot, and a title bar of 40.
const QRect kLaptop(0, 0, 1280, 680);
const QMargins kTitleBar(0, 40, 0, 0);

TEST(WindowFit, TheDesignedSizeWhereThereIsRoomElseTheRoomNeverBelowTheLeast)
{
    struct Case {
        const char* what;
        QRect available;
        QSize wanted, least;
        QPoint at;
        QRect fit;
    };
    const Case cases[] = {
        {"room: nothing changes", QRect(0, 0, 1920, 1040), {1120, 740}, {1000, 600}, {100, 150}, {100, 150, 1120, 740}},
        {"too tall: the room's height, moved up under the title bar", kLaptop, {1120, 740}, {1000, 600}, {10, 60},
         {10, 40, 1120, 640}},
        {"pushed off the right and bottom: moved back in", kLaptop, {800, 500}, {400, 300}, {900, 400},
         {480, 180, 800, 500}},
        {"above and left of the screen: moved in", QRect(1920, 0, 1280, 680), {800, 500}, {400, 300}, {1800, -30},
         {1920, 40, 800, 500}},
        {"a screen below the least: the least, title bar and left edge on the screen", kLaptop, {900, 800},
         {700, 700}, {300, 100}, {300, 40, 900, 700}},
        {"a screen not at the origin keeps its own room", QRect(0, 1080, 1024, 728), {1000, 700}, {600, 500}, {0, 1100},
         {0, 1120, 1000, 688}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitWindow(c.available, kTitleBar, c.wanted, c.least, c.at), c.fit) << c.what;
}

// A form whose part gives way keeps its designed size hint and needs only a few lines at least,
// its buttons below that part in view.
TEST(YieldingArea, AsksForItsContentsWholeSizeAndGivesWayDownToItsLeastHeight)
{
    applicationOnScreen("window_fit_test", QSize(960, 540), 2);
    QWidget form;
    auto* root = new QVBoxLayout(&form);
    auto* page = new QWidget;
    page->setMinimumSize(400, 500);
    auto* area = new platform::ui::YieldingArea(page, 80);
    root->addWidget(area, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    root->addWidget(ok);
    EXPECT_GE(area->sizeHint().height(), 500);
    EXPECT_EQ(area->minimumSizeHint().height(), 80);
    EXPECT_GE(area->minimumSizeHint().width(), 400) << "never narrowed";
    form.show();
    form.resize(form.minimumSizeHint());
    QApplication::processEvents();
    EXPECT_LT(form.height(), 200);
    EXPECT_TRUE(form.rect().contains(QRect(ok->mapTo(&form, QPoint(0, 0)), ok->size())));
}

// A form whose pages give way opens at the size it opens at without that: a page behind a tab
// counts with the texts its combo box gets after the pages are made (as from the language
// table), and a page as narrow as it can be is not widened by the up-down bar.
TEST(YieldingArea, AFormOpensAtTheSizeItHasWithoutIt)
{
    applicationOnScreen("window_fit_test", QSize(960, 540), 2);
    const auto opened = [](bool yielding) {
        QWidget form;
        auto* root = new QVBoxLayout(&form);
        auto* tabs = new QTabWidget;
        root->addWidget(tabs);
        auto* front = new QWidget;
        (new QVBoxLayout(front))->addWidget(new QLineEdit);
        auto* behind = new QWidget;
        auto* combo = new QComboBox;
        combo->addItems(QStringList(3, QString()));
        (new QVBoxLayout(behind))->addWidget(combo);
        for (QWidget* page : {front, behind})
            tabs->addTab(yielding ? new platform::ui::YieldingArea(page, 40) : page, QString());
        combo->setItemText(0, QString(40, QLatin1Char('W')));
        if (yielding)
            platform::ui::openAtDesignedSize(form);
        form.show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return form.size();
    };
    const QSize designed = opened(false);
    EXPECT_EQ(opened(true), designed) << designed.width() << "x" << designed.height();
}

// At scale 2 a 1920x1080 screen lays windows out on 960x540: the small-screen check counts those
// 540 lines, not the device's 1080.
TEST(WindowFit, TheScreenHeightIsThatOfTheLogicalScreenTheWindowsAreLaidOutOn)
{
    applicationOnScreen("window_fit_test", QSize(960, 540), 2);
    QWidget window;
    window.show();
    ASSERT_EQ(window.screen()->devicePixelRatio(), 2);
    EXPECT_EQ(platform::ui::UiServices::fromSystem().screenHeight(window), 540);
}

}  // namespace
