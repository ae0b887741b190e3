#pragma once
// Items of a profile combo box (categories or profiles) without a widget: the main window
// sets this as its combo's model. Display text is the caption; the title and the picture
// number are roles of their own.

#include <QAbstractListModel>
#include <QString>
#include <QVector>

namespace converter {

struct ProfileComboItem {
    QString caption;
    QString title;
    QString header;
    int imageIndex = 0;
    QString hint;  // the item's tool tip: why the profile cannot convert here
    bool operator==(const ProfileComboItem&) const = default;
};

class ProfileItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { TitleRole = Qt::UserRole + 1, ImageIndexRole, HeaderRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(items_.size()); }
    // An empty item for a row outside the list.
    ProfileComboItem item(int row) const;
    const QVector<ProfileComboItem>& items() const { return items_; }

    void append(const ProfileComboItem& item);
    void setItem(int row, const ProfileComboItem& item);
    void removeAt(int row);
    void clear();

private:
    QVector<ProfileComboItem> items_;
};

}  // namespace converter
