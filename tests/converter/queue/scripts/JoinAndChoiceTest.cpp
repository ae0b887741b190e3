// Merged and trimmed items in the list, the subtitle style files and encoding guess, and the
// audio track choice, all without a window.
#include "converter/queue/joins/JoinedItems.h"
#include "converter/queue/scripts/SubtitleCopies.h"
#include "converter/queue/sources/AudioTrackChoice.h"
#include "converter/queue/sources/SubtitleChoice.h"
#include "platform/os/CodePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converter;

namespace {

// Profile string shared by every file and merge built in this file; nothing stands between '@' and
// the next '&', unlike the 640*480 profile used for the style test.
const QString kMp4 = QStringLiteral("C||k||T||mp4||0&MP4@&mpeg4&&1000&44100&aac&2&128+&&&&&&&");

// Builds a media-file node as the list would hold it: each file is 10e6 long and writes to
// /out/<base>.mp4. Its OutFileSet carries probed facts taken from the arguments. The aspect text
// is width over height to three places, so 1280x720 gives "1.778". The kind is stored both as
// ImageIndex and, narrowed to a byte, as IFP_FileIndex.
TaskNode* addFile(TaskTree& tree, const QString& path, int w, int h, double fps, int rate, TaskNode* parent = nullptr,
                  int kind = TaskKind::MediaFile)
{
    TMyRec rec;
    rec.ImageIndex = kind;
    rec.InputFileName = path;
    rec.Caption = QFileInfo(path).fileName();
    rec.FileExt = QStringLiteral(".mp4");
    rec.Length = rec.InputLength = 10e6;
    rec.OutputFileName = "/out/" + QFileInfo(path).completeBaseName() + ".mp4";
    TaskNode* n = CloneTaskNode(tree, rec, parent);
    auto s = std::make_unique<TOutFileSet>();
    s->FileName = path;
    s->IFP_FileIndex = static_cast<uint8_t>(kind);
    s->IFP_VideoWidth = w;
    s->IFP_VideoHeight = h;
    s->IFP_VideoFrameRate = fps;
    s->IFP_AudioSampleRate = rate;
    s->IFP_DisplayAspectRatio = QString::number(double(w) / h, 'f', 3);
    s->ProfileStr = kMp4;
    s->OutputFileName = rec.OutputFileName;
    // The set is moved in after the node exists, so the node owns it and `s` is left empty.
    n->data().OutFileSet = std::move(s);
    return n;
}

// Merging two files: the merged node takes b's smaller picture, 640x352, and a's 29.97 rather than
// b's 59.94. Its length is the sum, 10e6 + 10e6, and the inputs end up as unchecked originals with
// copies under the new node.
TEST(MergedItem, ChildCopiesFactsFromTheInputsAndTheInputsUnchecked)
{
    TaskTree tree;
    TaskNode* a = addFile(tree, "/in/a.mkv", 1280, 720, 29.97, 48000);
    TaskNode* b = addFile(tree, "/in/b.mkv", 640, 352, 59.94, 48000);
    a->data().OutFileSet->SubtitleEnabled = true;
    // The number 1 gives the caption Merge1 and the output /out/Merge1.mp4; the second value of
    // the profile triple lands in cbxProfile1ItemIndex.
    const MergeOutcome m = BuildMergedItem(tree, MergeAllCandidates(tree), 1, {kMp4, 2, 3}, "/out");
    ASSERT_TRUE(m.item);
    EXPECT_FALSE(m.hasDvds);
    const TMyRec& r = m.item->data();
    EXPECT_EQ(r.Caption, "Merge1");
    EXPECT_EQ(r.OutputFileName, "/out/Merge1.mp4");
    EXPECT_EQ(r.ImageIndex, TaskKind::MergedItem);
    EXPECT_EQ(r.CheckState, TCheckState::csCheckedNormal);
    EXPECT_FALSE(r.MergedUseInCore);   // an input has subtitles
    EXPECT_EQ(r.InputFileNameList, QStringList({"/in/a.mkv", "/in/b.mkv"}));
    EXPECT_DOUBLE_EQ(r.InputLength, 20e6);
    EXPECT_EQ(r.OutFileSet->IFP_VideoWidth, 640);
    EXPECT_EQ(r.OutFileSet->IFP_VideoHeight, 352);
    EXPECT_DOUBLE_EQ(r.OutFileSet->IFP_VideoFrameRate, 29.97);
    EXPECT_EQ(r.OutFileSet->IFP_AudioSampleRate, 48000);
    EXPECT_EQ(r.OutFileSet->cbxProfile1ItemIndex, 2);
    ASSERT_EQ(m.item->childCount(), 2);
    // The children are Merged copies with no check box; the originals stay in the tree, unchecked.
    EXPECT_TRUE(m.item->child(0)->data().Merged);
    EXPECT_EQ(m.item->child(0)->data().CheckType, TCheckType::ctNone);
    EXPECT_EQ(a->data().CheckState, TCheckState::csUncheckedNormal);
    // A merged item and its inputs' copies are no candidates for another merge.
    EXPECT_EQ(MergeAllCandidates(tree).size(), 2u);
}

// Runs twice. The merged item keeps " -map 0" and an audio count of 2 only when both inputs carry
// that same option; one input with its own mapping clears both.
TEST(MergedItem, KeepsTheOriginalWhenEveryInputDoes)
{
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both ? "every input keeps the original" : "one input keeps a line of its own");
        TaskTree tree;
        TaskNode* a = addFile(tree, "/in/a.mkv", 640, 360, 25, 48000);
        TaskNode* b = addFile(tree, "/in/b.mkv", 640, 360, 25, 48000);
        for (TaskNode* n : {a, b})
            n->data().OutFileSet->IFP_AudioCount = 2;
        a->data().OutFileSet->MyExtOptions = QStringLiteral(" -map 0");
        b->data().OutFileSet->MyExtOptions = both ? QStringLiteral(" -map 0") : QStringLiteral(" -map 0:v -map 0:a:1");
        const MergeOutcome m = BuildMergedItem(tree, MergeAllCandidates(tree), 1, {kMp4, 0, 0}, "/out");
        ASSERT_TRUE(m.item);
        const TOutFileSet& s = *m.item->data().OutFileSet;
        EXPECT_EQ(s.MyExtOptions, both ? QStringLiteral(" -map 0") : QString());
        EXPECT_EQ(s.IFP_AudioCount, both ? 2 : 0);
    }
}

