#include "platform/ui/WindowFit.h"

#include "platform/ui/YieldingArea.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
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

void place(QWidget& window, QSize wanted, bool centre)
{
    const QRect available = window.screen()->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    const QRect now = window.geometry();
    QRect fit = fitWindow(available, frame, wanted, least, now.topLeft());
    if (centre) {
        const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : QApplication::activeWindow();
        const QRect over = owner && owner != &window && owner->isVisible() ? owner->geometry() : available;
        fit = fitWindow(available, frame, fit.size(), least, over.center() - QPoint(fit.width() / 2, fit.height() / 2));
        window.setGeometry(fit);
    } else if (window.testAttribute(Qt::WA_Moved) && fit != now) {
        window.setGeometry(fit);
    } else if (fit.size() != now.size()) {
        // Where the window manager places a window, it keeps it on the screen itself.
        window.resize(fit.size());
    }
}

}  // namespace

void fitToScreen(QWidget& window)
{
    if (!window.screen() || !fitsScreens(window))
        return;
    // A dialog opens centred over its owner (the screen without one), as Qt would place it.
    const bool centre = qobject_cast<const QDialog*>(&window) && !window.testAttribute(Qt::WA_Moved);
    place(window, window.size(), centre);
    if (takeDesignedSizeRequest(window))
        // Its size hint holds once its controls are shown: a combo box widens to its items then.
        QTimer::singleShot(0, &window, [&window, centre] {
            place(window, window.size().expandedTo(window.sizeHint()), centre);
        });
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
