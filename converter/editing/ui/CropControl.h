#pragma once
// The crop rectangle over the preview picture: the user drags its edges, corners or the whole
// rectangle, or presses beside it to move its corner there. The rectangle itself is drawn into
// the picture by the preview's frame hook; this control only takes the mouse. UI thread; the
// rectangle is shared with the frame hook under PreviewHooks::cropLock(), which a drag only
// tries (a move is skipped while the hook holds it). Every move of the rectangle by the mouse
// is announced at once (moved), so that the boxes follow it while the picture rests.

#include <QPoint>
#include <QWidget>

namespace converter::editing {

class PreviewHooks;

class CropControl : public QWidget {
    Q_OBJECT
public:
    // screen: the widget the picture is shown in; the control is its child.
    CropControl(PreviewHooks& hooks, QWidget* screen);

    // Follows the shared rectangle (after the boxes placed it or the picture moved).
    void follow();
    int zone() const { return iResizing; }

signals:
    // The mouse moved the rectangle (hooks' cropDisplay).
    void moved();
    // The mouse let go of it: the crop rests.
    void released();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Applies a drag step; overPreview: the mouse is beside the rectangle.
    void drag(QPoint insideRect, bool overPreview);

    PreviewHooks& hooks_;
    QWidget* screen_;
    int iResizing = 0;
    QPoint old_;
};

}  // namespace converter::editing
