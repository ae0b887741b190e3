/*
 * Round-trips the album's list files through writeListFile and readListFile: pictures with their
 * settings and the album extras, and songs with their lyrics. readListFile renumbers Ids in load
 * order, fills the pics and songs counters, reports damaged values in problems and returns extras
 * only when the last item read is a picture. Other tests write file text by hand to feed in
 * damaged values, use names made of raw bytes, make the target folder read-only, kill a writer
 * process mid-save, and run BackgroundListSave while the live list changes.
 */
#include "album/listfiles/BackgroundListSave.h"
#include "album/listfiles/ListFile.h"
#include "common/FileNameBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

using namespace album;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Truncates the file, so each case replaces the whole previous text.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

struct Folder {
    QTemporaryDir dir;
    // The Temp path is passed as the last argument of readListFile.
    QString temp = dir.filePath("Temp");
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Many fields are set away from their defaults so that a round trip that drops one of them shows.
// AddTexts has surrounding spaces, quotes and Chinese text.
TMyRec pictureItem(const QString& file, int n)
{
    TMyRec r;
    r.Text = QFileInfo(file).fileName();
    r.ImageIndex = 6;
    r.Id = QStringLiteral("Pictrues%1").arg(n);
    r.OriginalImageFileName = r.ImageFileName = file;
    r.PictureDelay = 2.5;
    r.TransitionDelay = 1.6;
    r.TransitionID = 144;
    r.PushPullLen = 3;
    r.LenDirection = 8;
    r.ImageSizeW = 1024;
    r.ImageSizeH = 768;
    r.AddTexts = QStringLiteral("  padded \"text\" 文字 ");
    r.hasAddText = true;
    r.FlipVertical = true;
    r.Rotate = 270;
    return r;
}

}  // namespace

