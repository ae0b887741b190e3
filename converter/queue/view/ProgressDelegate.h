#pragma once
// Paints the progress column of the task list: a framed bar and the percentage, for nodes
// that take part and whose progress is a percentage.

#include <QStyledItemDelegate>

namespace converter {

class TaskListModel;

class ProgressDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProgressDelegate(TaskListModel* model, QObject* parent = nullptr);

    // The list's colours, Windows colour values turned into RGB.
    static QColor frameColor() { return QColor(7, 126, 235); }   // 15433223
    static QColor fillColor() { return QColor(0, 191, 191); }    // 12566272
    static QColor textColor() { return QColor(0, 0, 255); }      // 16711680

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TaskListModel* model_;
};

}  // namespace converter
