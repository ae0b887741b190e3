/*
 * Turns mouse input into changes of the shared display rectangle: input on the crop rectangle
 * itself, and input on the picture beside it through an event filter on the screen widget. Each
 * change is written under the crop lock, copied into the control's geometry and announced with
 * moved after the lock is released. A release resets the drag zone and emits released.
 */
#include "converter/editing/ui/CropControl.h"

#include "converter/editing/PreviewHooks.h"

#include <QMouseEvent>

#include <mutex>

namespace converter::editing {

CropControl::CropControl(PreviewHooks& hooks, QWidget* screen) : QWidget(screen), hooks_(hooks), screen_(screen)
{
    setObjectName(QStringLiteral("CropRect"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // Mouse tracking on both widgets delivers moves without a button. On the control these set the
    // cursor; on the screen they pull the rectangle back inside the video.
    screen_->setMouseTracking(true);
    screen_->installEventFilter(this);
    follow();
}

void CropControl::follow()
{
    EdgeRect r;
    {
        std::lock_guard<std::mutex> hold(hooks_.cropLock());
        r = hooks_.cropDisplay;
    }
    // The control is hidden when cropping is off or the rectangle is empty.
    setVisible(hooks_.cropping() && !r.empty());
    setGeometry(r.toQRect());
}

void CropControl::mousePressEvent(QMouseEvent* e)
{
    if (!hooks_.cropping() || e->button() != Qt::LeftButton)
        return;
    old_ = e->position().toPoint();
    // The zone is taken once per press and steers every drag step until release resets it to 0.
    iResizing = CropZone(old_, width(), height());
}

void CropControl::mouseMoveEvent(QMouseEvent* e)
{
    if (!hooks_.cropping())
        return;
    const QPoint p = e->position().toPoint();
    if (!(e->buttons() & Qt::LeftButton)) {
        setCursor(ZoneCursor(CropZone(p, width(), height())));
        return;
    }
    drag(p, false);
}

void CropControl::mouseReleaseEvent(QMouseEvent*)
{
    iResizing = 0;
    if (hooks_.cropping())
        emit released();
}

void CropControl::drag(QPoint p, bool overPreview)
{
    {
        // The lock is only tried, so a move never waits for the frame hook. A skipped move emits
        // nothing, and moved follows only after the lock is released.
        std::unique_lock<std::mutex> hold(hooks_.cropLock(), std::try_to_lock);
        if (!hold.owns_lock())
            return;   // the frame hook is reading it: this move is skipped
        hooks_.cropDisplay = DragCrop(hooks_.cropDisplay, iResizing, p, old_, hooks_.videoR, overPreview);
        setGeometry(hooks_.cropDisplay.toQRect());
    }
    emit moved();
}

bool CropControl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != screen_ || !hooks_.cropping())
        return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            {
                std::lock_guard<std::mutex> hold(hooks_.cropLock());
                hooks_.cropDisplay = PressOutsideCrop(hooks_.cropDisplay, m->position().toPoint(), hooks_.videoR);
                setGeometry(hooks_.cropDisplay.toQRect());
            }
            show();
            emit moved();
        }
    } else if (e->type() == QEvent::MouseMove) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->buttons() & Qt::LeftButton) {
            // Screen coordinates are shifted by the control's position so they match the control's
            // own mouse events.
            drag(m->position().toPoint() - pos(), true);
        } else {
            bool changed = false;
            {
                std::lock_guard<std::mutex> hold(hooks_.cropLock());
                const EdgeRect inside = KeepInside(hooks_.cropDisplay, hooks_.videoR);
                // KeepInside's result is stored either way, but moved is emitted only when it
                // differed.
                changed = !(inside == hooks_.cropDisplay);
                hooks_.cropDisplay = inside;
                setGeometry(hooks_.cropDisplay.toQRect());
            }
            if (changed)
                emit moved();
        }
    } else if (e->type() == QEvent::MouseButtonRelease) {
        iResizing = 0;
        emit released();
    }
    // The event is passed on to the base filter rather than consumed, so the screen still receives
    // it.
    return QWidget::eventFilter(watched, e);
}

}  // namespace converter::editing