TEST(ListFile, RoundTripThroughARestart)
{
    Folder f;
    const QString a = f.path("a.png"), b = f.path("b 图.png"), c = f.path("c.png"), song = f.path("song.mp3"),
                  lrc = f.path("song.lrc");
    for (const QString& p : {a, b, c, song, lrc})
        touch(p);
    QList<TMyRec> pictures{pictureItem(a, 7), pictureItem(b, 9), pictureItem(c, 12)};
    pictures[1].CheckState = Qt::Unchecked;
    AlbumExtras extras;
    extras.HeaderEnabled = true;
    extras.HeaderFile = f.path("header.jpg");
    extras.HeaderDuration = 5000000;
    extras.PlaySongFromHeader = true;
    extras.TrailerDuration = 3000000;
    extras.FrameImageFile = f.path("frame.png");
    extras.FrameImageEnabled = true;
    extras.BackgroundFile = f.path("bg.jpg");
    extras.BackgroundEnabled = true;

    TMyRec music;
    music.Id = "Musics4";
    music.Text = "song.mp3";
    music.ImageIndex = 1;
    music.OriginalImageFileName = music.ImageFileName = song;
    music.MusicDuration = 3LL * 3600 * 1000000 + 7;  // beyond 32 bits
    music.LrcFileName = lrc;
    // A negative lyric delay must survive the round trip.
    music.LrcDelayTime = -2500000;
    music.LrcTextProperty = "0-Arial|40|1|0|3|16777215|12810270|0|100";

    const QString picFile = f.path("lastimage.lif"), musicFile = f.path("lastMusic.lif");
    ASSERT_TRUE(writeListFile(picFile, pictures, &extras));
    ASSERT_TRUE(writeListFile(musicFile, {music}, nullptr));
    // An empty list leaves the file as it was.
    ASSERT_TRUE(writeListFile(musicFile, {}, nullptr));

    QFile raw(picFile);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    EXPECT_TRUE(text.contains("7=2.5\n"));  // C locale, shortest form
    // Extras sections come after the last item section, in the order Header, Trailer, VFrame, BG.
    const qsizetype header = text.indexOf("[Header]");
    EXPECT_GT(header, text.indexOf("[2]"));
    EXPECT_LT(header, text.indexOf("[Trailer]"));
    EXPECT_LT(text.indexOf("[Trailer]"), text.indexOf("[VFrame]"));
    EXPECT_LT(text.indexOf("[VFrame]"), text.indexOf("[BG]"));

    int pics = 0, songs = 0;
    const ListFileContents p = readListFile(picFile, pics, songs, f.temp);
    ASSERT_EQ(p.items.size(), 3);
    EXPECT_TRUE(p.problems.isEmpty()) << p.problems.join('\n').toStdString();
    EXPECT_EQ(p.items[0].item.Id, "Pictrues1");  // renumbered in load order
    EXPECT_EQ(p.items[1].item.Id, "Pictrues2");
    EXPECT_EQ(p.items[1].item.CheckState, Qt::Unchecked);
    // The unchecked state and the name with Chinese characters both survive. The saved Ids 7, 9
    // and 12 come back as 1, 2 and 3.
    EXPECT_EQ(p.items[1].item.OriginalImageFileName, b);
    const TMyRec& r = p.items[2].item;
    EXPECT_DOUBLE_EQ(r.PictureDelay, 2.5);
    EXPECT_DOUBLE_EQ(r.TransitionDelay, 1.6);
    EXPECT_EQ(r.TransitionID, 144);
    EXPECT_EQ(r.PushPullLen, 3);
    EXPECT_EQ(r.LenDirection, 8);
    EXPECT_EQ(r.AddTexts, pictures[2].AddTexts);
    EXPECT_TRUE(r.hasAddText);
    EXPECT_TRUE(r.FlipVertical);
    EXPECT_EQ(r.Rotate, 270);
    EXPECT_EQ(r.ImageSizeW, 1024);
    ASSERT_TRUE(p.extras);
    EXPECT_EQ(p.extras->HeaderDuration, 5000000);
    // AudioStartOffset was not set before writing. Reading derives −5000000 from
    // PlaySongFromHeader and the 5 s header, so the expected extras differ only in that field.
    EXPECT_EQ(p.extras->AudioStartOffset, -5000000);
    AlbumExtras expected = extras;
    expected.AudioStartOffset = -5000000;
    EXPECT_EQ(*p.extras, expected);

    const ListFileContents m = readListFile(musicFile, pics, songs, f.temp);
    ASSERT_EQ(m.items.size(), 1);
    EXPECT_TRUE(m.problems.isEmpty()) << m.problems.join('\n').toStdString();  // music has no transition
    EXPECT_EQ(m.items[0].item.Id, "Musics1");
    EXPECT_EQ(m.items[0].item.MusicDuration, music.MusicDuration);
    EXPECT_EQ(m.items[0].item.LrcDelayTime, -2500000);
    EXPECT_EQ(m.items[0].item.LrcFileName, lrc);
    EXPECT_EQ(m.items[0].item.LrcTextProperty, music.LrcTextProperty);
    EXPECT_FALSE(m.extras);
    EXPECT_EQ(pics, 3);
    EXPECT_EQ(songs, 1);
}