TEST(TrimmedItem, ClipsAsTasksOrMergedWithNamesFromTheirTimes)
{
    TaskTree tree;
    TaskNode* a = addFile(tree, "/in/a.mkv", 640, 480, 25, 44100);
    // Each line is a start-end range. "bad line" yields no clip, so only two children appear
    // below.
    a->data().InputFileNameList = {"00:00:01.000-00:00:05.000", "00:00:10.000-00:00:12.000", "bad line"};
    TaskNode* t = SetTrimItemInList(tree, a, false, "/out");
    ASSERT_EQ(t, a);
    EXPECT_EQ(a->data().ImageIndex, TaskKind::TrimmedClips);
    EXPECT_EQ(a->data().CheckType, TCheckType::ctNone);
    EXPECT_EQ(a->data().Caption, "Trim - a.mkv");
    EXPECT_EQ(a->data().OutputFileName, "");   // the clips write the files
    ASSERT_EQ(a->childCount(), 2);
    const TMyRec& c1 = a->child(0)->data();
    EXPECT_EQ(c1.Caption, "Clip1(00:00:01.000-00:00:05.000) - a.mkv");
    // Colons in the times become underscores in the file name, and "Trim - a" takes the place of
    // the base name.
    EXPECT_EQ(c1.OutputFileName, "/out/Trim - a - Clip1(00_00_01.000-00_00_05.000).mp4");
    EXPECT_TRUE(c1.Trimed);
    EXPECT_EQ(c1.CheckState, TCheckState::csCheckedNormal);
    EXPECT_TRUE(c1.OutFileSet->chkCutClipChecked);
    // The range 00:00:01.000-00:00:05.000 is stored in microseconds, 1000000 to 5000000;
    // InputLength is the difference, 4e6.
    EXPECT_EQ(c1.OutFileSet->trcPreviewSelStart, 1000000);
    EXPECT_EQ(c1.OutFileSet->trcPreviewSelEnd, 5000000);
    EXPECT_DOUBLE_EQ(c1.InputLength, 4e6);

    // Trimmed again, merged: the old clips go, the item becomes one checked task.
    TaskNode* old = a->child(0);
    (void)old;
    // Finishing as merged keeps the same two clips under the item, checks the item itself and
    // renames it "Merge clips - a.mkv".
    ASSERT_EQ(SetTrimItemInList(tree, a, true, "/out"), a);
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->data().CheckState, TCheckState::csCheckedNormal);
    EXPECT_EQ(a->data().Caption, "Merge clips - a.mkv");
    EXPECT_EQ(a->data().OutputFileName, "/out/Merge clips - a.mp4");
    // Finished again with no change: its own name never collides with itself.
    for (int again = 0; again < 2; ++again) {
        ASSERT_EQ(SetTrimItemInList(tree, a, true, "/out"), a);
        EXPECT_EQ(a->data().OutputFileName, "/out/Merge clips - a.mp4");
    }
    // The merged length is the sum of the clips, 4e6 + 2e6.
    EXPECT_DOUBLE_EQ(a->data().InputLength, 6e6);
    EXPECT_EQ(a->child(1)->data().CheckType, TCheckType::ctNone);
    EXPECT_EQ(a->child(1)->data().OutFileSet->FileName, "/in/a.mkv");
}

