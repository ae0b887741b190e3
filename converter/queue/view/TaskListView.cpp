/*
 * Wraps a task tree in a Qt tree view that shows it through TaskListModel and ProgressDelegate,
 * and turns clicks, drags, drops and menu commands into tree changes and signals for the main
 * window. Column widths are fitted automatically. Model changes, expansion, resizes and scroll-bar
 * changes call scheduleFit, which folds them into one deferred fitColumns until the user sizes a
 * column by hand. Changes to the list or to a box recompute the Start, check-all and empty-list
 * signals. setConverting must be kept current, because it blocks renaming, removal, clearing,
 * dragging and dropping while a run goes.
 */
#include "converter/queue/view/TaskListView.h"

#include "common/FileNameBytes.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/view/ColumnFit.h"
#include "converter/queue/view/ProgressDelegate.h"
#include "converter/queue/view/TaskListLogic.h"
#include "converter/queue/view/TaskListModel.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace converter {

namespace {

// Only the drop's URLs are passed on; common::localFilesFromUrls decides which of them count as
// local files.
QStringList localFiles(const QMimeData* mime)
{
    return common::localFilesFromUrls(mime->urls());
}

// Maps a crop-and-pad action to its tag. The action's data is used when set; otherwise the name
// "popupAutoPad" gives 1, "popupAutoCrop" gives 2, and any other name, such as
// "popupAutoCropPadNone", gives 0.
int cropPadTag(const QAction* a)
{
    if (a->data().isValid())
        return a->data().toInt();
    const QString n = a->objectName();
    if (n == QLatin1String("popupAutoPad"))
        return 1;
    if (n == QLatin1String("popupAutoCrop"))
        return 2;
    return 0;
}

}  // namespace

TaskListView::TaskListView(TaskTree& tree, QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("vsttree"));
    model_ = new TaskListModel(tree, this);
    setModel(model_);
    delegate_ = new ProgressDelegate(model_, this);
    setItemDelegate(delegate_);

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts only from vsttreeClick, which calls edit(); with NoEditTriggers, double
    // clicks and key presses never open the editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(false);
    // These widths are set before the sectionResized handler is connected, so they never count as
    // sizing by hand.
    const int widths[] = {120, 65, 90, 100, 100, 65, 100};
    for (int c = 0; c < TaskColumn::Count; ++c)
        setColumnWidth(c, widths[c]);
    // The first column never gets narrower than 70; a column sized by hand keeps its width.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Any resize made outside fitColumns (fitting_ false) sets userSized_, after which
        // scheduleFit and fitColumns do nothing.
        if (section == TaskColumn::Input && size < kMinInputColumnWidth)
            setColumnWidth(TaskColumn::Input, kMinInputColumnWidth);
        else if (!fitting_)
            userSized_ = true;
    });
    // Every change that can alter titles, cell texts or the number of shown rows asks for a new
    // fit.
    connect(model_, &QAbstractItemModel::dataChanged, this, &TaskListView::scheduleFit);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, &TaskListView::scheduleFit);
    connect(model_, &QAbstractItemModel::modelReset, this, &TaskListView::scheduleFit);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TaskListView::scheduleFit);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TaskListView::scheduleFit);
    connect(this, &QTreeView::expanded, this, &TaskListView::scheduleFit);

    connect(this, &QAbstractItemView::clicked, this, &TaskListView::vsttreeClick);
    connect(model_, &TaskListModel::checkChanged, this, &TaskListView::vsttreeChecked);
    connect(model_, &TaskListModel::renameRefused, this, &TaskListView::renameRefused);
    // Inserted and removed rows also refresh the empty-list, check-all and Start signals.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TaskListView::afterListChange);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TaskListView::afterListChange);
}

TaskTree& TaskListView::tree() const
{
    return model_->tree();
}

void TaskListView::setConverting(bool converting)
{
    converting_ = converting;
    model_->setConverting(converting);
}

void TaskListView::setOutputFolder(const QString& folder)
{
    model_->setOutputFolder(folder);
}

