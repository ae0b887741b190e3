// DVD titles as tasks: the disc root, title and chapter nodes with their input texts, the
// audio and subtitle lists and the choices applied to them, and a title's information tree,
// from made-up title records and from a disc authored in the test.

#include "DvdFixture.h"
#include "tests/support/EventWait.h"

#include "converter/queue/joins/JoinedItems.h"
#include "converter/queue/mediainfo/FileInfoTree.h"
#include "converter/queue/run/RunTasks.h"
#include "converter/queue/scripts/ScriptFiles.h"
#include "converter/queue/setup/TaskSetup.h"
#include "converter/queue/sources/AddFilesBatch.h"
#include "converter/queue/sources/DvdSources.h"
#include "platform/avs/ScriptInput.h"
#include "platform/dvd/DvdInput.h"
#include "platform/media/input/Decoder.h"

#include <QDir>
#include <QProcess>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace converter;

namespace {

// Profile line shared by the probe contexts; tasks made from it must carry it unchanged.
const QString kProfile = QStringLiteral("Video||MP4||MPEG-4 Video||mp4||4&mp4@320x240&mpeg4&25&800&44100&aac&2&128+"
                                        "320x240&mpeg4&25&800&44100&aac&2&128");

// Builds a valid title in memory: PAL 720x576 video, chapters of the given lengths in order, one
// English audio per pair of id and channel count, and one subtitle per id, tagged en.
TDVDTitle makeTitle(double length, std::vector<double> chapters, std::vector<std::pair<uint32_t, int>> audios,
                    std::vector<uint32_t> subtitles = {})
{
    TDVDTitle t;
    t.Length = length;
    t.Video = {2, 0xE0, 720, 576, TDVDNorm::dnPAL, TDVDAspect::daTV};
    t.ChapterCount = int(chapters.size());
    for (size_t i = 0; i < chapters.size(); ++i)
        t.Chapters[i] = chapters[i];
    t.AudioCount = int(audios.size());
    for (size_t i = 0; i < audios.size(); ++i)
        t.Audios[i] = {4, audios[i].first, audios[i].second, QStringLiteral("English")};
    t.SubtitleCount = int(subtitles.size());
    for (size_t i = 0; i < subtitles.size(); ++i)
        t.Subtitles[i] = {subtitles[i], QStringLiteral("en")};
    // Marked valid so it is added as a readable title; an unreadable one is given as an empty
    // optional instead.
    t.IsValid = true;
    return t;
}

// A task set-up that writes into folder. The script's working folder exists: the input text
// must not be taken relative to it.
struct SetupInFolder {
    RejectedList rejected;
    std::atomic<bool> stopped{false};
    TaskSetupContext setup;
    ScriptFiles scripts;
    bool programMade = false;

    // Scripts go to folder/Temp and output goes to folder; the program folder with its Plugins
    // subfolder is made here, and programMade tells the test whether that worked.
    explicit SetupInFolder(const QString& folder) : scripts(folder + "/Temp")
    {
        setup.options.outputFolder = folder + "/";
        setup.rejected = &rejected;
        // stopped stays false, so no run is told to stop.
        setup.userStoppedAll = &stopped;
        // These runs have no task end to rename a scratch file: the engine writes the output.
        setup.unfinishedName = false;
        setup.scriptFiles = &scripts;
        programMade = QDir().mkpath(folder + "/program/Plugins");
        setup.scriptSettings.programFolder = folder + "/program/";
        setup.scriptSettings.tempFolder = scripts.tempFolder() + "/";
    }
};

// How an encoder's run ended: ended false when it never did; finished and message of its task.
struct EncoderEnd {
    bool ended = false;
    bool finished = false;
    QString message;
};

// Starts the encoder with one worker and runs an event loop until a terminate notice with a
// negative task index arrives, or for two minutes at most. Notices with a task index record that
// task's finished flag and message, so the last task's outcome is returned.
EncoderEnd runToEnd(media::TFFEncoder& encoder)
{
    EncoderEnd r;
    QEventLoop loop;
    QObject::connect(&encoder, &media::TFFEncoder::OnTerminate, &loop,
                     [&](media::TFFEncoder*, const media::TTerminateInfo& info) {
                         if (info.TaskIndex >= 0) {
                             r.finished = info.Finished;
                             r.message = info.ExceptionMsg;
                         } else {
                             r.ended = true;
                             loop.quit();
                         }
                     });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    encoder.Start(1);
    // Skipped when the end notice already came during Start, because a quit before exec would not
    // end a later exec.
    if (!r.ended)
        loop.exec();
    return r;
}

ProbeContext context(const QString& folder)
{
    // Output goes to folder, with kProfile at category 1, profile 2.
    ProbeContext c;
    c.profileLine = kProfile;
    c.categoryIndex = 1;
    c.profileIndex = 2;
    c.outputFolder = folder;
    return c;
}

struct Shown {
    QString caption;
    int kind;
    bool checkBox;
    bool checked;
};

// Flattens the tree in nodes() order into caption, image index, check-box presence and checked
// state, for row-by-row comparison.
std::vector<Shown> shown(const TaskTree& tree)
{
    std::vector<Shown> out;
    for (TaskNode* n : tree.nodes()) {
        const TMyRec& r = n->data();
        out.push_back({r.Caption, r.ImageIndex, r.CheckType == TCheckType::ctCheckBox,
                       r.CheckState == TCheckState::csCheckedNormal});
    }
    return out;
}

}  // namespace

