/*
 * Tests for the album's list layer: the order in which dropped files join, how picture and music
 * items are built, the template presets drawn from a seeded generator, the list model's columns,
 * moves and check states, duration text, lyric style text, and which commands the lists and a
 * running conversion allow. Picture items are made through a helper that prepares the file, builds
 * the item with the caller's id counter and template draws, and appends it to the model. Because
 * of this, ids and checked positions build up across calls. Most tests compare results against
 * fixed tables of expected values.
 */
#include "album/lists/AlbumListModel.h"
#include "album/lists/DroppedFiles.h"
#include "album/lists/DurationText.h"
#include "album/lists/ListCommands.h"
#include "album/lists/MusicFacts.h"
#include "album/lists/TemplatePresets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace album;

namespace {

// Builds a picture item and appends it to the model. The id counter belongs to the caller, not the
// model, so clearing the model does not restart the numbering. The same TemplateDraws is shared
// across calls, so random presets continue from one generator.
TMyRec picture(AlbumListModel& model, int& ids, TemplateDraws& draws, int tag, const QString& file, int w = 640,
               int h = 480)
{
    // The position given is the model's checked count before the append, that is, how many checked
    // pictures come ahead of the new one. Cycling templates pick their transition from this
    // number.
    const TMyRec item = makePictureItem(preparedPicture(file, pictureImageIndex(file), w, h), ids, draws, tag,
                                        model.checkedCount());
    model.append(item);
    return item;
}

// Returns the item Ids in row order, for comparing whole lists at once.
QStringList ids(const AlbumListModel& m)
{
    QStringList out;
    for (const TMyRec& r : m.items())
        out << r.Id;
    return out;
}

}  // namespace

