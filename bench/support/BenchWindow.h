#pragma once
// What the drivers of Quorvid's real main window share. Each target that includes this names
// the build's program folder in PROGRAM_DIR.

#include "apps/quorvid/QuorvidEnvironment.h"

#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

// Before the application is made: offscreen unless a platform is asked for, the per-user data
// below home.
inline void useBenchFolders(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
}

// The window's services: the build's program folder, the folders below home, every question
// answered yes, no page or folder opened, messages printed on the error output.
inline quorvid::QuorvidEnvironment benchEnvironment(const QTemporaryDir& home, const QString& dataFolder)
{
    quorvid::QuorvidEnvironment env;
    env.programFolder = QStringLiteral(PROGRAM_DIR "/");
    env.dataFolder = dataFolder;
    env.documentsFolder = home.filePath(QStringLiteral("Documents"));
    env.systemTempFolder = home.filePath(QStringLiteral("tmp"));
    env.processorCount = QThread::idealThreadCount();
    env.openWebPage = [](const QUrl&) { return true; };
    env.askYesNo = [](const QString&, const QString&) { return true; };
    env.showMessage = [](const QString& text, const QString&, bool) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    };
    env.openFolder = [](const QString&) { return true; };
    return env;
}
