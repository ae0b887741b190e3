/*
 * Tests the start dialog's rules as plain functions, with no widgets. It covers proposing a free
 * output name, adding or removing the extension, legal names, and the checks made when the name
 * box loses focus and when OK is pressed. It also covers the duration totals that choose a
 * length-policy group, the policy tag, whether a run may start, and the output folder. Messages
 * are compared with albumText entries, except where a test expects literal wording.
 */
#include "album/dialogs/start/StartRules.h"
#include "album/lists/DurationText.h"
#include "album/render/texts/AlbumTexts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace album;

namespace {

// Makes a one-byte file so that the name is in use.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Looks up a message in the Selectfrm group of the album texts.
QString selectText(const char* key)
{
    return albumText(QStringLiteral("Selectfrm"), QLatin1String(key));
}

}  // namespace

// GetOutputFile tries "My Video Album" plus the extension, then adds 1, 2, … and returns the first
// free name. With the bare name and 1 taken it returns 2. Any directory entry counts as taken, and
// each extension is checked on its own, so .avi still gets the bare name.
TEST(StartRules, ProposedNamesSkipEveryNameInUse)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    EXPECT_EQ(GetOutputFile(folder, QStringLiteral(".mp4")), QStringLiteral("My Video Album.mp4"));
    touch(folder + QStringLiteral("My Video Album.mp4"));
    touch(folder + QStringLiteral("My Video Album1.mp4"));
    EXPECT_EQ(GetOutputFile(folder, QStringLiteral(".mp4")), QStringLiteral("My Video Album2.mp4"));
    // A folder or a dangling link under a name takes that name too.
    QDir(folder).mkdir(QStringLiteral("My Video Album2.mp4"));
    QFile::link(folder + QStringLiteral("gone"), folder + QStringLiteral("My Video Album3.mp4"));
    EXPECT_EQ(GetOutputFile(folder, QStringLiteral(".mp4")), QStringLiteral("My Video Album4.mp4"));
    EXPECT_EQ(GetOutputFile(folder, QStringLiteral(".avi")), QStringLiteral("My Video Album.avi"));
}

// Only a trailing ext, compared without regard to case, is removed or kept. ".mp4" in the middle
// of a name or ".mp4v" counts as part of the name. ".mp4" on its own is left unchanged both ways.
TEST(StartRules, OnlyAFinalExtensionIsTakenOffOrAdded)
{
    struct Case {
        const char* text;
        const char* bare;
        const char* withExt;
    } const cases[] = {
        {"clip.mp4", "clip", "clip.mp4"},
        {"clip.MP4", "clip", "clip.MP4"},
        {"clip", "clip", "clip.mp4"},
        {"my.mp4.holiday", "my.mp4.holiday", "my.mp4.holiday.mp4"},
        {"a.mp4.mp4", "a.mp4", "a.mp4.mp4"},
        {"clip.mp4v", "clip.mp4v", "clip.mp4v.mp4"},
        {".mp4", ".mp4", ".mp4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bareOutputName(QString::fromUtf8(c.text), QStringLiteral(".mp4")), QString::fromUtf8(c.bare)) << c.text;
        EXPECT_EQ(withOutputExt(QString::fromUtf8(c.text), QStringLiteral(".mp4")), QString::fromUtf8(c.withExt))
            << c.text;
    }
}

// Path separators, characters reserved on Windows, control characters, ".", ".." and a blank name
// are refused. A leading "-" and non-Latin text are allowed. Up to 255 characters are accepted and
// 256 are refused.
TEST(StartRules, LegalNames)
{
    for (const char* good : {"My Video Album", "相册 2026", "a.b", "-x"})
        EXPECT_TRUE(legalOutputName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"a/b", "a\\b", "a|b", "a<b", "a>b", "a?b", "a:b", "a*b", "a\"b", "a\nb", "a\tb", "..", " ",
                            "."})
        EXPECT_FALSE(legalOutputName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(legalOutputName(QString(255, QLatin1Char('a'))));
    EXPECT_FALSE(legalOutputName(QString(256, QLatin1Char('a'))));
}

// checkNameOnLeave says what to put back in the box and whether to warn. A free legal name gets
// ext added. A blank name gets a proposal, here 1 because the bare default name is taken. An
// illegal name restores the previous text with IllegalFN. A taken name stays as typed and gets an
// exists warning.
TEST(StartRules, LeavingTheNameBox)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString ext = QStringLiteral(".mp4");
    touch(folder + QStringLiteral("taken.mp4"));
    touch(folder + QStringLiteral("My Video Album.mp4"));

    NameLeave r = checkNameOnLeave(QStringLiteral("holiday"), ext, folder, QStringLiteral("prev.mp4"), false);
    EXPECT_EQ(r.action, NameLeave::Accept);
    EXPECT_EQ(r.boxText, QStringLiteral("holiday.mp4"));

    r = checkNameOnLeave(QStringLiteral("holiday.mp4"), ext, folder, QStringLiteral("prev.mp4"), false);
    EXPECT_EQ(r.boxText, QStringLiteral("holiday.mp4"));

    r = checkNameOnLeave(QStringLiteral("  "), ext, folder, QStringLiteral("prev.mp4"), false);
    EXPECT_EQ(r.action, NameLeave::Propose);
    EXPECT_EQ(r.boxText, QStringLiteral("My Video Album1.mp4"));

    r = checkNameOnLeave(QStringLiteral("a:b"), ext, folder, QStringLiteral("prev.mp4"), false);
    EXPECT_EQ(r.action, NameLeave::Illegal);
    EXPECT_EQ(r.boxText, QStringLiteral("prev.mp4"));
    EXPECT_EQ(r.message, selectText("IllegalFN"));

    r = checkNameOnLeave(QStringLiteral("taken"), ext, folder, QStringLiteral("prev.mp4"), false);
    EXPECT_EQ(r.action, NameLeave::Exists);
    EXPECT_EQ(r.boxText, QStringLiteral("taken"));
    // The wording is compared exactly, including the spaces inside the quotes and before the
    // comma.
    EXPECT_EQ(r.message, QStringLiteral("File \" taken.mp4 \" already exists , you need to rename !"));

    // Leaving towards Cancel proposes a fresh name instead of warning.
    r = checkNameOnLeave(QStringLiteral("taken"), ext, folder, QStringLiteral("prev.mp4"), true);
    EXPECT_EQ(r.action, NameLeave::Propose);
    EXPECT_EQ(r.boxText, QStringLiteral("My Video Album1.mp4"));
}

