// VexaPro's window on the smallest screen its own warning recommends, 1024 x 768: the whole
// window and every button it shows lie on the screen.
#include "apps/vexapro/VextoFrm.h"
#include "tests/apps/vexapro/VexaWindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

using vexapro::TfrmVexto;

namespace {

// An offscreen screen of 1024 x 768, set before the application starts.
QApplication& smallScreenApp()
{
    static QTemporaryDir folder;
    static QApplication* a = [] {
        const QString config = folder.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
        static int argc = 1;
        static char name[] = "vexapro_screen_fit_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *a;
}

class VexaScreenFit : public VexaWindowFixture {
protected:
    void SetUp() override
    {
        smallScreenApp();
        makeFolders();
        shipLanguage();
        shipProfiles();
    }
};

}  // namespace

TEST_F(VexaScreenFit, TheWindowAndEveryButtonFitA1024x768Screen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    auto w = showWindow(environment(2));
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(least.width(), 1024) << least.width();
    EXPECT_LE(least.height(), 768) << least.height();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    int buttons = 0;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w.get()))
            continue;
        ++buttons;
        const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(screen.contains(global)) << b->objectName().toStdString() << " at " << global.x() << ","
                                             << global.y() << " " << global.width() << "x" << global.height();
    }
    EXPECT_GT(buttons, 10);
    w->close();
}

// A tool bar button under the mouse keeps its white icon and caption readable, and the
// highlight goes once the mouse is elsewhere when the window is active again (a dialog closed).
TEST_F(VexaScreenFit, ToolBarHoverStaysReadableAndEndsAfterADialog)
{
    auto w = showWindow(environment(2));
    QToolButton* b = w->btnAddImageFile;
    QCursor::setPos(w->mapToGlobal(QPoint(500, 400)));
    b->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    const QImage hovered = w->ImageHF->grab(b->geometry()).toImage();
    // The corner of the button, away from icon and caption: no near-white box.
    const QRgb corner = hovered.pixel(3, hovered.height() / 2);
    EXPECT_LT(qGray(corner), 200) << qRed(corner) << "," << qGreen(corner) << "," << qBlue(corner);

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w.get(), &activate);
    EXPECT_FALSE(b->testAttribute(Qt::WA_UnderMouse));
    w->close();
}