TEST(DvdTasks, RootTitlesAndChaptersWithTheirInputTexts)
{
    QTemporaryDir out;
    // Four titles: a plain one, one with five chapters, two audios and a subtitle, an unreadable
    // one and one without sound, added from a path holding '|' and ','.
    DvdDiscTitles disc;
    disc.titles.push_back(makeTitle(10, {10}, {{0x80, 2}}));
    disc.titles.push_back(makeTitle(50, {10, 10, 10, 10, 10}, {{0x80, 6}, {0x81, 2}}, {0x20}));
    disc.titles.push_back(std::nullopt);   // unreadable
    disc.titles.push_back(makeTitle(5, {5}, {}));   // no sound
    TaskTree tree;
    const QString path = QStringLiteral("/media/E|1,2/");   // "|" and "," in the path
    const DvdAddResult r = AddDVDTitlesToList(tree, path, disc, context(out.path()));
    ASSERT_NE(r.root, nullptr);
    EXPECT_TRUE(r.errorText.isEmpty());

    // The root shows the path without its trailing slash; titles are checked and chapters
    // unchecked, and the unreadable title becomes a node without a check box, named by its 1-based
    // place.
    const std::vector<Shown> expected = {
        {"DVD  ( /media/E|1,2 )", 0, false, false},
        {"Title1", 1, true, true},
        {"Title1_Chapter1", 2, true, false},
        {"Title2", 1, true, true},
        {"Title2_Chapter1", 2, true, false},
        {"Title2_Chapter2", 2, true, false},
        {"Title2_Chapter3", 2, true, false},
        {"Title2_Chapter4", 2, true, false},
        {"Title2_Chapter5", 2, true, false},
        {"Title #3 is invalid", 0, false, false},
        {"Title4", 1, true, true},
        {"Title4_Chapter1", 2, true, false},
    };
    const std::vector<Shown> got = shown(tree);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].caption, expected[i].caption) << i;
        EXPECT_EQ(got[i].kind, expected[i].kind) << i;
        EXPECT_EQ(got[i].checkBox, expected[i].checkBox) << i;
        EXPECT_EQ(got[i].checked, expected[i].checked) << i;
    }
    // Title2 is child 1, since child order follows the titles.
    const TaskNode* title2 = r.root->child(1);
    const QString prefix = QStringLiteral("opendvd:/media/E|1,2/|");
    // A whole title runs from chapter 1 to its chapter count plus one, 6 for five chapters. The
    // first audio 0x80 is written as 128 and subtitle 0x20 as 32, and AudioChannels is 2 although
    // this audio has six.
    EXPECT_EQ(title2->data().InputFileName,
              prefix + "Title=2,FromChapter=1,ToChapter=6,AudioID=128,SubtitleID=32,AudioChannels=2,Deinterlace=1,"
                       "DisableVideo=0");
    // The third chapter covers only itself: FromChapter and ToChapter are both 3.
    EXPECT_EQ(title2->child(2)->data().InputFileName,
              prefix + "Title=2,FromChapter=3,ToChapter=3,AudioID=128,SubtitleID=32,AudioChannels=2,Deinterlace=1,"
                       "DisableVideo=0");
    EXPECT_EQ(title2->data().OutFileSet->FileName, title2->data().InputFileName);
    // TitleIndex is 2 on the title and 3 on its third chapter, while IFP_FileIndex is 1 on a title
    // and 2 on a chapter.
    EXPECT_EQ(title2->data().TitleIndex, 2);
    EXPECT_EQ(title2->child(2)->data().TitleIndex, 3);
    EXPECT_EQ(title2->data().OutFileSet->IFP_FileIndex, 1);
    EXPECT_EQ(title2->child(2)->data().OutFileSet->IFP_FileIndex, 2);
    EXPECT_EQ(title2->data().OutFileSet->ProfileStr, kProfile);
    EXPECT_EQ(title2->data().OutputFileName, out.path() + "/Title2.mp4");
    // Lengths are in microseconds: the title is 50 s, a chapter 10 s, and the root sums the
    // readable titles, 10 + 50 + 5 = 65 s.
    EXPECT_DOUBLE_EQ(title2->data().Length, 50e6);
    EXPECT_DOUBLE_EQ(title2->child(0)->data().InputLength, 10e6);
    EXPECT_DOUBLE_EQ(r.root->data().Length, 65e6);
    // 928 kbit/s for 50 s
    EXPECT_EQ(title2->data().OutputSize, QString::asprintf("%.2fMB", 928000.0 * 50 / 8 / 1000 / 1024));
    // A chapter has a record of its own.
    EXPECT_NE(title2->child(0)->data().LItem.get(), title2->data().LItem.get());
    // No audio: id 0 and only "No Audio".
    const TaskNode* title4 = r.root->child(3);
    // A title without audio writes AudioID=0 into its input text.
    EXPECT_TRUE(title4->data().InputFileName.contains(",AudioID=0,"));
    // With no audio and no subtitle each list holds only its placeholder, and the audio index is
    // 0.
    const DvdTrackLists silent = FillDVDTrackLists(*title4->data().LItem);
    EXPECT_EQ(silent.audio, QStringList{"No Audio"});
    EXPECT_EQ(silent.audioIndex, 0);
    EXPECT_EQ(silent.subtitles, QStringList{"No Subtitle"});

    // A path without titles adds nothing.
    TaskTree empty;
    // An empty disc record gives no root, the refusal text and an untouched tree.
    const DvdAddResult none = AddDVDTitlesToList(empty, path, DvdDiscTitles{}, context(out.path()));
    EXPECT_EQ(none.root, nullptr);
    EXPECT_EQ(none.errorText, "No DVD title(s) found. Maybe not a valid DVD.");
    EXPECT_FALSE(empty.hasNodes());
}

