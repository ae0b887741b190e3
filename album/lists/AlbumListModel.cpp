/*
 * Holds one album list, pictures or music, as a table model for Qt views, and builds the records
 * added to it. makePictureItem and makeMusicItem copy the wanted fields of a prepared record and
 * number its Id from a caller's counter. The model then appends, replaces, removes, reorders and
 * checks items, emitting the row, data or reset signals that views need. Cell text depends on
 * whether an item's Id marks it as a picture or as music.
 */
#include "album/lists/AlbumListModel.h"

#include "album/lists/DurationText.h"
#include "album/render/effects/Effect.h"

#include <QFileInfo>
#include <algorithm>

namespace album {

// Only the file, size and format fields are copied; the rest start from TMyRec's defaults before
// the preset is applied. The counter goes up first, e.g. idCount 4 and Id Pictrues give Pictrues5.
TMyRec makePictureItem(const TMyRec& prepared, int& idCount, TemplateDraws& draws, int templateTag, int position)
{
    TMyRec item;
    item.Text = prepared.Text;
    item.ImageIndex = prepared.ImageIndex;
    item.OriginalImageFileName = prepared.OriginalImageFileName;
    item.ImageFileName = prepared.ImageFileName;
    item.ImageSizeW = prepared.ImageSizeW;
    item.ImageSizeH = prepared.ImageSizeH;
    item.ImageFormat = prepared.ImageFormat;
    ++idCount;
    item.Id = prepared.Id + QString::number(idCount);
    draws.applyPreset(item, templateTag, position);
    // Set after the preset so a new picture always starts checked, whatever the preset holds.
    item.CheckState = Qt::Checked;
    return item;
}

TMyRec makeMusicItem(const TMyRec& prepared, int& idCount)
{
    TMyRec item;
    item.Text = prepared.Text;
    item.ImageIndex = prepared.ImageIndex;
    item.OriginalImageFileName = prepared.OriginalImageFileName;
    item.ImageFileName = prepared.ImageFileName;
    item.MusicDuration = prepared.MusicDuration;
    item.MusicFormat = prepared.MusicFormat;
    item.MusicFileSize = prepared.MusicFileSize;
    item.MusicFileTime = prepared.MusicFileTime;
    item.LrcFileName = prepared.LrcFileName;
    item.LrcTextProperty = prepared.LrcTextProperty;
    ++idCount;
    item.Id = prepared.Id + QString::number(idCount);
    // Music gets the same display and transition times that the list reader uses as defaults.
    item.PictureDelay = 2.0;
    item.TransitionDelay = 1.0;
    item.CheckState = Qt::Checked;
    return item;
}

QString lyricStyleText(const LyricStyleSettings& s)
{
    // The style is packed as '0-' followed by nine fields separated by '|', with the colours as
    // 64-bit integers and direction and alpha as ints.
    return QStringLiteral("0-%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(s.Name)
        .arg(s.Size)
        .arg(s.Style)
        .arg(s.Position)
        .arg(s.Shadow)
        .arg(qint64(s.fColor))
        .arg(qint64(s.tColor))
        .arg(int(s.Direction))
        .arg(int(s.AlphaValue));
}

AlbumListModel::AlbumListModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {}

QList<TMyRec> AlbumListModel::checkedItems() const
{
    QList<TMyRec> out;
    for (const TMyRec& r : items_)
        if (r.checked())
            out << r;
    return out;
}

int AlbumListModel::checkedCount() const
{
    return int(std::count_if(items_.begin(), items_.end(), [](const TMyRec& r) { return r.checked(); }));
}

int AlbumListModel::checkedBefore(int row) const
{
    // Rows are clamped, so -3 counts nothing and a row past the end counts every checked item.
    row = std::clamp(row, 0, count());
    return int(std::count_if(items_.begin(), items_.begin() + row, [](const TMyRec& r) { return r.checked(); }));
}

int AlbumListModel::rowOfId(const QString& id) const
{
    // Returns the first row with that Id, or -1 when no row has it.
    for (int i = 0; i < count(); ++i)
        if (items_[i].Id == id)
            return i;
    return -1;
}

int AlbumListModel::append(const TMyRec& item)
{
    const int row = count();
    // The new row is the old count, which is also the value returned.
    beginInsertRows({}, row, row);
    items_.append(item);
    endInsertRows();
    return row;
}

void AlbumListModel::replace(int row, const TMyRec& item)
{
    // An out-of-range row is ignored silently; otherwise every column of the row is announced as
    // changed.
    if (row < 0 || row >= count())
        return;
    items_[row] = item;
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void AlbumListModel::removeItems(QList<int> rows)
{
    // Removing from the highest row down keeps the lower rows' indexes valid. Duplicates are
    // dropped after sorting and out-of-range rows are skipped, e.g. {1, 3, 3} removes row 3 and
    // then row 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= count())
            continue;
        beginRemoveRows({}, row, row);
        items_.removeAt(row);
        endRemoveRows();
    }
}

void AlbumListModel::clear()
{
    beginResetModel();
    items_.clear();
    endResetModel();
}

QList<int> AlbumListModel::moveItems(QList<int> rows, int target, DropPlace place)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= count(); }), rows.end());
    // Nothing moves, and an empty list is returned, when no valid row remains, the target is out
    // of range, or the target is itself being moved.
    if (rows.isEmpty() || target < 0 || target >= count() || rows.contains(target))
        return {};
    bool after = place == DropPlace::Below;
    // Dropped onto an item, rows land after it when it lies at or past the first moved row, and
    // before it otherwise.
    if (place == DropPlace::OnItem)
        after = target >= rows.first();
    // One model reset covers the whole rearrangement, so views lose their selection; the returned
    // rows tell the caller where the moved items now are.
    beginResetModel();
    QList<TMyRec> moved;
    for (int r : rows)
        moved << items_[r];
    // The target is found again by Id after removal because removing rows above it shifts its
    // index; the search takes the first row with that Id.
    const QString targetId = items_[target].Id;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        items_.removeAt(*it);
    // E.g. items A B C D E, rows {1, 2} and target 4 Below: removal leaves A D E, E is found at 2,
    // after makes it 3, and B and C go in at rows 3 and 4, which are returned.
    int at = 0;
    while (at < count() && items_[at].Id != targetId)
        ++at;
    if (after)
        ++at;
    QList<int> placed;
    for (int i = 0; i < moved.size(); ++i) {
        items_.insert(at + i, moved[i]);
        placed << at + i;
    }
    endResetModel();
    return placed;
}

