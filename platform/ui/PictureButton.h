#pragma once
// A button drawn as one picture of an image list: the picture at Tag when normal, Tag + 1
// under the mouse, Tag + 2 while pressed; a disabled button is drawn faded. With the keyboard
// focus it has a frame round its picture, in focusColor (the skin's style sheet sets it).

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>

namespace platform::ui {

class PictureButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
public:
    explicit PictureButton(const QString& objectName, QWidget* parent = nullptr);

    void setImages(const QList<QPixmap>& images);
    int tag() const { return tag_; }
    void setTag(int tag);
    // The picture index drawn now.
    int shownIndex() const;
    // A button and its arrow part show hover and press together.
    static void pair(PictureButton* a, PictureButton* b);

    QSize sizeHint() const override;

    QColor focusColor() const { return focusColor_; }
    void setFocusColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QList<QPixmap> images_;
    int tag_ = 0;
    bool hot_ = false;
    PictureButton* partner_ = nullptr;
    QColor focusColor_;
};

}  // namespace platform::ui