TEST(DvdTasks, TrackListsAndChoicesRewriteOnlyTheirValue)
{
    QTemporaryDir out;
    DvdDiscTitles disc;
    disc.titles.push_back(makeTitle(20, {10, 10}, {{0x80, 6}, {0x81, 2}}, {0x20, 0x23}));
    TaskTree tree;
    // A path that itself reads like a choice must survive every change.
    const DvdAddResult r =
        AddDVDTitlesToList(tree, QStringLiteral("/m/AudioID=128,SubtitleID=3|Title=9/"), disc, context(out.path()));
    ASSERT_NE(r.root, nullptr);
    TaskNode* title = r.root->child(0);
    TaskNode* chapter = title->child(1);

    // Audio entries show language, format, channels and the id in hex, then a disable entry;
    // subtitle entries show language and id, then a disable entry. Both lists start at index 0,
    // and deinterlace starts on.
    const DvdTrackLists lists = FillDVDTrackLists(*title->data().LItem);
    EXPECT_EQ(lists.audio, (QStringList{"English AC3 6ch[x80]", "English AC3 2ch[x81]", "Disable audio"}));
    EXPECT_EQ(lists.audioIndex, 0);
    EXPECT_EQ(lists.subtitles, (QStringList{"en[x20]", "en[x23]", "Disable subtitle"}));
    EXPECT_EQ(lists.subtitleIndex, 0);
    EXPECT_TRUE(lists.deinterlace);

    const TDVDTitle& t = title->data().LItem->Title;
    // The index one past the real audios is the disable entry and maps to id 0, as does a negative
    // subtitle index.
    EXPECT_EQ(DvdAudioIdAt(t, 1), 0x81u);
    EXPECT_EQ(DvdAudioIdAt(t, 2), 0u);   // "Disable audio"
    EXPECT_EQ(DvdSubtitleIdAt(t, 1), 0x23u);
    EXPECT_EQ(DvdSubtitleIdAt(t, -1), 0u);

    const QString path = QStringLiteral("opendvd:/m/AudioID=128,SubtitleID=3|Title=9/|");
    // Choosing 0x81 for the title changes one node and writes AudioID=129, its decimal form,
    // leaving every other field and the path as they were.
    EXPECT_EQ(ApplyDvdAudioChoice(tree, {title}, 0x81).size(), 1u);
    EXPECT_EQ(title->data().InputFileName,
              path + "Title=1,FromChapter=1,ToChapter=3,AudioID=129,SubtitleID=32,AudioChannels=2,Deinterlace=1,"
                     "DisableVideo=0");
    EXPECT_EQ(title->data().OutFileSet->FileName, title->data().InputFileName);
    // The audio index follows the new id back to its list position, 1.
    EXPECT_EQ(FillDVDTrackLists(*title->data().LItem).audioIndex, 1);
    // The chapter keeps its own choice.
    EXPECT_TRUE(chapter->data().InputFileName.endsWith(",AudioID=128,SubtitleID=32,AudioChannels=2,Deinterlace=1,"
                                                       "DisableVideo=0"));

    // Subtitle 0x23 (35) over 0x20 (32): the longer number is never patched half.
    ApplyDvdSubtitleChoice(tree, {title, chapter}, 3);
    ApplyDvdSubtitleChoice(tree, {title, chapter}, 0x23);
    EXPECT_TRUE(title->data().InputFileName.endsWith(",SubtitleID=35,AudioChannels=2,Deinterlace=1,DisableVideo=0"));
    EXPECT_TRUE(chapter->data().InputFileName.endsWith(",SubtitleID=35,AudioChannels=2,Deinterlace=1,DisableVideo=0"));
    // The chapter's subtitle index is 1, the list position of 0x23.
    EXPECT_EQ(FillDVDTrackLists(*chapter->data().LItem).subtitleIndex, 1);

    // Deinterlace is written as 0 or 1 and can be switched back.
    ApplyDvdDeinterlace(tree, {title}, false);
    EXPECT_TRUE(title->data().InputFileName.endsWith(",Deinterlace=0,DisableVideo=0"));
    ApplyDvdDeinterlace(tree, {title}, true);
    EXPECT_TRUE(title->data().InputFileName.endsWith(",Deinterlace=1,DisableVideo=0"));

    // Inputs of a merged item and the disc root are left alone.
    chapter->data().Merged = true;
    const QString before = chapter->data().InputFileName;
    EXPECT_TRUE(ApplyDvdAudioChoice(tree, {chapter, r.root}, 0).empty());
    EXPECT_EQ(chapter->data().InputFileName, before);
    EXPECT_TRUE(title->data().InputFileName.startsWith(path));
}

