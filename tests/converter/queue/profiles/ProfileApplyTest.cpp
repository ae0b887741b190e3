/*
 * Covers two parts of the profile code. MakeUniqueOutputName turns a wanted path into a free one
 * by adding _1, _2 and so on before the extension. It passes over files on disk and names the
 * inUse callback reports, and it shortens names to the file system's 255 bytes. The ApplyProfile
 * fixture writes four scrambled profile lines into an INI file, loads them into a ProfileCatalog,
 * and builds a TaskTree with a plain file task, a disc and a merged input. The tests push profiles
 * onto those tasks through ApplyChosenProfile, OpenProfileEditor, SettingsApplyToAll and
 * NewOutFileSet, then check names, indexes, sizes and audio choices.
 */
#include "common/IniFile.h"
#include "common/ProfileScramble.h"
#include "converter/queue/profiles/ProfileApply.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/profiles/UniqueOutputName.h"
#include "converter/queue/sources/AudioTrackChoice.h"
#include "converter/queue/sources/DvdSources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace converter;

namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(MakeUniqueOutputName, SkipsFilesOnDiskAndNamesOfTasks) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    touch(folder + "clip.mp4");
    TaskTree tree;
    tree.addChild(nullptr)->data().OutputFileName = folder + "CLIP_1.MP4";   // case ignored
    // inUse asks the tree whether any task already has that output name.
    const auto inUse = [&tree](const QString& p) { return tree.isOutputFileInList(p); };

    // clip.mp4 is taken on disk and clip_1.mp4 by the task in the tree, so the first free name is
    // clip_2.mp4.
    EXPECT_EQ(MakeUniqueOutputName(folder + "clip.mp4", inUse), folder + "clip_2.mp4");
    EXPECT_EQ(MakeUniqueOutputName(folder + "free.mp4", inUse), folder + "free.mp4");
    touch(folder + "noext");
    // A name with no extension gets its number at the very end.
    EXPECT_EQ(MakeUniqueOutputName(folder + "noext", inUse), folder + "noext_1");
    touch(folder + "a.b.avi");
    // Only the last dot starts the extension, so the number goes after a.b.
    EXPECT_EQ(MakeUniqueOutputName(folder + "a.b.avi", inUse), folder + "a.b_1.avi");
    // A task's own name in the list counts as taken as well.
    EXPECT_EQ(MakeUniqueOutputName(folder + "clip_1.mp4", inUse), folder + "clip_1_1.mp4");
}

// A name longer than the file system's 255 bytes is shortened at a character boundary, before
// its extension and any "_N"; one that fits is left alone.
TEST(MakeUniqueOutputName, NamesFitTheFileSystem) {
    QTemporaryDir dir;
    const QString chinese = QString(84, QChar(0x4E2D));              // 252 bytes
    const QString latin = QString(251, QLatin1Char('a'));            // 251 bytes
    const QString marks = QString("e\u0301").repeated(63);           // 63 letters with their accent: 189 bytes
    const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(64);  // 256 bytes
    struct Case {
        const char* name;
        QString base, ext;
        int taken;          // names already on disk before
        QString expected;
    } cases[] = {
        {"Chinese .ts to .mp4", chinese, ".mp4", 0, QString(83, QChar(0x4E2D)) + ".mp4"},
        {"Chinese, second", chinese, ".mp4", 1, QString(83, QChar(0x4E2D)) + "_1.mp4"},
        {"Chinese, eleventh", chinese, ".mp4", 10, QString(82, QChar(0x4E2D)) + "_10.mp4"},
        {"Latin that fits", latin, ".mp4", 0, latin + ".mp4"},
        {"Latin, second", latin, ".mp4", 1, latin.left(249) + "_1.mp4"},
        {"Latin, longer extension", latin, ".webm", 0, latin.left(250) + ".webm"},
        {"letters keep their marks", marks + "x" + marks, ".mp4", 0, marks + "x" + marks.left(40) + ".mp4"},
        {"no half characters", faces, ".mp4", 0, faces.left(2 * 62) + ".mp4"},
    };
    // Worked bytes: 83 Chinese characters are 249 bytes and, with .mp4, 253, while 84 would make
    // 256; with _10.mp4 only 82 fit (246 + 7). Latin 251 plus .mp4 is exactly 255 and stays, but
    // _1.mp4 leaves room for just 249. The accent case keeps 189 + 1 + 60 bytes; a cut at 41
    // characters would still fit but would part the last e from its mark. Four-byte faces stop at
    // 62, which is 248 + 4 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(c.name) + "/";
        ASSERT_TRUE(QDir().mkpath(folder));
        QString made;
        // Each round asks for the same name and then creates the result, so after taken + 1 rounds
        // made is the name given once that many names exist. The empty inUse means only the disk
        // counts.
        for (int i = 0; i <= c.taken; ++i) {
            made = MakeUniqueOutputName(folder + c.base + c.ext, {});
            touch(made);
        }
        EXPECT_EQ(made, folder + c.expected);
        EXPECT_LE(QFile::encodeName(QFileInfo(made).fileName()).size(), 255);
    }
}

