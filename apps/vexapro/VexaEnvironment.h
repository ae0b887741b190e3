#pragma once
// Where VexaPro finds and keeps its files, and the outside services its start and close use
// (questions, messages, the hint window, the screen); tests hand in their own.

#include "album/render/startup/StartupDecisions.h"

#include <QString>
#include <functional>

class QWidget;

namespace vexapro {

struct VexaEnvironment {
    QString programFolder;    // what ships: Languages/, KTMTV.ktm; ends with "/"
    QString dataFolder;       // what the program writes: settings, list files, Temp/; ends with "/"
    QString documentsFolder;  // below it: the default output folder
    int processorCount = 1;   // online processors
    // A Yes/No question; true for Yes.
    std::function<bool(const QString& text, const QString& caption)> askYesNo;
    // The reload question with Yes, No, No to All and Yes to All.
    std::function<album::LoadListAnswer(const QString& text, const QString& caption)> askLoadList;
    // A message with an OK button (warning icon or information).
    std::function<void(const QString& text, const QString& caption, bool warning)> showMessage;
    // A hint with a "do not show again" box; true when the box was ticked.
    std::function<bool(const QString& caption, const QString& text)> showHint;
    // Height of the screen the window is on.
    std::function<int(const QWidget& window)> screenHeight;

    static VexaEnvironment fromSystem();
};

}  // namespace vexapro
