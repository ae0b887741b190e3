/*
 * Shows the built-in "QDimage" picture as a static label with a TPicShow control over it. Execute
 * centres the splash on the primary screen and gives PicShow the screen behind it. It then picks a
 * random transition and plays it. PicShowProgress turns the finished forward pass into a reverse
 * pass whose first step waits kHoldMs. The OnStop of that reverse pass closes the form. As the
 * About box, PicShow is hidden and the plain label is shown modally.
 */
#include "apps/vexapro/Splash.h"

#include "album/render/effects/Effect.h"
#include "apps/vexapro/VexaPictures.h"
#include "platform/ui/PicShow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScreen>

namespace vexapro {

TSplashForm::TSplashForm(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(kWidth, kHeight);
    const QImage picture = builtinImage(QStringLiteral("QDimage"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(picture));

    PicShow = new platform::ui::TPicShow(this, album::effects::drawTransition);
    PicShow->setObjectName(QStringLiteral("PicShow"));
    PicShow->setGeometry(rect());
    PicShow->SetBgMode(platform::ui::TBgMode::Center);
    PicShow->SetDelay(30);
    PicShow->SetStep(6);
    PicShow->SetThreaded(false);
    PicShow->SetPicture(picture);
    // Clicks pass through PicShow to the dialog's mousePressEvent.
    PicShow->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(PicShow, &platform::ui::TPicShow::OnProgress, this, &TSplashForm::PicShowProgress);
}

TSplashForm* TSplashForm::Execute(bool hasArguments)
{
    auto* form = new TSplashForm;
    // Not shown, the form has no delete-on-close, so the caller must free it.
    if (hasArguments)
        return form;
    // Shown, it goes by itself once the transition has played back (or at a click).
    form->setAttribute(Qt::WA_DeleteOnClose);
    // OnStop after the forward pass is ignored because Reverse is still false; only the backward
    // pass closes the form.
    connect(form->PicShow, &platform::ui::TPicShow::OnStop, form, [form] {
        if (form->PicShow->Reverse())
            form->close();
    });
    // The background is grabbed before show(), so the shot does not contain the splash itself.
    form->CaptureBackground();
    form->show();
    form->repaint();
    // bounded(45) gives an index from 0 to 44 into kEffectChoices.
    form->ID = kEffectChoices[QRandomGenerator::global()->bounded(int(kEffectChoices.size()))];
    form->PicShow->SetStyle(form->ID);
    form->PicShow->Execute();
    return form;
}

void TSplashForm::CaptureBackground()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    // Where the system does not let a program read the screen, the background stays plain.
    const QPixmap shot = screen->grabWindow(0, x() - area.x(), y() - area.y(), width(), height());
    if (!shot.isNull() && shot.size() == size())
        PicShow->SetBgPicture(shot.toImage());
}

void TSplashForm::PicShowProgress(int progress)
{
    // The first time progress reaches 100 going forward, the next step waits kHoldMs. The
    // following progress call, seen through holding_, restores the 30 ms steps.
    if (progress >= 100 && !PicShow->Reverse()) {
        // Hold the whole picture, then play the same transition backwards.
        PicShow->SetStyle(ID);
        PicShow->SetReverse(true);
        PicShow->SetDelay(kHoldMs);
        holding_ = true;
    } else if (holding_) {
        PicShow->SetDelay(30);
        holding_ = false;
    }
}

void TSplashForm::showAsAbout(QWidget* owner)
{
    PicShow->hide();
    if (owner) {
        const QRect g = owner->frameGeometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    exec();
}

void TSplashForm::mousePressEvent(QMouseEvent* e)
{
    QDialog::mousePressEvent(e);
    // In the shown splash this frees the form through WA_DeleteOnClose; in the About box it ends
    // exec().
    close();
}

}  // namespace vexapro