// A DVD title is not converted in place. The title is unchecked, and a new container captioned
// with a "DVD-" prefix holds its clips; the clips stay DVD titles and are checked.
TEST(TrimmedItem, DvdTitleClipsGoUnderANewContainer)
{
    TaskTree tree;
    TaskNode* title = addFile(tree, "opendvd:/dvd|Title=1", 720, 576, 25, 48000, nullptr, TaskKind::DvdTitle);
    title->data().Caption = "Title1";
    title->data().InputFileNameList = {"00:00:01.000-00:00:02.000"};
    TaskNode* box = SetTrimItemInList(tree, title, true, "/out");
    ASSERT_TRUE(box && box != title);
    EXPECT_EQ(title->data().CheckState, TCheckState::csUncheckedNormal);
    EXPECT_EQ(box->data().Caption, "Trim - DVD-Title1");
    EXPECT_EQ(box->data().CheckType, TCheckType::ctNone);
    ASSERT_EQ(box->childCount(), 1);
    EXPECT_EQ(box->child(0)->data().Caption, "Clip1(00:00:01.000-00:00:02.000) - DVD-Title1");
    EXPECT_EQ(box->child(0)->data().ImageIndex, TaskKind::DvdTitle);
    EXPECT_EQ(box->child(0)->data().CheckState, TCheckState::csCheckedNormal);
}

// Mode 0 (srt) and mode 1 (ssa) give style lines with different colour notation and field order.
// The 640*480 in the profile string becomes PlayResX and PlayResY.
TEST(SubtitleStyle, LinesForSrtAndSsa)
{
    TOutFileSet s;
    s.btnPrimaryColourValue = 0x00FFFFFF;
    s.btnOutlineColourValue = 0;
    s.SubtitleFontSize = 26;
    s.SubMarginV = 20;
    s.ProfileStr = QStringLiteral("C||k||T||mp4||0&MP4@640*480&mpeg4&&1000&44100&aac&2&128+&&&&&&&");
    const QStringList srt = StyleFileLines(s, 0, "1");
    EXPECT_TRUE(srt.contains("PlayResX: 640"));
    EXPECT_TRUE(srt.contains("PlayResY: 480"));
    EXPECT_EQ(srt.last(), "Style: Default,Tahoma,26,&H00FFFFFF,&H0000ffff,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,20,20,20,1");
    // Cropping 8 rows off the bottom lowers PlayResY from 480 to 472.
    s.edtCropBottomText = "8";
    const QStringList ssa = StyleFileLines(s, 1, "1");
    EXPECT_TRUE(ssa.contains("PlayResY: 472"));
    EXPECT_EQ(ssa.last(), "Style: Default,Tahoma,26,&HFFFFFF,&H00ff00,&H00ff00,&H000000,0,0,1,2,0,2,20,20,20,0,1");
}