// A title cut into clips: the title, the clips' container and each clip keep their own
// choice of sound, subtitle and deinterlacing.
TEST(DvdTasks, ClipChoicesStayWithTheirClip)
{
    QTemporaryDir out;
    DvdDiscTitles disc;
    disc.titles.push_back(makeTitle(20, {10, 10}, {{0x80, 2}, {0x81, 2}}, {0x20, 0x21}));
    TaskTree tree;
    const DvdAddResult r = AddDVDTitlesToList(tree, QStringLiteral("/m/"), disc, context(out.path()));
    ASSERT_NE(r.root, nullptr);
    TaskNode* title = r.root->child(0);
    // Two clip ranges on the title; SetTrimItemInList turns them into a container node with one
    // child per range.
    title->data().InputFileNameList = {"00:00:01.000-00:00:03.000", "00:00:05.000-00:00:08.000"};
    TaskNode* box = SetTrimItemInList(tree, title, false, out.path());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->childCount(), 2);
    TaskNode* first = box->child(0);
    TaskNode* second = box->child(1);
    // Each choice is read back from the parameter record behind a node.
    const auto param = [](TaskNode* n) { return n->data().LItem->Param; };

    // Choices on one clip change that clip alone, while the title and the container keep 0x80,
    // 0x20 and deinterlace on.
    EXPECT_EQ(ApplyDvdAudioChoice(tree, {first}, 0x81).size(), 1u);
    ApplyDvdSubtitleChoice(tree, {second}, 0x21);
    ApplyDvdDeinterlace(tree, {second}, false);
    EXPECT_EQ(param(first).AudioID, 0x81u);
    EXPECT_EQ(param(first).SubtitleID, 0x20u);
    EXPECT_TRUE(param(first).Deinterlace);
    EXPECT_EQ(param(second).AudioID, 0x80u);
    EXPECT_EQ(param(second).SubtitleID, 0x21u);
    EXPECT_FALSE(param(second).Deinterlace);
    for (TaskNode* n : {title, box}) {
        EXPECT_EQ(param(n).AudioID, 0x80u);
        EXPECT_EQ(param(n).SubtitleID, 0x20u);
        EXPECT_TRUE(param(n).Deinterlace);
        EXPECT_TRUE(n->data().InputFileName.contains(",AudioID=128,SubtitleID=32,")) << n->data().Caption.toStdString();
    }
    EXPECT_TRUE(first->data().InputFileName.contains(",AudioID=129,SubtitleID=32,"));
    EXPECT_TRUE(second->data().InputFileName.contains(",AudioID=128,SubtitleID=33,"));
}

