// VexaPro: one instance per user; a later start hands over to the running one and ends. Any
// argument (the converter starts it with one) skips the splash.

#include "album/render/texts/AlbumTexts.h"
#include "apps/vexapro/Splash.h"
#include "apps/vexapro/VexaEnvironment.h"
#include "apps/vexapro/VexaPictures.h"
#include "apps/vexapro/VextoFrm.h"
#include "platform/os/SingleInstance.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QFile>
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

    platform::ui::ScreenFit::install();
    QApplication::setWindowIcon(QIcon(vexapro::builtinPicture(QStringLiteral("ICOimage"))));

    vexapro::VexaEnvironment env = vexapro::VexaEnvironment::fromSystem();
    env.startedWithArgument = argc > 1;
    // The shipped texts are simplified Chinese; Qt's own buttons follow them.
    if (QFile::exists(env.programFolder + QStringLiteral("Languages/") + QLatin1String(album::kLanguageFileName)))
        platform::ui::installQtTranslations(QStringLiteral("zh_CN"));

    QPointer<vexapro::TSplashForm> splash = vexapro::TSplashForm::Execute(argc > 1);
    if (splash && !splash->isVisible())
        delete splash;
    vexapro::TfrmVexto mainWindow(std::move(env));
    QObject::connect(&instance, &platform::os::SingleInstance::activateRequested, &mainWindow,
                     &vexapro::TfrmVexto::WMActivateMe);
    mainWindow.show();
    if (splash)
        splash->raise();
    return app.exec();
}
