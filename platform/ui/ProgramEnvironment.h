#pragma once
// What both programs are handed at start: where they find and keep their files, and the
// outside services their windows use (modal questions and messages, the browser, the file
// manager, detached programs, the folder chooser). fromSystem() gives the real ones; tests
// hand in their own (tests/support/ModalDoubles.h).
//
// The modal services run a nested event loop while they are open, as every modal box does:
// never call them inside a signal of an engine or a worker, queue them (showQueued).

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QDialog;
class QObject;
class QWidget;

namespace platform::ui {

// The answer to a question with Yes, No, No to All and Yes to All.
enum class YesNoToAll { Yes, No, YesToAll, NoToAll };

struct UiServices {
    // A Yes/No question; true for Yes.
    std::function<bool(const QString& text, const QString& caption)> askYesNo;
    // A question with Yes, No, No to All and Yes to All.
    std::function<YesNoToAll(const QString& text, const QString& caption)> askYesNoToAll;
    // A warning with Yes, No and Yes to All (nothing that stops asking with No).
    std::function<YesNoToAll(const QString& text, const QString& caption)> askYesNoYesToAll;
    // A message with an OK button (text, caption, warning icon).
    std::function<void(const QString& text, const QString& caption, bool warning)> showMessage;
    // A hint with a "do not show again" box; true when the box was ticked.
    std::function<bool(const QString& caption, const QString& text)> showHint;
    // Shows a window modally.
    std::function<void(QDialog& dialog)> execDialog;
    // Opens a web page in the browser.
    std::function<bool(const QUrl&)> openWebPage;
    // Hands a local file to the desktop's handler for its type (a package opens in the
    // system's installer); the file itself is never run.
    std::function<bool(const QString& file)> openFile;
    // Starts a program detached: program, arguments, working folder.
    std::function<bool(const QString&, const QStringList&, const QString&)> startDetached;
    // Opens a folder in the file manager.
    std::function<bool(const QString& folder)> openFolder;
    // The folder dialog: title and start folder; empty when cancelled.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
    // Height of the screen the window is on; 0 when unknown.
    std::function<int(const QWidget& window)> screenHeight;

    // The real message boxes, dialogs and desktop services.
    static UiServices fromSystem();
};

struct ProgramEnvironment : UiServices {
    QString programFolder;     // what ships: Languages/, profile data; ends with "/"
    QString dataFolder;        // what the program writes: settings, logs, Temp/; ends with "/"
    QString documentsFolder;   // below it: the default output and snapshot folders
    QString systemTempFolder;
    int processorCount = 1;

    // The folders of this user and this machine, and the real services.
    static ProgramEnvironment fromSystem();
};

// The window a box belongs to: the active one, unless it frees itself (a splash) or is hidden
// already; else the visible main window.
QWidget* dialogParent();

// Runs show() on context's thread after the current event has returned: a message that an
// engine's or a worker's event wants shown never opens its nested loop under that event.
// Nothing is shown once context is gone.
void showQueued(QObject* context, std::function<void()> show);

}  // namespace platform::ui
