#include "platform/ui/YieldingArea.h"

#include <QEvent>
#include <QScrollBar>
#include <QVariant>

#include <algorithm>

namespace platform::ui {

YieldingArea::YieldingArea(QWidget* content, int leastHeight, QWidget* parent)
    : QScrollArea(parent), leastHeight_(leastHeight)
{
    setObjectName(content->objectName() + QStringLiteral("Area"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(content);
    setFocusPolicy(Qt::NoFocus);  // the controls inside take the focus, not the area
}

QSize YieldingArea::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    return content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize());
}

QSize YieldingArea::minimumSizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    // Room for the up-down bar beside the content's least width, which is there once it scrolls.
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    return {least.width() + verticalScrollBar()->sizeHint().width(), std::min(leastHeight_, least.height())};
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
