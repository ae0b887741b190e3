#pragma once
// The task tree as a Qt item model for the task list `vsttree`: seven columns, check boxes
// on column 0, the kind's picture, hints, blue progress texts, in-place renaming of the
// output column. It follows the tree's changes as its observer.

#include "converter/queue/model/TaskTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

namespace converter {

class TaskListModel : public QAbstractItemModel, private TaskTreeObserver {
    Q_OBJECT
public:
    // The mime type of nodes dragged inside the list.
    static constexpr const char* kNodeMimeType = "application/x-quorvid-task-rows";

    explicit TaskListModel(TaskTree& tree, QObject* parent = nullptr);
    ~TaskListModel() override;

    TaskTree& tree() { return tree_; }
    TaskNode* nodeFromIndex(const QModelIndex& index) const;
    QModelIndex indexOf(const TaskNode* node, int column = 0) const;

    // A run is going: boxes of taken tasks stay, renaming and reordering are refused.
    void setConverting(bool converting) { converting_ = converting; }
    bool converting() const { return converting_; }
    void setOutputFolder(const QString& folder) { outputFolder_ = folder; }
    const QString& outputFolder() const { return outputFolder_; }
    // Pictures by kind (ImageIndex): 0 DVD disc, 1 and 2 DVD title, 3 merged, 4 file, 6 clips.
    void setImageList(const QList<QIcon>& icons);
    // Repaints every row (texts from the language file, progress).
    void refreshAll();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;

signals:
    // A node's box changed (Start enabling, the check-all box).
    void checkChanged(converter::TaskNode* node);
    // Renaming was refused: show text as an error with caption.
    void renameRefused(const QString& text, const QString& caption);

private:
    void nodeAboutToBeAdded(TaskNode* parent, int row) override;
    void nodeAdded(TaskNode* node) override;
    void nodeAboutToBeRemoved(TaskNode* node) override;
    void nodeRemoved(TaskNode* parent, int row) override;
    void nodeChanged(TaskNode* node) override;

    TaskTree& tree_;
    bool converting_ = false;
    QString outputFolder_;
    QList<QIcon> icons_;
    QList<QString> headers_;
};

}  // namespace converter
