/*
 * Builds the real services of UiServices and ProgramEnvironment. makeBox creates each message box
 * on the heap, parented to dialogParent(). execBox runs the box's nested loop and frees the box
 * exactly once, even if the box's owner freed it first. ProgramEnvironment::fromSystem copies
 * these services into its base part and then fills in the user's folders. showQueued posts a
 * callable to the context object's event loop instead of running it at once.
 */
#include "platform/ui/ProgramEnvironment.h"

#include "platform/net/Browser.h"
#include "platform/os/OsInfo.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/SpecialFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QScreen>

namespace platform::ui {

namespace {

QString slashed(const QString& folder)
{
    // "/opt/app" becomes "/opt/app/"; a folder that already ends with "/" is returned unchanged.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Texts written with LF CR (or CR LF) between lines; a message box wants one line feed.
QString lines(QString text)
{
    // Each LF CR or CR LF pair becomes one LF: "a\n\rb" gives "a\nb". A lone CR stays as it is.
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// A window that frees itself when it closes (a splash) would free a box parented to it while
// the box still waits.
bool freesItself(const QWidget* w)
{
    return w->windowType() == Qt::SplashScreen || w->testAttribute(Qt::WA_DeleteOnClose);
}

QMessageBox* makeBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                     QMessageBox::StandardButtons buttons)
{
    // With no suitable window, dialogParent() gives null and the box becomes a top-level window.
    return new QMessageBox(icon, caption, lines(text), buttons, dialogParent());
}

// Shows a box made on the heap: whatever frees it while it waits (its owner closing) frees it
// once. Gives the clicked button; No when the box was freed unanswered.
int execBox(QMessageBox* made)
{
    // The QPointer becomes null if the box is destroyed during exec; deleting a null pointer does
    // nothing, so the box is never freed twice.
    QPointer<QMessageBox> box = made;
    const int clicked = box->exec();
    const bool freed = !box;
    delete box;
    return freed ? QMessageBox::No : clicked;
}

}  // namespace

QWidget* dialogParent()
{
    // A window just closed can still be the active one until the desktop says otherwise; a box
    // made its child would go with it.
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && !freesItself(active))
        return active;
    // This is the fallback: the first visible plain window that is a QMainWindow; when there is
    // none, the result is null.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window && qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

UiServices UiServices::fromSystem()
{
    UiServices s;
    s.askYesNo = [](const QString& text, const QString& caption) {
        QMessageBox* box = makeBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so pressing Enter does not confirm.
        box->setDefaultButton(QMessageBox::No);
        return execBox(box) == QMessageBox::Yes;
    };
    s.askYesNoToAll = [](const QString& text, const QString& caption) {
        QMessageBox* box = makeBox(QMessageBox::Question, caption, text,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll);
        box->setDefaultButton(QMessageBox::Yes);
        switch (execBox(box)) {
        case QMessageBox::Yes:
            return YesNoToAll::Yes;
        case QMessageBox::YesToAll:
            return YesNoToAll::YesToAll;
        case QMessageBox::NoToAll:
            return YesNoToAll::NoToAll;
        // Any other result, including a box freed unanswered, counts as No.
        default:
            return YesNoToAll::No;
        }
    };
    s.askYesNoYesToAll = [](const QString& text, const QString& caption) {
        QMessageBox* box = makeBox(QMessageBox::Warning, caption, text,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll);
        box->setDefaultButton(QMessageBox::Yes);
        const int clicked = execBox(box);
        // Any result other than Yes or Yes to All, including a freed box, gives No.
        return clicked == QMessageBox::YesToAll ? YesNoToAll::YesToAll
               : clicked == QMessageBox::Yes    ? YesNoToAll::Yes
                                                : YesNoToAll::No;
    };
    s.showMessage = [](const QString& text, const QString& caption, bool warning) {
        QMessageBox* box = makeBox(warning ? QMessageBox::Warning : QMessageBox::Information, caption, text,
                                   QMessageBox::Ok);
        // Keeps the message above other windows.
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        execBox(box);
    };
    s.showHint = [](const QString& caption, const QString& text) {
        QMessageBox* box = makeBox(QMessageBox::Information, caption, text, QMessageBox::Ok);
        // The box owns the check box, so the check box is freed along with the box.
        auto* noMore = new QCheckBox(QStringLiteral("我已经知道，下次不用再提示"), box);
        noMore->setObjectName(QStringLiteral("chbNoShowAgain"));
        box->setCheckBox(noMore);
        // Followed while the box is open: it may be gone when exec returns.
        bool ticked = false;
        // The lambda captures a stack variable by reference. The connection ends when the check
        // box dies, and that happens inside execBox, before this function returns.
        QObject::connect(noMore, &QCheckBox::toggled, [&ticked](bool on) { ticked = on; });
        execBox(box);
        return ticked;
    };
    s.execDialog = [](QDialog& dialog) { dialog.exec(); };
    s.openWebPage = [](const QUrl& url) { return platform::net::OpenWebAddress(url); };
    s.startDetached = [](const QString& program, const QStringList& args, const QString& folder) {
        return QProcess::startDetached(program, args, folder);
    };
    s.openFolder = [](const QString& folder) { return platform::os::OpenFolder(folder); };
    s.openFile = [](const QString& file) { return platform::os::OpenFileWithDesktop(file); };
    s.chooseFolder = [](const QString& title, const QString& start) {
        // The folder chooser is parented to the active window, not to dialogParent(); it returns
        // an empty string when cancelled.
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
    };
    s.screenHeight = [](const QWidget& window) {
        const QScreen* screen = window.screen();
        // A window that is on no screen gives 0.
        return screen ? screen->geometry().height() : 0;
    };
    return s;
}

ProgramEnvironment ProgramEnvironment::fromSystem()
{
    using platform::os::GetSpecialFolderPath;
    using platform::os::SpecialFolder;
    ProgramEnvironment env;
    // This assigns only the UiServices part; the folder fields keep their defaults until they are
    // set below.
    static_cast<UiServices&>(env) = UiServices::fromSystem();
    env.programFolder = slashed(platform::os::ProgramFolder());
    env.dataFolder = slashed(GetSpecialFolderPath(SpecialFolder::AppData));
    env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Documents);
    // If the system reports no Documents folder, the home folder is used instead. Unlike the first
    // two folders, this one and the temp folder get no trailing slash.
    if (env.documentsFolder.isEmpty())
        env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Home);
    env.systemTempFolder = GetSpecialFolderPath(SpecialFolder::SystemTemp);
    env.processorCount = platform::os::GetCPUCount();
    return env;
}

void showQueued(QObject* context, std::function<void()> show)
{
    // A null context or an empty function shows nothing.
    if (!context || !show)
        return;
    // The queued call runs on the context's thread; if the context is destroyed before the posted
    // call runs, the call is dropped.
    QMetaObject::invokeMethod(context, std::move(show), Qt::QueuedConnection);
}

}  // namespace platform::ui
