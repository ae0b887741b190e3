#pragma once
// The model behind one album list (pictures or music): its items in list order, four columns
// of texts, a check box in column 0, and the list commands (append, remove, clear, move).
// Main thread only; a background save works on a copy taken with items().
//
// Columns, pictures: name, extension, "W x H", "NNN - transition name".
// Columns, music: name, format (musicFormatLabel), "hh:mm:ss", lyric file name.

#include "album/lists/AlbumItem.h"
#include "album/lists/TemplatePresets.h"
#include "album/render/settings/AlbumSettings.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

namespace album {

// AddNodeToList: the picture item built from a prepared record with the template's presets;
// the Id gets the next number of idCount. position: checked pictures already in the list.
TMyRec makePictureItem(const TMyRec& prepared, int& idCount, TemplateDraws& draws, int templateTag, int position);
// AddMusicNodeToList: the music item built from a prepared record.
TMyRec makeMusicItem(const TMyRec& prepared, int& idCount);
// The lyric style text a newly attached lyric file gets from the [LRC] style.
QString lyricStyleText(const LyricStyleSettings& style);

// The music list's format column: the codec of the description up to its "(", as users know
// it ("MP3", "AAC"); the many raw sample layouts read "PCM", the WMA versions "WMA".
QString musicFormatLabel(const QString& musicFormat);

class AlbumListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Pictures, Music };
    enum class DropPlace { Above, Below, OnItem };
    static constexpr int kColumns = 4;
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit AlbumListModel(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    int count() const { return int(items_.size()); }
    bool isEmpty() const { return items_.isEmpty(); }
    const TMyRec& at(int row) const { return items_.at(row); }
    const QList<TMyRec>& items() const { return items_; }
    QList<TMyRec> checkedItems() const;
    int checkedCount() const;
    int checkedBefore(int row) const;
    int rowOfId(const QString& id) const;  // -1 when none

    int append(const TMyRec& item);  // returns its row
    void replace(int row, const TMyRec& item);
    void removeItems(QList<int> rows);
    void clear();
    // Moves the rows (any order) as one block relative to target, keeping their list order.
    // A target among the rows moves nothing. Returns the new rows of the moved items.
    QList<int> moveItems(QList<int> rows, int target, DropPlace place);

    // List pictures by image index (4..7 pictures, 1 music).
    void setImageIcons(QList<QIcon> icons) { icons_ = std::move(icons); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    // The texts of one cell, as the list shows them.
    static QString cellText(const TMyRec& item, int column);

private:
    Kind kind_;
    QList<TMyRec> items_;
    QList<QIcon> icons_;
    QString headers_[kColumns];
};

}  // namespace album
