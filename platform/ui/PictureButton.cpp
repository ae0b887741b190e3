/*
 * Draws a button as one pixmap picked from a list by its state, with the pick made in shownIndex
 * and used by both paintEvent and the size hint. Two paired buttons share hover and press:
 * shownIndex also reads the partner's state, and the mouse events repaint the partner so that both
 * pictures change together. A focused button gets a dotted rounded frame, in focusColor_ when it
 * is valid and the palette's highlight colour otherwise.
 */
#include "platform/ui/PictureButton.h"

#include <QPainter>
#include <QPen>

namespace platform::ui {

PictureButton::PictureButton(const QString& objectName, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setImages(const QList<QPixmap>& images)
{
    images_ = images;
    updateGeometry();
    update();
}

void PictureButton::setFocusColor(const QColor& c)
{
    focusColor_ = c;
    update();
}

void PictureButton::setTag(int tag)
{
    tag_ = tag;
    update();
}

// A disabled button always shows tag_. Pressed wins over hovered: with tag 3, a hovered and
// pressed button (or its pressed partner) gives 5.
int PictureButton::shownIndex() const
{
    if (!isEnabled())
        return tag_;
    const bool down = isDown() || (partner_ && partner_->isDown());
    const bool hot = hot_ || (partner_ && partner_->hot_);
    if (down)
        return tag_ + 2;
    return hot ? tag_ + 1 : tag_;
}

void PictureButton::pair(PictureButton* a, PictureButton* b)
{
    a->partner_ = b;
    b->partner_ = a;
}

QSize PictureButton::sizeHint() const
{
    // An empty list or an out-of-range tag falls back to 32 x 32.
    if (tag_ >= 0 && tag_ < images_.size())
        return images_[tag_].deviceIndependentSize().toSize();
    return {32, 32};
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    int index = shownIndex();
    // With 3 pictures and tag 2, hovering gives 3, which is out of range, so the tag's own picture
    // is drawn instead; if even that is out of range, nothing is drawn.
    if (index < 0 || index >= images_.size())
        index = tag_;
    if (index < 0 || index >= images_.size())
        return;
    if (!isEnabled())
        p.setOpacity(0.4);
    const QPixmap& pm = images_[index];
    const QSize size = pm.deviceIndependentSize().toSize();
    // Uses the device-independent size, so a high-DPI pixmap is centred at its logical size.
    p.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), pm);
    if (hasFocus()) {
        // The focus frame is drawn at full opacity even over a faded picture.
        p.setOpacity(1);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(focusColor_.isValid() ? focusColor_ : palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1-pixel pen line inside the widget's rectangle.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void PictureButton::enterEvent(QEnterEvent* e)
{
    hot_ = true;
    update();
    if (partner_)
        partner_->update();
    QAbstractButton::enterEvent(e);
}

void PictureButton::leaveEvent(QEvent* e)
{
    hot_ = false;
    update();
    if (partner_)
        partner_->update();
    QAbstractButton::leaveEvent(e);
}

void PictureButton::mousePressEvent(QMouseEvent* e)
{
    // The base class updates the pressed state first, so the partner's repaint sees it.
    QAbstractButton::mousePressEvent(e);
    if (partner_)
        partner_->update();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* e)
{
    QAbstractButton::mouseReleaseEvent(e);
    if (partner_)
        partner_->update();
}

}  // namespace platform::ui