// Takes the node of each row in the order selectedRows gives, with column 0 standing for the whole
// row, and skips rows for which nodeFromIndex returns null.
std::vector<TaskNode*> TaskListView::selectedNodes() const
{
    std::vector<TaskNode*> nodes;
    for (const QModelIndex& i : selectionModel()->selectedRows(0))
        if (TaskNode* n = model_->nodeFromIndex(i))
            nodes.push_back(n);
    return nodes;
}

TaskNode* TaskListView::focusedNode() const
{
    return model_->nodeFromIndex(currentIndex());
}

// A node the model cannot index is ignored. Otherwise it becomes the only selected row and the
// current one, and is scrolled into view.
void TaskListView::selectNode(TaskNode* node)
{
    const QModelIndex i = model_->indexOf(node);
    if (!i.isValid())
        return;
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

// Titles come from section "Main", one key per column in column order; the input column's title
// gets 11 leading spaces. refreshAll then repaints the rows' language-dependent texts.
void TaskListView::UpdateLanguage()
{
    const char* keys[] = {"ListTitle0", "ListTitle1", "ListTitle3", "ListTitle4",
                          "ListTitle5", "ListTitle6", "ListTitle7"};
    for (int c = 0; c < TaskColumn::Count; ++c) {
        QString title = uiText(QStringLiteral("Main"), QString::fromLatin1(keys[c]));
        if (c == TaskColumn::Input)
            title = QString(11, QLatin1Char(' ')) + title;
        model_->setHeaderData(c, Qt::Horizontal, title);
    }
    model_->refreshAll();
}

// fitPending_ stays true from queuing until the timer fires, so calls in between add nothing. Once
// userSized_ is set, nothing is queued again.
void TaskListView::scheduleFit()
{
    if (fitPending_ || userSized_)
        return;
    fitPending_ = true;
    // Many cells change at once during a run: one fit after them is enough.
    QTimer::singleShot(0, this, [this] {
        fitPending_ = false;
        fitColumns();
    });
}

// Each column needs the wider of its title and its widest cell, plus 6. The title width is the
// text advance plus the header margin on both sides. For example, a 50 px title with a 4 px margin
// gives 58, cells of 80 give 80, so 86 is asked. An empty list is measured by its titles only.
void TaskListView::fitColumns()
{
    if (userSized_)
        return;
    TaskColumnWidths needed{};
    for (int c = 0; c < TaskColumn::Count; ++c) {
        const QString text = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int title = header()->fontMetrics().horizontalAdvance(text)
                          + 2 * header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
        const int cells = model_->rowCount() > 0 ? sizeHintForColumn(c) : 0;
        // A little air keeps the last letter off the next column's edge.
        needed[c] = std::max(title, cells) + 6;
    }
    const TaskColumnWidths widths = FitTaskColumns(needed, viewport()->width());
    // fitting_ marks these resizes as the view's own, so the sectionResized handler does not take
    // them as sizing by hand. Only widths that differ are set.
    fitting_ = true;
    for (int c = 0; c < TaskColumn::Count; ++c)
        if (columnWidth(c) != widths[c])
            setColumnWidth(c, widths[c]);
    fitting_ = false;
    // Remembered so that updateGeometries can tell when the viewport width changed without a
    // resize event.
    fittedWidth_ = viewport()->width();
}

void TaskListView::resizeEvent(QResizeEvent* e)
{
    QTreeView::resizeEvent(e);
    scheduleFit();
}

void TaskListView::updateGeometries()
{
    QTreeView::updateGeometries();
    // A scroll bar that comes or goes changes the room without resizing the list.
    if (viewport()->width() != fittedWidth_)
        scheduleFit();
}

// Each change of the current row reports the focused node, the selection and the run and preview
// flags, from which FocusChanged builds the state of the surrounding controls.
void TaskListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    emit controlsChanged(FocusChanged(focusedNode(), selectedNodes(), {converting_, previewOpening_}));
}

