/*
 * A Qt item model over the TaskTree. Each index carries its TaskNode as the internal pointer, and
 * its row is the node's row under its parent. Display, edit and tooltip values come from CellText,
 * CellHint and RenameOutput. The constructor registers the model as the tree's observer and the
 * destructor unregisters it; the tree's about-to and after callbacks become Qt's begin and end row
 * calls, so every change has to go through the TaskTree. The converting_ flag gates check changes,
 * renames and drag and drop.
 */
#include "converter/queue/view/TaskListModel.h"

#include "converter/queue/UiTextTable.h"
#include "converter/queue/view/TaskListLogic.h"

#include <QColor>
#include <QFileInfo>
#include <QSize>

namespace converter {

TaskListModel::TaskListModel(TaskTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree)
{
    // The list's column titles; the window may set its own.
    const char* keys[] = {"ListTitle0", "ListTitle1", "ListTitle3", "ListTitle4",
                          "ListTitle5", "ListTitle6", "ListTitle7"};
    for (const char* k : keys)
        headers_ << uiText(QStringLiteral("Main"), QString::fromLatin1(k));
    // From here on the tree reports every insertion, removal and change to this model.
    tree_.setObserver(this);
}

TaskListModel::~TaskListModel()
{
    tree_.setObserver(nullptr);
}

void TaskListModel::setImageList(const QList<QIcon>& icons)
{
    icons_ = icons;
    // Every row is redrawn so that the new icons appear.
    refreshAll();
}

void TaskListModel::refreshAll()
{
    for (TaskNode* n : tree_.nodes())
        nodeChanged(n);
}

TaskNode* TaskListModel::nodeFromIndex(const QModelIndex& index) const
{
    // An invalid index stands for the root and gives null.
    return index.isValid() ? static_cast<TaskNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TaskListModel::indexOf(const TaskNode* node, int column) const
{
    if (!node)
        return {};
    const int row = node->row();
    // A node that has no row yields an invalid index.
    return row < 0 ? QModelIndex() : createIndex(row, column, const_cast<TaskNode*>(node));
}

QModelIndex TaskListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= TaskColumn::Count || row < 0)
        return {};
    TaskNode* p = nodeFromIndex(parent);
    TaskNode* n = p ? p->child(row) : tree_.topLevel(row);
    // A missing child or top-level node gives an invalid index.
    return n ? createIndex(row, column, n) : QModelIndex();
}

QModelIndex TaskListModel::parent(const QModelIndex& child) const
{
    const TaskNode* n = nodeFromIndex(child);
    return n && n->parent() ? indexOf(n->parent()) : QModelIndex();
}

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    // Only the first column has children, as Qt tree views expect.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TaskNode* p = nodeFromIndex(parent);
    return p ? p->childCount() : tree_.topLevelCount();
}

int TaskListModel::columnCount(const QModelIndex&) const
{
    return TaskColumn::Count;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    const TaskNode* n = nodeFromIndex(index);
    if (!n)
        return {};
    const TMyRec& r = n->data();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(n, column);
    case Qt::EditRole:
        // The editor shows the output name without folder and extension.
        return column == TaskColumn::Output ? QFileInfo(r.OutputFileName).completeBaseName() : CellText(n, column);
    case Qt::ToolTipRole:
        return CellHint(n, column);
    case Qt::CheckStateRole:
        // A check box appears only in the input column of nodes that have one.
        if (column == TaskColumn::Input && r.CheckType == TCheckType::ctCheckBox)
            return r.CheckState == TCheckState::csCheckedNormal ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        // ImageIndex selects the icon; out-of-range kinds show none.
        if (column == TaskColumn::Input && r.ImageIndex >= 0 && r.ImageIndex < icons_.size())
            return icons_[r.ImageIndex];
        return {};
    case Qt::ForegroundRole:
        if (column == TaskColumn::Progress)
            return QColor(Qt::blue);
        return {};
    default:
        return {};
    }
}

bool TaskListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TaskNode* n = nodeFromIndex(index);
    if (!n)
        return false;
    TMyRec& r = n->data();
    if (role == Qt::CheckStateRole && index.column() == TaskColumn::Input) {
        // Unboxed nodes, and nodes that CanChangeCheck locks during a run, refuse the change.
        if (r.CheckType != TCheckType::ctCheckBox || !CanChangeCheck(r, converting_))
            return false;
        const bool checked = value.toInt() == Qt::Checked;
        tree_.setCheckState(n, checked ? TCheckState::csCheckedNormal : TCheckState::csUncheckedNormal);
        emit checkChanged(n);
        return true;
    }
    if (role == Qt::EditRole && index.column() == TaskColumn::Output) {
        if (converting_)
            return false;
        const RenameResult result = RenameOutput(tree_, n, value.toString(), outputFolder_);
        // A message comes only with InvalidChars or NameTaken, and it is shown under the Dialog
        // error caption.
        if (!result.message.isEmpty())
            emit renameRefused(result.message, uiText(QStringLiteral("Dialog"), QStringLiteral("CaptionError")));
        return result.outcome == RenameResult::Outcome::Renamed;
    }
    return false;
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const
{
    const TaskNode* n = nodeFromIndex(index);
    if (!n)
        return converting_ ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    const TMyRec& r = n->data();
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == TaskColumn::Input && r.CheckType == TCheckType::ctCheckBox)
        f |= Qt::ItemIsUserCheckable;
    // Only checked nodes that are neither merged inputs nor discs can have their output renamed.
    if (index.column() == TaskColumn::Output && !converting_ && r.CheckState == TCheckState::csCheckedNormal
        && !r.Merged && r.ImageIndex != TaskKind::DvdDisc)
        f |= Qt::ItemIsEditable;
    // Only top-level rows drag and accept drops, matching ReorderTopLevel.
    if (!n->parent() && !converting_)
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return headers_[section];
    return {};
}

bool TaskListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::DropActions TaskListModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList TaskListModel::mimeTypes() const
{
    // The node type serves drags inside the list; text/uri-list accepts dropped files.
    return {QString::fromLatin1(kNodeMimeType), QStringLiteral("text/uri-list")};
}

void TaskListModel::nodeAboutToBeAdded(TaskNode* parent, int row)
{
    // A null parent gives an invalid index, which is the root.
    beginInsertRows(indexOf(parent), row, row);
}

void TaskListModel::nodeAdded(TaskNode*)
{
    endInsertRows();
}

void TaskListModel::nodeAboutToBeRemoved(TaskNode* node)
{
    // This is called before the node leaves the tree, while its row is still valid.
    beginRemoveRows(indexOf(node->parent()), node->row(), node->row());
}

void TaskListModel::nodeRemoved(TaskNode*, int)
{
    endRemoveRows();
}

void TaskListModel::nodeChanged(TaskNode* node)
{
    // The change covers all columns of the row, and nodes without a row are skipped.
    const QModelIndex first = indexOf(node, 0);
    if (first.isValid())
        emit dataChanged(first, indexOf(node, TaskColumn::Count - 1));
}

}  // namespace converter
