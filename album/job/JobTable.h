#pragma once
// The job table: the album as the stages of a making run (and the slide-show preview) read
// it, one typed row per checked picture and per checked song, in list order. A row's fields
// keep the order of the table's columns (picture: file, transition, transition time, display
// time, motion; song: file, length, songs before, lyric style). Times are microseconds.
//
// The album profile lines (current and shipped) live in the main window's AlbumProfiles, which
// the start dialog and the encoder-settings dialog read and write.
//
// Filled on the main thread before a run; read-only while it runs (the run keeps its own copy).

#include "album/lists/AlbumItem.h"
#include "album/render/motion/Motion.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace album {

struct JobPicture {
    QString file;                // the edited copy when there is one
    int transition = kFirstTransition;  // 1..176
    int64_t transitionTime = 0;  // the picture's own, microseconds (the run uses the album-wide ones)
    int64_t displayTime = 0;     // likewise; rewritten when the length policy fits the pictures
    MotionParams motion;
};

struct JobSong {
    QString file;
    int64_t duration = 0;     // microseconds, as measured when the song was added
    int64_t preDuration = 0;  // summed length of the songs before it
    QString lyricStyle;       // LrcTextProperty
};

struct JobTable {
    QList<JobPicture> pictures;
    QList<JobSong> songs;

    // Rows addressed as index mod count, so a sequence that repeats wraps around; a picture
    // row of an empty table is a default one.
    const JobPicture& pictureAt(int index) const;
};

struct JobTotals {
    int PicCount = 0;
    int MusicCount = 0;
    int64_t VideoDuration = 0;  // microseconds
    int64_t AudioDuration = 0;  // microseconds
    int ImageWidth = 0, ImageHeight = 0;        // the reference picture
    int OrgImageWidth = 0, OrgImageHeight = 0;
};

// Fills the picture rows from the checked pictures (in list order); sets PicCount,
// VideoDuration ((pictureDelayTime + transitionDelayTime) x PicCount, microseconds) and the
// reference size: the first checked picture wider than tall, else the last checked one.
int GetPictruePara(JobTable& table, const QList<TMyRec>& pictures, double pictureDelayTime,
                   double transitionDelayTime, JobTotals& totals);
// Fills the song rows from the checked music items; sets MusicCount and AudioDuration.
int GetMusicPara(JobTable& table, const QList<TMyRec>& music, JobTotals& totals);
// Sets the songs' preDuration from PreMusicDuration of the checked music items.
void GetPreMusicsDuration(JobTable& table, const QList<TMyRec>& music);
// What clearing a list does to the table: no picture rows, or no song rows.
void markListCleared(JobTable& table, bool pictures);

}  // namespace album