TEST(SubtitleStyle, EncodingGuessAndCopies)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("1\n00:00:00,000 --> 00:00:02,000\n這是一個測試字幕的句子，繁體中文的內容在這裡。\n\n"
                                        "2\n00:00:02,000 --> 00:00:04,000\n我們再寫一行比較長的繁體中文字幕來判斷編碼。\n\n"
                                        "3\n00:00:04,000 --> 00:00:06,000\n第三行字幕也是繁體中文，用來確認這個檔案的編碼。\n");
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The same text written with code page 950, with code page 936 after conversion to simplified
    // characters, and as UTF-8 gives three different guesses.
    EXPECT_EQ(GetEncoding(write("big5.srt", platform::os::WideToCodePage(text, 950))), "136");
    EXPECT_EQ(GetEncoding(write("gb.srt", platform::os::WideToCodePage(platform::os::toSimplifiedChinese(text), 936))), "134");
    EXPECT_EQ(GetEncoding(write("utf8.srt", text.toUtf8())), "1");

    // Copies go into a Temp folder under the temporary directory and are numbered per call.
    SubtitleCopies copies(dir.filePath("Temp"));
    TOutFileSet s;
    s.SubtitleFile = dir.filePath("big5.srt");
    // With the encoding set to 100, the style file ends with the same value GetEncoding returned
    // for this file.
    s.SubtitleEncoding = 100;
    const QString copy = copies.SetStyleFile(s, 0);
    EXPECT_EQ(copy, dir.filePath("Temp/1.srt"));
    QFile style(copy + ".style");
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    EXPECT_TRUE(style.readAll().trimmed().endsWith(",136"));
    // A missing subtitle gives an empty path, yet the call still takes number 2 and writes its
    // style file.
    s.SubtitleFile = dir.filePath("missing.srt");
    EXPECT_TRUE(copies.SetStyleFile(s, 0).isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("Temp/2.srt.style")));   // written in any case
    EXPECT_TRUE(copies.SetStyleFile(s, 2).isEmpty());
}

TEST(AudioChoice, ListLinesChoicesAndRefusals)
{
    // Two stream lines: the bracketed tag holds the stream's track value, and the "Nch" part holds
    // its channel count.
    const QStringList audio{"eng, aac, 2ch [x1]", "deu, ac3, 10ch [x2]"};
    // With two streams the list gains "Keep the original" and "Disable audio"; one stream gets
    // only "Disable audio", and none gives the single line "No Audio". The second argument becomes
    // the selected row.
    const AudioListFill fill = FillFileAudioList(audio, 1);
    EXPECT_EQ(fill.lines, QStringList({audio[0], audio[1], "Keep the original", "Disable audio"}));
    EXPECT_EQ(fill.selected, 1);
    EXPECT_EQ(FillFileAudioList({audio[0]}, 0).lines, QStringList({audio[0], "Disable audio"}));
    EXPECT_EQ(FillFileAudioList({}, 3).lines, QStringList({"No Audio"}));

    int ch = 0, stream = 0;
    // The tag is read in hex, so "1a" gives 26, while "10ch" gives 10 channels.
    ASSERT_TRUE(ParseAudioLine("deu, ac3, 10ch [x1a]", ch, stream));
    EXPECT_EQ(ch, 10);
    EXPECT_EQ(stream, 26);

    TMyRec rec;
    rec.OutFileSet = std::make_unique<TOutFileSet>();
    rec.OutFileSet->ProfileStr = kMp4;
    rec.OutFileSet->IFP_InputChannels = 2;
    // The second stream: mapped by its place among the audio streams, channels from its line.
    AudioChoice c = ApplyAudioChoice(rec, 1, fill.lines);
    EXPECT_EQ(c.refusal, AudioRefusal::None);
    EXPECT_EQ(rec.OutFileSet->MyExtOptions, " -map 0:v -map 0:a:1");
    // The track index 2 comes from the line's "[x2]" tag, not from the row's position.
    EXPECT_EQ(rec.OutFileSet->IFP_AudioTrackIndex, 2);
    EXPECT_EQ(rec.OutFileSet->IFP_InputChannels, 10);
    EXPECT_EQ(rec.AudioIndex, 1);

    // Keeping every track with burned-in subtitles is refused: the first line's choice is stored.
    rec.OutFileSet->SubtitleEnabled = true;
    c = ApplyAudioChoice(rec, 2, fill.lines);
    EXPECT_EQ(c.refusal, AudioRefusal::KeepMulAudio1);
    // The refused choice resets AudioIndex to 0 and the track to -1, takes 2 channels from the
    // first line and clears the option text.
    EXPECT_EQ(rec.AudioIndex, 0);
    EXPECT_EQ(rec.OutFileSet->IFP_AudioTrackIndex, -1);
    EXPECT_EQ(rec.OutFileSet->IFP_InputChannels, 2);
    EXPECT_TRUE(rec.OutFileSet->MyExtOptions.isEmpty());

    // Disabling the sound of an audio-only profile is refused the same way.
    rec.OutFileSet->SubtitleEnabled = false;
    rec.OutFileSet->ProfileStr = QStringLiteral("C||k||T||mp3||0&MP3@&&&0&44100&mp3&2&128+&&&&&&&");
    // Choosing the second stream first makes the reset after the refusal visible.
    ApplyAudioChoice(rec, 1, fill.lines);
    c = ApplyAudioChoice(rec, 3, fill.lines);
    EXPECT_EQ(c.refusal, AudioRefusal::CanNotDisAudio);
    EXPECT_EQ(rec.AudioIndex, 0);
    EXPECT_EQ(rec.OutFileSet->IFP_AudioTrackIndex, -1);

    // "Disable audio" with subtitles: no sound in the script, no option text.
    rec.OutFileSet->ProfileStr = kMp4;
    rec.OutFileSet->SubtitleEnabled = true;
    ApplyAudioChoice(rec, 3, fill.lines);
    // -2 marks deliberately disabled sound, distinct from the -1 left after a reset.
    EXPECT_EQ(rec.OutFileSet->IFP_AudioTrackIndex, -2);
    EXPECT_TRUE(rec.OutFileSet->MyExtOptions.isEmpty());

    // Another file of the selection takes the same place in its own list.
    EXPECT_EQ(AudioPositionFor(fill.lines, 1, {"x, aac, 2ch [x3]", "y, aac, 2ch [x5]", "z, aac, 1ch [x7]"}), 1);
    // Row 3 is "Disable audio" in the four-line list; in a one-stream list that line sits at row
    // 1.
    EXPECT_EQ(AudioPositionFor(fill.lines, 3, {"x, aac, 2ch [x3]"}), 1);   // "Disable audio"
    EXPECT_EQ(AudioPositionFor(fill.lines, 2, {"x, aac, 2ch [x3]"}), -1);  // no "Keep the original"
    EXPECT_EQ(AudioPositionFor(fill.lines, 1, {"x, aac, 2ch [x3]"}), -1);  // no second stream

    // Subtitles cannot be attached while every track is kept; attaching drops the mapping.
    EXPECT_TRUE(KeepOriginalChosen(fill.lines, 2));
    EXPECT_FALSE(KeepOriginalChosen(fill.lines, 1));
    EXPECT_FALSE(KeepOriginalChosen(FillFileAudioList({audio[0]}, 0).lines, 0));
    rec.OutFileSet->MyExtOptions = " -map 0:v -map 0:a:1";
    // Attaching a subtitle clears the stream mapping as well as setting the flag.
    AttachSubtitle(*rec.OutFileSet, "/s/a.srt");
    EXPECT_TRUE(rec.OutFileSet->SubtitleEnabled);
    EXPECT_TRUE(rec.OutFileSet->MyExtOptions.isEmpty());
    DetachSubtitle(*rec.OutFileSet);
    EXPECT_FALSE(rec.OutFileSet->SubtitleEnabled);
    EXPECT_TRUE(rec.OutFileSet->SubtitleFile.isEmpty());

    // Resetting returns the track to -1 and AudioIndex to 0.
    ResetAudioChoice(rec);
    EXPECT_EQ(rec.OutFileSet->IFP_AudioTrackIndex, -1);
    EXPECT_EQ(rec.AudioIndex, 0);
}

