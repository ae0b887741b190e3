/*
 * Runs the program: it claims the single-instance slot, loads the interface language and the skin,
 * and shows the splash. It then builds the main window and runs the event loop. The instance slot
 * routes a later start's activation to the main window, and is released only when the main
 * window's close is accepted.
 */
#include "apps/quorvid/QuorvidMain.h"

#include "apps/quorvid/MainFrm.h"
#include "apps/quorvid/InterfaceLanguage.h"
#include "apps/quorvid/QuorvidApplication.h"
#include "apps/quorvid/Welcome.h"
#include "platform/os/SingleInstance.h"
#include "platform/ui/SkinPictures.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>

namespace quorvid {

int RunQuorvid(QuorvidApplication& app, QuorvidStart start)
{
    platform::os::SingleInstance instance(QString::fromLatin1(TfrmMain::kWindowClass), start.instanceFolder);
    // An instance that neither shows its window nor ends in time must not leave the user with
    // nothing: this start then runs on its own.
    if (instance.start() == platform::os::SingleInstance::Role::Secondary)
        return 0;

    // The splash already speaks the interface language.
    LoadInterfaceLanguage(start.environment.programFolder);
    QApplication::setWindowIcon(QIcon(platform::ui::skinPicture(QStringLiteral("ICOimage"))));
    app.setStyleSheet(platform::ui::skinStyleSheet());
    platform::ui::ScreenFit::install();

    // QPointer becomes null once the splash deletes itself on close, which is what the check
    // before raise tests.
    QPointer<TfrmWelcome> splash = new TfrmWelcome;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    splash->repaint();
    // Processing events here lets the splash paint before the main window is built.
    QApplication::processEvents();

    TfrmMain mainWindow(std::move(start.environment));
    instance.setActivateHandler([&mainWindow] { return mainWindow.WMActivateMe(); });
    // Releasing the slot before quitting lets a new start run at once, even while the event loop
    // is still winding down.
    QObject::connect(&mainWindow, &TfrmMain::closeAccepted, &app, [&instance] {
        instance.release();
        QCoreApplication::quit();
    });
    app.onException = [&mainWindow](const QString& message, bool fromEncoder) {
        mainWindow.ApplicationEventsException(message, fromEncoder);
    };
    mainWindow.show();
    if (splash)
        splash->raise();
    if (start.shown)
        start.shown(mainWindow);
    const int code = app.exec();
    // The handler refers to the local main window, so it is cleared before that window is
    // destroyed on return.
    app.onException = nullptr;
    return code;
}

}  // namespace quorvid