TEST(DvdTasks, AuthoredDiscProbesEachTitleAndShowsItsFacts)
{
    // Without the authored disc the fixture's error says why, and the test fails instead of
    // skipping.
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    QTemporaryDir out;
    const QString folder = QString::fromStdString(dvdfixture::folder()) + "/";
    const DvdDiscTitles disc = ReadDvdTitles(folder);
    ASSERT_EQ(disc.titles.size(), 2u) << disc.error.toStdString();
    TaskTree tree;
    const DvdAddResult r = AddDVDTitlesToList(tree, folder, disc, context(out.path()));
    ASSERT_NE(r.root, nullptr);
    ASSERT_EQ(r.root->childCount(), 2);
    // The first title has three chapters and the second one.
    EXPECT_EQ(r.root->child(0)->childCount(), 3);
    EXPECT_EQ(r.root->child(1)->childCount(), 1);
    EXPECT_EQ(r.root->data().Caption, "DVD  ( " + QString::fromStdString(dvdfixture::folder()) + " )");
    // The input text starts with 'opendvd:', the folder with its trailing slash, and '|Title='.
    EXPECT_TRUE(r.root->child(0)->data().InputFileName.startsWith("opendvd:" + folder + "|Title="));

    // 3000000 and 2000000 µs are 3 s and 2 s.
    const int64_t lengths[] = {3000000, 2000000};
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const TOutFileSet& s = *r.root->child(t)->data().OutFileSet;
        EXPECT_EQ(s.IFP_Caption, QStringLiteral("Title%1").arg(t + 1));
        EXPECT_EQ(s.IFP_VideoWidth, 352);
        EXPECT_EQ(s.IFP_VideoHeight, 288);
        EXPECT_DOUBLE_EQ(s.IFP_VideoFrameRate, 25.0);
        EXPECT_EQ(s.IFP_IOFileDuration, lengths[t]);   // each title probed on its own
        EXPECT_GT(s.IFP_VideoBitRate, 0);
    }
    const TOutFileSet& chapter = *r.root->child(0)->child(1)->data().OutFileSet;
    EXPECT_EQ(chapter.IFP_Caption, "Title1_Chapter2");
    EXPECT_EQ(chapter.IFP_VideoHeight, 288);

    // The information tree of the first title's second chapter, from the decoder.
    const TMyRec& rec = r.root->child(0)->child(1)->data();
    media::Decoder decoder;
    // The chapter's input text opens directly in a decoder, whose stream facts build the
    // information tree together with the record.
    ASSERT_TRUE(decoder.loadFile(rec.InputFileName)) << decoder.lastErrMsg().toStdString();
    const FileInfoTree info = BuildDecoderInfos(decoder.fileStreamInfo(), rec);
    ASSERT_EQ(info.size(), 3);   // General, Video, Audio
    EXPECT_TRUE(info[0].lines[0].endsWith(" Title1_Chapter2")) << info[0].lines[0].toStdString();
    EXPECT_TRUE(info[0].lines.join('|').contains("00:00:01.000")) << info[0].lines.join('|').toStdString();
    EXPECT_TRUE(info[1].lines[0].contains("352 x 288 ( SAR 11 : 9 , DAR 4 : 3 )")) << info[1].lines[0].toStdString();
    EXPECT_TRUE(info[1].lines[1].contains("25.000 fps")) << info[1].lines[1].toStdString();
}

// A DVD added through the adding batch: its titles are read and probed on the worker, with the
// batch's progress per title, and a cancel adds nothing.
TEST(DvdTasks, TheAddingBatchReadsTheTitlesOnItsWorkerWithProgressAndCancel)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    static int argc = 1;
    static char name[] = "dvd_batch";
    static char* argv[] = {name, nullptr};
    // The batch needs a GUI application; one is made only if none exists yet, and it stays for the
    // rest of the run.
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QTemporaryDir out;
    const QString folder = QString::fromStdString(dvdfixture::folder());
    // Runs once to the end and once cancelled straight after starting.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "whole");
        TaskTree tree;
        AddFilesBatch batch(tree, context(out.path()));
        QList<std::pair<int, int>> progress;
        TaskNode* root = nullptr;
        bool ended = false;
        // fileDone reports how many titles are done out of how many.
        QObject::connect(&batch, &AddFilesBatch::fileDone, [&](int done, int count) { progress.append({done, count}); });
        QObject::connect(&batch, &AddFilesBatch::dvdAdded, [&](TaskNode* r) { root = r; });
        QObject::connect(&batch, &AddFilesBatch::finished, [&] { ended = true; });
        batch.start(AddFilesBatch::Source::Dvd, {folder});
        EXPECT_TRUE(batch.isRunning());
        if (cancel)
            batch.cancel();
        // Waits up to 60 s for finished; a cancelled batch must still send it.
        waitUntil([&] { return ended; }, 60000);
        ASSERT_TRUE(ended);
        if (cancel) {
            EXPECT_EQ(root, nullptr);
            EXPECT_FALSE(tree.hasNodes());
            continue;
        }
        // Two titles give exactly two progress steps, (1, 2) and (2, 2).
        EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->childCount(), 2);
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ(root->child(t)->data().OutFileSet->IFP_VideoWidth, 352) << t;
    }
}

TEST(DvdTasks, UnreadableDiscGivesNoTitles)
{
    QTemporaryDir empty;
    // An empty folder holds no disc: no titles and a non-empty error.
    const DvdDiscTitles disc = ReadDvdTitles(empty.path());
    EXPECT_TRUE(disc.titles.empty());
    EXPECT_FALSE(disc.error.isEmpty());
}