// A queue of tasks and a loaded catalog with an MP4 and an AVI profile.
class ApplyProfile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/out/";
        // The profile data lives in a temporary INI file, and each value is scrambled with the
        // same key the catalog later reads it with.
        const QString data = dir.filePath("KTVCD_CHS.ktd");
        common::IniFile ini(data);
        ini.writeString("视频", "ii", "0");
        ini.writeString("视频", "MP4",
                        *common::ScrambleProfileValue(
                            "MP4||mp4||1&MP4@640*480&h264&25&1000&44100&aac&2&128+", key()));
        ini.writeString("视频", "AVI",
                        *common::ScrambleProfileValue(
                            "AVI||avi||2&AVI@&mpeg4&&800&44100&mp3&2&128+", key()));
        // Sound only: M4A holds several tracks, MP3 one.
        ini.writeString("视频", "M4A",
                        *common::ScrambleProfileValue("M4A||ipod||25&M4A@&&&0&44100&aac&2&128+", key()));
        ini.writeString("视频", "MP3",
                        *common::ScrambleProfileValue("MP3||mp3||24&MP3@&&&0&44100&mp3&2&128+", key()));
        catalog.GetProfileItems(data, key(), 0, 1);   // the AVI profile

        file = task(TaskKind::MediaFile, "/in/holiday.mp4", folder + "holiday.mp4");
        file->data().AudioIndex = 2;
        disc = task(TaskKind::DvdDisc, {}, {});
        merged = task(TaskKind::MediaFile, "/in/part.mp4", folder + "part.mp4");
        merged->data().Merged = true;
        // A profile change needs all three of these flags;
        // NothingChangesWhenTheWindowDoesNotAllowIt turns each one off in turn.
        state.profileComboHasFocus = true;
        state.startEnabled = true;
        state.outputFolder = dir.path() + "/out";
    }
    static uint32_t key() { return common::ProfileScrambleKey(); }

    // Adds a top-level task with a 10-second input and the given output name. Every kind but the
    // disc also gets an OutFileSet carrying the input, the output and the ProfileStr old, which
    // the tests use to see whether a profile reached it.
    TaskNode* task(int kind, const QString& input, const QString& output) {
        TaskNode* n = tree.addChild(nullptr);
        TMyRec& r = n->data();
        r.ImageIndex = kind;
        r.InputLength = 10e6;
        r.OutputFileName = output;
        if (kind != TaskKind::DvdDisc) {
            r.OutFileSet = std::make_unique<TOutFileSet>();
            r.OutFileSet->FileName = input;
            r.OutFileSet->OutputFileName = output;
            r.OutFileSet->ProfileStr = QStringLiteral("old");
        }
        return n;
    }

    QTemporaryDir dir;
    QString folder;
    ProfileCatalog catalog;
    TaskTree tree;
    TaskNode* file = nullptr;
    TaskNode* disc = nullptr;
    TaskNode* merged = nullptr;
    ProfileApplyState state;
};

