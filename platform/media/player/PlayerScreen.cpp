/*
 * A child widget laid over its target draws the last picture it was given in the given rectangle,
 * painting black wherever the picture leaves the widget uncovered, and follows the target's size
 * through an event filter, reporting each new size to onResized; fitDisplayRect centers a
 * rectangle of the given aspect inside an area.
 */
#include "platform/media/player/PlayerScreen.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace media {

PlayerScreen::PlayerScreen(QWidget* target) : QWidget(target)
{
    setObjectName(QStringLiteral("PlayerScreen"));
    // paintEvent paints every pixel itself, so Qt need not clear the background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Dialogs drag rectangles over the picture: their target widget gets the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(target->rect());
    target->installEventFilter(this);
}

void PlayerScreen::setPicture(QImage picture, const QRect& where)
{
    picture_ = std::move(picture);
    where_ = where;
    update();
}

void PlayerScreen::clearPicture()
{
    picture_ = QImage();
    update();
}

void PlayerScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Black is needed only where the picture does not cover the whole widget, or there is none.
    if (picture_.isNull() || where_ != rect())
        p.fillRect(rect(), Qt::black);
    if (!picture_.isNull())
        p.drawImage(where_, picture_);
}

bool PlayerScreen::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parent() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (onResized)
            onResized(size());
    }
    return QWidget::eventFilter(watched, e);
}

QRect fitDisplayRect(int areaWidth, int areaHeight, double aspect)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return {};
    if (aspect <= 0)
        return QRect(0, 0, areaWidth, areaHeight);
    int w = areaWidth;
    int h = int(std::lround(w / aspect));
    // Too tall: fit the height instead, e.g. 800x300 at aspect 2 gives h 400, so h 300, w 600 at
    // (100, 0).
    if (h > areaHeight) {
        h = areaHeight;
        w = int(std::lround(h * aspect));
    }
    // Even sizes keep chroma planes whole when pictures are scaled to this size.
    w = std::max(2, w & ~1);
    h = std::max(2, h & ~1);
    return QRect((areaWidth - w) / 2, (areaHeight - h) / 2, w, h);
}

}  // namespace media
