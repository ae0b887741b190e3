#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform::ui {

QRect fitWindow(const QRect& available, const QMargins& frame, const QSize& wanted, const QSize& least,
                const QPoint& at)
{
    const QRect room = available.marginsRemoved(frame);
    const QSize size = wanted.boundedTo(room.size()).expandedTo(least);
    // Right and bottom edges first, so that a window larger than the room keeps its title bar
    // and left edge on the screen.
    const int x = std::max(std::min(at.x(), room.right() + 1 - size.width()), room.left());
    const int y = std::max(std::min(at.y(), room.bottom() + 1 - size.height()), room.top());
    return {QPoint(x, y), size};
}

namespace {

// The window manager's frame of a window not yet shown is unknown: the frame of a window of
// the program that is shown stands for it, as the frames of one program look alike; before the
// first, a title bar of the style's height.
QMargins frameOf(const QWidget& window)
{
    if (const QWindow* w = window.windowHandle(); w && w->isVisible() && !w->frameMargins().isNull())
        return w->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && other->windowHandle() &&
            !other->windowHandle()->frameMargins().isNull())
            return other->windowHandle()->frameMargins();
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    return {0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0};
}

bool fitsScreens(const QWidget& w)
{
    const Qt::WindowType type = w.windowType();
    return w.isWindow() && (type == Qt::Window || type == Qt::Dialog) && !w.isMaximized() && !w.isFullScreen();
}

}  // namespace

void fitToScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen || !fitsScreens(window))
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    const QRect now = window.geometry();
    QRect fit = fitWindow(available, frame, now.size(), least, now.topLeft());
    const auto* dialog = qobject_cast<const QDialog*>(&window);
    if (dialog && !window.testAttribute(Qt::WA_Moved)) {
        // A dialog opens centred over its owner (the screen without one), as Qt would place it,
        // and is then kept inside the screen by the same rule.
        const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : QApplication::activeWindow();
        const QRect over = owner && owner != &window && owner->isVisible() ? owner->geometry() : available;
        const QPoint centred = over.center() - QPoint(fit.width() / 2, fit.height() / 2);
        fit = fitWindow(available, frame, fit.size(), least, centred);
        window.setGeometry(fit);
        return;
    }
    // Where the window manager places a window, it keeps it on the screen itself.
    if (window.testAttribute(Qt::WA_Moved) && fit != now)
        window.setGeometry(fit);
    else if (fit.size() != now.size())
        window.resize(fit.size());
}

void ScreenFit::install()
{
    static ScreenFit* fit = nullptr;
    if (!fit && qApp) {
        fit = new ScreenFit(qApp);
        qApp->installEventFilter(fit);
    }
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow())
            fitToScreen(*w);
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace platform::ui