// checkNameOnOk runs the checks again. An empty name takes the default, an illegal one is refused,
// and an existing regular file asks before overwriting. Any name that is one of sources, or leads
// to one through a symlink, is refused, and so is anything that is not a regular file.
TEST(StartRules, OkChecksTheNameAgain)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString ext = QStringLiteral(".mp4");
    touch(folder + QStringLiteral("old.mp4"));
    touch(folder + QStringLiteral("song.mp4"));
    QDir(folder).mkdir(QStringLiteral("folder.mp4"));
    QDir(folder).mkdir(QStringLiteral("elsewhere"));
    touch(folder + QStringLiteral("elsewhere/picture.mp4"));
    // link.mp4 points into elsewhere/, so the link must be resolved before it is seen to be a
    // source.
    QFile::link(folder + QStringLiteral("elsewhere/picture.mp4"), folder + QStringLiteral("link.mp4"));
    const QStringList sources{folder + QStringLiteral("song.mp4"), folder + QStringLiteral("elsewhere/picture.mp4")};

    NameOk r = checkNameOnOk(QStringLiteral("new"), ext, folder, sources);
    EXPECT_EQ(r.action, NameOk::Accept);
    EXPECT_EQ(r.fileName, QStringLiteral("new.mp4"));

    // The default name is free in this folder, so an empty box is accepted as "My Video
    // Album.mp4".
    r = checkNameOnOk(QString(), ext, folder, sources);
    EXPECT_EQ(r.action, NameOk::Accept);
    EXPECT_EQ(r.fileName, QStringLiteral("My Video Album.mp4"));

    r = checkNameOnOk(QStringLiteral("a*b"), ext, folder, sources);
    EXPECT_EQ(r.action, NameOk::Refuse);
    EXPECT_EQ(r.message, selectText("IllegalFN"));

    r = checkNameOnOk(QStringLiteral("old.mp4"), ext, folder, sources);
    EXPECT_EQ(r.action, NameOk::AskOverwrite);
    EXPECT_EQ(r.fileName, QStringLiteral("old.mp4"));
    EXPECT_TRUE(r.message.contains(QStringLiteral("old.mp4")));

    // Never over one of the album's own files, also not through a link to it.
    for (const char* name : {"song", "link"}) {
        r = checkNameOnOk(QString::fromUtf8(name), ext, folder, sources);
        EXPECT_EQ(r.action, NameOk::Refuse) << name;
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(name) + ext)) << name;
    }
    // Only a regular file is replaced.
    r = checkNameOnOk(QStringLiteral("folder"), ext, folder, sources);
    EXPECT_EQ(r.action, NameOk::Refuse);
}