// A name is its bytes: Latin-1 names and names with a line break come back after a restart, with
// the texts that show them, and every value stays on its own line.
TEST(ListFile, NamesAndTextsComeBackAsTheirBytes)
{
    Folder f;
    // encodeName gives the folder as file-system bytes. onDisk then creates each file with open(2)
    // from raw bytes, so non-UTF-8 bytes reach the disk unchanged, and fileNameFromBytes maps them
    // to a QString.
    const QByteArray folder = QFile::encodeName(f.dir.path()) + '/';
    const auto onDisk = [&](const QByteArray& name) {
        const QByteArray bytes = folder + name;
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY, 0644);
        EXPECT_GE(fd, 0) << name.toStdString();
        ::close(fd);
        return common::fileNameFromBytes(bytes);
    };
    // The names carry a Latin-1 byte, a newline, a tab and a control byte. Each AddTexts holds
    // "|", "%", "&" and both kinds of line break.
    const QList<QByteArray> pictureNames = {"caf\xe9.jpg", "line1\nline2.jpg", "plain.jpg", "tab\tbell\x07.jpg"};
    QList<TMyRec> pictures;
    for (const QByteArray& name : pictureNames) {
        pictures << pictureItem(onDisk(name), int(pictures.size()) + 1);
        pictures.back().Text = common::fileNameFromBytes(name);
        pictures.back().AddTexts = QStringLiteral("|%|1&two\nlines\r\nof text");
    }
    AlbumExtras extras;
    extras.BackgroundFile = onDisk("fond \xe9t\xe9.jpg");
    extras.BackgroundEnabled = true;
    TMyRec latin, twoLines;
    latin.Id = "Musics1";
    latin.OriginalImageFileName = latin.ImageFileName = onDisk("chanson \xe9t\xe9.mp3");
    latin.LrcFileName = onDisk("chanson \xe9t\xe9.lrc");
    twoLines.Id = "Musics2";
    twoLines.OriginalImageFileName = twoLines.ImageFileName = onDisk("two\nlines.mp3");

    ASSERT_TRUE(writeListFile(f.path("lastimage.lif"), pictures, &extras));
    ASSERT_TRUE(writeListFile(f.path("lastMusic.lif"), {latin, twoLines}, nullptr));
    int pics = 0, songs = 0;
    const ListFileContents p = readListFile(f.path("lastimage.lif"), pics, songs, f.temp);
    EXPECT_TRUE(p.problems.isEmpty()) << p.problems.join('\n').toStdString();
    ASSERT_EQ(p.items.size(), pictures.size());
    for (int i = 0; i < pictures.size(); ++i) {
        // Sections are numbered from 0 in list order.
        EXPECT_EQ(p.items[i].section, QString::number(i));
        EXPECT_EQ(p.items[i].item.OriginalImageFileName, pictures[i].OriginalImageFileName) << i;
        EXPECT_EQ(p.items[i].item.ImageFileName, pictures[i].ImageFileName) << i;
        EXPECT_EQ(p.items[i].item.Text, pictures[i].Text) << i;
        EXPECT_EQ(p.items[i].item.AddTexts, pictures[i].AddTexts) << i;
    }
    ASSERT_TRUE(p.extras);
    EXPECT_EQ(p.extras->BackgroundFile, extras.BackgroundFile);
    const ListFileContents m = readListFile(f.path("lastMusic.lif"), pics, songs, f.temp);
    EXPECT_TRUE(m.problems.isEmpty()) << m.problems.join('\n').toStdString();
    ASSERT_EQ(m.items.size(), 2);
    EXPECT_EQ(m.items[0].item.ImageFileName, latin.ImageFileName);
    EXPECT_EQ(m.items[0].item.LrcFileName, latin.LrcFileName);
    EXPECT_EQ(m.items[1].item.ImageFileName, twoLines.ImageFileName);
}

