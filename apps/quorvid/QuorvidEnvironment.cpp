#include "apps/quorvid/QuorvidEnvironment.h"

#include "platform/os/OsInfo.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/SpecialFolders.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

namespace quorvid {

namespace {

QString slashed(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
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
    return env;
}

}  // namespace quorvid
