// Quorvid: one instance per user; a later start hands over to the running one and ends.

#include "apps/quorvid/InterfaceLanguage.h"
#include "apps/quorvid/MainFrm.h"
#include "apps/quorvid/QuorvidApplication.h"
#include "apps/quorvid/Welcome.h"
#include "platform/os/SingleInstance.h"
#include "platform/ui/SkinPictures.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    quorvid::QuorvidApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvelsoft"));
    QApplication::setApplicationName(QStringLiteral("Quorvid"));

    platform::os::SingleInstance instance(QString::fromLatin1(quorvid::TfrmMain::kWindowClass));
    if (instance.start() != platform::os::SingleInstance::Role::Primary)
        return 0;

    // The splash already speaks the interface language.
    quorvid::QuorvidEnvironment env = quorvid::QuorvidEnvironment::fromSystem();
    quorvid::LoadInterfaceLanguage(env.programFolder);
    QApplication::setWindowIcon(QIcon(platform::ui::skinPicture(QStringLiteral("ICOimage"))));
    app.setStyleSheet(platform::ui::skinStyleSheet());

    auto* splash = new quorvid::TfrmWelcome;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    quorvid::TfrmMain mainWindow(std::move(env));
    QObject::connect(&instance, &platform::os::SingleInstance::activateRequested, &mainWindow,
                     &quorvid::TfrmMain::WMActivateMe);
    app.onException = [&mainWindow](const QString& message, bool fromEncoder) {
        mainWindow.ApplicationEventsException(message, fromEncoder);
    };
    mainWindow.show();
    if (splash)
        splash->raise();
    return app.exec();
}