// startTotals takes the picture and transition times in seconds, the picture and song counts, and
// the music length in µs. 12 × (2.0 + 1.0) s gives 36 s of video. That is 6 s longer than 30 s of
// music, so the group is PicFirst and ImageMusic1 shows 6 s.
TEST(StartRules, TotalsChooseThePolicyGroup)
{
    // 12 pictures at 2.0 s with 1.0 s transitions against 30 s of music.
    StartTotals t = startTotals(2.0, 1.0, 12, 3, 30000000);
    EXPECT_EQ(t.VideoDuration, 36000000);
    EXPECT_EQ(t.group, PolicyGroup::PicFirst);
    EXPECT_EQ(t.imageMusic, selectText("ImageMusic1") + QStringLiteral(" : ") + FormatDuration(1, 6000000));
    EXPECT_TRUE(t.imageMusic.contains(QStringLiteral("longer"))) << t.imageMusic.toStdString();
    EXPECT_EQ(t.imageTotal, QStringLiteral("The display time of all images : %1 ( 12 files )").arg(FormatDuration(1, 36000000)));
    EXPECT_EQ(t.musicTotal, QStringLiteral("Music total duration : %1 ( 3 files )").arg(FormatDuration(1, 30000000)));

    // Equal lengths of 36 s go to MusicFirst with a zero difference.
    t = startTotals(2.0, 1.0, 12, 1, 36000000);
    EXPECT_EQ(t.group, PolicyGroup::MusicFirst);
    EXPECT_EQ(t.imageMusic, selectText("ImageMusic") + QStringLiteral(" : ") + FormatDuration(1, 0));

    // 38 s of songs of which 4 s play under the header: the pictures get 34 s, as in the video.
    AlbumExtras x;
    x.HeaderEnabled = x.PlaySongFromHeader = true;
    x.HeaderDuration = 4000000;
    x.AudioStartOffset = -x.HeaderDuration;
    // Without a timeline, 38 s of music outlasts 36 s of pictures. With the header timeline the
    // pictures are compared with 38 − 4 = 34 s and lead by 2 s, while musicTotal still shows all
    // 38 s.
    EXPECT_EQ(startTotals(2.0, 1.0, 12, 1, 38000000).group, PolicyGroup::MusicFirst);
    t = startTotals(2.0, 1.0, 12, 1, 38000000, albumTimeLine(x));
    EXPECT_EQ(t.group, PolicyGroup::PicFirst);
    EXPECT_EQ(t.imageMusic, selectText("ImageMusic1") + QStringLiteral(" : ") + FormatDuration(1, 2000000));
    EXPECT_EQ(t.musicTotal, QStringLiteral("Music total duration : %1 ( 1 files )").arg(FormatDuration(1, 38000000)));

    // With no songs the group is None, NoMusic is shown and there is no comparison line.
    t = startTotals(2.0, 1.0, 12, 0, 0);
    EXPECT_EQ(t.group, PolicyGroup::None);
    EXPECT_EQ(t.musicTotal, selectText("NoMusic"));
    EXPECT_TRUE(t.imageMusic.isEmpty());

    // 3 × (0.2 + 0.2) s = 1.2 s = 1200000 µs, and no pictures give 0.
    EXPECT_EQ(albumVideoDuration(0.2, 0.2, 3), 1200000);
    EXPECT_EQ(albumVideoDuration(3.0, 1.0, 0), 0);
}

// When picFirst is true only the pic array decides: its first, third and fourth entries give 1, 3
// and 4, and none checked gives 8. When picFirst is false, the second and third music entries give
// 6 and 7, and nothing checked gives 8.
TEST(StartRules, PolicyTagFromTheShownGroup)
{
    struct Case {
        bool picFirst;
        std::array<bool, 4> pic;
        std::array<bool, 3> music;
        int tag;
    } const cases[] = {
        {true, {true, false, false, false}, {false, true, false}, 1},
        {true, {false, false, true, false}, {true, false, false}, 3},
        {true, {false, false, false, true}, {false, false, false}, 4},
        {true, {false, false, false, false}, {true, false, false}, 8},
        {false, {true, false, false, false}, {false, true, false}, 6},
        {false, {true, false, false, false}, {false, false, true}, 7},
        {false, {false, false, false, false}, {false, false, false}, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lengthPolicyTag(c.picFirst, c.pic, c.music), c.tag);
}

// A count of zero checked pictures is refused with the NoCheckedImage text from the Dialog group.
TEST(StartRules, ARunNeedsACheckedPicture)
{
    EXPECT_TRUE(checkStartable(0).refused);
    EXPECT_EQ(checkStartable(0).message, albumText(QStringLiteral("Dialog"), QStringLiteral("NoCheckedImage")));
    EXPECT_FALSE(checkStartable(1).refused);
}

// An absolute path is cleaned and ends in one slash, so "/data//x/../out" becomes "/data/out/". An
// empty, relative or Windows-style path returns the fallback unchanged.
TEST(StartRules, TheOutputFolderIsAbsoluteAndEndsWithASlash)
{
    const QString fallback = QStringLiteral("/home/u/Videos/Album/");
    EXPECT_EQ(outputFolder(QStringLiteral("/data/out"), fallback), QStringLiteral("/data/out/"));
    EXPECT_EQ(outputFolder(QStringLiteral("/data/out/"), fallback), QStringLiteral("/data/out/"));
    EXPECT_EQ(outputFolder(QStringLiteral("/data//x/../out"), fallback), QStringLiteral("/data/out/"));
    EXPECT_EQ(outputFolder(QString(), fallback), fallback);
    EXPECT_EQ(outputFolder(QStringLiteral("videos"), fallback), fallback);
    EXPECT_EQ(outputFolder(QStringLiteral("C:\\Videos\\"), fallback), fallback);
}
