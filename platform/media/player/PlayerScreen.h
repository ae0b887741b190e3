#pragma once
// The widget a player paints its pictures into: a child covering the target widget the player
// was given, following its size, letting mouse events through to it.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

namespace media {

class PlayerScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlayerScreen(QWidget* target);

    // The picture and where it goes (in this widget's coordinates).
    void setPicture(QImage picture, const QRect& where);
    void clearPicture();
    // Called on the main thread when the target changes size.
    std::function<void(QSize)> onResized;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QImage picture_;
    QRect where_;
};

// Where a picture of the given display aspect (width / height) sits centred in an area.
QRect fitDisplayRect(int areaWidth, int areaHeight, double aspect);

}  // namespace media
