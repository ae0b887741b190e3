#pragma once
// A part of a form that gives way on a small screen: a scroll area that asks for its content's
// whole size, so that at the designed size the form looks and lays out as without it, while
// its least height is a few lines and the content scrolls up and down when the window is
// shorter. The content is never narrowed below its own least width.

#include <QScrollArea>

namespace platform::ui {

class YieldingArea : public QScrollArea {
public:
    // Takes content in; leastHeight is the height below which the area does not go.
    YieldingArea(QWidget* content, int leastHeight, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int leastHeight_;
};

}  // namespace platform::ui
