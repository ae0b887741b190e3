#pragma once
// The job table: the album as the stages of a making run read it, by column and row, all
// cells text. Rows grow as needed (no cap); a cell never written reads empty.
//
//  0 picture file (the edited copy when there is one), then "END"   8 music file, then "END"
//  1 transition number                                              9 music length, microseconds
//  2 transition time "%.1f" s                                      10 current profile line
//  3 display time "%.1f" s                                         11 shipped profile line
// 14 motion  15 direction (one row per checked picture)            12 songs before, microseconds
//                                                                  13 lyric style text
// Rows after an "END" row keep what an earlier run left there; readers bound themselves by the
// counts in JobTotals. Filled on the main thread before a run; read-only while it runs.

#include "album/lists/AlbumItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace album {

inline constexpr char kEndRow[] = "END";

class JobTable {
public:
    static constexpr int kColumns = 16;

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    int rowCount() const;  // rows of the longest column written

    // A picture-column cell read as a number for the renderer: a cell that is not a whole
    // number reads as 1.
    int pictureNumber(int column, int index, int picCount) const;

private:
    QList<QStringList> columns_ = QList<QStringList>(kColumns);
};

struct JobTotals {
    int PicCount = 0;
    int MusicCount = 0;
    int64_t VideoDuration = 0;  // microseconds
    int64_t AudioDuration = 0;  // microseconds
    int ImageWidth = 0, ImageHeight = 0;        // the reference picture
    int OrgImageWidth = 0, OrgImageHeight = 0;
};

// Fills columns 0-3, 14, 15 from the checked pictures (in list order) and "END"; sets PicCount,
// VideoDuration ((pictureDelayTime + transitionDelayTime) x PicCount, microseconds) and the
// reference size: the first checked picture wider than tall, else the last checked one.
int GetPictruePara(JobTable& table, const QList<TMyRec>& pictures, double pictureDelayTime,
                   double transitionDelayTime, JobTotals& totals);
// Fills columns 8, 9, 13 from the checked music items and "END"; sets MusicCount and
// AudioDuration.
int GetMusicPara(JobTable& table, const QList<TMyRec>& music, JobTotals& totals);
// Fills column 12 from PreMusicDuration of the checked music items.
void GetPreMusicsDuration(JobTable& table, const QList<TMyRec>& music);
// What clearing a list writes: "END" at row 0 of column 0 (pictures) or 8 (music).
void markListCleared(JobTable& table, bool pictures);

}  // namespace album
