#pragma once
// The converter's queue: a tree of task nodes, each carrying a TMyRec. The tree owns its
// nodes and a node owns what its record holds; the task list view shows this tree.

#include "converter/queue/model/DvdItem.h"
#include "converter/queue/model/OutFileSet.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace converter {

// Task kinds, also the node's picture (ImageIndex).
namespace TaskKind {
constexpr int DvdDisc = 0;         // parent of its titles, no task itself
constexpr int DvdTitle = 1;        // made checked
constexpr int DvdChapter = 2;      // a DVD title task made unchecked
constexpr int MergedItem = 3;
constexpr int MediaFile = 4;
constexpr int TrimmedClips = 6;
}  // namespace TaskKind

enum class TCheckType : uint8_t { ctNone = 0, ctCheckBox = 1 };
enum class TCheckState : uint8_t { csUncheckedNormal = 0, csCheckedNormal = 1 };

// Progress values other than a percentage.
constexpr double kProgressReady = -1;
constexpr double kProgressPreparing = -2;
constexpr double kProgressFailed = -5;    // the task failed in its last run (FailReason says why)

struct TMyRec {
    QString Caption;
    QString FileExt;
    QString elespTime;
    QString OutputSize;
    bool Converted = false;
    int TaskID = 0;
    int64_t CurSecond = 0;
    int64_t TimeBegin = 0;
    double Length = 0;        // microseconds
    double InputLength = 0;   // microseconds the output covers
    double Progress = 0;
    bool Merged = false;
    bool MergedUseInCore = false;
    bool MergeHasDVDs = false;
    bool Trimed = false;
    bool UseStoped = false;
    uint8_t RetryTimes = 0;
    int ImageIndex = 0;       // TaskKind
    QString Id;
    TCheckType CheckType = TCheckType::ctNone;
    TCheckState CheckState = TCheckState::csUncheckedNormal;
    int TaskIndex = 0;
    int TitleIndex = 0;
    int BakupTaskInex = 0;
    uint8_t FileType = 0;
    QString InputFileName;
    QString OutputFileName;
    QStringList InputFileNameList;
    std::unique_ptr<TOutFileSet> OutFileSet;
    std::shared_ptr<TDVDItem> LItem;   // a title's own; copies of a node get their own record
    int AudioIndex = 0;
    QStringList AudioList;
    QString FailReason;       // why the task failed in its last run; empty when it did not
    // Only in the set-up worker's copy of a merged or trimmed item: its children's settings
    // in order (the inputs or the clips its script joins). Empty in the list.
    std::vector<std::shared_ptr<const TOutFileSet>> PartSets;
};

class TaskTree;

class TaskNode {
public:
    TMyRec& data() { return rec_; }
    const TMyRec& data() const { return rec_; }

    TaskNode* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    TaskNode* child(int row) const;
    int row() const;   // position among its siblings (top-level nodes among the roots)

    TaskNode(const TaskNode&) = delete;
    TaskNode& operator=(const TaskNode&) = delete;

private:
    friend class TaskTree;
    TaskNode() = default;

    TMyRec rec_;
    TaskNode* parent_ = nullptr;
    TaskTree* tree_ = nullptr;
    std::vector<std::unique_ptr<TaskNode>> children_;
};

// Lets a view model follow the tree's changes.
class TaskTreeObserver {
public:
    virtual ~TaskTreeObserver() = default;
    virtual void nodeAboutToBeAdded(TaskNode* parent, int row) {}
    virtual void nodeAdded(TaskNode* node) {}
    virtual void nodeAboutToBeRemoved(TaskNode* node) {}
    virtual void nodeRemoved(TaskNode* parent, int row) {}
    virtual void nodeChanged(TaskNode* node) {}
};

class TaskTree {
public:
    TaskTree() = default;
    ~TaskTree();
    TaskTree(const TaskTree&) = delete;
    TaskTree& operator=(const TaskTree&) = delete;

    void setObserver(TaskTreeObserver* observer) { observer_ = observer; }

    // Appends an empty node under parent (at the top level when parent is null).
    TaskNode* addChild(TaskNode* parent);
    // Removes the node with its children; each releases what its record owns.
    void remove(TaskNode* node);
    void clear();
    // Moves a node (with its children) to position row under newParent.
    void move(TaskNode* node, TaskNode* newParent, int row);

    int topLevelCount() const { return static_cast<int>(roots_.size()); }
    TaskNode* topLevel(int row) const;
    bool hasNodes() const { return !roots_.empty(); }
    // Every node in tree order (parents before their children).
    std::vector<TaskNode*> nodes() const;
    void forEach(const std::function<void(TaskNode*)>& f) const;

    void setCheckState(TaskNode* node, TCheckState state);
    void setCheckType(TaskNode* node, TCheckType type);
    // Tells the observer that a node's record changed (repaint).
    void notifyChanged(TaskNode* node);

    // Whether some task already writes to this output path (compared ignoring case); a task's
    // own name never collides with itself (self is left out).
    bool isOutputFileInList(const QString& fullPath, const TaskNode* self = nullptr) const;

    // The window's counters: every task gets the next TaskID, every node the next NodeID.
    int nextTaskId() { return ++ListID_; }
    int nextNodeId() { return ++NodeID_; }
    int lastTaskId() const { return ListID_; }
    int lastNodeId() const { return NodeID_; }

private:
    std::vector<std::unique_ptr<TaskNode>>& siblingsOf(TaskNode* parent);
    static void collect(const std::vector<std::unique_ptr<TaskNode>>& list,
                        const std::function<void(TaskNode*)>& f);

    friend class TaskNode;
    std::vector<std::unique_ptr<TaskNode>> roots_;
    TaskTreeObserver* observer_ = nullptr;
    int ListID_ = 0;
    int NodeID_ = 0;
};

// Adds a node under parent holding a fresh copy of rec: the identity fields are copied, the
// run state is reset, new TaskID and Id are given and the check box is set by kind. The
// caller fills OutFileSet, AudioList and whatever else it needs.
TaskNode* CloneTaskNode(TaskTree& tree, const TMyRec& rec, TaskNode* parent);

}  // namespace converter