// A dropped folder's files join in the order a file manager shows them, whatever the machine's
// locale (the tests run in C): letters without regard to case, numbers by their value. Files
// dropped one by one keep the order of the drop; subfolders are not entered.
TEST(DroppedFolders, FilesJoinInTheOrderAFileManagerShows)
{
    // Each case pairs the names created in a temporary folder with the order they must come back
    // in.
    struct Case {
        QStringList names;  // as created
        QStringList order;  // as they join
    };
    QStringList photos, photosInOrder;
    // The numbers are shuffled so that creation order, plain text order and numeric order all
    // differ. Plain text would put "(10)" before "(2)".
    for (int n : {10, 1, 12, 2, 11, 3, 9, 4, 8, 5, 7, 6})
        photos << QStringLiteral("照片 (%1).jpg").arg(n);
    for (int n = 1; n <= 12; ++n)
        photosInOrder << QStringLiteral("照片 (%1).jpg").arg(n);
    // The cases cover case-blind letters (apple before Banana), numbers by value (img3, IMG4,
    // img20, img100), and equal values with leading zeros, where the shorter form comes first (a1
    // before a01, a2 before a010). They also cover a lower-case name sorting by its number among
    // upper-case ones.
    const Case cases[] = {
        {photos, photosInOrder},
        {{"Date.jpg", "cherry.png", "apple.jpg", "Banana.bmp"}, {"apple.jpg", "Banana.bmp", "cherry.png", "Date.jpg"}},
        {{"img100.jpg", "img20.jpg", "img3.jpg", "IMG4.jpg"}, {"img3.jpg", "IMG4.jpg", "img20.jpg", "img100.jpg"}},
        {{"a01.jpg", "a1.jpg", "a010.jpg", "a2.jpg"}, {"a1.jpg", "a01.jpg", "a2.jpg", "a010.jpg"}},
        {{"DSC_0099.JPG", "DSC_0100.JPG", "dsc_0098.jpg"}, {"dsc_0098.jpg", "DSC_0099.JPG", "DSC_0100.JPG"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& n : c.names) {
            QFile f(dir.filePath(n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // An empty subfolder sits beside the files; the expected lists leave it out, so it is
        // neither listed nor entered.
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        QStringList joined;
        // The results are full paths; cutting the folder path and its separator leaves the bare
        // names to compare.
        for (const QString& f : droppedFilesInOrder({dir.path()}))
            joined << f.mid(dir.path().size() + 1);
        // On failure, the message shows the names in the order they were created.
        EXPECT_EQ(joined, c.order) << c.names.join(", ").toStdString();
    }

    QTemporaryDir dir;
    QStringList oneByOne;
    // A folder sort would give A, z2, z10; files dropped one by one must come back exactly as
    // given.
    for (const char* n : {"z10.jpg", "z2.jpg", "A.jpg"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        oneByOne << f.fileName();
    }
    EXPECT_EQ(droppedFilesInOrder(oneByOne), oneByOne);
}

TEST(AlbumItems, PictureKindByExtensionInAnyCase)
{
    // TIFF and WebP through Qt's image plugins, which the program installs.
    const std::pair<const char*, int> cases[] = {{"a.JPEG", 4}, {"b.Png", 6}, {"c.jpg", 4},   {"d.BMP", 5},
                                                 {"e.gif", 7},  {"f.tif", 5}, {"i.WebP", 6}, {"g", 0},
                                                 {"h.jpg.txt", 0}, {"j.psd", 0}};
    // jpg and jpeg give 4, bmp and tif give 5, png and webp give 6, gif gives 7, in any letter
    // case. No extension, an unknown one, or a known one that is not last (h.jpg.txt) gives 0.
    for (const auto& [name, index] : cases)
        EXPECT_EQ(pictureImageIndex(QString::fromLatin1(name)), index) << name;
}

TEST(AlbumItems, IdsCountUpAndSurviveClearing)
{
    AlbumListModel model(AlbumListModel::Kind::Pictures);
    TemplateDraws draws(7);
    int count = 0;
    picture(model, count, draws, 0, "/p/a.jpg");
    picture(model, count, draws, 0, "/p/b.jpg");
    EXPECT_EQ(ids(model), (QStringList{"Pictrues1", "Pictrues2"}));
    // Clearing empties the model but leaves the caller's counter at 2, so the next picture is
    // number 3.
    model.clear();
    picture(model, count, draws, 0, "/p/c.jpg");
    EXPECT_EQ(ids(model), QStringList{"Pictrues3"});
    // A new picture is a picture-kind item and starts checked.
    EXPECT_TRUE(model.at(0).isPicture());
    EXPECT_EQ(model.at(0).CheckState, Qt::Checked);

    int music = 0;
    // The first MusicFacts value is the length in microseconds; the last two are the file size and
    // time that the item carries.
    TMyRec m = makeMusicItem(
        preparedMusic("/m/song.mp3", MusicFacts{61000000, "mp3(MP3 (MPEG audio layer 3))", 4096, 1700000000000}), music);
    // Music uses its own counter, so its first item is number 1 even though pictures were made
    // before it.
    EXPECT_EQ(m.Id, "Musics1");
    // The file as measured goes with the item, so Start notices a later change.
    EXPECT_EQ(m.MusicFileSize, 4096);
    EXPECT_EQ(m.MusicFileTime, 1700000000000);
    EXPECT_TRUE(m.isMusic());
    // A music item gets a 2.0 picture delay and a 1.0 transition delay.
    EXPECT_DOUBLE_EQ(m.PictureDelay, 2.0);
    EXPECT_DOUBLE_EQ(m.TransitionDelay, 1.0);
}

TEST(AlbumItems, CyclingTemplatesFollowCheckedPosition)
{
    AlbumListModel model(AlbumListModel::Kind::Pictures);
    TemplateDraws draws(1);
    int count = 0;
    for (int i = 0; i < 3; ++i)
        picture(model, count, draws, 9, QStringLiteral("/p/%1.jpg").arg(i));
    // Tag 9 alternates 144 and 145 by checked position: positions 0, 1, 2 give 144, 145, 144.
    EXPECT_EQ(model.at(0).TransitionID, 144);
    EXPECT_EQ(model.at(1).TransitionID, 145);
    EXPECT_EQ(model.at(2).TransitionID, 144);
    // An unchecked picture does not count as a position.
    model.setData(model.index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    // The new picture's position is therefore 2, and tag 10's cycle 139, 140, 141, 142 gives 141
    // at position 2.
    picture(model, count, draws, 10, "/p/x.jpg");
    EXPECT_EQ(model.at(3).TransitionID, 141);  // two checked before it
}

TEST(AlbumItems, RandomTemplatesDrawFromOneSeededGenerator)
{
    // Same seed, same choices; over many pictures the random template varies.
    const auto drawAll = [](uint32_t seed, int tag) {
        // Each call starts a fresh generator and applies the preset to 200 blank records at
        // positions 0 to 199, returning transition, motion and direction.
        TemplateDraws draws(seed);
        QList<std::tuple<int, int, int>> out;
        for (int i = 0; i < 200; ++i) {
            TMyRec r;
            draws.applyPreset(r, tag, i);
            out << std::tuple{r.TransitionID, int(r.PushPullLen), int(r.LenDirection)};
        }
        return out;
    };
    // Equal seeds must give equal sequences, and different seeds different ones.
    EXPECT_EQ(drawAll(42, 0), drawAll(42, 0));
    EXPECT_NE(drawAll(42, 0), drawAll(43, 0));
    QSet<int> transitions;
    // Tag 0 draws any transition from 1 to 176 and sets no motion or direction.
    for (const auto& [t, m, d] : drawAll(5, 0)) {
        EXPECT_GE(t, 1);
        EXPECT_LE(t, 176);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(d, 0);
        transitions.insert(t);
    }
    // Over 200 draws, more than 60 distinct transitions must appear, so the draw is not stuck on a
    // few values.
    EXPECT_GT(transitions.size(), 60);

    // Random motion: pan goes 1..8, push and pull 0..8; all three motions occur.
    QSet<int> motions;
    // Tag 1 fixes transition 119 and draws motion 1, 2 or 3 with direction up to 8. Motion 3 is
    // the pan, which must have a direction of at least 1.
    for (const auto& [t, m, d] : drawAll(9, 1)) {
        EXPECT_EQ(t, 119);
        EXPECT_GE(m, 1);
        EXPECT_LE(m, 3);
        EXPECT_LE(d, 8);
        if (m == 3) {
            EXPECT_GE(d, 1);
        }
        motions.insert(m);
    }
    EXPECT_EQ(motions.size(), 3);

    // Tag 4 fixes transition 168, with motion 1 or 2 and direction up to 3.
    for (const auto& [t, m, d] : drawAll(3, 4)) {
        EXPECT_EQ(t, 168);
        EXPECT_TRUE(m == 1 || m == 2);
        EXPECT_LE(d, 3);
    }
    // Tag 2 draws only from these four transitions, and 200 draws must reach all four.
    const QSet<int> template2{129, 130, 133, 134};
    QSet<int> seen;
    for (const auto& [t, m, d] : drawAll(3, 2))
        seen.insert(t);
    EXPECT_EQ(seen, template2);
    // A tag no template has still gives a transition in range.
    for (const auto& [t, m, d] : drawAll(3, 99)) {
        EXPECT_GE(t, 1);
        EXPECT_LE(t, 176);
    }
}

// Each tag sets fixed delays whatever the seed; tags 7 and 8 share 5.0 and 1.0 with no slower
// transition.
TEST(AlbumItems, PresetDelaysByTemplate)
{
    TemplateDraws draws(1);
    const std::tuple<int, double, double> cases[] = {{0, 3.0, 1.0}, {1, 5.0, 1.6}, {4, 3.0, 2.6},
                                                     {7, 5.0, 1.0}, {8, 5.0, 1.0}, {12, 3.0, 1.0}};
    for (const auto& [tag, picture, transition] : cases) {
        TMyRec r;
        draws.applyPreset(r, tag, 0);
        EXPECT_DOUBLE_EQ(r.PictureDelay, picture) << tag;
        EXPECT_DOUBLE_EQ(r.TransitionDelay, transition) << tag;
    }
}

TEST(Templates, ApplyingATemplateGivesCheckedPicturesThePresetByPosition)
{
    // Seven pictures, the 2nd and 5th unchecked: they keep what they had and take no position.
    // Unchecked pictures and the motion fields a template leaves alone start at a marker.
    constexpr int kMark = 7;
    // Builds seven pictures with transitions 50 to 56, motion 1, direction kMark and 9.0 delays.
    // Rows 1 and 4 are unchecked, leaving rows 0, 2, 3, 5 and 6 checked.
    const auto list = [] {
        QList<TMyRec> pictures(7);
        for (int i = 0; i < pictures.size(); ++i) {
            pictures[i].TransitionID = 50 + i;
            pictures[i].PushPullLen = 1;
            pictures[i].LenDirection = kMark;
            pictures[i].PictureDelay = 9.0;
            pictures[i].TransitionDelay = 9.0;
        }
        pictures[1].CheckState = Qt::Unchecked;
        pictures[4].CheckState = Qt::Unchecked;
        return pictures;
    };
    // The positions 0 to 4 map onto these rows, so row 3 is position 2.
    const QList<int> checkedRows{0, 2, 3, 5, 6};
    const QSet<int> anyMotion{0, 1, 2, 3};
    struct Case {
        int tag;
        QList<int> transitions;  // by position (cycling), or the set drawn from
        bool cycling;
        QSet<int> motions;       // PushPullLen values
        // A negative directionMax means the template leaves LenDirection alone, so it must still
        // hold kMark.
        int directionMax;        // -1: LenDirection kept
        double picture, transition;
    };
    // The full transition range, used for tag 0, which may draw any transition.
    const QList<int> all = [] {
        QList<int> ids;
        for (int i = kFirstTransition; i <= kLastTransition; ++i)
            ids << i;
        return ids;
    }();
    // In cycling cases, the transitions give the value at each of the five positions. In the
    // others, they give the set that values are drawn from.
    const Case cases[] = {
        {0, all, false, {0}, 0, 3.0, 1.0},
        {1, {119}, false, {1, 2, 3}, 8, 5.0, 1.6},
        {2, {129, 130, 133, 134}, false, {0}, -1, 3.0, 1.0},
        {3, {124, 125, 126, 127}, false, {0}, -1, 3.0, 1.0},
        {4, {168}, false, {1, 2}, 3, 3.0, 2.6},
        {5, {135, 136, 132, 131}, false, {0}, -1, 3.0, 1.0},
        {6, {149, 164, 153, 143, 118}, false, {0}, -1, 3.0, 1.0},
        {7, {151}, false, {1, 2, 3}, 8, 5.0, 1.0},
        {8, {172}, false, {1, 2, 3}, 8, 5.0, 1.0},
        {9, {144, 145, 144, 145, 144}, true, {0}, -1, 3.0, 1.0},
        {10, {139, 140, 141, 142, 139}, true, {0}, -1, 3.0, 1.0},
        {11, {170, 137, 171, 138, 170}, true, {0}, -1, 3.0, 1.0},
        {12, {14, 15}, false, {0}, -1, 3.0, 1.0},
    };
    for (const Case& c : cases) {
        // Many applications with fixed seeds, so every value a draw can give turns up.
        QSet<int> motions, transitions;
        // Forty seeds give 200 checked pictures per tag, enough for every allowed value to appear.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            TemplateDraws draws(seed);
            const QList<TMyRec> before = list();
            const TemplateApplication a = applyTemplate(before, c.tag, draws);
            ASSERT_EQ(a.pictures.size(), before.size());
            // The delay times returned are the preset seconds times 1000000; for example, tag 1's
            // 1.6 becomes 1600000.
            EXPECT_EQ(a.pictureDelayTime, c.picture * 1000000) << c.tag;
            EXPECT_EQ(a.transitionDelayTime, c.transition * 1000000) << c.tag;
            // Unchecked rows keep their transition, motion and delay.
            for (int row : {1, 4}) {
                EXPECT_EQ(a.pictures[row].TransitionID, before[row].TransitionID) << c.tag;
                EXPECT_EQ(a.pictures[row].PushPullLen, 1) << c.tag;
                EXPECT_DOUBLE_EQ(a.pictures[row].PictureDelay, 9.0) << c.tag;
            }
            for (int position = 0; position < checkedRows.size(); ++position) {
                const TMyRec& r = a.pictures[checkedRows[position]];
                if (c.cycling)
                    EXPECT_EQ(r.TransitionID, c.transitions[position]) << c.tag << " at " << position;
                else
                    EXPECT_TRUE(c.transitions.contains(r.TransitionID)) << c.tag << ": " << r.TransitionID;
                // Every checked picture gets a transition; none is left at 0.
                EXPECT_NE(r.TransitionID, 0) << c.tag;
                EXPECT_TRUE(c.motions.contains(r.PushPullLen)) << c.tag << ": " << int(r.PushPullLen);
                if (c.directionMax < 0)
                    EXPECT_EQ(r.LenDirection, kMark) << c.tag;
                else
                    EXPECT_LE(r.LenDirection, c.directionMax) << c.tag;
                if (r.PushPullLen == 3)
                    EXPECT_NE(r.LenDirection, 0) << c.tag << ": a pan needs a direction";
                EXPECT_DOUBLE_EQ(r.PictureDelay, c.picture) << c.tag;
                EXPECT_DOUBLE_EQ(r.TransitionDelay, c.transition) << c.tag;
                motions.insert(r.PushPullLen);
                transitions.insert(r.TransitionID);
            }
        }
        // Every motion the case allows must turn up across the forty seeds, and no other motion.
        EXPECT_EQ(motions, c.motions) << c.tag;
        // Full coverage is only required of small drawn sets; tag 0's whole range need not appear.
        if (!c.cycling && c.transitions.size() <= 5)
            EXPECT_EQ(transitions, QSet<int>(c.transitions.begin(), c.transitions.end())) << c.tag;
    }
    // The same seed gives the same album; no picture checked changes nothing, not even the times.
    const auto fields = [](const QList<TMyRec>& pictures) {
        QList<std::tuple<int, int, int, double, double>> out;
        for (const TMyRec& r : pictures)
            out << std::tuple{r.TransitionID, int(r.PushPullLen), int(r.LenDirection), r.PictureDelay,
                              r.TransitionDelay};
        return out;
    };
    // Two generators with the same seed must give the same album.
    TemplateDraws a(5), b(5);
    EXPECT_EQ(fields(applyTemplate(list(), 0, a).pictures), fields(applyTemplate(list(), 0, b).pictures));
    QList<TMyRec> none = list();
    for (TMyRec& r : none)
        r.CheckState = Qt::Unchecked;
    // With no picture checked, nothing changes, and both delay times stay zero.
    const TemplateApplication untouched = applyTemplate(none, 1, a);
    EXPECT_EQ(fields(untouched.pictures), fields(none));
    EXPECT_FALSE(untouched.pictureDelayTime);
    EXPECT_FALSE(untouched.transitionDelayTime);
}

TEST(Templates, MenuOrderAndTags)
{
    QSet<int> tags;
    // Each menu entry's tag must map back to its own index, and the set check below makes every
    // tag distinct.
    for (int i = 0; i < kTemplateCount; ++i) {
        tags.insert(kTemplateMenuTags[std::size_t(i)]);
        EXPECT_EQ(templateMenuIndex(kTemplateMenuTags[std::size_t(i)]), i);
    }
    EXPECT_EQ(tags.size(), kTemplateCount);
    // Tag 2 is at menu index 4.
    EXPECT_EQ(templateMenuIndex(2), 4);  // "趣味漫游" is the fifth item
    // Tag 13 has no menu entry, so its index is -1.
    EXPECT_EQ(templateMenuIndex(13), -1);
}

TEST(AlbumListModel, ColumnsOfPicturesAndMusic)
{
    AlbumListModel pictures(AlbumListModel::Kind::Pictures);
    TemplateDraws draws(1);
    int count = 0;
    // Tag 9 at position 0 gives transition 144.
    picture(pictures, count, draws, 9, "/p/a.JPEG", 1024, 768);
    EXPECT_EQ(pictures.data(pictures.index(0, 0), Qt::DisplayRole).toString(), "a.JPEG");
    // The type column shows the extension as written, here upper case.
    EXPECT_EQ(pictures.data(pictures.index(0, 1), Qt::DisplayRole).toString(), "JPEG");
    EXPECT_EQ(pictures.data(pictures.index(0, 2), Qt::DisplayRole).toString(), "1024 x 768");
    // The template column starts with the transition id.
    EXPECT_TRUE(pictures.data(pictures.index(0, 3), Qt::DisplayRole).toString().startsWith("144 - "));
    EXPECT_EQ(pictures.data(pictures.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(pictures.data(pictures.index(0, 0), AlbumListModel::ImageIndexRole).toInt(), 4);

    AlbumListModel music(AlbumListModel::Kind::Music);
    int mcount = 0;
    // 3723500000 microseconds is 3723.5 seconds, shown as 01:02:03 with the half second cut.
    TMyRec d = preparedMusic("/m/song.mp3", MusicFacts{3723500000LL, "mp3(MP3 (MPEG audio layer 3))"});
    d.LrcFileName = "/m/song.lrc";
    music.append(makeMusicItem(d, mcount));
    // A description without "(" gives an empty format column; 59999999 microseconds shows as 59
    // seconds.
    TMyRec plain = preparedMusic("/m/raw.wav", MusicFacts{59999999, "pcm_s16le"});
    music.append(makeMusicItem(plain, mcount));
    EXPECT_EQ(music.data(music.index(0, 1), Qt::DisplayRole).toString(), "MP3");
    EXPECT_EQ(music.data(music.index(0, 2), Qt::DisplayRole).toString(), "01:02:03");
    // The lyric column shows only the file name of the lrc path.
    EXPECT_EQ(music.data(music.index(0, 3), Qt::DisplayRole).toString(), "song.lrc");
    EXPECT_EQ(music.data(music.index(1, 1), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(music.data(music.index(1, 2), Qt::DisplayRole).toString(), "00:00:59");
}

TEST(AlbumListModel, RemoveCheckAndMoveKeepListOrder)
{
    AlbumListModel model(AlbumListModel::Kind::Pictures);
    TemplateDraws draws(1);
    int count = 0;
    for (const char* f : {"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg", "/e.jpg"})
        picture(model, count, draws, 0, f);
    // Reads the list as a string of each item's first letter, so "abcde" means rows a to e in
    // order.
    const auto names = [&] {
        QString s;
        for (const TMyRec& r : model.items())
            s += r.Text.at(0);
        return s;
    };
    ASSERT_EQ(names(), "abcde");

    // Moving a selection moves it as a block, in list order, for every drop place.
    struct Move {
        QList<int> rows;
        int target;
        AlbumListModel::DropPlace place;
        const char* after;
    };
    // Traced from abcde. Moving a and b below d leaves cde, then inserts after d, giving cdabe.
    // Rows 3 and 1 are taken in list order (b, d) and placed above a. OnItem puts the block before
    // a target that lies ahead of it, and after a target that lies behind it. Dropping a block on
    // one of its own rows changes nothing.
    const Move moves[] = {
        {{0, 1}, 3, AlbumListModel::DropPlace::Below, "cdabe"},
        {{3, 1}, 0, AlbumListModel::DropPlace::Above, "bdace"},  // given unsorted
        {{4}, 1, AlbumListModel::DropPlace::OnItem, "aebcd"},    // target before: insert before
        {{0, 1}, 3, AlbumListModel::DropPlace::OnItem, "cdabe"}, // target after: insert after
        {{1, 2}, 2, AlbumListModel::DropPlace::Below, "abcde"},  // onto itself: nothing
    };
    for (const Move& m : moves) {
        // Each move works on a fresh copy, so every case starts from abcde.
        AlbumListModel copy(AlbumListModel::Kind::Pictures);
        for (const TMyRec& r : model.items())
            copy.append(r);
        copy.moveItems(m.rows, m.target, m.place);
        QString s;
        for (const TMyRec& r : copy.items())
            s += r.Text.at(0);
        EXPECT_EQ(s, QString::fromLatin1(m.after)) << m.after;
    }

    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model.checkedCount(), 4);
    // Of rows 0 to 2, only rows 0 and 2 are checked, since row 1 was just unchecked.
    EXPECT_EQ(model.checkedBefore(3), 2);
    EXPECT_EQ(model.checkedItems().size(), 4);
    // Only column 0 takes a check state; setting one on column 2 is refused.
    EXPECT_FALSE(model.setData(model.index(1, 2), Qt::Checked, Qt::CheckStateRole));

    // Rows are removed regardless of order and duplicates: row 3 (d) and row 0 (a) go, leaving
    // bce.
    model.removeItems({3, 0, 3});
    EXPECT_EQ(names(), "bce");
    // Ids stay with their items after removal: c, Pictrues3, is now at row 1, and the removed
    // Pictrues1 gives -1.
    EXPECT_EQ(model.rowOfId("Pictrues3"), 1);
    EXPECT_EQ(model.rowOfId("Pictrues1"), -1);
    model.clear();
    EXPECT_TRUE(model.isEmpty());
}

TEST(DurationText, Formats)
{
    // Format 0 gives hh:mm:ss. Format 1 uses hour, minute and second units, leaving out leading
    // units that are zero. Format 2 gives mm:ss. Format 3 adds milliseconds.
    EXPECT_EQ(FormatDuration(0, 61000000), "00:01:01");
    EXPECT_EQ(FormatDuration(1, 59000000), "59秒");
    EXPECT_EQ(FormatDuration(1, 61000000), "01分01秒");
    EXPECT_EQ(FormatDuration(1, 3661000000LL), "01时01分01秒");
    EXPECT_EQ(FormatDuration(2, 5000000), "00:05");
    EXPECT_EQ(FormatDuration(3, 65500000), "00:01:06.500");
    // Hours past 99 take as many digits as they need.
    EXPECT_EQ(FormatDuration(0, 360000000000LL), "100:00:00");
}

// Format 2 grows to hh:mm:ss from one hour on. Format 3 adds one second before showing, so 0
// becomes 00:00:01.000, 999999 becomes 00:00:01.999 with the milliseconds cut, and 3599 seconds
// becomes 01:00:00.000.
TEST(DurationText, EdgesOfEachFormat)
{
    struct Case {
        int format;
        int64_t microseconds;
        const char* text;
    } cases[] = {
        {0, 0, "00:00:00"},
        {0, 3599999999LL, "00:59:59"},  // parts of a second are cut, never rounded
        {1, 0, "00秒"},
        {1, 60000000, "01分00秒"},
        {1, 3600000000LL, "01时00分00秒"},
        {1, 3605000000LL, "01时00分05秒"},
        {2, 3599000000LL, "59:59"},
        {2, 3600000000LL, "01:00:00"},
        {2, 36000000000LL, "10:00:00"},
        {3, 0, "00:00:01.000"},         // one second more
        {3, 999999, "00:00:01.999"},
        {3, 3599000000LL, "01:00:00.000"},
        {0, -5000000, "00:00:00"},      // a negative length counts as none
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDuration(c.format, c.microseconds), QString::fromUtf8(c.text))
            << "format " << c.format << " of " << c.microseconds;
}

TEST(AlbumItems, LyricStyleTextOfTheLrcStyle)
{
    LyricStyleSettings s;
    s.Name = "Arial";
    // Only Name is set, so the other fields show their defaults, joined by "|" after the "0-"
    // prefixed name.
    EXPECT_EQ(lyricStyleText(s), "0-Arial|40|1|0|3|16777215|12810270|0|100");
}

TEST(ListCommands, FollowTheListsAndTheRun)
{
    ListFacts f;
    ListCommands c = listCommands(f);
    // With both lists empty, the empty panel shows and nothing can be started or cleared.
    EXPECT_TRUE(c.emptyPanelVisible);
    EXPECT_FALSE(c.startAndPreview);
    EXPECT_FALSE(c.clearAll);

    f.musicCount = 2;
    c = listCommands(f);
    EXPECT_FALSE(c.emptyPanelVisible);
    EXPECT_FALSE(c.startAndPreview);  // music alone makes no album
    EXPECT_TRUE(c.clearAll);
    EXPECT_TRUE(c.clearMusic);
    EXPECT_FALSE(c.clearPictures);

    f.pictureCount = 3;
    f.selectedPictures = 1;
    c = listCommands(f);
    // Three pictures with one selected allow start, editing, removal and opening the file
    // location.
    EXPECT_TRUE(c.startAndPreview);
    EXPECT_TRUE(c.canEditImage);
    EXPECT_TRUE(c.removeSelected);
    EXPECT_TRUE(c.openFileLocation);

    f.selectedPictures = 2;
    // Editing a picture needs exactly one selected; two is too many.
    EXPECT_FALSE(listCommands(f).canEditImage);

    // A running conversion turns off start, clearing, removing, editing and adding; opening the
    // file location stays on.
    f.converting = true;
    c = listCommands(f);
    EXPECT_FALSE(c.startAndPreview);
    EXPECT_FALSE(c.clearAll);
    EXPECT_FALSE(c.removeSelected);
    EXPECT_FALSE(c.canEditImage);
    EXPECT_FALSE(c.addFiles);
    EXPECT_TRUE(c.openFileLocation);
}

TEST(ListCommands, DialogCommandsActOnlyWhenTheirDialogIsBuiltAndNothingIsMade)
{
    struct Case {
        bool built, converting;
        int selectedPictures;
        bool edit, lyrics, preview, extras;
    };
    const Case cases[] = {
        {false, false, 1, false, false, false, false},  // dialogs not part of the program
        {true, false, 1, true, true, true, true},
        {true, false, 2, false, true, true, true},      // the editor takes one picture
        {true, true, 1, false, false, false, false},    // while a video is made
    };
    for (const Case& c : cases) {
        ListFacts f;
        f.pictureCount = 3;
        f.musicCount = 1;
        f.selectedPictures = c.selectedPictures;
        f.converting = c.converting;
        // The brace list sets four flags, and the templates flag is set on its own, so every
        // dialog matches c.built.
        f.built = BuiltDialogs{c.built, c.built, c.built, c.built};
        f.built.templates = c.built;
        const ListCommands got = listCommands(f);
        // Templates act only when their dialog is built and no video is being made.
        EXPECT_EQ(got.templates, c.built && !c.converting) << c.built << c.converting;
        EXPECT_EQ(got.editPicture, c.edit) << c.built << c.converting << c.selectedPictures;
        EXPECT_EQ(got.lyricSettings, c.lyrics) << c.built << c.converting;
        EXPECT_EQ(got.slideShow, c.preview) << c.built << c.converting;
        EXPECT_EQ(got.albumExtras, c.extras) << c.built << c.converting;
    }
}

TEST(ListCommands, EncoderSettingsNeedAChosenProfileAndNoRunShareAlwaysActs)
{
    struct Case {
        bool built, converting, profileChosen, settings;
    };
    const Case cases[] = {
        {true, false, true, true},
        {true, false, false, false},  // no profile to change
        {true, true, true, false},    // while a video is made
        {false, false, true, false},
    };
    for (const Case& c : cases) {
        ListFacts f;
        f.converting = c.converting;
        f.profileChosen = c.profileChosen;
        f.built.encoderSettings = c.built;
        // Encoder settings need their dialog built, a chosen profile and no conversion; share is
        // on in every case.
        const ListCommands got = listCommands(f);
        EXPECT_EQ(got.encoderSettings, c.settings) << c.built << c.converting << c.profileChosen;
        EXPECT_TRUE(got.share);
    }
}

TEST(AlbumItems, MusicFormatColumnReadsAsUsersKnowIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"pcm_s16le(PCM signed 16-bit little-endian)", "PCM"},
        {"pcm_f32le(PCM 32-bit floating point little-endian)", "PCM"},
        {"mp3(MP3 (MPEG audio layer 3))", "MP3"},
        {"aac(LC)", "AAC"},
        {"wmav2(Windows Media Audio 2)", "WMA"},
        {"adpcm_ms(ADPCM Microsoft)", "ADPCM"},
        {"flac", ""},  // no "(": nothing, as before
        {"", ""},
    };
    // The label is not just the text in parentheses: "aac(LC)" gives AAC. A description with no
    // "(", or an empty one, gives an empty label.
    for (const auto& [description, label] : cases)
        EXPECT_EQ(musicFormatLabel(QString::fromLatin1(description)), QString::fromLatin1(label)) << description;
}
