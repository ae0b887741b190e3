/*
 * Shows one album list as a tree view and steers its drag and drop. Each drag event first passes
 * acceptsDrag, which consults the canReorder hook and the drag's source. Rows dragged inside this
 * view are handed to AlbumListModel::moveItems, placed by the drop indicator, and the rows it
 * returns are selected again. Files from another program become local paths and are sent out
 * through filesDropped.
 */
#include "apps/vexapro/AlbumListView.h"

#include "common/FileNameBytes.h"

#include "album/lists/AlbumListModel.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vexapro {

namespace {

// Rows are 20 pixels high.
class RowHeight : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height is fixed at 20 whatever the content, and the width comes from the base delegate.
    // This keeps it consistent with setUniformRowHeights in the constructor.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(20);
        return s;
    }
};

}  // namespace

AlbumListView::AlbumListView(const char* name, QWidget* parent) : QTreeView(parent)
{
    setObjectName(QLatin1String(name));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemDelegate(new RowHeight(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Drags inside the view default to a move; drops from outside are switched to a copy in the
    // handlers below.
    setDefaultDropAction(Qt::MoveAction);
    setAlternatingRowColors(true);
    header()->setStretchLastSection(true);
}

// selectedRows() gives one index per fully selected row, which SelectRows behaviour guarantees.
// The result is sorted ascending so moveItems receives the rows in list order. It is empty when
// there is no selection model.
QList<int> AlbumListView::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Each row is selected from column 0 to the last column so that selectedRows() counts it again.
// ClearAndSelect drops the previous selection, and the first given row becomes current without
// changing the selection.
void AlbumListView::selectRows(const QList<int>& rows)
{
    if (!selectionModel() || !model())
        return;
    QItemSelection selection;
    for (int r : rows)
        selection.select(model()->index(r, 0), model()->index(r, model()->columnCount() - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty())
        selectionModel()->setCurrentIndex(model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

// canReorder is checked first, so while it returns false even files from outside are refused; an
// unset canReorder allows everything. A drag from this view is accepted, a drag from any other
// widget of the program is refused, and a drag with no source needs URLs.
bool AlbumListView::acceptsDrag(const QDropEvent* e) const
{
    if (canReorder && !canReorder())
        return false;
    if (e->source() == this)
        return true;
    // Files from outside; rows of the other list are refused.
    return !e->source() && e->mimeData()->hasUrls();
}

void AlbumListView::dragEnterEvent(QDragEnterEvent* e)
{
    if (!acceptsDrag(e)) {
        e->ignore();
        return;
    }
    // Own rows go through the base handler; outside files are accepted as a copy.
    if (e->source() == this) {
        QTreeView::dragEnterEvent(e);
    } else {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
}

void AlbumListView::dragMoveEvent(QDragMoveEvent* e)
{
    if (!acceptsDrag(e)) {
        e->ignore();
        return;
    }
    if (e->source() == this) {
        // The accept comes after the base call so the base handler's own verdict cannot refuse the
        // move.
        QTreeView::dragMoveEvent(e);  // scrolls near the edges and places the indicator
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
}

void AlbumListView::dropEvent(QDropEvent* e)
{
    if (!acceptsDrag(e)) {
        e->ignore();
        return;
    }
    if (e->source() != this) {
        // The drop is accepted even when no URL is a local file, but the signal is sent only for a
        // non-empty list.
        const QStringList paths = common::localFilesFromUrls(e->mimeData()->urls());
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (!paths.isEmpty())
            emit filesDropped(paths);
        return;
    }
    // If the model is not an AlbumListModel, or the drop lands below the last row (invalid
    // target), the drop is accepted and nothing moves.
    auto* list = qobject_cast<album::AlbumListModel*>(model());
    const QModelIndex target = indexAt(e->position().toPoint());
    // The view must not remove the dragged rows afterwards: the model has moved them.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (!list || !target.isValid())
        return;
    // Any indicator other than above or below counts as a drop onto the item.
    album::AlbumListModel::DropPlace place = album::AlbumListModel::DropPlace::OnItem;
    if (dropIndicatorPosition() == QAbstractItemView::AboveItem)
        place = album::AlbumListModel::DropPlace::Above;
    else if (dropIndicatorPosition() == QAbstractItemView::BelowItem)
        place = album::AlbumListModel::DropPlace::Below;
    const QList<int> moved = list->moveItems(selectedRows(), target.row(), place);
    if (!moved.isEmpty())
        selectRows(moved);
}

}  // namespace vexapro
