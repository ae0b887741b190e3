/*
 * Turns the checked items of the picture and music lists into job rows and totals, in list order.
 * Per-item times arrive in seconds and are rounded to microseconds, while the album-wide delays
 * passed in are already microseconds. GetMusicPara must run before GetPreMusicsDuration, which
 * fills preDuration by position into the song rows it made.
 */
#include "album/job/JobTable.h"

#include <cmath>

namespace album {

namespace {

// Rounds to the nearest microsecond: 2.5 s gives 2,500,000.
int64_t secondsToMicroseconds(double seconds) { return int64_t(std::llround(seconds * 1e6)); }

}  // namespace

const JobPicture& JobTable::pictureAt(int index) const
{
    static const JobPicture none;
    const int n = int(pictures.size());
    if (n == 0)
        return none;
    // Example with 3 rows: index 4 gives row 1 and index -1 gives row 2. The second modulo brings
    // negative remainders into range.
    return pictures[((index % n) + n) % n];
}

int GetPictruePara(JobTable& table, const QList<TMyRec>& pictures, double pictureDelayTime,
                   double transitionDelayTime, JobTotals& totals)
{
    totals.ImageWidth = totals.ImageHeight = 0;
    table.pictures.clear();
    bool referenceSet = false;
    const TMyRec* last = nullptr;
    for (const TMyRec& r : pictures) {
        if (!r.checked())
            continue;
        // Example: checked sizes 600×800, 1024×768 and 1920×1080 make 1024×768 the reference, the
        // first one wider than tall.
        if (!referenceSet && r.ImageSizeW > r.ImageSizeH) {
            totals.ImageWidth = totals.OrgImageWidth = r.ImageSizeW;
            totals.ImageHeight = totals.OrgImageHeight = r.ImageSizeH;
            referenceSet = true;
        }
        JobPicture p;
        p.file = r.ImageFileName;
        p.transition = r.TransitionID;
        p.transitionTime = secondsToMicroseconds(r.TransitionDelay);
        p.displayTime = secondsToMicroseconds(r.PictureDelay);
        p.motion.PushPullLen = r.PushPullLen;
        p.motion.LenDirection = r.LenDirection;
        table.pictures << p;
        last = &r;
    }
    // Without a landscape picture the last checked one is used. With none checked, the sizes stay
    // 0 and the Org sizes are not touched.
    if (last && !referenceSet) {
        totals.ImageWidth = totals.OrgImageWidth = last->ImageSizeW;
        totals.ImageHeight = totals.OrgImageHeight = last->ImageSizeH;
    }
    const int count = int(table.pictures.size());
    totals.PicCount = count;
    // The delays here are microseconds already; the sum times the count is truncated.
    totals.VideoDuration = int64_t(std::trunc((pictureDelayTime + transitionDelayTime) * count));
    return count;
}

int GetMusicPara(JobTable& table, const QList<TMyRec>& music, JobTotals& totals)
{
    totals.AudioDuration = 0;
    table.songs.clear();
    for (const TMyRec& r : music) {
        if (!r.checked())
            continue;
        totals.AudioDuration += r.MusicDuration;
        JobSong s;
        s.file = r.ImageFileName;
        s.duration = r.MusicDuration;
        s.lyricStyle = r.LrcTextProperty;
        table.songs << s;
    }
    totals.MusicCount = int(table.songs.size());
    return totals.MusicCount;
}

void GetPreMusicsDuration(JobTable& table, const QList<TMyRec>& music)
{
    // row counts only checked items, just as GetMusicPara does, so both calls must get the same
    // list. Checked items beyond the existing song rows are ignored.
    int row = 0;
    for (const TMyRec& r : music)
        if (r.checked() && row < table.songs.size())
            table.songs[row++].preDuration = r.PreMusicDuration;
}

void markListCleared(JobTable& table, bool pictures)
{
    if (pictures)
        table.pictures.clear();
    else
        table.songs.clear();
}

}  // namespace album