int AlbumListModel::rowCount(const QModelIndex& parent) const
{
    // Any valid parent has no rows or columns, since the list is flat.
    return parent.isValid() ? 0 : count();
}

int AlbumListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QString AlbumListModel::cellText(const TMyRec& r, int column)
{
    if (r.isPicture()) {
        switch (column) {
        case 0:
            return r.Text;
        case 1:
            return QFileInfo(r.OriginalImageFileName).suffix().toUpper();
        case 2:
            return QStringLiteral("%1 x %2").arg(r.ImageSizeW).arg(r.ImageSizeH);
        // The transition shows as a three-digit zero-padded number and its effect name, e.g. 7
        // gives '007 - ' plus the name. The effects table is indexed only for IDs within 1..176,
        // and the name is empty otherwise.
        case 3: {
            const bool known = r.TransitionID >= kFirstTransition && r.TransitionID <= kLastTransition;
            const QString name = known ? effects::Effects()[r.TransitionID].Name : QString();
            return QStringLiteral("%1 - %2").arg(r.TransitionID, 3, 10, QLatin1Char('0')).arg(name);
        }
        default:
            return {};
        }
    }
    if (r.isMusic()) {
        switch (column) {
        case 0:
            return r.Text;
        case 1:
            return musicFormatLabel(r.MusicFormat);
        case 2:
            return FormatDuration(0, r.MusicDuration);
        case 3:
            return fileNameOnly(r.LrcFileName);
        default:
            return {};
        }
    }
    // Items whose Id marks neither kind show blank cells.
    return {};
}

QVariant AlbumListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const TMyRec& r = items_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(r, index.column());
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(int(r.CheckState)) : QVariant();
    case Qt::DecorationRole:
        // The icon is taken from icons_ at the item's ImageIndex, e.g. 1 for music or 4..7 for
        // pictures, only when that index lies within the icons held.
        if (index.column() == 0 && r.ImageIndex >= 0 && r.ImageIndex < icons_.size())
            return icons_[r.ImageIndex];
        return {};
    case Qt::ToolTipRole:
        // The transition column of the picture list explains itself.
        if (kind_ == Kind::Pictures && index.column() == 1)
            return QStringLiteral("过渡效果");
        return {};
    case ImageIndexRole:
        return r.ImageIndex;
    default:
        return {};
    }
}

bool AlbumListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check box of column 0 can be edited through the model.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= count())
        return false;
    // Anything other than Checked, including partially checked, is stored as Unchecked.
    items_[index.row()].CheckState = value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags AlbumListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space outside any item, so drops there are accepted too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
                      | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant AlbumListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool AlbumListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // The display and edit roles both set the same stored header text; other orientations, roles
    // or sections are refused.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 || section >= kColumns)
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QString musicFormatLabel(const QString& musicFormat)
{
    // The codec is the text before the first parenthesis; no parenthesis, or one at the very
    // start, gives an empty label.
    const qsizetype paren = musicFormat.indexOf(QLatin1Char('('));
    if (paren <= 0)
        return {};
    const QString codec = musicFormat.left(paren).trimmed().toLower();
    // Codec families fold into one label, e.g. 'pcm_s16le (...)' gives PCM and 'wmav2 (...)' gives
    // WMA. Any other codec is shown in upper case, e.g. 'aac (LC)' gives AAC.
    if (codec.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    if (codec.startsWith(QLatin1String("adpcm_")))
        return QStringLiteral("ADPCM");
    if (codec.startsWith(QLatin1String("wma")))
        return QStringLiteral("WMA");
    return codec.toUpper();
}

}  // namespace album
