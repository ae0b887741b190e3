#pragma once
// Where Quorvid finds and keeps its files, and the few outside services its start and close
// use; tests hand in their own.

#include "platform/os/PowerAction.h"

#include <QString>
#include <QUrl>
#include <functional>

class QDialog;

namespace quorvid {

struct QuorvidEnvironment {
    QString programFolder;     // what ships: Languages/, profile data; ends with "/"
    QString dataFolder;        // what the program writes: settings, logs, Temp/; ends with "/"
    QString documentsFolder;   // below it: the default output and snapshot folders
    QString systemTempFolder;
    int processorCount = 1;
    // Opens a web page in the browser.
    std::function<bool(const QUrl&)> openWebPage;
    // A Yes/No question; true for Yes.
    std::function<bool(const QString& text, const QString& caption)> askYesNo;
    // Starts a program detached: program, arguments, working folder.
    std::function<bool(const QString&, const QStringList&, const QString&)> startDetached;
    // A message with an OK button (text, caption, warning icon).
    std::function<void(const QString& text, const QString& caption, bool warning)> showMessage;
    // Shows a result window modally.
    std::function<void(QDialog& dialog)> execDialog;
    // Opens a folder in the file manager.
    std::function<bool(const QString& folder)> openFolder;
    // The after-done power action (shut down, hibernate, stand by).
    std::function<platform::os::PowerActionResult(int type)> powerAction;
    // The folder dialog: title and start folder; empty when cancelled.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;

    static QuorvidEnvironment fromSystem();
};

}  // namespace quorvid
