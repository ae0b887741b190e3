#include "platform/ui/YieldingArea.h"

#include <QEvent>
#include <QScrollBar>
#include <QVariant>

#include <algorithm>

namespace platform::ui {

YieldingArea::YieldingArea(QWidget* content, int leastHeight, QWidget* parent)
    : QScrollArea(parent), content_(content), leastHeight_(leastHeight)
{
    setObjectName(content->objectName() + QStringLiteral("Area"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    content->setParent(viewport());  // the form's own till it is taken in
    setFocusPolicy(Qt::NoFocus);  // the controls inside take the focus, not the area
}

QSize YieldingArea::sizeHint() const
{
    return content_->sizeHint().expandedTo(content_->minimumSizeHint()).expandedTo(content_->minimumSize());
}

QSize YieldingArea::minimumSizeHint() const
{
    // Room for the up-down bar beside the content's least width, which is there once it scrolls,
    // as far as the content's designed width leaves it: the form is never wider than designed.
    const QSize least = content_->minimumSizeHint().expandedTo(content_->minimumSize());
    const int width = std::min(least.width() + verticalScrollBar()->sizeHint().width(), sizeHint().width());
    return {width, std::min(leastHeight_, least.height())};
}

bool YieldingArea::event(QEvent* e)
{
    if (e->type() == QEvent::Polish && !widget())
        setWidget(content_);
    return QScrollArea::event(e);
}

bool YieldingArea::eventFilter(QObject* watched, QEvent* e)
{
    // A scroll area keeps its content's changes of size to itself: the form hears of them, as
    // of a combo box that widens to its items when first shown.
    if (watched == widget() && e->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, e);
}

namespace {
const char kDesignedSize[] = "opensAtDesignedSize";
}

void openAtDesignedSize(QWidget& window)
{
    window.setProperty(kDesignedSize, true);
}

bool takeDesignedSizeRequest(QWidget& window)
{
    if (!window.property(kDesignedSize).toBool())
        return false;
    window.setProperty(kDesignedSize, QVariant());
    return true;
}

}  // namespace platform::ui