// A release on empty space with nothing selected also drops the current index without touching the
// selection, so focusedNode returns null, and the controls are told there is no node.
void TaskListView::mouseReleaseEvent(QMouseEvent* e)
{
    QTreeView::mouseReleaseEvent(e);
    if (!indexAt(e->position().toPoint()).isValid() && selectedNodes().empty()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        emit controlsChanged(ClickedWithoutSelection());
    }
}

// Re-sends the focus state on any click that has both a focused node and a selection. Renaming
// opens only when all of these hold: the click was on the output column, no run goes, the clicked
// node is the single selected one, its box is checked normally, it is not merged and it is not a
// DVD disc.
void TaskListView::vsttreeClick(const QModelIndex& index)
{
    const auto selected = selectedNodes();
    if (focusedNode() && !selected.empty())
        emit controlsChanged(FocusChanged(focusedNode(), selected, {converting_, previewOpening_}));
    if (index.column() != TaskColumn::Output || converting_)
        return;
    TaskNode* n = model_->nodeFromIndex(index);
    if (selected.size() != 1 || selected.front() != n)
        return;
    const TMyRec& r = n->data();
    if (r.CheckState == TCheckState::csCheckedNormal && !r.Merged && r.ImageIndex != TaskKind::DvdDisc)
        edit(index);
}

// Start is enabled while any node is checked; the check-all box follows whether every root node is
// checked.
void TaskListView::vsttreeChecked(TaskNode*)
{
    emit startEnablingChanged(AnyNodeChecked(tree()));
    emit checkAllChanged(isCheckedAllRootNode(tree()));
}

// Sets every box through SetAllChecked and repaints the viewport so the boxes show it at once.
// Only Start enabling is re-sent; checkAllChanged is not emitted here.
void TaskListView::chkAllClick(bool checked)
{
    SetAllChecked(tree(), checked);
    viewport()->update();
    emit startEnablingChanged(AnyNodeChecked(tree()));
}

void TaskListView::afterListChange()
{
    emit listEmptied(!tree().hasNodes());
    emit checkAllChanged(isCheckedAllRootNode(tree()));
    emit startEnablingChanged(AnyNodeChecked(tree()));
}

// Refused during a run. The selected nodes are copied before the selection is cleared, because
// clearing it empties selectedNodes; RemoveNodes also receives the output folder.
void TaskListView::menuMainRemoveClick()
{
    if (converting_)
        return;
    const auto selected = selectedNodes();
    selectionModel()->clearSelection();
    RemoveNodes(tree(), selected, model_->outputFolder());
    viewport()->update();
    afterListChange();
}

// Refused during a run. checkAllChanged(true) is sent after afterListChange, so the check-all box
// ends checked on the empty list whatever isCheckedAllRootNode returned.
void TaskListView::menuMainClearClick()
{
    if (converting_)
        return;
    tree().clear();
    emit cleared();
    afterListChange();
    emit checkAllChanged(true);
}

// With no focused node, or a task without OutFileSet, the submenu is disabled and every item is
// unchecked. Otherwise each item whose tag equals AutoPadBlackBarOrCropLeftRight is checked and
// the others are unchecked.
void TaskListView::vsttreeGetPopupMenu(QMenu* popupAutoCropPad)
{
    if (!popupAutoCropPad)
        return;
    TaskNode* n = focusedNode();
    const TOutFileSet* set = n ? n->data().OutFileSet.get() : nullptr;
    popupAutoCropPad->setEnabled(set != nullptr);
    for (QAction* a : popupAutoCropPad->actions()) {
        a->setCheckable(true);
        a->setChecked(set && set->AutoPadBlackBarOrCropLeftRight == cropPadTag(a));
    }
}

// Ignored without a focused node, without its OutFileSet, or for a tag outside 0 to 2; the tag is
// stored as one byte.
void TaskListView::popupAutoCropPadNoneClick(int tag)
{
    TaskNode* n = focusedNode();
    if (!n || !n->data().OutFileSet || tag < 0 || tag > 2)
        return;
    n->data().OutFileSet->AutoPadBlackBarOrCropLeftRight = uint8_t(tag);
}

