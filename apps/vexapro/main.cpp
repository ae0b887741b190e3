// VexaPro: one instance per user; a later start hands over to the running one and ends. Any
// argument (the converter starts it with one) skips the splash.

#include "apps/vexapro/Splash.h"
#include "apps/vexapro/VexaEnvironment.h"
#include "apps/vexapro/VexaPictures.h"
#include "apps/vexapro/VextoFrm.h"
#include "platform/os/SingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvelsoft"));
    QApplication::setApplicationName(QStringLiteral("VexaPro"));

    platform::os::SingleInstance instance(QString::fromLatin1(vexapro::TfrmVexto::kWindowClass));
    if (instance.start() != platform::os::SingleInstance::Role::Primary)
        return 0;

    QApplication::setWindowIcon(QIcon(vexapro::builtinPicture(QStringLiteral("ICOimage"))));

    QPointer<vexapro::TSplashForm> splash = vexapro::TSplashForm::Execute(argc > 1);
    if (splash && !splash->isVisible())
        delete splash;
    vexapro::TfrmVexto mainWindow(vexapro::VexaEnvironment::fromSystem());
    QObject::connect(&instance, &platform::os::SingleInstance::activateRequested, &mainWindow,
                     &vexapro::TfrmVexto::WMActivateMe);
    mainWindow.show();
    if (splash)
        splash->raise();
    return app.exec();
}
