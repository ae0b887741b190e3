#include "album/job/JobTable.h"

#include <gtest/gtest.h>

using namespace album;

namespace {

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
    EXPECT_EQ(table.cell(0, 0), "/a.jpg");
    EXPECT_EQ(table.cell(0, 1), "/c.jpg");
    EXPECT_EQ(table.cell(0, 2), "/d.jpg");
    EXPECT_EQ(table.cell(0, 3), "END");
    EXPECT_EQ(table.cell(1, 0), "33");
    EXPECT_EQ(table.cell(2, 0), "1.6");
    EXPECT_EQ(table.cell(3, 0), "2.5");
    EXPECT_EQ(table.cell(14, 1), "3");
    EXPECT_EQ(table.cell(15, 1), "7");
    // The first checked landscape picture is the reference.
    EXPECT_EQ(totals.ImageWidth, 1280);
    EXPECT_EQ(totals.OrgImageHeight, 720);
    EXPECT_EQ(totals.VideoDuration, 12000000);
    EXPECT_EQ(table.pictureNumber(1, 4, totals.PicCount), 33);  // index wraps over PicCount
    table.setCell(14, 0, "x");
    EXPECT_EQ(table.pictureNumber(14, 0, totals.PicCount), 1);

    // All portrait: the last checked picture.
    GetPictruePara(table, {picture("/p.jpg", 300, 400), picture("/q.jpg", 500, 900)}, 3000000, 1000000, totals);
    EXPECT_EQ(totals.ImageWidth, 500);
    EXPECT_EQ(totals.ImageHeight, 900);
    EXPECT_EQ(table.cell(0, 2), "END");
    EXPECT_EQ(table.cell(0, 3), "END");  // rows after END keep what an earlier run left

    // Nothing checked: size 0.
    GetPictruePara(table, {picture("/p.jpg", 300, 400, false)}, 3000000, 1000000, totals);
    EXPECT_EQ(totals.PicCount, 0);
    EXPECT_EQ(totals.ImageWidth, 0);
    EXPECT_EQ(table.cell(0, 0), "END");

    QList<TMyRec> music{song("/s1.mp3", 4000000000LL), song("/s2.mp3", 5, false), song("/s3.mp3", 7000000)};
    EXPECT_EQ(GetMusicPara(table, music, totals), 2);
    EXPECT_EQ(totals.AudioDuration, 4007000000LL);
    EXPECT_EQ(table.cell(8, 1), "/s3.mp3");
    EXPECT_EQ(table.cell(9, 0), "4000000000");
    EXPECT_EQ(table.cell(13, 1), "0-Arial|40");
    EXPECT_EQ(table.cell(8, 2), "END");
    GetPreMusicsDuration(table, music);
    EXPECT_EQ(table.cell(12, 1), "3500000");

    EXPECT_EQ(GetMusicPara(table, {song("/x.mp3", 1, false)}, totals), 0);
    EXPECT_EQ(table.cell(8, 0), "END");
    EXPECT_EQ(totals.AudioDuration, 0);
}

TEST(JobTable, NoRowCap)
{
    JobTable table;
    JobTotals totals;
    QList<TMyRec> many;
    for (int i = 0; i < 500; ++i)
        many << picture("/x.jpg", 10, 10);
    EXPECT_EQ(GetPictruePara(table, many, 1, 1, totals), 500);
    EXPECT_EQ(table.cell(0, 500), "END");
    EXPECT_EQ(table.rowCount(), 501);
    markListCleared(table, true);
    markListCleared(table, false);
    EXPECT_EQ(table.cell(0, 0), "END");
    EXPECT_EQ(table.cell(8, 0), "END");
    EXPECT_EQ(table.cell(99, 0), "");
}
