#pragma once
// Where Quorvid finds and keeps its files, and the few outside services its start and close
// use; tests hand in their own.

#include <QString>
#include <QUrl>
#include <functional>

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

    static QuorvidEnvironment fromSystem();
};

}  // namespace quorvid
