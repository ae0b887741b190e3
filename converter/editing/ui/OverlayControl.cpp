/*
 * Implements the draggable dashed overlay rectangle. place() follows the display only while no
 * drag is under way. A press records the grab point, each move shifts the widget by the mouse's
 * offset from that point, and a release emits dropped() with the new top-left, but only if a move
 * happened.
 */
#include "converter/editing/ui/OverlayControl.h"

#include "converter/editing/PreviewHooks.h"

#include <QMouseEvent>
#include <QPainter>

#include <mutex>

namespace converter::editing {

OverlayControl::OverlayControl(PreviewHooks& hooks, QWidget* screen, const char* name)
    : QWidget(screen), hooks_(hooks)
{
    setObjectName(QLatin1String(name));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void OverlayControl::place(const QRect& display)
{
    if (!dragging_)
        setGeometry(display);
}

void OverlayControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
    // Shrinking the rectangle by one pixel keeps the 1-pixel pen inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void OverlayControl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    old_ = e->position().toPoint();
}

void OverlayControl::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_ || !(e->buttons() & Qt::LeftButton))
        return;
    dragging_ = true;
    // try_to_lock keeps the UI thread from waiting on the hooks; a skipped step is made up by the
    // next move, because the offset is measured from the grab point.
    std::unique_lock<std::mutex> hold(hooks_.cropLock(), std::try_to_lock);
    if (!hold.owns_lock())
        return;
    move(pos() + e->position().toPoint() - old_);
}

void OverlayControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (dragging_)
        emit dropped(pos());
    dragging_ = false;
}

}  // namespace converter::editing