// Each case writes one item with only an Id and a file, followed by the listed keys. Key 9 is the
// transition, 45 and 46 are motion and direction, 38 is rotation, and 7 and 8 are the picture and
// transition delays.
TEST(ListFile, DamagedAndOutOfRangeValuesAreCheckedBeforeUse)
{
    Folder f;
    const QString pic = f.path("p.jpg");
    touch(pic);
    struct Case {
        const char* keys;     // item keys after 3 and 5
        int transition;
        int motion;
        int direction;
        int rotate;
        bool reported;
    };
    // A transition outside 1..176 goes to the nearer end. Text that is not a number silently takes
    // the default. A motion outside its range becomes 0, a pan with side 0 gets side 1, and
    // direction 12 becomes 8. Rotation 45 becomes 0 while 180 is kept. Bad delays are replaced by
    // positive values, and damaged lines are skipped without a report.
    const Case cases[] = {
        {"9=0\n", 1, 0, 0, 0, true},
        {"9=177\n", 176, 0, 0, 0, true},
        {"9=-5\n", 1, 0, 0, 0, true},
        {"9=99999999999999\n", 176, 0, 0, 0, true},
        {"9=abc\n", 1, 0, 0, 0, false},  // not a number: the default
        {"9=12\n45=7\n46=2\n", 12, 0, 2, 0, true},
        {"45=3\n46=0\n", 1, 3, 1, 0, true},   // pan needs a side
        {"45=2\n46=12\n", 1, 2, 8, 0, true},
        {"45=-1\n46=-3\n", 1, 0, 0, 0, true},
        {"38=45\n", 1, 0, 0, 0, true},
        {"38=180\n", 1, 0, 0, 180, false},
        {"7=-1\n8=nan\n", 1, 0, 0, 0, true},
        {"this line is damaged\n=\n9=33\n", 33, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const QByteArray text = "[0]\n3=Pictrues5\n5=" + pic.toUtf8() + "\n" + c.keys;
        writeText(f.path("x.lif"), text);
        int pics = 0, songs = 0;
        const ListFileContents got = readListFile(f.path("x.lif"), pics, songs, f.temp);
        ASSERT_EQ(got.items.size(), 1) << c.keys;
        const TMyRec& r = got.items[0].item;
        EXPECT_EQ(r.TransitionID, c.transition) << c.keys;
        EXPECT_EQ(r.PushPullLen, c.motion) << c.keys;
        EXPECT_EQ(r.LenDirection, c.direction) << c.keys;
        EXPECT_EQ(r.Rotate, c.rotate) << c.keys;
        EXPECT_GT(r.PictureDelay, 0) << c.keys;
        EXPECT_GE(r.TransitionDelay, 0) << c.keys;
        EXPECT_EQ(!got.problems.isEmpty(), c.reported) << c.keys;
        EXPECT_EQ(r.ImageIndex, 4) << c.keys;  // from the file's extension
        EXPECT_TRUE(r.CheckState == Qt::Checked) << c.keys;
    }
}

// Both the lyric file and the second item's picture are gone, and exactly one problem is reported.
// The lyric name is cleared and the style is kept. The Header section is ignored because the last
// item read was music.
TEST(ListFile, GoneFilesAndExtrasOfTheWrongList)
{
    Folder f;
    const QString pic = f.path("p.png"), song = f.path("s.mp3");
    touch(pic);
    touch(song);
    const QByteArray text = "[0]\n3=Musics1\n5=" + song.toUtf8()
                            + "\n15=" + f.path("gone.lrc").toUtf8()
                            + "\n44=0-style\n[1]\n3=Pictrues3\n5=" + f.path("gone.png").toUtf8()
                            + "\n[Header]\n0=1\n7=5000000\n8=1\n";
    writeText(f.path("m.lif"), text);
    int pics = 0, songs = 0;
    const ListFileContents m = readListFile(f.path("m.lif"), pics, songs, f.temp);
    ASSERT_EQ(m.items.size(), 1);
    EXPECT_TRUE(m.items[0].item.LrcFileName.isEmpty());
    EXPECT_EQ(m.items[0].item.LrcTextProperty, "0-style");
    EXPECT_FALSE(m.extras);  // the last item read was music
    EXPECT_EQ(m.problems.size(), 1);

    // Defaults of the extras keys; an edited picture whose copy is gone is marked.
    writeText(f.path("p.lif"), "[0]\n3=Pictrues1\n5=" + pic.toUtf8() + "\n39=1\n38=90\n[Trailer]\n0=1\n");
    const ListFileContents p = readListFile(f.path("p.lif"), pics, songs, f.temp);
    ASSERT_EQ(p.items.size(), 1);
    EXPECT_TRUE(p.items[0].editedCopyMissing);
    EXPECT_EQ(p.items[0].item.ImageFileName, pic);
    ASSERT_TRUE(p.extras);
    EXPECT_TRUE(p.extras->TrailerEnabled);
    EXPECT_EQ(p.extras->TrailerDuration, 5);
    EXPECT_EQ(p.items[0].item.Id, "Pictrues1");

    // A missing file reads as nothing.
    EXPECT_TRUE(readListFile(f.path("none.lif"), pics, songs, f.temp).items.isEmpty());
}

// The first write creates locked/. The folder is then made read-only, so the second write fails
// with an error text and the one-item file stays readable. Write permission comes back before the
// checks so that QTemporaryDir can remove the folder.
TEST(ListFile, UnwritableTargetKeepsThePreviousFile)
{
    Folder f;
    const QString pic = f.path("p.png");
    touch(pic);
    const QString fn = f.path("locked/lastimage.lif");
    ASSERT_TRUE(writeListFile(fn, {pictureItem(pic, 1)}, nullptr));
    QFile::setPermissions(f.path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    const bool wrote = writeListFile(fn, {pictureItem(pic, 1), pictureItem(pic, 2)}, nullptr, &error);
    QFile::setPermissions(f.path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (::geteuid() != 0) {  // root writes anyway
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(error.isEmpty());
    }
    int pics = 0, songs = 0;
    EXPECT_GE(readListFile(fn, pics, songs, f.temp).items.size(), 1);
}

// LISTFILE_WRITER runs writeListFile in a separate process. With "stall" and 4000 items it prints
// "middle" part-way through, and it is killed once that word is read. The old three items must
// still load without problems, so the file was not changed in place.
TEST(ListFile, AWriterKilledMidSaveLeavesThePreviousList)
{
    Folder f;
    const QString pic = f.path("old.png");
    touch(pic);
    const QString fn = f.path("lastimage.lif");
    QList<TMyRec> old;
    for (int i = 0; i < 3; ++i)
        old << pictureItem(pic, i + 1);
    ASSERT_TRUE(writeListFile(fn, old, nullptr));

    // A real process writes a much longer list and is killed in the middle of it.
    QProcess writer;
    writer.start(QStringLiteral(LISTFILE_WRITER), {fn, "4000", "stall", pic});
    ASSERT_TRUE(writer.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("middle") && writer.waitForReadyRead(30000))
        said += writer.readAllStandardOutput();
    ASSERT_TRUE(said.contains("middle"));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));

    int pics = 0, songs = 0;
    const ListFileContents got = readListFile(fn, pics, songs, f.temp);
    EXPECT_EQ(got.items.size(), 3);
    EXPECT_TRUE(got.problems.isEmpty()) << got.problems.join('\n').toStdString();
    for (const ListFileItem& li : got.items)
        EXPECT_EQ(li.item.Text, "old.png");

    // The next save still replaces it whole.
    ASSERT_TRUE(writeListFile(fn, {pictureItem(pic, 1)}, nullptr));
    pics = 0;
    EXPECT_EQ(readListFile(fn, pics, songs, f.temp).items.size(), 1);
    // And a writer left alone completes.
    QProcess complete;
    complete.start(QStringLiteral(LISTFILE_WRITER), {fn, "50", "run", pic});
    ASSERT_TRUE(complete.waitForFinished(30000));
    EXPECT_EQ(complete.exitCode(), 0);
    pics = 0;
    EXPECT_EQ(readListFile(fn, pics, songs, f.temp).items.size(), 50);
}

// start keeps its own snapshot of the lists, so clearing pictures afterwards does not change what
// is written. A second start before join writes into a new second/ folder, and after join both
// saves are on disk.
TEST(BackgroundListSave, SavesSnapshotsAndJoins)
{
    Folder f;
    const QString pic = f.path("p.png"), song = f.path("s.wav");
    touch(pic);
    touch(song);
    QList<TMyRec> pictures;
    for (int i = 0; i < 300; ++i)
        pictures << pictureItem(pic, i + 1);
    TMyRec music;
    music.Id = "Musics1";
    music.OriginalImageFileName = music.ImageFileName = song;
    BackgroundListSave save;
    AlbumExtras extras;
    extras.BackgroundEnabled = true;
    save.start(pictures, {music}, extras, f.path("lastimage.lif"), f.path("lastMusic.lif"));
    // The live list changes while the save runs; the save wrote what it was given.
    pictures.clear();
    save.start({pictureItem(pic, 1)}, {music}, extras, f.path("second/lastimage.lif"), f.path("second/lastMusic.lif"));
    save.join();
    EXPECT_TRUE(save.succeeded());
    int pics = 0, songs = 0;
    EXPECT_EQ(readListFile(f.path("lastimage.lif"), pics, songs, f.temp).items.size(), 300);
    EXPECT_EQ(readListFile(f.path("second/lastimage.lif"), pics, songs, f.temp).items.size(), 1);
    EXPECT_EQ(readListFile(f.path("lastMusic.lif"), pics, songs, f.temp).items.size(), 1);
}
