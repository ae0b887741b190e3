#pragma once
// The splash and about window: a picture with the product's version. As the splash it closes
// itself after 3000 ms; as the about window (timer off) a click closes it.

#include <QDialog>

class QTimer;

namespace quorvid {

class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWelcome(QWidget* parent = nullptr);

    QTimer* Timer1() const { return timer_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    QTimer* timer_;
};

}  // namespace quorvid
