#pragma once
// The rectangle of a text or picture overlay over the preview picture: it shows where the
// overlay's top-left corner lies and how large it is shown, and the user drags it to place the
// overlay. Dropping it reports the new position in frame pixels. UI thread; a drag step only
// tries PreviewHooks::cropLock() and is skipped while the frame hook holds it.

#include <QPoint>
#include <QWidget>

namespace converter::editing {

class PreviewHooks;

class OverlayControl : public QWidget {
    Q_OBJECT
public:
    OverlayControl(PreviewHooks& hooks, QWidget* screen, const char* name);

    // The control's place on the display while no drag is going on.
    void place(const QRect& display);
    bool dragging() const { return dragging_; }

signals:
    // The rectangle was dropped with its top-left corner here (display pixels).
    void dropped(QPoint topLeft);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    PreviewHooks& hooks_;
    QPoint old_;
    bool pressed_ = false;
    bool dragging_ = false;   // MouseDragText / MouseDragImage
};

}  // namespace converter::editing
