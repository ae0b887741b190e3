#include "apps/quorvid/QuorvidEnvironment.h"

#include "platform/os/OsInfo.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/SpecialFolders.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>

namespace quorvid {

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

QuorvidEnvironment QuorvidEnvironment::fromSystem()
{
    using platform::os::GetSpecialFolderPath;
    using platform::os::SpecialFolder;
    QuorvidEnvironment env;
    env.programFolder = slashed(platform::os::ProgramFolder());
    env.dataFolder = slashed(GetSpecialFolderPath(SpecialFolder::AppData));
    env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Documents);
    if (env.documentsFolder.isEmpty())
        env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Home);
    env.systemTempFolder = GetSpecialFolderPath(SpecialFolder::SystemTemp);
    env.processorCount = platform::os::GetCPUCount();
    env.openWebPage = [](const QUrl& url) { return platform::os::OpenWebAddress(url); };
    env.askYesNo = [](const QString& text, const QString& caption) {
        return QMessageBox::question(QApplication::activeWindow(), caption, text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    env.startDetached = [](const QString& program, const QStringList& args, const QString& folder) {
        return QProcess::startDetached(program, args, folder);
    };
    env.showMessage = [](const QString& text, const QString& caption, bool warning) {
        // On the heap: the splash, active at start, closes and frees its children while the
        // box waits; a box on the stack would then be freed twice.
        QPointer<QMessageBox> box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information,
                                                    caption, text, QMessageBox::Ok, dialogParent());
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->exec();
        delete box;
    };
    env.execDialog = [](QDialog& dialog) { dialog.exec(); };
    env.openFolder = [](const QString& folder) { return platform::os::OpenFolder(folder); };
    env.powerAction = [](int type) { return platform::os::AfterDonePowerAction(type); };
    env.chooseFolder = [](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    };
    return env;
}

}  // namespace quorvid