TEST_F(ApplyProfile, SetsLineIndexesExtensionSizeAndUniqueName) {
    // A separate task already owns holiday.avi, so the changed extension forces holiday_1.avi.
    tree.addChild(nullptr)->data().OutputFileName = folder + "holiday.avi";   // taken already
    const ProfileApplyResult r = ApplyChosenProfile(tree, {file, disc, merged}, catalog, state);
    ASSERT_TRUE(r.applied);
    const TMyRec& rec = file->data();
    // The stored line is prefixed with the catalog's group and profile names, and the two combo
    // indexes are group 0 and profile 1.
    EXPECT_EQ(ProfileLineTitle(rec.OutFileSet->ProfileStr.text()), "AVI");
    EXPECT_TRUE(rec.OutFileSet->ProfileStr.text().startsWith("视频||AVI||"));
    EXPECT_EQ(rec.OutFileSet->cbxProfile1ItemIndex, 0);
    EXPECT_EQ(rec.OutFileSet->cbxProfile2ItemIndex, 1);
    EXPECT_EQ(rec.FileExt, ".avi");
    // The AVI line's 800 and 128 add up to 928 kbit/s: 10 s gives 1 160 000 bytes, and divided by
    // 1 024 000 that is 1.13.
    EXPECT_EQ(rec.OutputSize, "1.13MB");   // 928 kbit/s for 10 s, 1 024 000 bytes a "MB"
    EXPECT_EQ(rec.OutputFileName, folder + "holiday_1.avi");
    EXPECT_EQ(rec.OutFileSet->OutputFileName, rec.OutputFileName);
    EXPECT_TRUE(r.audioRefusals.isEmpty());
    // Neither the disc nor an input of a merged item takes the profile.
    EXPECT_EQ(merged->data().OutFileSet->ProfileStr, "old");
    EXPECT_EQ(merged->data().OutputFileName, folder + "part.mp4");
}

TEST_F(ApplyProfile, ReapplyingKeepsTheTasksOwnName) {
    ApplyChosenProfile(tree, {file}, catalog, state);
    // The second apply finds holiday.avi held by this same task and keeps it, so a task's own
    // current name is not counted as taken.
    ApplyChosenProfile(tree, {file}, catalog, state);
    EXPECT_EQ(file->data().OutputFileName, folder + "holiday.avi");
}