// A disc whose information files and their backups are damaged is answered through the adding
// batch either way: its titles (a title that cannot be read as its caption) or the refusal; a
// disc the disc library crashes on is refused.
TEST(DvdTasks, EveryDamagedDiscEndsInItsTitlesOrARefusal)
{
    // An empty list means the damaged discs could not be made, and the fixture's error says why.
    const std::vector<dvdfixture::DamagedDisc>& damaged = dvdfixture::damagedDiscs();
    if (damaged.empty())
        GTEST_FAIL() << dvdfixture::error();
    static int argc = 1;
    static char name[] = "dvd_damaged";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    QTemporaryDir out;
    int refused = 0, added = 0;
    for (const dvdfixture::DamagedDisc& disc : damaged) {
        SCOPED_TRACE(disc.name);
        TaskTree tree;
        AddFilesBatch batch(tree, context(out.path()));
        TaskNode* root = nullptr;
        bool ended = false;
        QObject::connect(&batch, &AddFilesBatch::dvdAdded, [&](TaskNode* r) { root = r; });
        QObject::connect(&batch, &AddFilesBatch::finished, [&] { ended = true; });
        batch.start(AddFilesBatch::Source::Dvd, {QString::fromStdString(disc.folder) + "/"});
        // A scrambled table makes the DVD library allocate the 1.5 GB it claims; under the
        // address sanitizer that alone takes tens of seconds on a busy machine.
        waitUntil([&] { return ended; }, 300000);
        ASSERT_TRUE(ended);
        // A disc marked as crashing the library must never yield a root.
        EXPECT_TRUE(!disc.crashesLibrary || !root);
        if (!root) {
            EXPECT_EQ(batch.dvdRefusal(), "No DVD title(s) found. Maybe not a valid DVD.");
            EXPECT_FALSE(tree.hasNodes());
            ++refused;
            continue;
        }
        ++added;
        EXPECT_TRUE(batch.dvdRefusal().isEmpty());
        ASSERT_GT(root->childCount(), 0);
        for (int t = 0; t < root->childCount(); ++t) {
            const TMyRec& r = root->child(t)->data();
            // Each child is either a readable title with its record, or the invalid-title node
            // named by its 1-based place.
            const bool readable = r.ImageIndex == TaskKind::DvdTitle && r.LItem != nullptr;
            EXPECT_TRUE(readable || r.Caption == QStringLiteral("Title #%1 is invalid").arg(t + 1)) << r.Caption.toStdString();
        }
    }
    // Both answers occur among the kept sets.
    EXPECT_GT(refused, 0);
    EXPECT_GT(added, 0);
}

// A DVD task read directly, and through its own task script (the external decoder), which
// opens the "opendvd:" text through the input registry from the script's working folder.
struct DvdRunCase {
    const char* name;
    bool throughScript;
    int title;        // 0-based
    int chapter;      // 0-based, -1: the whole title
    uint32_t audioId;
    double seconds;
    int tone;
    int64_t cutFromUs = 0, cutToUs = 0;   // a cut range when they differ
};

// Names each parameter in the test output by its name field.
void PrintTo(const DvdRunCase& c, std::ostream* os) { *os << c.name; }

class DvdTaskRun : public ::testing::TestWithParam<DvdRunCase> {};

