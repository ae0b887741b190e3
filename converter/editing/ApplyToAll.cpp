/*
 * Copies one task's edit settings into the other eligible tasks of a TaskTree. EditApplyToAll
 * walks all nodes and skips DVD discs, merged items, nodes without output settings and inputs
 * inside merged items. For each remaining node it copies the edit fields with copyEdits, fits the
 * copied values to that task's picture, and notifies the tree. The source task itself is counted
 * and notified but not copied onto itself.
 */
#include "converter/editing/ApplyToAll.h"

#include "converter/queue/model/EditFit.h"
#include "converter/queue/model/TaskTree.h"

namespace converter::editing {

namespace {

// Only the fields named here are copied. Every other field of the target keeps its own value.
void copyEdits(TOutFileSet& t, const TOutFileSet& s)
{
    t.grpNormItemIndex = s.grpNormItemIndex;
    t.grpAspectRatioItemIndex = s.grpAspectRatioItemIndex;
    t.chkAudioVolumeChecked = s.chkAudioVolumeChecked;
    t.edtAudioVolumeText = s.edtAudioVolumeText;
    t.chkCropChecked = s.chkCropChecked;
    t.chkCropAddBarChecked = s.chkCropAddBarChecked;
    t.edtCropTopText = s.edtCropTopText;
    t.edtCropBottomText = s.edtCropBottomText;
    t.edtCropLeftText = s.edtCropLeftText;
    t.edtCropRightText = s.edtCropRightText;
    t.chkPadChecked = s.chkPadChecked;
    t.edtPadTopText = s.edtPadTopText;
    t.edtPadBottomText = s.edtPadBottomText;
    t.edtPadLeftText = s.edtPadLeftText;
    t.edtPadRightText = s.edtPadRightText;
    t.chkVertFlipChecked = s.chkVertFlipChecked;
    t.chkHoriFlipChecked = s.chkHoriFlipChecked;
    t.chkNegateChecked = s.chkNegateChecked;
    t.RotateDegree = s.RotateDegree;
    t.chkScaleChecked = s.chkScaleChecked;
    t.chkRotateChecked = s.chkRotateChecked;
    t.edtScaleText = s.edtScaleText;
    t.edtRotateText = s.edtRotateText;
    t.trbBrightnessPosition = s.trbBrightnessPosition;
    t.trbContrastPosition = s.trbContrastPosition;
    t.trbSaturationPosition = s.trbSaturationPosition;
    t.AudioFilterChennls = s.AudioFilterChennls;
    t.chkAddImageChecked = s.chkAddImageChecked;
    t.edtImageFileText = s.edtImageFileText;
    t.edtAlphaBlendValue = s.edtAlphaBlendValue;
    t.sEdAddImageLeftValue = s.sEdAddImageLeftValue;
    t.sEdAddImageTopValue = s.sEdAddImageTopValue;
    t.btnTransparentColorColorValue = s.btnTransparentColorColorValue;
    // The overlay picture is taken only when the source overlay is on and names a file, so a
    // source without one never replaces a target's picture.
    if (s.chkAddImageChecked && !s.edtImageFileText.isEmpty())
        t.AddBitmap = s.AddBitmap;
    t.TextFontDalog = s.TextFontDalog;
    t.chkAddTextChecked = s.chkAddTextChecked;
    t.edtAddTextText = s.edtAddTextText;
    t.sEdAddTextLeftValue = s.sEdAddTextLeftValue;
    t.sEdAddTextTopValue = s.sEdAddTextTopValue;
    t.AddTextStartTimeValue = s.AddTextStartTimeValue;
    t.AddTextEndTimeValue = s.AddTextEndTimeValue;
    t.AddImgStartTimeValue = s.AddImgStartTimeValue;
    t.AddImgEndTimeValue = s.AddImgEndTimeValue;
    t.chkCopyTimestampChecked = s.chkCopyTimestampChecked;
    t.chkConvertToRGB32 = s.chkConvertToRGB32;
    t.chbUseExternaDecoderChecked = s.chbUseExternaDecoderChecked;
    t.AutoPadBlackBarOrCropLeftRight = s.AutoPadBlackBarOrCropLeftRight;
    t.EnabledCBR = s.EnabledCBR;
    t.MyExtOptions = s.MyExtOptions;
}

}  // namespace

int EditApplyToAll(TaskTree& tree, const TOutFileSet& source)
{
    int count = 0;
    // The source's picture size, passed to FitCopiedEditsInto as the size the copied values were
    // set for.
    const QSize madeOn(source.IFP_VideoWidth, source.IFP_VideoHeight);
    for (TaskNode* node : tree.nodes()) {
        TMyRec& r = node->data();
        if (r.ImageIndex == TaskKind::DvdDisc || r.ImageIndex == TaskKind::MergedItem || !r.OutFileSet)
            continue;
        // The inputs of a merged item are not tasks of their own.
        if (node->parent() && node->parent()->data().ImageIndex == TaskKind::MergedItem)
            continue;
        // The source is recognised by address, and copyEdits is not run from an object onto
        // itself.
        if (r.OutFileSet.get() != &source) {
            copyEdits(*r.OutFileSet, source);
            // Margins and places in the source's pixels may not fit this task's picture.
            FitCopiedEditsInto(*r.OutFileSet, madeOn);
        }
        // The count includes the source task and every other task that took the edits.
        ++count;
        // Each counted node, the source included, is reported changed to the tree.
        tree.notifyChanged(node);
    }
    return count;
}

}  // namespace converter::editing