// A chosen subtitle file with nothing to draw is refused at once, in the program's words for
// a file it cannot load, naming the file.
TEST(SubtitleChoiceTest, FilesWithoutACueAreRefusedWithAWord)
{
    QTemporaryDir dir;
    auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const struct {
        QString path;
        bool accepted;
    } table[] = {
        {file("empty.srt", ""), false},
        {file("film.mp4", "1\n00:00:01,000 --> 00:00:02,000\nx\n"), false},
        {file("good.srt", "1\n00:00:01,000 --> 00:00:02,000\nx\n"), true},
        {file("good.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nx\n"), true},
        {file("good.sub", "{1}{25}x\n"), true},
    };
    for (const auto& row : table) {
        // Extension and content both matter: the .mp4 holds valid srt text and is still refused,
        // and so is the empty .srt.
        const SubtitleChoice c = ChooseSubtitleFile(row.path, 25);
        EXPECT_EQ(c.accepted, row.accepted) << row.path.toStdString();
        if (!row.accepted) {
            // The refusal joins the fixed text with the path written in native separators.
            EXPECT_EQ(c.message, QStringLiteral("Unknown format , failed to load file(s): ") + QDir::toNativeSeparators(row.path));
        } else {
            EXPECT_TRUE(c.message.isEmpty());
        }
    }
}

}  // namespace