// A profile chosen after the audio line is checked against each task's own line, by the rule of
// the choice: a refused line puts that task back on its first line, and says why.
TEST_F(ApplyProfile, EachTasksChosenSoundIsCheckedAgainstTheNewProfile) {
    const QStringList tracks{"English - eng, ac3, 6ch [x1]", "French - fre, ac3, 2ch [x2]"};
    const int m4a = 2, mp3 = 3, avi = 1;
    struct Case {
        const char* name;
        int line;       // 0, 1 the tracks, 2 "Keep the original", 3 "Disable audio"
        int profile;
        AudioRefusal refusal;
    };
    for (const Case& c : std::vector<Case>{{"no sound into M4A", 3, m4a, AudioRefusal::CanNotDisAudio},
                                           {"every track into MP3", 2, mp3, AudioRefusal::NotSupMulAudio},
                                           {"every track into M4A", 2, m4a, AudioRefusal::None},
                                           {"the second track into M4A", 1, m4a, AudioRefusal::None},
                                           {"no sound into AVI", 3, avi, AudioRefusal::None}}) {
        SCOPED_TRACE(c.name);
        TaskTree t;
        TaskNode* n = t.addChild(nullptr);
        TMyRec& rec = n->data();
        rec.ImageIndex = TaskKind::MediaFile;
        rec.AudioList = tracks;
        rec.OutFileSet = std::make_unique<TOutFileSet>();
        rec.OutFileSet->FileName = "/in/film.mkv";
        rec.OutFileSet->OutputFileName = folder + "film.mp4";
        rec.OutFileSet->IFP_AudioCount = 2;
        // Starting from the MP4 line lets the audio choice succeed first, so any refusal comes
        // from the new profile alone.
        rec.OutFileSet->ProfileStr = catalog.table().cell(0, 0);   // MP4 takes every line
        const QStringList lines = FillFileAudioList(tracks, 0).lines;
        ASSERT_EQ(ApplyAudioChoice(rec, c.line, lines).refusal, AudioRefusal::None);
        const int chosenTrack = rec.OutFileSet->IFP_AudioTrackIndex;
        catalog.setProfileIndex(c.profile);
        const ProfileApplyResult r = ApplyChosenProfile(t, {n}, catalog, state);
        ASSERT_TRUE(r.applied);
        if (c.refusal == AudioRefusal::None) {
            EXPECT_TRUE(r.audioRefusals.isEmpty()) << r.audioRefusals.join('|').toStdString();
            EXPECT_EQ(rec.AudioIndex, c.line);
            EXPECT_EQ(rec.OutFileSet->IFP_AudioTrackIndex, chosenTrack);
            continue;
        }
        // A refusal is reported as the input's file name, a colon and the refusal text.
        EXPECT_EQ(r.audioRefusals, QStringList{"film.mkv: " + AudioRefusalText(c.refusal)});
        // As the choice does it: the first line, its own options.
        EXPECT_EQ(rec.AudioIndex, 0);
        EXPECT_EQ(rec.OutFileSet->IFP_AudioTrackIndex, -1);
        EXPECT_TRUE(rec.OutFileSet->MyExtOptions.isEmpty()) << rec.OutFileSet->MyExtOptions.toStdString();
    }

    // A DVD title's "Disable audio" (an id that names none of its sounds): back on its first sound.
    auto item = std::make_shared<TDVDItem>();
    item->Title.AudioCount = 2;
    item->Title.Audios[0] = {0, 0x80, 2, "en"};
    item->Title.Audios[1] = {0, 0x81, 6, "fr"};
    TaskNode* dvd = tree.addChild(nullptr);
    TMyRec& rec = dvd->data();
    rec.ImageIndex = TaskKind::DvdTitle;
    rec.LItem = item;
    rec.InputFileName = DvdInputText("/discs/film/", item->Param);
    rec.OutFileSet = std::make_unique<TOutFileSet>();
    rec.OutFileSet->FileName = rec.InputFileName;
    rec.OutFileSet->OutputFileName = folder + "Title 1.mp4";
    catalog.setProfileIndex(m4a);
    // Applying M4A refuses the title's audio and resets AudioID to the first sound, 0x80. It
    // rebuilds the input text with AudioID=128, the decimal form, and copies that text into the
    // OutFileSet's FileName.
    ProfileApplyResult r = ApplyChosenProfile(tree, {dvd}, catalog, state);
    EXPECT_EQ(r.audioRefusals.size(), 1);
    EXPECT_TRUE(r.audioRefusals.value(0).endsWith(": " + AudioRefusalText(AudioRefusal::CanNotDisAudio)));
    EXPECT_EQ(item->Param.AudioID, 0x80u);
    EXPECT_TRUE(rec.InputFileName.contains(",AudioID=128,")) << rec.InputFileName.toStdString();
    EXPECT_EQ(rec.OutFileSet->FileName, rec.InputFileName);
    // Its second sound stands.
    item->Param.AudioID = 0x81;
    EXPECT_TRUE(ApplyChosenProfile(tree, {dvd}, catalog, state).audioRefusals.isEmpty());
    EXPECT_EQ(item->Param.AudioID, 0x81u);
    // "Apply to All" meets the same rule.
    item->Param.AudioID = 0;
    QStringList refused;
    // SettingsApplyToAll takes the M4A line with group 0 and profile index m4a and collects
    // refusals in refused; the title again falls back to 0x80.
    SettingsApplyToAll(tree, catalog.table().cell(0, m4a), 0, m4a, state.outputFolder, &refused);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(item->Param.AudioID, 0x80u);
}

TEST_F(ApplyProfile, NothingChangesWhenTheWindowDoesNotAllowIt) {
    // Each lambda breaks one condition on a copy of the fixture state, and any one of them is
    // enough to block the change.
    for (const auto& change : std::vector<std::function<void(ProfileApplyState&)>>{
             [](ProfileApplyState& s) { s.converting = true; },
             [](ProfileApplyState& s) { s.profileComboHasFocus = false; },
             [](ProfileApplyState& s) { s.startEnabled = false; }}) {
        ProfileApplyState s = state;
        change(s);
        EXPECT_FALSE(ApplyChosenProfile(tree, {file}, catalog, s).applied);
        EXPECT_EQ(file->data().OutFileSet->ProfileStr, "old");
    }
}

