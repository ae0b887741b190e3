/*
 * Tests the task list's data model. TOutFileSet copies another settings object through
 * SetOutFileSet, except for a set of probe marks it keeps, and a new one starts from
 * TEditDefaults. CloneTaskNode copies a record's identity into a new tree node, resets its run
 * state and picks check boxes by kind. TaskTree handles order, moving, lookup of output names,
 * shared DVD title records and observer calls. The helpers fillAll and record set nearly every
 * field to a value no fresh object holds, so each expectation can tell whether a field was copied,
 * kept or reset.
 */
#include "converter/queue/model/TaskTree.h"

#include <gtest/gtest.h>

using namespace converter;

namespace {

// Every field of a settings object set to a value no fresh object holds.
void fillAll(TOutFileSet& s, int seed) {
    // The seed as text goes into every string field, so strings say which object they came from:
    // seed 100 gives "in100", seed 1 gives "script1".
    const QString t = QString::number(seed);
    s.FileName = "in" + t;
    s.toAVSFileName = "script" + t;
    s.OutputFileName = "out" + t;
    s.cbxProfile1ItemIndex = seed + 1;
    s.cbxProfile2ItemIndex = seed + 2;
    s.trcPreviewSelStart = seed + 3;
    s.trcPreviewSelEnd = seed + 4;
    s.StartPositionFrames = seed + 5;
    s.chkCutClipChecked = true;
    s.grpNormItemIndex = 2;
    s.grpAspectRatioItemIndex = 3;
    s.chkAudioVolumeChecked = true;
    s.edtAudioVolumeText = "vol" + t;
    s.chkCropChecked = true;
    s.chkCropAddBarChecked = false;
    s.edtCropTopText = "ct" + t;
    s.edtCropBottomText = "cb" + t;
    s.edtCropLeftText = "cl" + t;
    s.edtCropRightText = "cr" + t;
    s.chkPadChecked = true;
    s.edtPadTopText = "pt" + t;
    s.edtPadBottomText = "pb" + t;
    s.edtPadLeftText = "pl" + t;
    s.edtPadRightText = "pr" + t;
    s.chkVertFlipChecked = s.chkHoriFlipChecked = s.chkNegateChecked = true;
    s.chkScaleChecked = s.chkRotateChecked = s.chkSetPTSChecked = true;
    s.RotateDegree = 2;
    s.AudioFilterChennls = 1;
    s.trbBrightnessPosition = seed + 6;
    s.trbContrastPosition = seed + 7;
    s.trbSaturationPosition = seed + 8;
    s.edtScaleText = "sc" + t;
    s.edtRotateText = "ro" + t;
    s.edtSetPTSText = "pts" + t;
    s.chkAddImageChecked = true;
    s.edtImageFileText = "img" + t;
    s.sEdAddImageLeftValue = seed + 9;
    s.sEdAddImageTopValue = seed + 10;
    s.btnTransparentColorColorValue = seed + 11;
    s.edtAlphaBlendValue = seed + 12;
    // The width depends on the seed, so the source and target pictures differ in size as well as
    // in content: seed 1 gives 5 x 3 and seed 100 gives 104 x 3.
    s.AddBitmap = QImage(4 + seed, 3, QImage::Format_ARGB32);
    s.AddBitmap.fill(Qt::red);
    s.chkAddTextChecked = true;
    s.edtAddTextText = "text" + t;
    s.sEdAddTextLeftValue = seed + 13;
    s.sEdAddTextTopValue = seed + 14;
    // The font's name and its two numbers come from the seed; the style is four flags.
    s.TextFontDalog = OverlayFont{"Font" + t, seed + 15, uint32_t(seed + 16), {false, true, true, true}};
    s.AddTextStartTimeValue = seed + 17;
    s.AddTextEndTimeValue = seed + 18;
    s.AddImgStartTimeValue = seed + 19;
    s.AddImgEndTimeValue = seed + 20;
    s.MyExtOptions = "ext" + t;
    s.SubtitleEnabled = true;
    s.SubtitleFile = "sub" + t;
    s.SubtitleFontSize = seed + 21;
    s.SubMarginV = seed + 22;
    s.btnPrimaryColourValue = seed + 23;
    s.btnOutlineColourValue = seed + 24;
    s.SubtitleEncoding = 7;
    s.chkCopyTimestampChecked = s.chkConvertToRGB32 = s.chbUseExternaDecoderChecked = true;
    s.ProfileStr = "profile" + t;
    s.DARChanged = true;
    // Both flags follow the seed's parity: seed 100 is even and sets true, seed 1 is odd and sets
    // false, so a false after the copy shows the target kept its own.
    s.hasAutoPadBlackBar = s.hasAutoCropLeftRight = (seed % 2 == 0);
    s.ChangeToDisplayAspectRatio = "dar" + t;
    s.AutoPadBlackBarOrCropLeftRight = 2;
    s.IFP_FileIndex = 4;
    s.IFP_VideoWidth = seed + 25;
    s.IFP_VideoHeight = seed + 26;
    // With seed 1 these give 28 and 29, the values the copy test expects the target to keep.
    s.IFP_VideoWidth_Original = seed + 27;
    s.IFP_VideoHeight_Original = seed + 28;
    s.IFP_VideoBitRate = seed + 29;
    s.IFP_VideoFrameRate = seed + 0.5;
    s.IFP_DisplayAspectRatio = "ratio" + t;
    s.IFP_AudioSampleRate = seed + 30;
    s.IFP_InputChannels = 6;
    s.IFP_AudioBitRate = seed + 0.25;
    s.IFP_InputAudioCodec = "codec" + t;
    s.IFP_Caption = "caption" + t;
    s.IFP_IsRealVideo = s.IFP_IsMPEGVideo = s.IFP_IsMKVVideo = s.IFP_IsAVIVideo = true;
    s.IFP_IsTSVideo = s.IFP_IsMTSVideo = s.IFP_IsAsfWVP2Video = true;
    s.IFP_AudioTrackIndex = seed + 31;
    s.IFP_FirstVideoStreamIndex = seed + 32;
    s.IFP_FirstAudioStreamIndex = seed + 33;
    s.IFP_IOFileDuration = seed + 34;
    s.IFP_ForceFormat = "force" + t;
    s.IFP_ACodecIslibfaad = s.IFP_ACodecIswmalossless = (seed % 2 == 0);
    // The value is cast to uint8_t; seed 1 gives 36 and seed 100 gives 135, which still fits in a
    // byte.
    s.IFP_AudioCount = uint8_t(seed + 35);
    s.IFP_ScanType = "scan" + t;
    s.IFP_Format = "format" + t;
    s.toAVSFile = true;
    s.EnabledCBR = true;
    s.AVSFile = TAVSFileRec{"avs" + t, "avssub" + t, seed + 36, true};
}

// The source is filled with seed 100 and the target with seed 1. Fields the target keeps must
// still show seed 1 values after the copy, and every other field must equal the source's.
TEST(OutFileSet, CopyTakesTaskSettingsAndKeepsOwnProbeMarks) {
    TOutFileSet source, target;
    fillAll(source, 100);
    fillAll(target, 1);
    target.SetOutFileSet(source);

    // Kept from the target.
    EXPECT_EQ(target.toAVSFileName, "script1");
    EXPECT_EQ(target.hasAutoPadBlackBar, false);
    EXPECT_EQ(target.hasAutoCropLeftRight, false);
    EXPECT_EQ(target.ChangeToDisplayAspectRatio, "dar1");
    EXPECT_EQ(target.IFP_VideoWidth_Original, 28);
    EXPECT_EQ(target.IFP_VideoHeight_Original, 29);
    EXPECT_EQ(target.IFP_InputAudioCodec, "codec1");
    EXPECT_EQ(target.IFP_ACodecIslibfaad, false);
    EXPECT_EQ(target.IFP_ACodecIswmalossless, false);
    EXPECT_EQ(target.IFP_AudioCount, 36);
    EXPECT_EQ(target.IFP_Format, "format1");
    // Everything else is the source's.
#define SAME(f) EXPECT_EQ(target.f, source.f) << #f
    SAME(FileName); SAME(OutputFileName); SAME(cbxProfile1ItemIndex); SAME(cbxProfile2ItemIndex);
    SAME(trcPreviewSelStart); SAME(trcPreviewSelEnd); SAME(StartPositionFrames);
    SAME(chkCutClipChecked); SAME(grpNormItemIndex); SAME(grpAspectRatioItemIndex);
    SAME(chkAudioVolumeChecked); SAME(edtAudioVolumeText); SAME(chkCropChecked);
    SAME(chkCropAddBarChecked); SAME(edtCropTopText); SAME(edtCropBottomText);
    SAME(edtCropLeftText); SAME(edtCropRightText); SAME(chkPadChecked); SAME(edtPadTopText);
    SAME(edtPadBottomText); SAME(edtPadLeftText); SAME(edtPadRightText);
    SAME(RotateDegree); SAME(AudioFilterChennls); SAME(trbBrightnessPosition);
    SAME(trbContrastPosition); SAME(trbSaturationPosition); SAME(edtScaleText);
    SAME(edtRotateText); SAME(edtSetPTSText); SAME(chkAddImageChecked); SAME(edtImageFileText);
    SAME(sEdAddImageLeftValue); SAME(sEdAddImageTopValue); SAME(btnTransparentColorColorValue);
    SAME(edtAlphaBlendValue); SAME(AddBitmap); SAME(chkAddTextChecked); SAME(edtAddTextText);
    SAME(sEdAddTextLeftValue); SAME(sEdAddTextTopValue); SAME(TextFontDalog);
    SAME(AddTextStartTimeValue); SAME(AddTextEndTimeValue); SAME(AddImgStartTimeValue);
    SAME(AddImgEndTimeValue); SAME(MyExtOptions); SAME(SubtitleEnabled); SAME(SubtitleFile);
    SAME(SubtitleFontSize); SAME(SubMarginV); SAME(btnPrimaryColourValue);
    SAME(btnOutlineColourValue); SAME(SubtitleEncoding); SAME(ProfileStr); SAME(DARChanged);
    SAME(AutoPadBlackBarOrCropLeftRight); SAME(IFP_FileIndex); SAME(IFP_VideoWidth);
    SAME(IFP_VideoHeight); SAME(IFP_VideoBitRate); SAME(IFP_VideoFrameRate);
    SAME(IFP_DisplayAspectRatio); SAME(IFP_AudioSampleRate); SAME(IFP_InputChannels);
    SAME(IFP_AudioBitRate); SAME(IFP_Caption); SAME(IFP_IsRealVideo); SAME(IFP_IsMPEGVideo);
    SAME(IFP_IsMKVVideo); SAME(IFP_IsAVIVideo); SAME(IFP_IsTSVideo); SAME(IFP_IsMTSVideo);
    SAME(IFP_IsAsfWVP2Video); SAME(IFP_AudioTrackIndex); SAME(IFP_FirstVideoStreamIndex);
    SAME(IFP_FirstAudioStreamIndex); SAME(IFP_IOFileDuration); SAME(IFP_ForceFormat);
    SAME(IFP_ScanType); SAME(toAVSFile); SAME(EnabledCBR); SAME(AVSFile);
    SAME(chkVertFlipChecked); SAME(chkHoriFlipChecked); SAME(chkNegateChecked);
    SAME(chkScaleChecked); SAME(chkRotateChecked); SAME(chkSetPTSChecked);
    SAME(chkCopyTimestampChecked); SAME(chkConvertToRGB32); SAME(chbUseExternaDecoderChecked);
#undef SAME

    // The copied picture is the target's own: drawing on it leaves the source alone.
    target.AddBitmap.fill(Qt::blue);
    EXPECT_EQ(source.AddBitmap.pixelColor(0, 0), QColor(Qt::red));
}

// The constructor takes only the values set on d here from the edit defaults. The rest are fixed
// starting values: -1 for both profile indices and the audio track, 100 for the subtitle encoding,
// the crop bar on, a preset overlay text, an empty profile, a null picture and file index 0.
TEST(OutFileSet, NewSettingsStartFromTheEditDefaults) {
    TEditDefaults d;
    d.grpNormItemIndex = 2;
    d.edtCropTopText = "8";
    d.AddImgStartTimeValue = -1;
    // Only the second of the four style flags is set, and the expectations below read it as italic
    // and the first flag as bold.
    d.TextFont.style = {false, true, false, false};
    d.SubtitleFontSize = 30;
    d.AutoPadBlackBarOrCropLeftRight = 1;
    const TOutFileSet s(d);
    EXPECT_EQ(s.cbxProfile1ItemIndex, -1);
    EXPECT_EQ(s.cbxProfile2ItemIndex, -1);
    EXPECT_EQ(s.IFP_AudioTrackIndex, -1);
    EXPECT_EQ(s.grpNormItemIndex, 2);
    EXPECT_EQ(s.edtCropTopText, "8");
    EXPECT_EQ(s.AddImgStartTimeValue, -1);
    EXPECT_TRUE(s.TextFontDalog.style.italic);
    EXPECT_FALSE(s.TextFontDalog.style.bold);
    EXPECT_EQ(s.SubtitleFontSize, 30);
    EXPECT_EQ(s.SubtitleEncoding, 100);
    EXPECT_EQ(s.AutoPadBlackBarOrCropLeftRight, 1);
    EXPECT_TRUE(s.chkCropAddBarChecked);
    EXPECT_EQ(s.edtAddTextText, "请在此处输入文字");
    EXPECT_TRUE(s.ProfileStr.isEmpty());
    EXPECT_TRUE(s.AddBitmap.isNull());
    EXPECT_EQ(s.IFP_FileIndex, 0);
}

// Builds a record whose run fields are far from their defaults (progress 55, four retries, several
// flags true). The clone tests can then tell copied fields from reset ones. LItem is a fresh
// shared title record, so sharing can be tested by pointer.
TMyRec record(int kind, bool merged) {
    TMyRec r;
    r.ImageIndex = kind;
    r.Merged = merged;
    r.Caption = "cap";
    r.InputFileName = "/in/a.vob";
    r.OutputFileName = "/out/a.mp4";
    r.InputLength = 5e6;
    r.Length = 6e6;
    r.FileExt = ".mp4";
    r.OutputSize = "1.00MB";
    r.TitleIndex = 3;
    r.Progress = 55;
    r.Converted = true;
    r.RetryTimes = 4;
    r.UseStoped = r.Trimed = r.MergeHasDVDs = true;
    r.CheckType = TCheckType::ctCheckBox;
    r.CheckState = TCheckState::csCheckedNormal;
    r.AudioIndex = 2;
    r.LItem = std::make_shared<TDVDItem>();
    return r;
}

// The third argument of CloneTaskNode is the parent. Each clone gets the next TaskID and an Id of
// "NodeID" plus a counter, which starts at NodeID1 in a fresh tree.
TEST(CloneTaskNode, CopiesIdentityAndResetsTheRun) {
    TaskTree tree;
    const TMyRec src = record(TaskKind::MediaFile, false);
    TaskNode* a = CloneTaskNode(tree, src, nullptr);
    TaskNode* b = CloneTaskNode(tree, src, a);
    EXPECT_EQ(a->data().TaskID + 1, b->data().TaskID);
    EXPECT_EQ(a->data().Id, "NodeID1");
    EXPECT_EQ(b->data().Id, "NodeID2");
    EXPECT_EQ(b->parent(), a);

    const TMyRec& r = b->data();
    EXPECT_EQ(r.Caption, "cap");
    EXPECT_EQ(r.InputFileName, "/in/a.vob");
    EXPECT_EQ(r.OutputFileName, "/out/a.mp4");
    EXPECT_EQ(r.InputLength, 5e6);
    EXPECT_EQ(r.Length, 6e6);
    EXPECT_EQ(r.TitleIndex, 3);
    EXPECT_EQ(r.OutputSize, "1.00MB");
    // Run state is reset, not copied: progress becomes kProgressReady, elapsed time becomes "00:00
    // / 00:00", MergedUseInCore turns on, and the done, stopped and trimmed flags clear.
    EXPECT_EQ(r.Progress, kProgressReady);
    EXPECT_EQ(r.elespTime, "00:00 / 00:00");
    EXPECT_TRUE(r.MergedUseInCore);
    EXPECT_FALSE(r.MergeHasDVDs || r.Trimed || r.UseStoped || r.Converted);
    // Retries drop to zero and all three indices drop to -1, and the settings object is not
    // carried over.
    EXPECT_EQ(r.RetryTimes, 0);
    EXPECT_EQ(r.AudioIndex, -1);
    EXPECT_EQ(r.TaskIndex, -1);
    EXPECT_EQ(r.BakupTaskInex, -1);
    EXPECT_FALSE(r.OutFileSet);
    EXPECT_FALSE(r.LItem);   // only title nodes share their title record
}

// Each case gives a kind, whether the record is merged, and the check type, state and title
// sharing expected from CloneTaskNode.
TEST(CloneTaskNode, CheckBoxesByKind) {
    struct Case {
        int kind;
        bool merged;
        TCheckType type;
        TCheckState state;
        bool sharesTitle;
    };
    const auto none = TCheckType::ctNone, box = TCheckType::ctCheckBox;
    const auto off = TCheckState::csUncheckedNormal, on = TCheckState::csCheckedNormal;
    // Records marked merged get no box at any kind tried. Unmerged titles, merged items and media
    // files start checked, unmerged chapters start unchecked, and discs, trimmed clips and kind 5
    // get no box.
    for (const Case c : {Case{TaskKind::DvdDisc, false, none, off, false},
                         Case{TaskKind::DvdTitle, false, box, on, true},
                         Case{TaskKind::DvdTitle, true, none, off, true},
                         Case{TaskKind::DvdChapter, false, box, off, true},
                         Case{TaskKind::DvdChapter, true, none, off, true},
                         Case{TaskKind::MergedItem, false, box, on, false},
                         Case{TaskKind::MediaFile, false, box, on, false},
                         Case{TaskKind::MediaFile, true, none, off, false},
                         Case{TaskKind::TrimmedClips, false, none, off, false},
                         Case{5, false, none, off, false}}) {
        // A fresh tree per case keeps the counters and nodes of one case out of the next.
        TaskTree tree;
        const TMyRec src = record(c.kind, c.merged);
        const TMyRec& r = CloneTaskNode(tree, src, nullptr)->data();
        EXPECT_EQ(r.CheckType, c.type) << "kind " << c.kind << " merged " << c.merged;
        EXPECT_EQ(r.CheckState, c.state) << "kind " << c.kind << " merged " << c.merged;
        // Sharing is tested by pointer identity: a title or chapter clone must hold the same
        // TDVDItem as its source, not a copy.
        EXPECT_EQ(r.LItem == src.LItem, c.sharesTitle) << "kind " << c.kind;
    }
}

// A merged item made of a DVD title shares the title's record; removing the title from the
// list must leave the merged item's copy usable, and the record goes with its last user.
TEST(TaskTree, RemovingDvdOriginalKeepsTheRecordForItsCopies) {
    // The title gets a record of its own, with a length and an audio name to check later. The
    // weak_ptr follows that record's lifetime without keeping it alive.
    TaskTree tree;
    TaskNode* title = CloneTaskNode(tree, record(TaskKind::DvdTitle, false), nullptr);
    title->data().LItem = std::make_shared<TDVDItem>();
    title->data().LItem->Title.Length = 1234.5;
    title->data().LItem->Title.Audios[0].Name = "English";
    title->data().OutFileSet = std::make_unique<TOutFileSet>();
    std::weak_ptr<TDVDItem> watch = title->data().LItem;

    TaskNode* mergedItem = CloneTaskNode(tree, record(TaskKind::MergedItem, false), nullptr);
    // A merged title record that points at the original title's record. It is cloned twice under
    // the merged item, once as a plain copy and once as a trimmed clip.
    TMyRec input = record(TaskKind::DvdTitle, true);
    input.LItem = title->data().LItem;
    TaskNode* copy = CloneTaskNode(tree, input, mergedItem);
    TaskNode* clip = CloneTaskNode(tree, input, mergedItem);
    clip->data().Trimed = true;
    // Dropping the local owner leaves the tree's nodes as the only holders of the title record.
    input.LItem.reset();

    // Removing the title must not free the record while the copy and the clip still use it, so its
    // values are read back through the copy.
    tree.remove(title);
    ASSERT_TRUE(copy->data().LItem);
    EXPECT_EQ(copy->data().LItem->Title.Length, 1234.5);
    EXPECT_EQ(copy->data().LItem->Title.Audios[0].Name, "English");

    // After the clip goes, the copy still holds the record. Removing the merged item also removes
    // the copy, and with its last user gone the record expires.
    tree.remove(clip);
    EXPECT_FALSE(watch.expired());
    tree.remove(mergedItem);   // takes its inputs with it
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(tree.hasNodes());
}

// addChild with a null parent adds a top-level node. nodes() lists a parent before its children,
// so a's child a1 comes before b.
TEST(TaskTree, OrderMoveAndOutputNames) {
    TaskTree tree;
    TaskNode* a = tree.addChild(nullptr);
    TaskNode* b = tree.addChild(nullptr);
    TaskNode* a1 = tree.addChild(a);
    a1->data().OutputFileName = "/out/Clip.mp4";
    EXPECT_EQ(tree.nodes(), (std::vector<TaskNode*>{a, a1, b}));
    // The lookup ignores letter case in the whole path, as "/OUT/clip.MP4" matches
    // "/out/Clip.mp4", but a different extension does not match.
    EXPECT_TRUE(tree.isOutputFileInList("/OUT/clip.MP4"));
    EXPECT_FALSE(tree.isOutputFileInList("/out/clip.mkv"));

    // move takes the node, its new parent and a row; a1 becomes b's first child and now lists
    // after b.
    tree.move(a1, b, 0);
    EXPECT_EQ(tree.nodes(), (std::vector<TaskNode*>{a, b, a1}));
    EXPECT_EQ(a1->parent(), b);
    // b would become a child of its own child a1, so the move is refused and b stays at the top
    // level.
    tree.move(b, a1, 0);   // below itself: refused
    EXPECT_EQ(b->parent(), nullptr);
    // Moving b to row 0 of the top level pushes a down to row 1.
    tree.move(b, nullptr, 0);
    EXPECT_EQ(tree.topLevel(0), b);
    EXPECT_EQ(a->row(), 1);

    // setCheckState writes the state into the node's own record.
    tree.setCheckState(a, TCheckState::csCheckedNormal);
    EXPECT_EQ(a->data().CheckState, TCheckState::csCheckedNormal);
    tree.clear();
    EXPECT_FALSE(tree.hasNodes());
}

// The log records each call with a row. The add notice carries the row the node will take. The
// remove notice is read while the node is still in the tree, so its row is still 1, and the
// removed notice carries the row it left.
TEST(TaskTree, ObserverSeesAddsAndRemovals) {
    struct Log : TaskTreeObserver {
        std::vector<std::string> events;
        void nodeAboutToBeAdded(TaskNode*, int row) override { events.push_back("add " + std::to_string(row)); }
        void nodeAboutToBeRemoved(TaskNode* n) override { events.push_back("remove " + std::to_string(n->row())); }
        void nodeRemoved(TaskNode*, int row) override { events.push_back("removed " + std::to_string(row)); }
    } log;
    TaskTree tree;
    tree.setObserver(&log);
    tree.addChild(nullptr);
    TaskNode* second = tree.addChild(nullptr);
    tree.remove(second);
    // Two adds at rows 0 and 1, then one removal of the second node, announced before and reported
    // after.
    EXPECT_EQ(log.events, (std::vector<std::string>{"add 0", "add 1", "remove 1", "removed 1"}));
    tree.setObserver(nullptr);
}

}  // namespace
