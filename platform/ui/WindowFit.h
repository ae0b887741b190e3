#pragma once
// Where a window opens on its screen. It keeps the size its form designs where the screen's
// free area (the screen without its panels) has room for it and its frame; on a smaller screen
// it opens smaller, never below the least size its layout allows, and lies wholly inside that
// area, its title bar first. Forms whose designed layout is taller than a small screen let a
// page or a preview give way (YieldingArea), so that their least size stays small.
//
// fitWindow is the rule alone; ScreenFit applies it to every window of the program each time
// the window is shown.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace platform::ui {

// The client rectangle of a window: available is the screen's free area, frame what the window
// manager adds around the client area (the title bar is its top), wanted the client size the
// form asks for, least the smallest client size its layout allows, at the wanted client
// top-left.
QRect fitWindow(const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& least,
                const QPoint& at);

// The rule applied to one top-level widget: its size is bounded by its screen's free area, and
// a window placed by the program (not by the window manager) is moved inside it.
void fitToScreen(QWidget& window);

// Applies fitToScreen to each window and dialog as it is shown. Installed once on the
// application by each program.
class ScreenFit : public QObject {
public:
    using QObject::QObject;
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace platform::ui
