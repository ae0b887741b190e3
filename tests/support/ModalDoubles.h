#pragma once
// Stand-ins for the modal services of platform::ui::UiServices. They record what was asked
// and shown and answer as told; while "open" each runs a nested event loop for a while, as a
// real box does, so timers and queued events run under the caller's frames just as they do
// when a user takes a moment to read.

#include "platform/ui/ProgramEnvironment.h"

#include <QDialog>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>

struct ModalDoubles {
    QStringList questions;
    QStringList messages;
    QStringList captions;
    QStringList hints;  // their captions
    int dialogs = 0;
    bool answerYes = true;
    platform::ui::YesNoToAll answerToAll = platform::ui::YesNoToAll::Yes;
    // Answers of the Yes / No / Yes to All question in turn; No once they are used up, so a
    // test that does not expect the question leaves things as they were.
    QList<platform::ui::YesNoToAll> answersToAll;
    bool tickNoMore = false;  // the hint's do-not-show-again box
    int screenHeight = 1080;
    // How long each box stays open; a real user takes longer.
    int openMs = 30;
    // Inspects a dialog while it is open (before its nested loop ends).
    std::function<void(QDialog&)> onDialog;
    // Runs while a yes/no question is open, as what happens meanwhile.
    std::function<void()> whileAsking;

    void nestedLoop() const
    {
        QEventLoop loop;
        QTimer::singleShot(openMs, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void install(platform::ui::UiServices& s)
    {
        s.askYesNo = [this](const QString& text, const QString& caption) {
            questions << text;
            captions << caption;
            const bool answer = answerYes;
            if (whileAsking)
                whileAsking();
            nestedLoop();
            return answer;
        };
        s.askYesNoToAll = [this](const QString& text, const QString& caption) {
            questions << text;
            captions << caption;
            const platform::ui::YesNoToAll answer = answerToAll;
            nestedLoop();
            return answer;
        };
        s.askYesNoYesToAll = [this](const QString& text, const QString& caption) {
            questions << text;
            captions << caption;
            const platform::ui::YesNoToAll answer =
                answersToAll.isEmpty() ? platform::ui::YesNoToAll::No : answersToAll.takeFirst();
            nestedLoop();
            return answer;
        };
        s.showMessage = [this](const QString& text, const QString& caption, bool) {
            messages << text;
            captions << caption;
            nestedLoop();
        };
        s.showHint = [this](const QString& caption, const QString&) {
            hints << caption;
            const bool ticked = tickNoMore;
            nestedLoop();
            return ticked;
        };
        s.screenHeight = [this](const QWidget&) { return screenHeight; };
        s.execDialog = [this](QDialog& d) {
            ++dialogs;
            if (onDialog)
                onDialog(d);
            nestedLoop();
        };
    }
};
