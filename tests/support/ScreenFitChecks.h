#pragma once
// The checks of a program's windows against the small screens people have: an offscreen screen
// of a chosen size, each window's least height against the 640 lines a 1280x720 screen leaves
// with a panel and a title bar, the window opened inside the screen's free area, and every
// button it shows reachable at its least size; and the keyboard focus drawn on each control.

#include "platform/ui/WindowFit.h"

#include <QStringList>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// The lines a window itself may take on a 1280x720 screen with a panel and a title bar.
inline constexpr int kSmallScreenWindowLines = 640;

// An application on one offscreen screen of the given logical size and scale (device pixels per
// logical one), made before any other; each window is fitted to it as the programs do.
inline QApplication& applicationOnScreen(const char* name, QSize screen, int scale = 1)
{
    static QTemporaryDir folder;
    static QApplication* a = [&] {
        const QString config = folder.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,)"
                               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": %3}]})")
                    .arg(screen.width())
                    .arg(screen.height())
                    .arg(scale)
                    .toUtf8());
        f.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(name), nullptr};
        auto* app = new QApplication(argc, argv);
        platform::ui::ScreenFit::install();
        return app;
    }();
    return *a;
}

inline QSize leastSize(const QWidget& window)
{
    return window.minimumSizeHint().expandedTo(window.minimumSize());
}

// The window shown: it lies inside the screen's free area and can be 640 lines or less; made
// that short, every button it shows still lies inside it.
inline void expectFitsSmallScreen(QWidget& window)
{
    SCOPED_TRACE(window.objectName().toStdString());
    const QSize least = leastSize(window);
    EXPECT_LE(least.height(), kSmallScreenWindowLines) << least.width() << "x" << least.height();
    window.show();
    QApplication::processEvents();
    const QRect free = window.screen()->availableGeometry();
    EXPECT_TRUE(free.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << "+" << window.x() << "+"
        << window.y();
    window.resize(least);
    QApplication::processEvents();
    int buttons = 0;
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&window) || b->window() != &window)
            continue;
        ++buttons;
        // A button in a part that gives way is reached by scrolling the part: the part must be there.
        const QWidget* shown = b;
        for (const QWidget* p = b->parentWidget(); p && p != &window; p = p->parentWidget())
            if (qobject_cast<const QScrollArea*>(p))
                shown = p;
        const QRect at(shown->mapTo(&window, QPoint(0, 0)), shown->size());
        EXPECT_TRUE(window.rect().contains(at)) << b->objectName().toStdString() << " (" << shown->objectName().toStdString() << ") at " << at.x() << "," << at.y()
                                                << " in " << window.width() << "x" << window.height();
    }
    EXPECT_GT(buttons, 1);
}
