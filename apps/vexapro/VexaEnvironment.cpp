#include "apps/vexapro/VexaEnvironment.h"

#include "apps/vexapro/Splash.h"

#include "platform/os/OsInfo.h"
#include "platform/os/SpecialFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace vexapro {

namespace {

// The album maker breaks lines with LF CR; a message box wants one line feed.
QString lines(QString text)
{
    return text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

// The window a question belongs to: the active one, but never the splash, which closes and
// frees itself while the question may still wait.
QWidget* dialogParent()
{
    QWidget* active = QApplication::activeWindow();
    if (active && !qobject_cast<TSplashForm*>(active))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

// Shows a box made on the heap that frees itself when it closes, so nothing that frees it
// while it waits (its owner closing) frees it twice. Gives the clicked button.
int execBox(QMessageBox* box)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box->exec();
}

QString slashed(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

VexaEnvironment VexaEnvironment::fromSystem()
{
    using platform::os::GetSpecialFolderPath;
    using platform::os::SpecialFolder;
    VexaEnvironment env;
    env.programFolder = slashed(platform::os::ProgramFolder());
    env.dataFolder = slashed(GetSpecialFolderPath(SpecialFolder::AppData));
    env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Documents);
    if (env.documentsFolder.isEmpty())
        env.documentsFolder = GetSpecialFolderPath(SpecialFolder::Home);
    env.processorCount = platform::os::GetCPUCount();
    env.askYesNo = [](const QString& text, const QString& caption) {
        auto* box = new QMessageBox(QMessageBox::Question, caption, lines(text), QMessageBox::Yes | QMessageBox::No,
                                    dialogParent());
        box->setDefaultButton(QMessageBox::No);
        return execBox(box) == QMessageBox::Yes;
    };
    env.askLoadList = [](const QString& text, const QString& caption) {
        auto* box = new QMessageBox(QMessageBox::Question, caption, lines(text),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll,
                                    dialogParent());
        box->setDefaultButton(QMessageBox::Yes);
        switch (execBox(box)) {
        case QMessageBox::Yes:
            return album::LoadListAnswer::Yes;
        case QMessageBox::YesToAll:
            return album::LoadListAnswer::YesToAll;
        case QMessageBox::NoToAll:
            return album::LoadListAnswer::NoToAll;
        default:
            return album::LoadListAnswer::No;
        }
    };
    env.showMessage = [](const QString& text, const QString& caption, bool warning) {
        auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, caption, lines(text),
                                    QMessageBox::Ok, dialogParent());
        execBox(box);
    };
    env.showHint = [](const QString& caption, const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Information, caption, lines(text), QMessageBox::Ok, dialogParent());
        auto* noMore = new QCheckBox(QStringLiteral("我已经知道，下次不用再提示"), box);
        noMore->setObjectName(QStringLiteral("chbNoShowAgain"));
        box->setCheckBox(noMore);
        // Read before the box goes: the box is freed when it closes.
        bool ticked = false;
        QObject::connect(noMore, &QCheckBox::toggled, [&ticked](bool on) { ticked = on; });
        execBox(box);
        return ticked;
    };
    env.screenHeight = [](const QWidget& window) {
        const QScreen* s = window.screen();
        return s ? s->geometry().height() : 0;
    };
    return env;
}

}  // namespace vexapro
