/*
 * A frameless, always-on-top splash that shows the splash picture with the version label in its
 * lower right corner. It closes itself three seconds after construction through a single-shot
 * timer. It does not delete itself on close unless the caller sets that attribute, as the program
 * main does.
 */
#include "apps/quorvid/Welcome.h"

#include "apps/quorvid/InterfaceLanguage.h"
#include "converter/queue/UiTextTable.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvid {

TfrmWelcome::TfrmWelcome(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWelcome"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(splashPicture());
    layout->addWidget(picture);

    auto* version = new QLabel(
        converter::uiTexts().format(QStringLiteral("Welcome"), QStringLiteral("Version"), {QStringLiteral("3.80.506")}),
        picture);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->adjustSize();
    // The label sits 16 pixels from the right edge and 12 from the bottom. For example, with a
    // 400x300 picture and an 80x20 label it is placed at (304, 268).
    version->move(picture->pixmap().width() - version->width() - 16,
                  picture->pixmap().height() - version->height() - 12);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setSingleShot(true);
    timer_->setInterval(3000);
    connect(timer_, &QTimer::timeout, this, &QDialog::close);
    timer_->start();
}

void TfrmWelcome::mousePressEvent(QMouseEvent* e)
{
    // Only the about window closes on a click; the splash waits for its timer.
    if (!timer_->isActive())
        close();
    // The base handler still receives every click, whether or not the window closed.
    QDialog::mousePressEvent(e);
}

}  // namespace quorvid