TEST_F(ApplyProfile, EditorChoiceKeepsTheLineTheEditorStored) {
    ProfileEditorRequest seen;
    // The editor stub records the request, writes its own line into the task's OutFileSet and
    // reports success with indexes 0 and 0.
    const auto editor = [&](const ProfileEditorRequest& r) {
        seen = r;
        r.outFileSet->ProfileStr =
            QStringLiteral("视频||MP4||MP4||mp4||1&MKV@&h264&&1500&48000&aac&2&192+");
        return ProfileEditorResult{true, 0, 0};
    };
    // Focus on the profile combo is off here, yet the editor path still applies.
    state.profileComboHasFocus = false;
    const ProfileApplyResult r =
        OpenProfileEditor(tree, {file}, catalog, state, file, true, editor);
    EXPECT_TRUE(r.applied);
    // The editor opens on the catalog's current profile, 1, and afterwards the catalog follows the
    // editor's index, 0.
    EXPECT_EQ(seen.profileIndex, 1);
    EXPECT_FALSE(seen.emptyOpenMode);
    EXPECT_EQ(catalog.profileIndex(), 0);
    // The extension follows the MKV format in the line the editor wrote, not the catalog's MP4
    // entry.
    EXPECT_EQ(file->data().FileExt, ".mkv");
    EXPECT_EQ(file->data().OutFileSet->cbxProfile2ItemIndex, 0);

    // Cancel changes nothing.
    const auto cancel = [](const ProfileEditorRequest&) { return ProfileEditorResult{}; };
    // A result left at its defaults counts as cancelled and applies nothing.
    EXPECT_FALSE(OpenProfileEditor(tree, {file}, catalog, state, file, true, cancel).applied);
}

TEST_F(ApplyProfile, ApplyToAllGivesEveryTaskTheLineWithUniqueNames) {
    // A second task with the same base name, and a source of the queue under the new name.
    TaskNode* twin = task(TaskKind::MediaFile, "/other/holiday.mkv", folder + "holiday.mkv");
    QDir().mkpath(folder);
    // holiday.avi already exists on disk, so file takes holiday_1.avi; twin then sees that name in
    // the tree and takes holiday_2.avi.
    touch(folder + "holiday.avi");
    const QString line = catalog.table().cell(0, 1);
    // The count is 2, file and twin, because the disc and the merged input are left out.
    EXPECT_EQ(SettingsApplyToAll(tree, line, 0, 1, state.outputFolder), 2);
    for (TaskNode* n : {file, twin}) {
        EXPECT_EQ(n->data().OutFileSet->ProfileStr, line);
        EXPECT_EQ(n->data().OutFileSet->cbxProfile2ItemIndex, 1);
        EXPECT_EQ(n->data().FileExt, ".avi");
    }
    EXPECT_EQ(file->data().OutputFileName, folder + "holiday_1.avi");
    EXPECT_EQ(twin->data().OutputFileName, folder + "holiday_2.avi");
    EXPECT_EQ(merged->data().OutFileSet->ProfileStr, "old");
}

TEST_F(ApplyProfile, NewSettingsTakeTheChosenProfileAndTheDefaults) {
    TEditDefaults defaults;
    defaults.edtAudioVolumeText = "300";
    // A new OutFileSet takes the catalog's current line and indexes 0 and 1, and copies the volume
    // text from the defaults.
    const auto set = NewOutFileSet(defaults, catalog);
    EXPECT_EQ(set->ProfileStr, catalog.currentProfileLine());
    EXPECT_EQ(set->cbxProfile1ItemIndex, 0);
    EXPECT_EQ(set->cbxProfile2ItemIndex, 1);
    EXPECT_EQ(set->edtAudioVolumeText, "300");
}

}  // namespace
