/*
 * Paints the progress column: the default cell first, then, for nodes that pass PaintsProgressBar,
 * a frame, a fill and a bold percentage laid out by ProgressGeometry. The node comes from the
 * model's nodeFromIndex, so the delegate must be given the model its view displays. The painter
 * state is saved and restored around the overlay, so other cells are drawn unaffected.
 */
#include "converter/queue/view/ProgressDelegate.h"

#include "converter/queue/view/TaskListLogic.h"
#include "converter/queue/view/TaskListModel.h"

#include <QFontMetrics>
#include <QPainter>

namespace converter {

ProgressDelegate::ProgressDelegate(TaskListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

QSize ProgressDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // A fixed height of 20 leaves room for the frame, which reaches 15 pixels below the cell top.
    s.setHeight(20);
    return s;
}

void ProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base paint comes first, so the bar lies over the background and the selection. For a
    // percentage, CellText is empty, so the base draws no text under the bar.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != TaskColumn::Progress)
        return;
    const TaskNode* node = model_->nodeFromIndex(index);
    if (!node)
        return;
    const TMyRec& r = node->data();
    if (!PaintsProgressBar(r))
        return;

    const ProgressCellGeometry g =
        ProgressGeometry(option.rect.left(), option.rect.top(), option.rect.width(), r.Progress);
    painter->save();
    // Antialiasing is off so the one-pixel rectangles land on whole pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Outline pixel by pixel, so the frame covers exactly g.frame.
    painter->fillRect(QRect(g.frame.left(), g.frame.top(), g.frame.width(), 1), frameColor());
    // QRect bottom() and right() are inclusive (top + height - 1), so these strips lie on the
    // frame's last row and last column.
    painter->fillRect(QRect(g.frame.left(), g.frame.bottom(), g.frame.width(), 1), frameColor());
    painter->fillRect(QRect(g.frame.left(), g.frame.top(), 1, g.frame.height()), frameColor());
    painter->fillRect(QRect(g.frame.right(), g.frame.top(), 1, g.frame.height()), frameColor());
    if (!g.fill.isEmpty())
        painter->fillRect(g.fill, fillColor());

    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(textColor());
    const QFontMetrics fm(font);
    const int textWidth = fm.horizontalAdvance(g.text);
    const int x0 = option.rect.left() + 1;
    // This centres the text in the cell with a 2-pixel inset. Example: left 0, width 100, text
    // width 40 gives x = 1 + 28 + 2 = 31. The baseline at top + 2 + ascent puts the text's top on
    // the frame's top row.
    const int x = x0 + (option.rect.width() - textWidth - 4) / 2 + 2;
    painter->drawText(QPoint(x, option.rect.top() + 2 + fm.ascent()), g.text);
    painter->restore();
}

}  // namespace converter
