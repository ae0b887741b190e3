#include "album/job/JobTable.h"

#include <cmath>

namespace album {

QString JobTable::cell(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= columns_[column].size())
        return {};
    return columns_[column][row];
}

void JobTable::setCell(int column, int row, const QString& text)
{
    if (column < 0 || column >= kColumns || row < 0)
        return;
    QStringList& c = columns_[column];
    while (c.size() <= row)
        c.append(QString());
    c[row] = text;
}

int JobTable::rowCount() const
{
    qsizetype rows = 0;
    for (const QStringList& c : columns_)
        rows = std::max(rows, c.size());
    return int(rows);
}

int JobTable::pictureNumber(int column, int index, int picCount) const
{
    if (picCount <= 0)
        return 1;
    bool ok = false;
    const int v = cell(column, ((index % picCount) + picCount) % picCount).toInt(&ok);
    return ok ? v : 1;
}

int GetPictruePara(JobTable& table, const QList<TMyRec>& pictures, double pictureDelayTime,
                   double transitionDelayTime, JobTotals& totals)
{
    totals.ImageWidth = totals.ImageHeight = 0;
    int row = 0;
    bool referenceSet = false;
    const TMyRec* last = nullptr;
    for (const TMyRec& r : pictures) {
        if (!r.checked())
            continue;
        if (!referenceSet && r.ImageSizeW > r.ImageSizeH) {
            totals.ImageWidth = totals.OrgImageWidth = r.ImageSizeW;
            totals.ImageHeight = totals.OrgImageHeight = r.ImageSizeH;
            referenceSet = true;
        }
        table.setCell(0, row, r.ImageFileName);
        table.setCell(1, row, QString::number(r.TransitionID));
        table.setCell(2, row, QString::number(r.TransitionDelay, 'f', 1));
        table.setCell(3, row, QString::number(r.PictureDelay, 'f', 1));
        table.setCell(14, row, QString::number(int(r.PushPullLen)));
        table.setCell(15, row, QString::number(int(r.LenDirection)));
        last = &r;
        ++row;
    }
    table.setCell(0, row, QLatin1String(kEndRow));
    if (last && !referenceSet) {
        totals.ImageWidth = totals.OrgImageWidth = last->ImageSizeW;
        totals.ImageHeight = totals.OrgImageHeight = last->ImageSizeH;
    }
    totals.PicCount = row;
    totals.VideoDuration = int64_t(std::trunc((pictureDelayTime + transitionDelayTime) * row));
    return row;
}

int GetMusicPara(JobTable& table, const QList<TMyRec>& music, JobTotals& totals)
{
    totals.AudioDuration = 0;
    int row = 0;
    for (const TMyRec& r : music) {
        if (!r.checked())
            continue;
        totals.AudioDuration += r.MusicDuration;
        table.setCell(8, row, r.ImageFileName);
        table.setCell(9, row, QString::number(r.MusicDuration));
        table.setCell(13, row, r.LrcTextProperty);
        ++row;
    }
    table.setCell(8, row, QLatin1String(kEndRow));
    totals.MusicCount = row;
    return row;
}

void GetPreMusicsDuration(JobTable& table, const QList<TMyRec>& music)
{
    int row = 0;
    for (const TMyRec& r : music)
        if (r.checked())
            table.setCell(12, row++, QString::number(r.PreMusicDuration));
}

void markListCleared(JobTable& table, bool pictures)
{
    table.setCell(pictures ? 0 : 8, 0, QLatin1String(kEndRow));
}

}  // namespace album
