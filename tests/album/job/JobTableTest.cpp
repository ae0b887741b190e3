/*
 * Fills a JobTable from list rows and checks the totals. GetPictruePara keeps only checked
 * pictures, in order, turns their delays from seconds into microseconds and picks the reference
 * size. GetMusicPara does the same for songs and adds up their lengths, and GetPreMusicsDuration
 * fills each song's pre-duration afterwards. Each fill replaces the rows of the previous one, and
 * markListCleared empties one side only.
 */
#include "album/job/JobTable.h"

#include <gtest/gtest.h>

using namespace album;

namespace {

// Every helper picture has the same transition, delays and motion, so the tests vary only the
// file, the size and the check state.
TMyRec picture(const char* file, int w, int h, bool checked = true)
{
    TMyRec r;
    r.Id = "Pictrues1";
    r.ImageFileName = QString::fromLatin1(file);
    r.ImageSizeW = w;
    r.ImageSizeH = h;
    r.TransitionID = 33;
    r.TransitionDelay = 1.6;
    r.PictureDelay = 2.5;
    r.PushPullLen = 3;
    r.LenDirection = 7;
    r.CheckState = checked ? Qt::Checked : Qt::Unchecked;
    return r;
}

TMyRec song(const char* file, int64_t length, bool checked = true)
{
    TMyRec r;
    r.Id = "Musics1";
    r.ImageFileName = QString::fromLatin1(file);
    r.MusicDuration = length;
    // Half the length: 7000000 later shows up as preDuration 3500000.
    r.PreMusicDuration = length / 2;
    r.LrcTextProperty = "0-Arial|40";
    r.CheckState = checked ? Qt::Checked : Qt::Unchecked;
    return r;
}

}  // namespace

TEST(JobTable, SmallAlbum)
{
    JobTable table;
    JobTotals totals;
    const QList<TMyRec> pictures{picture("/a.jpg", 600, 800), picture("/b.jpg", 1024, 768, false),
                                 picture("/c.jpg", 1280, 720), picture("/d.jpg", 640, 480)};
    EXPECT_EQ(GetPictruePara(table, pictures, 3000000, 1000000, totals), 3);
    EXPECT_EQ(totals.PicCount, 3);
    ASSERT_EQ(table.pictures.size(), 3);
    EXPECT_EQ(table.pictures[0].file, "/a.jpg");
    EXPECT_EQ(table.pictures[1].file, "/c.jpg");
    EXPECT_EQ(table.pictures[2].file, "/d.jpg");
    EXPECT_EQ(table.pictures[0].transition, 33);
    EXPECT_EQ(table.pictures[0].transitionTime, 1600000);
    EXPECT_EQ(table.pictures[0].displayTime, 2500000);
    EXPECT_EQ(table.pictures[1].motion.PushPullLen, 3);
    EXPECT_EQ(table.pictures[1].motion.LenDirection, 7);
    // The first checked landscape picture is the reference.
    EXPECT_EQ(totals.ImageWidth, 1280);
    EXPECT_EQ(totals.OrgImageHeight, 720);
    // VideoDuration uses the delays passed in, not each row's own: 3 checked × (3000000 + 1000000)
    // µs = 12000000.
    EXPECT_EQ(totals.VideoDuration, 12000000);
    // pictureAt takes the index modulo PicCount, including negative indexes: 4 gives row 1 and −1
    // gives row 2.
    EXPECT_EQ(table.pictureAt(4).file, "/c.jpg");  // index wraps over PicCount
    EXPECT_EQ(table.pictureAt(-1).file, "/d.jpg");

    // All portrait: the last checked picture; the rows of an earlier fill are gone.
    GetPictruePara(table, {picture("/p.jpg", 300, 400), picture("/q.jpg", 500, 900)}, 3000000, 1000000, totals);
    EXPECT_EQ(totals.ImageWidth, 500);
    EXPECT_EQ(totals.ImageHeight, 900);
    EXPECT_EQ(table.pictures.size(), 2);

    // Nothing checked: size 0, and a wrapped row is a default one.
    GetPictruePara(table, {picture("/p.jpg", 300, 400, false)}, 3000000, 1000000, totals);
    EXPECT_EQ(totals.PicCount, 0);
    EXPECT_EQ(totals.ImageWidth, 0);
    EXPECT_TRUE(table.pictures.isEmpty());
    // With no rows, pictureAt returns a default row whose transition is kFirstTransition.
    EXPECT_EQ(table.pictureAt(3).transition, kFirstTransition);

    // 4000000000 µs does not fit a signed 32-bit int, so the sum of 4007000000 tests 64-bit
    // totals. The unchecked song is skipped.
    QList<TMyRec> music{song("/s1.mp3", 4000000000LL), song("/s2.mp3", 5, false), song("/s3.mp3", 7000000)};
    EXPECT_EQ(GetMusicPara(table, music, totals), 2);
    EXPECT_EQ(totals.AudioDuration, 4007000000LL);
    ASSERT_EQ(table.songs.size(), 2);
    EXPECT_EQ(table.songs[1].file, "/s3.mp3");
    EXPECT_EQ(table.songs[0].duration, 4000000000LL);
    EXPECT_EQ(table.songs[1].lyricStyle, "0-Arial|40");
    GetPreMusicsDuration(table, music);
    EXPECT_EQ(table.songs[1].preDuration, 3500000);

    // With no checked song, the rows and AudioDuration are reset instead of being kept from the
    // last fill.
    EXPECT_EQ(GetMusicPara(table, {song("/x.mp3", 1, false)}, totals), 0);
    EXPECT_TRUE(table.songs.isEmpty());
    EXPECT_EQ(totals.AudioDuration, 0);
}

// All 500 rows are kept. markListCleared(true) clears only the pictures, and false clears only the
// songs.
TEST(JobTable, NoRowCapAndClearing)
{
    JobTable table;
    JobTotals totals;
    QList<TMyRec> many;
    for (int i = 0; i < 500; ++i)
        many << picture("/x.jpg", 10, 10);
    EXPECT_EQ(GetPictruePara(table, many, 1, 1, totals), 500);
    EXPECT_EQ(table.pictures.size(), 500);
    GetMusicPara(table, {song("/s.mp3", 1)}, totals);
    markListCleared(table, true);
    EXPECT_TRUE(table.pictures.isEmpty());
    EXPECT_EQ(table.songs.size(), 1);
    markListCleared(table, false);
    EXPECT_TRUE(table.songs.isEmpty());
}
