/*
 * Holds the combo items in a QVector and exposes them as a flat list model. Every change goes
 * through the begin/end calls or dataChanged, so an attached combo stays in step with the vector.
 */
#include "converter/queue/profiles/ProfileItemModel.h"

namespace converter {

int ProfileItemModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : count();
}

QVariant ProfileItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const ProfileComboItem& it = items_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return it.caption;
    case TitleRole:
        return it.title;
    case ImageIndexRole:
        return it.imageIndex;
    case HeaderRole:
        return it.header;
    case Qt::ToolTipRole:
        // An empty hint gives no value, so the view shows no empty tool tip.
        return it.hint.isEmpty() ? QVariant() : QVariant(it.hint);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileItemModel::roleNames() const {
    // The base role names are kept and the custom ones added, for views that look roles up by
    // name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TitleRole, "title");
    names.insert(ImageIndexRole, "imageIndex");
    names.insert(HeaderRole, "header");
    return names;
}

ProfileComboItem ProfileItemModel::item(int row) const {
    if (row < 0 || row >= count()) return {};
    return items_[row];
}

void ProfileItemModel::append(const ProfileComboItem& item) {
    // The new row's index equals the current count, so first and last are both count().
    beginInsertRows(QModelIndex(), count(), count());
    items_.append(item);
    endInsertRows();
}

void ProfileItemModel::setItem(int row, const ProfileComboItem& item) {
    if (row < 0 || row >= count()) return;
    items_[row] = item;
    const QModelIndex i = index(row);
    // No role list is given, so views refresh every role of the row.
    emit dataChanged(i, i);
}

void ProfileItemModel::removeAt(int row) {
    if (row < 0 || row >= count()) return;
    beginRemoveRows(QModelIndex(), row, row);
    items_.removeAt(row);
    endRemoveRows();
}

void ProfileItemModel::clear() {
    // Clearing an already empty list emits no reset.
    if (items_.isEmpty()) return;
    beginResetModel();
    items_.clear();
    endResetModel();
}

}  // namespace converter
