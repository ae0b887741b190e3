#pragma once
// The album maker's start picture. At start it builds up over what the screen showed with a
// transition picked at random, holds for two seconds and is taken away by the same transition
// played backwards, while the main window is being created, and then closes and frees itself. The
// About command shows it without the transition until it is clicked.
// The hold is a longer step of the transition control, so the event loop never blocks.

#include <QDialog>
#include <QImage>
#include <array>

class QLabel;

namespace platform::ui {
class TPicShow;
}

namespace vexapro {

class TSplashForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 469;
    static constexpr int kHeight = 250;
    static constexpr int kHoldMs = 2000;
    // The transitions the splash chooses from.
    static constexpr std::array<int, 45> kEffectChoices = {
        14, 15, 31, 32, 33, 34, 51, 52, 57, 64, 66, 67, 68, 71, 72, 73, 74, 75, 76, 77, 78, 79, 98,
        99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 116, 117, 118, 119, 120, 121, 122, 124, 125, 126, 127};

    explicit TSplashForm(QWidget* parent = nullptr);

    // Creates the splash; unless the program has an argument it is shown, its transition started,
    // and it frees itself when done. Not shown, the caller frees it.
    static TSplashForm* Execute(bool hasArguments);

    int ID = 0;  // the chosen transition
    QLabel* Image1 = nullptr;
    platform::ui::TPicShow* PicShow = nullptr;

    // Shows it as the About box: no transition, modal, until clicked.
    void showAsAbout(QWidget* owner);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void CaptureBackground();
    void PicShowProgress(int progress);
    bool holding_ = false;
};

}  // namespace vexapro