// Adds the image's titles under an AVI profile and picks a title or chapter and an audio, with a
// script and a cut when the case asks. It runs the task through the set-up and an encoder, then
// checks the output's length, its two channels and the tone of the chosen sound.
TEST_P(DvdTaskRun, ChapterWithTheSecondSoundConvertsThroughTheTaskSetUp)
{
    const DvdRunCase& c = GetParam();
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    static int argc = 1;
    static char name[] = "dvd_sources";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    // Registers the script input so a task script can open the 'opendvd:' text.
    avs::registerScriptInput();
    QTemporaryDir out;
    ProbeContext pc = context(out.path());
    pc.profileLine = QStringLiteral("C||k||T||avi||0&AVI@&ffv1&&0&48000&pcm_s16le&2&0+&&&&&&&");
    TaskTree tree;
    const DvdAddResult r = AddDVDTitlesToList(tree, QString::fromStdString(dvdfixture::iso()),
                                              ReadDvdTitles(QString::fromStdString(dvdfixture::iso())), pc);
    ASSERT_NE(r.root, nullptr);
    TaskNode* node = r.root->child(c.title);
    if (c.chapter >= 0)
        node = node->child(c.chapter);
    // The choice must change exactly the one node picked.
    ASSERT_EQ(ApplyDvdAudioChoice(tree, {node}, c.audioId).size(), 1u);
    TOutFileSet& task = *node->data().OutFileSet;
    task.chbUseExternaDecoderChecked = c.throughScript;
    // A cut is used only when the range is not empty, and covers cutFromUs to cutToUs.
    task.chkCutClipChecked = c.cutFromUs < c.cutToUs;
    task.trcPreviewSelStart = c.cutFromUs;
    task.trcPreviewSelEnd = c.cutToUs;

    SetupInFolder in(out.path());
    ASSERT_TRUE(in.programMade);
    TaskSetupContext& setup = in.setup;
    ScriptFiles& scripts = in.scripts;
    RejectedList& rejected = in.rejected;
    media::TFFEncoder encoder;
    ASSERT_TRUE(AddVideoFileToTaskList(encoder, node->data(), setup)) << rejected.lines().join(u'\n').toStdString();
    // lastNumber is non-negative only when a script was written, which must match throughScript.
    EXPECT_EQ(scripts.lastNumber() >= 0, c.throughScript);
    const EncoderEnd end = runToEnd(encoder);
    ASSERT_TRUE(end.ended);
    EXPECT_TRUE(end.finished) << end.message.toStdString();

    media::Decoder probe;
    ASSERT_TRUE(probe.loadFile(node->data().OutputFileName)) << probe.lastErrMsg().toStdString();
    // The duration must come within 0.041 s of the case's seconds.
    EXPECT_NEAR(double(probe.fileDuration()) / 1e6, c.seconds, 0.041);
    // The task's channel count (2), also from 5.1 sound on the disc.
    const media::FileStreamInfo info = probe.fileStreamInfo();
    ASSERT_GE(info.firstAudioStream, 0);
    EXPECT_EQ(info.streams[info.firstAudioStream].channels, 2);
    // The chosen sound, from its zero crossings.
    probe.setDesiredChannels(1);
    probe.setDesiredSampleRate(48000);
    // The buffer fits the expected length; reading stops when it is full or the decoder returns
    // nothing more.
    std::vector<int16_t> pcm(size_t(48000 * c.seconds));
    int n = 0, got = 0;
    while (n < int(pcm.size()) && (got = probe.readAudio(pcm.data() + n, int(pcm.size()) - n)) > 0)
        n += got;
    int crossings = 0;
    // The first and last tenth are left out. Each sign change between neighbours is a crossing,
    // and two crossings make one cycle: for 1 s of audio, 0.8 s is counted, and about 1600
    // crossings there mean 1000 Hz.
    for (int i = n / 10 + 1; i < n - n / 10; ++i)
        crossings += (pcm[size_t(i) - 1] < 0) != (pcm[size_t(i)] < 0);
    ASSERT_GT(n, 0);
    EXPECT_NEAR(crossings / 2.0 / ((n - 2 * (n / 10)) / 48000.0), c.tone, c.tone * 0.05);
}

// A chapter read directly and through a script, a 5.1 whole title through a script, and a whole
// title cut from 1 s to 2 s through a script.
INSTANTIATE_TEST_SUITE_P(
    DvdTasks, DvdTaskRun,
    ::testing::Values(DvdRunCase{"Direct", false, 0, 2, 0xC0, 1.0, dvdfixture::kTone2},
                      DvdRunCase{"Script", true, 0, 2, 0xC0, 1.0, dvdfixture::kTone2},
                      DvdRunCase{"ScriptFiveOneToStereo", true, 1, -1, 0x80, dvdfixture::kTitle2Seconds,
                                 dvdfixture::kToneTitle2},
                      DvdRunCase{"ScriptCutRange", true, 0, -1, 0xC0, 1.0, dvdfixture::kTone2, 1000000, 2000000}),
    [](const auto& p) { return std::string(p.param.name); });

namespace {

// The tone of one stretch of mono samples, from its zero crossings.
double toneOf(const std::vector<int16_t>& pcm, int from, int to, int rate)
{
    // Counts sign changes between neighbours from from+1 up to to, halves them, and divides by the
    // stretch's length in seconds.
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        crossings += (pcm[size_t(i) - 1] < 0) != (pcm[size_t(i)] < 0);
    return crossings / 2.0 / (double(to - from) / rate);
}

}  // namespace

