#include "apps/vexapro/VexaEnvironment.h"

#include "platform/os/OsInfo.h"
#include "platform/os/SpecialFolders.h"

#include <QApplication>
#include <QCheckBox>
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
        return QMessageBox::question(QApplication::activeWindow(), caption, text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    env.askLoadList = [](const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::Question, caption, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Yes);
        switch (box.exec()) {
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
        QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, caption, lines(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    };
    env.showHint = [](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, lines(text), QMessageBox::Ok, QApplication::activeWindow());
        auto* noMore = new QCheckBox(QStringLiteral("我已经知道，下次不用再提示"), &box);
        noMore->setObjectName(QStringLiteral("chbNoShowAgain"));
        box.setCheckBox(noMore);
        box.exec();
        return noMore->isChecked();
    };
    env.screenHeight = [](const QWidget& window) {
        const QScreen* s = window.screen();
        return s ? s->geometry().height() : 0;
    };
    return env;
}

}  // namespace vexapro
