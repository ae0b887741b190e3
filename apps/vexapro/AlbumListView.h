#pragma once
// The tree view of one album list: rows of its AlbumListModel, a check box per row, several
// rows selected at once, reordering by dragging inside the same list only (the dragged rows
// move as one block in list order), and files dropped from outside handed to the window.

#include <QStringList>
#include <QTreeView>
#include <functional>

namespace vexapro {

class AlbumListView : public QTreeView {
    Q_OBJECT
public:
    AlbumListView(const char* name, QWidget* parent);

    // Whether the list may be reordered now (false while a video is made).
    std::function<bool()> canReorder;

    QList<int> selectedRows() const;
    void selectRows(const QList<int>& rows);

signals:
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool acceptsDrag(const QDropEvent* e) const;
};

}  // namespace vexapro
