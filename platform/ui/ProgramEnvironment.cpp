#include "platform/ui/ProgramEnvironment.h"

#include "platform/os/OsInfo.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/SpecialFolders.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>

namespace platform::ui {

namespace {

QString slashed(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The window a message belongs to: the active one, but never the splash that closes itself.
QWidget* dialogParent()
{
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() != Qt::SplashScreen)
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window && qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

}  // namespace

UiServices UiServices::fromSystem()
{
    UiServices s;
    s.askYesNo = [](const QString& text, const QString& caption) {
        return QMessageBox::question(dialogParent(), caption, text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    s.showMessage = [](const QString& text, const QString& caption, bool warning) {
        // On the heap: the splash, active at start, closes and frees its children while the
        // box waits; a box on the stack would then be freed twice.
        QPointer<QMessageBox> box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information,
                                                    caption, text, QMessageBox::Ok, dialogParent());
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->exec();
        delete box;
    };
    s.execDialog = [](QDialog& dialog) { dialog.exec(); };
    s.openWebPage = [](const QUrl& url) { return platform::os::OpenWebAddress(url); };
    s.startDetached = [](const QString& program, const QStringList& args, const QString& folder) {
        return QProcess::startDetached(program, args, folder);
    };
    s.openFolder = [](const QString& folder) { return platform::os::OpenFolder(folder); };
    s.chooseFolder = [](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    };
    return s;
}

ProgramEnvironment ProgramEnvironment::fromSystem()
{
    using platform::os::GetSpecialFolderPath;
    using platform::os::SpecialFolder;
    ProgramEnvironment env;
    static_cast<UiServices&>(env) = UiServices::fromSystem();
    env.programFolder = slashed(platform::os::ProgramFolder());
    env.dataFolder = slashed(GetSpecialFolderPath(SpecialFolder::AppData));
    env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Documents);
    if (env.documentsFolder.isEmpty())
        env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Home);
    env.systemTempFolder = GetSpecialFolderPath(SpecialFolder::SystemTemp);
    env.processorCount = platform::os::GetCPUCount();
    return env;
}

void showQueued(QObject* context, std::function<void()> show)
{
    if (!context || !show)
        return;
    QMetaObject::invokeMethod(context, std::move(show), Qt::QueuedConnection);
}

}  // namespace platform::ui