// Pieces with and without sound joined in one merge: each keeps its place on the time line,
// with its own sound or with silence.
TEST(DvdMerge, TitlesAndFilesWithAndWithoutSoundJoinThroughTheMergeScript)
{
    if (dvdfixture::folder().empty())
        GTEST_FAIL() << dvdfixture::error();
    static int argc = 1;
    static char name[] = "dvd_merge";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    avs::registerScriptInput();
    QTemporaryDir out;
    const QString profile = QStringLiteral("C||k||T||avi||0&AVI@&ffv1&&0&48000&pcm_s16le&2&0+&&&&&&&");
    ProbeContext pc = context(out.path());
    pc.profileLine = profile;
    TaskTree tree;
    const DvdAddResult r = AddDVDTitlesToList(tree, QString::fromStdString(dvdfixture::iso()),
                                              ReadDvdTitles(QString::fromStdString(dvdfixture::iso())), pc);
    ASSERT_NE(r.root, nullptr);
    TaskNode* title1 = r.root->child(0);           // 3 s; its second sound is 1500 Hz
    TaskNode* chapter2 = title1->child(1);         // 1 s of it, its sound switched off
    TaskNode* title2 = r.root->child(1);           // 2 s, 5.1 sound, 800 Hz
    // Title 1 takes audio 0xC0, and its second chapter 0, the disable id, so that piece must come
    // out silent.
    ApplyDvdAudioChoice(tree, {title1}, 0xC0);
    ApplyDvdAudioChoice(tree, {chapter2}, 0);

    // 1 s files of another size, with a 440 Hz stereo tone and without sound.
    const auto file = [&](const QString& fileName, bool sound) {
        const QString path = out.filePath(fileName);
        QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:size=320x240:rate=25"};
        if (sound)
            args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=44100" << "-ac" << "2" << "-c:a"
                 << "pcm_s16le";
        args << "-t" << "1" << "-c:v" << "ffv1" << path;
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"), args);
        // ffmpeg must be found on the path and exit with 0 within 60 s.
        EXPECT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
        TMyRec rec;
        rec.ImageIndex = TaskKind::MediaFile;
        rec.InputFileName = path;
        rec.Length = rec.InputLength = 1e6;
        TaskNode* node = CloneTaskNode(tree, rec, nullptr);
        auto set = std::make_unique<TOutFileSet>();
        set->FileName = path;
        set->IFP_FileIndex = TaskKind::MediaFile;
        set->IFP_VideoWidth = 320;
        set->IFP_VideoHeight = 240;
        set->IFP_VideoFrameRate = 25;
        set->IFP_InputChannels = sound ? 2 : 0;
        set->IFP_AudioSampleRate = sound ? 44100 : 0;
        set->IFP_DisplayAspectRatio = QStringLiteral("1.333");
        node->data().OutFileSet = std::move(set);
        return node;
    };
    TaskNode* withSound = file(QStringLiteral("file.mkv"), true);
    TaskNode* silent = file(QStringLiteral("silent.mkv"), false);

    struct Piece {
        TaskNode* node;
        double seconds;
        int tone;  // 0: silence
    };
    // In order: 1 s at 440 Hz, 1 s silent, title 1 with its chosen sound, the silenced 1 s
    // chapter, and the 5.1 title 2.
    const Piece pieces[] = {{withSound, 1, 440}, {silent, 1, 0}, {title1, dvdfixture::kTitle1Seconds, dvdfixture::kTone2},
                            {chapter2, 1, 0}, {title2, dvdfixture::kTitle2Seconds, dvdfixture::kToneTitle2}};
    std::vector<TaskNode*> nodes;
    double seconds = 0;
    for (const Piece& p : pieces) {
        nodes.push_back(p.node);
        seconds += p.seconds;
    }
    // All five nodes are merged into one item; hasDvds reports that DVD pieces are among them.
    const MergeOutcome m = BuildMergedItem(tree, nodes, 1, {profile, 0, 0}, out.path());
    ASSERT_TRUE(m.item);
    EXPECT_TRUE(m.hasDvds);
    auto built = CopyForSetUp(*m.item);
    SetupInFolder in(out.path());
    ASSERT_TRUE(in.programMade);
    media::TFFEncoder encoder;
    ASSERT_TRUE(AddTaskToEncoder(encoder, *built, in.setup)) << in.rejected.lines().join(u'\n').toStdString();
    const EncoderEnd end = runToEnd(encoder);
    ASSERT_TRUE(end.ended);
    ASSERT_TRUE(end.finished) << end.message.toStdString();

    media::Decoder probe;
    ASSERT_TRUE(probe.loadFile(built->OutFileSet->OutputFileName)) << probe.lastErrMsg().toStdString();
    // The total length must come within 0.1 s of the pieces' sum.
    EXPECT_NEAR(double(probe.fileDuration()) / 1e6, seconds, 0.1);
    probe.setDesiredChannels(1);
    probe.setDesiredSampleRate(48000);
    std::vector<int16_t> pcm(size_t(48000 * seconds));
    int n = 0, got = 0;
    while (n < int(pcm.size()) && (got = probe.readAudio(pcm.data() + n, int(pcm.size()) - n)) > 0)
        n += got;
    // All but 0.2 s of the audio must decode, so each piece's window below has samples.
    ASSERT_GT(n, int(48000 * (seconds - 0.2)));
    // Each piece's own sound (the 5.1 title mixed down) or silence, in step with its pictures.
    double at = 0;
    for (const Piece& p : pieces) {
        // Each window skips 0.1 s at both ends of its piece, keeping the joins out of the count,
        // and is cut at n if the audio ended early; the second piece runs from 1.1 s to 1.9 s,
        // samples 52800 to 91200.
        const int from = int((at + 0.1) * 48000), to = std::min(n, int((at + p.seconds - 0.1) * 48000));
        at += p.seconds;
        SCOPED_TRACE(p.node->data().Caption.toStdString());
        if (p.tone) {
            EXPECT_NEAR(toneOf(pcm, from, to, 48000), p.tone, p.tone * 0.05);
        } else {
            // Silence here means no sample above 300 in magnitude anywhere in the window.
            int loudest = 0;
            for (int i = from; i < to; ++i)
                loudest = std::max(loudest, std::abs(int(pcm[size_t(i)])));
            EXPECT_LT(loudest, 300);
        }
    }
}
