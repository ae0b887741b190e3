/*
 * Keeps the task tree. Each node is owned by a unique_ptr in its parent's children_ or in the
 * tree's roots_, and callers hold raw pointers that stay valid until remove, clear or the tree's
 * destruction frees the node. The observer is called before and after each add, remove or move,
 * and record changes made through the tree end with nodeChanged. CloneTaskNode adds a node that
 * copies another record's identity but starts fresh for a run.
 */
#include "converter/queue/model/TaskTree.h"

#include <algorithm>

namespace converter {

TaskNode* TaskNode::child(int row) const {
    if (row < 0 || row >= childCount()) return nullptr;
    return children_[static_cast<size_t>(row)].get();
}

// Searches the sibling list in order, so cost grows with the number of siblings; returns -1 when
// the node is not found.
int TaskNode::row() const {
    const auto& list = parent_ ? parent_->children_ : tree_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

TaskTree::~TaskTree() {
    // Children go before their parents, so no node outlives the one above it.
    clear();
}

std::vector<std::unique_ptr<TaskNode>>& TaskTree::siblingsOf(TaskNode* parent) {
    return parent ? parent->children_ : roots_;
}

TaskNode* TaskTree::addChild(TaskNode* parent) {
    auto& list = siblingsOf(parent);
    // The node is always appended, so the observer is told its row will be the list's current
    // size.
    if (observer_) observer_->nodeAboutToBeAdded(parent, static_cast<int>(list.size()));
    std::unique_ptr<TaskNode> node(new TaskNode);
    node->parent_ = parent;
    node->tree_ = this;
    TaskNode* raw = node.get();
    list.push_back(std::move(node));
    if (observer_) observer_->nodeAdded(raw);
    return raw;
}

void TaskTree::remove(TaskNode* node) {
    if (!node || node->tree_ != this) return;
    TaskNode* parent = node->parent_;
    const int row = node->row();
    if (row < 0) return;
    if (observer_) observer_->nodeAboutToBeRemoved(node);
    auto& list = siblingsOf(parent);
    // The node leaves the list before it is destroyed. nodeRemoved gets the parent and the old row
    // because the node pointer is already freed by then.
    std::unique_ptr<TaskNode> owned = std::move(list[static_cast<size_t>(row)]);
    list.erase(list.begin() + row);
    owned.reset();
    if (observer_) observer_->nodeRemoved(parent, row);
}

// Calls remove for top-level nodes only, taking the last one each time.
void TaskTree::clear() {
    while (!roots_.empty()) remove(roots_.back().get());
}

void TaskTree::move(TaskNode* node, TaskNode* newParent, int row) {
    if (!node || node->tree_ != this) return;
    for (TaskNode* p = newParent; p; p = p->parent_)
        if (p == node) return;   // a node cannot go below itself
    if (observer_) observer_->nodeAboutToBeRemoved(node);
    TaskNode* oldParent = node->parent_;
    const int oldRow = node->row();
    auto& from = siblingsOf(oldParent);
    std::unique_ptr<TaskNode> owned = std::move(from[static_cast<size_t>(oldRow)]);
    from.erase(from.begin() + oldRow);
    if (observer_) observer_->nodeRemoved(oldParent, oldRow);

    auto& to = siblingsOf(newParent);
    // The row is clamped after the node has left its old list, so it counts positions without the
    // node. With A, B, C under one parent, moving A to row 2 gives B, C, A.
    row = std::clamp(row, 0, static_cast<int>(to.size()));
    // The observer sees a move as a removal followed by an addition.
    if (observer_) observer_->nodeAboutToBeAdded(newParent, row);
    owned->parent_ = newParent;
    TaskNode* raw = owned.get();
    to.insert(to.begin() + row, std::move(owned));
    if (observer_) observer_->nodeAdded(raw);
}

TaskNode* TaskTree::topLevel(int row) const {
    if (row < 0 || row >= topLevelCount()) return nullptr;
    return roots_[static_cast<size_t>(row)].get();
}

void TaskTree::collect(const std::vector<std::unique_ptr<TaskNode>>& list,
                       const std::function<void(TaskNode*)>& f) {
    // Pre-order, depth first: each node comes before its children, and siblings keep their order.
    for (const auto& n : list) {
        f(n.get());
        collect(n->children_, f);
    }
}

std::vector<TaskNode*> TaskTree::nodes() const {
    std::vector<TaskNode*> out;
    collect(roots_, [&out](TaskNode* n) { out.push_back(n); });
    return out;
}

void TaskTree::forEach(const std::function<void(TaskNode*)>& f) const {
    // Through a snapshot, so f may change records without upsetting the walk.
    for (TaskNode* n : nodes()) f(n);
}

void TaskTree::setCheckState(TaskNode* node, TCheckState state) {
    // A null node is ignored; otherwise the observer is told of the change.
    if (!node) return;
    node->rec_.CheckState = state;
    notifyChanged(node);
}

void TaskTree::setCheckType(TaskNode* node, TCheckType type) {
    if (!node) return;
    node->rec_.CheckType = type;
    notifyChanged(node);
}

void TaskTree::notifyChanged(TaskNode* node) {
    if (observer_ && node) observer_->nodeChanged(node);
}

bool TaskTree::isOutputFileInList(const QString& fullPath, const TaskNode* self) const {
    bool found = false;
    collect(roots_, [&](TaskNode* n) {
        // The comparison ignores case. self is skipped so a node does not find its own output, and
        // a null self compares against every node. The walk goes on after a match, but found stays
        // true.
        if (!found && n != self && n->rec_.OutputFileName.compare(fullPath, Qt::CaseInsensitive) == 0)
            found = true;
    });
    return found;
}

TaskNode* CloneTaskNode(TaskTree& tree, const TMyRec& rec, TaskNode* parent) {
    TaskNode* node = tree.addChild(parent);
    TMyRec& r = node->data();
    r.Caption = rec.Caption;
    r.InputLength = rec.InputLength;
    r.Length = rec.Length;
    r.FileExt = rec.FileExt;
    r.Merged = rec.Merged;
    r.OutputSize = rec.OutputSize;
    r.ImageIndex = rec.ImageIndex;
    r.TitleIndex = rec.TitleIndex;
    r.InputFileName = rec.InputFileName;
    r.OutputFileName = rec.OutputFileName;

    // Run state is reset so the copy starts as a new task, with Id and TaskID taken fresh from the
    // tree's counters. The record's OutFileSet is not copied here.
    r.Progress = kProgressReady;
    r.CurSecond = 0;
    r.elespTime = QStringLiteral("00:00 / 00:00");
    r.MergedUseInCore = true;
    r.MergeHasDVDs = false;
    r.Trimed = false;
    r.UseStoped = false;
    r.RetryTimes = 0;
    r.Id = QStringLiteral("NodeID") + QString::number(tree.nextNodeId());
    r.AudioIndex = -1;
    r.Converted = false;
    r.TaskIndex = -1;
    r.BakupTaskInex = -1;
    r.TaskID = tree.nextTaskId();

    // An unmerged DVD title or media file starts checked, an unmerged chapter starts unchecked,
    // and a merged item starts checked. Merged titles, files and chapters, and whole discs, get no
    // check box. LItem is copied for titles and chapters only.
    switch (rec.ImageIndex) {
    case TaskKind::DvdDisc:
        r.CheckType = TCheckType::ctNone;
        break;
    case TaskKind::DvdTitle:
    case TaskKind::MediaFile:
        if (rec.ImageIndex == TaskKind::DvdTitle) r.LItem = rec.LItem;
        if (rec.Merged) {
            r.CheckType = TCheckType::ctNone;
        } else {
            r.CheckType = TCheckType::ctCheckBox;
            r.CheckState = TCheckState::csCheckedNormal;
        }
        break;
    case TaskKind::DvdChapter:
        r.LItem = rec.LItem;
        if (rec.Merged) {
            r.CheckType = TCheckType::ctNone;
        } else {
            r.CheckType = TCheckType::ctCheckBox;
            r.CheckState = TCheckState::csUncheckedNormal;
        }
        break;
    case TaskKind::MergedItem:
        r.CheckType = TCheckType::ctCheckBox;
        r.CheckState = TCheckState::csCheckedNormal;
        break;
    default:
        // Trimmed clips and unknown kinds keep the fresh record's "no check box".
        break;
    }
    // addChild announced the node while its record was still blank, so this call tells the
    // observer about the filled record.
    tree.notifyChanged(node);
    return node;
}

}  // namespace converter