// Adds one page step to the vertical scroll bar; the slider clamps the value to its maximum.
void TaskListView::scrollPageDown()
{
    verticalScrollBar()->setValue(verticalScrollBar()->value() + verticalScrollBar()->pageStep());
}

// The pressed column is stored before the base handler runs, because a drag started from this
// press reads it in startDrag. A press beside the rows stores -1.
void TaskListView::mousePressEvent(QMouseEvent* e)
{
    pressColumn_ = indexAt(e->position().toPoint()).column();
    QTreeView::mousePressEvent(e);
}

void TaskListView::startDrag(Qt::DropActions)
{
    // No drag from the output column (it renames) and none during a run.
    if (converting_ || pressColumn_ == TaskColumn::Output)
        return;
    const auto nodes = selectedNodes();
    if (nodes.empty())
        return;
    // The payload lists top-level row numbers separated by spaces; rows 0, 2 and 5 give "0 2 5". A
    // single child node in the selection cancels the whole drag.
    QByteArray rows;
    for (TaskNode* n : nodes) {
        if (n->parent())
            return;   // only top-level nodes move
        rows += QByteArray::number(n->row()) + ' ';
    }
    // The base startDrag is not used, so the model's own mime data plays no part; exec returns
    // only after the drop has been handled.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(TaskListModel::kNodeMimeType), rows.trimmed());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// Outside a run, file URLs from anywhere are accepted. Node rows are accepted only from this view
// in the list's own format, and they go through the base handler for the drop indicator;
// everything else is refused.
void TaskListView::dragEnterEvent(QDragEnterEvent* e)
{
    if (converting_) {
        e->ignore();
        return;
    }
    if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return;
    }
    if (e->source() == this && e->mimeData()->hasFormat(QString::fromLatin1(TaskListModel::kNodeMimeType))) {
        QTreeView::dragEnterEvent(e);
        return;
    }
    e->ignore();
}

// URL drags are accepted anywhere. Other drags go to the base handler, which places the drop
// indicator that dropEvent reads.
void TaskListView::dragMoveEvent(QDragMoveEvent* e)
{
    if (converting_) {
        e->ignore();
        return;
    }
    if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return;
    }
    QTreeView::dragMoveEvent(e);
}

void TaskListView::dropEvent(QDropEvent* e)
{
    if (converting_) {
        e->ignore();
        return;
    }
    const QMimeData* mime = e->mimeData();
    // The drop is accepted even when none of the URLs is a local file; filesDropped is sent only
    // with at least one.
    if (mime->hasUrls()) {
        const QStringList files = localFiles(mime);
        e->acceptProposedAction();
        if (!files.isEmpty())
            emit filesDropped(files);
        return;
    }
    const QString format = QString::fromLatin1(TaskListModel::kNodeMimeType);
    if (e->source() == this && mime->hasFormat(format)) {
        // Row numbers that no longer name a top-level node are skipped.
        std::vector<TaskNode*> nodes;
        for (const QByteArray& row : mime->data(format).split(' '))
            if (TaskNode* n = tree().topLevel(row.toInt()))
                nodes.push_back(n);
        TaskNode* target = model_->nodeFromIndex(indexAt(e->position().toPoint()));
        DropPosition position = DropPosition::On;
        // The indicator sets the position. A drop on empty space clears target, so nothing moves,
        // but the dragged nodes are still reselected.
        switch (dropIndicatorPosition()) {
        case QAbstractItemView::AboveItem: position = DropPosition::Above; break;
        case QAbstractItemView::BelowItem: position = DropPosition::Below; break;
        case QAbstractItemView::OnItem: position = DropPosition::On; break;
        case QAbstractItemView::OnViewport: target = nullptr; break;
        }
        if (target)
            ReorderTopLevel(tree(), nodes, target, position);
        // The moved nodes stay selected.
        selectionModel()->clearSelection();
        for (TaskNode* n : nodes)
            selectionModel()->select(model_->indexOf(n),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        e->setDropAction(Qt::MoveAction);
        e->accept();
    } else {
        e->ignore();
    }
    // The base dropEvent is not called, so auto-scroll and the view's drag state are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

}  // namespace converter
