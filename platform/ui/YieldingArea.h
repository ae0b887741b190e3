#pragma once
// A part of a form that gives way on a small screen: a scroll area that asks for its content's
// whole size, so that at the designed size the form looks and lays out as without it, while
// its least height is a few lines and the content scrolls up and down when the window is
// shorter. The content is never narrowed below its own least width; the up-down bar takes its
// room from the content's spare width, as far as there is any.
//
// The area takes its content into the scroll area when it is first polished, just before its
// window shows: a scroll area measures what it takes at once, and the form fills its controls
// afterwards (texts from the language table, items); a combo box measured while empty keeps that
// width until it is first shown, which a page behind a tab is not.

#include <QScrollArea>

namespace platform::ui {

class YieldingArea : public QScrollArea {
public:
    // Takes content in; leastHeight is the height below which the area does not go.
    YieldingArea(QWidget* content, int leastHeight, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* content_;
    int leastHeight_;
};

// A window whose least size a YieldingArea made small opens at its size hint, as it did while
// its least size held it there; left alone, Qt would open it at two thirds of the screen. Called
// in the form's constructor; the first showing applies it (WindowFit.h), and only a screen too
// small for that size makes the window smaller.
void openAtDesignedSize(QWidget& window);
// Whether the window asked for that and has not been shown since; the asking is then forgotten.
bool takeDesignedSizeRequest(QWidget& window);

}  // namespace platform::ui
