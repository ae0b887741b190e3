/*
 * Builds a task's settings from the edit defaults and copies one task's settings onto another. The
 * constructor fills each edit field from TEditDefaults and leaves the other fields at their
 * in-class values, such as profile indexes of -1 and an empty FileName. SetOutFileSet copies field
 * by field, so a field reaches the target only if it is listed there. clone and copyAll go through
 * the private default copy instead, which takes every field.
 */
#include "converter/queue/model/OutFileSet.h"

namespace converter {

// Each initializer reads only d, so the order in which members are initialized (their declaration
// order) cannot change a result. A field added to TEditDefaults reaches new tasks only once it is
// also added here.
TOutFileSet::TOutFileSet(const TEditDefaults& d)
    : grpNormItemIndex(d.grpNormItemIndex),
      grpAspectRatioItemIndex(d.grpAspectRatioItemIndex),
      chkAudioVolumeChecked(d.chkAudioVolumeChecked),
      edtAudioVolumeText(d.edtAudioVolumeText),
      chkCropChecked(d.chkCropChecked),
      chkCropAddBarChecked(d.chkCropAddBarChecked),
      edtCropTopText(d.edtCropTopText),
      edtCropBottomText(d.edtCropBottomText),
      edtCropLeftText(d.edtCropLeftText),
      edtCropRightText(d.edtCropRightText),
      chkPadChecked(d.chkPadChecked),
      edtPadTopText(d.edtPadTopText),
      edtPadBottomText(d.edtPadBottomText),
      edtPadLeftText(d.edtPadLeftText),
      edtPadRightText(d.edtPadRightText),
      chkVertFlipChecked(d.chkVertFlipChecked),
      chkHoriFlipChecked(d.chkHoriFlipChecked),
      chkNegateChecked(d.chkNegateChecked),
      chkScaleChecked(d.chkScaleChecked),
      chkRotateChecked(d.chkRotateChecked),
      chkSetPTSChecked(d.chkSetPTSChecked),
      RotateDegree(d.RotateDegree),
      AudioFilterChennls(d.AudioFilterChennls),
      trbBrightnessPosition(d.trbBrightnessPosition),
      trbContrastPosition(d.trbContrastPosition),
      trbSaturationPosition(d.trbSaturationPosition),
      edtScaleText(d.edtScaleText),
      edtRotateText(d.edtRotateText),
      edtSetPTSText(d.edtSetPTSText),
      chkAddImageChecked(d.chkAddImageChecked),
      edtImageFileText(d.edtImageFileText),
      sEdAddImageLeftValue(d.sEdAddImageLeftValue),
      sEdAddImageTopValue(d.sEdAddImageTopValue),
      btnTransparentColorColorValue(d.btnTransparentColorColorValue),
      edtAlphaBlendValue(d.edtAlphaBlendValue),
      chkAddTextChecked(d.chkAddTextChecked),
      edtAddTextText(d.edtAddTextText),
      sEdAddTextLeftValue(d.sEdAddTextLeftValue),
      sEdAddTextTopValue(d.sEdAddTextTopValue),
      TextFontDalog(d.TextFont),
      AddTextStartTimeValue(d.AddTextStartTimeValue),
      AddTextEndTimeValue(d.AddTextEndTimeValue),
      AddImgStartTimeValue(d.AddImgStartTimeValue),
      AddImgEndTimeValue(d.AddImgEndTimeValue),
      SubtitleEnabled(d.SubtitleEnabled),
      SubtitleFile(d.SubtitleFile),
      SubtitleFontSize(d.SubtitleFontSize),
      SubMarginV(d.SubMarginV),
      btnPrimaryColourValue(d.btnPrimaryColourValue),
      btnOutlineColourValue(d.btnOutlineColourValue),
      SubtitleEncoding(d.SubtitleEncoding),
      chkCopyTimestampChecked(d.chkCopyTimestampChecked),
      chkConvertToRGB32(d.chkConvertToRGB32),
      chbUseExternaDecoderChecked(d.chbUseExternaDecoderChecked),
      AutoPadBlackBarOrCropLeftRight(d.AutoPadBlackBarOrCropLeftRight),
      EnabledCBR(d.EnabledCBR) {}

// Beyond the fields the declaration says are kept, UnfinishedFileName, ReplacesOldOutput and
// IFP_InputAudioCodec of this object are also left untouched.
void TOutFileSet::SetOutFileSet(const TOutFileSet& b) {
    // Copying onto itself returns at once, since every assignment would leave the value as it was.
    if (&b == this) return;
    FileName = b.FileName;
    OutputFileName = b.OutputFileName;
    // The profile indexes, preview selection, start frame and trim flag are taken from the source.
    cbxProfile1ItemIndex = b.cbxProfile1ItemIndex;
    cbxProfile2ItemIndex = b.cbxProfile2ItemIndex;
    trcPreviewSelStart = b.trcPreviewSelStart;
    trcPreviewSelEnd = b.trcPreviewSelEnd;
    StartPositionFrames = b.StartPositionFrames;
    chkCutClipChecked = b.chkCutClipChecked;
    grpNormItemIndex = b.grpNormItemIndex;
    grpAspectRatioItemIndex = b.grpAspectRatioItemIndex;
    chkAudioVolumeChecked = b.chkAudioVolumeChecked;
    edtAudioVolumeText = b.edtAudioVolumeText;

    chkCropChecked = b.chkCropChecked;
    chkCropAddBarChecked = b.chkCropAddBarChecked;
    // No fitting happens here. FitCopiedEditsInto is what brings copied crops and overlay
    // positions inside a different picture.
    edtCropTopText = b.edtCropTopText;
    edtCropBottomText = b.edtCropBottomText;
    edtCropLeftText = b.edtCropLeftText;
    edtCropRightText = b.edtCropRightText;
    chkPadChecked = b.chkPadChecked;
    edtPadTopText = b.edtPadTopText;
    edtPadBottomText = b.edtPadBottomText;
    edtPadLeftText = b.edtPadLeftText;
    edtPadRightText = b.edtPadRightText;

    chkVertFlipChecked = b.chkVertFlipChecked;
    chkHoriFlipChecked = b.chkHoriFlipChecked;
    chkNegateChecked = b.chkNegateChecked;
    chkRotateChecked = b.chkRotateChecked;
    // RotateDegree travels with chkRotateChecked and edtRotateText, and FitCopiedEdits uses it to
    // decide whether the overlay frame is turned.
    RotateDegree = b.RotateDegree;
    edtRotateText = b.edtRotateText;
    chkScaleChecked = b.chkScaleChecked;
    edtScaleText = b.edtScaleText;
    chkSetPTSChecked = b.chkSetPTSChecked;
    edtSetPTSText = b.edtSetPTSText;
    trbBrightnessPosition = b.trbBrightnessPosition;
    trbContrastPosition = b.trbContrastPosition;
    trbSaturationPosition = b.trbSaturationPosition;
    AudioFilterChennls = b.AudioFilterChennls;

    chkAddImageChecked = b.chkAddImageChecked;
    edtImageFileText = b.edtImageFileText;
    sEdAddImageLeftValue = b.sEdAddImageLeftValue;
    sEdAddImageTopValue = b.sEdAddImageTopValue;
    btnTransparentColorColorValue = b.btnTransparentColorColorValue;
    edtAlphaBlendValue = b.edtAlphaBlendValue;
    // QImage assignment shares the pixel data implicitly until either image is changed.
    AddBitmap = b.AddBitmap;
    chkAddTextChecked = b.chkAddTextChecked;
    edtAddTextText = b.edtAddTextText;
    sEdAddTextLeftValue = b.sEdAddTextLeftValue;
    sEdAddTextTopValue = b.sEdAddTextTopValue;
    AddTextStartTimeValue = b.AddTextStartTimeValue;
    AddTextEndTimeValue = b.AddTextEndTimeValue;
    AddImgStartTimeValue = b.AddImgStartTimeValue;
    AddImgEndTimeValue = b.AddImgEndTimeValue;
    TextFontDalog = b.TextFontDalog;

    SubtitleEnabled = b.SubtitleEnabled;
    SubtitleFile = b.SubtitleFile;
    SubtitleFontSize = b.SubtitleFontSize;
    SubMarginV = b.SubMarginV;
    // The subtitle measuring frame is copied as well, although the constructor leaves it at 0 x 0
    // for new tasks.
    SubtitleFrameWidth = b.SubtitleFrameWidth;
    SubtitleFrameHeight = b.SubtitleFrameHeight;
    btnPrimaryColourValue = b.btnPrimaryColourValue;
    btnOutlineColourValue = b.btnOutlineColourValue;
    SubtitleEncoding = b.SubtitleEncoding;

    chkCopyTimestampChecked = b.chkCopyTimestampChecked;
    chkConvertToRGB32 = b.chkConvertToRGB32;
    chbUseExternaDecoderChecked = b.chbUseExternaDecoderChecked;
    AutoPadBlackBarOrCropLeftRight = b.AutoPadBlackBarOrCropLeftRight;
    EnabledCBR = b.EnabledCBR;
    // ProfileStr and MyExtOptions are taken over exactly as the source holds them.
    ProfileStr = b.ProfileStr;
    MyExtOptions = b.MyExtOptions;
    IFP_AudioTrackIndex = b.IFP_AudioTrackIndex;
    DARChanged = b.DARChanged;
    IFP_FileIndex = b.IFP_FileIndex;

    // The probed picture size copied here is the size FitCopiedEdits fits crops and overlays to.
    // The _Original size is not copied.
    IFP_VideoWidth = b.IFP_VideoWidth;
    IFP_VideoHeight = b.IFP_VideoHeight;
    IFP_VideoBitRate = b.IFP_VideoBitRate;
    IFP_AudioBitRate = b.IFP_AudioBitRate;
    IFP_VideoFrameRate = b.IFP_VideoFrameRate;
    IFP_AudioSampleRate = b.IFP_AudioSampleRate;
    IFP_DisplayAspectRatio = b.IFP_DisplayAspectRatio;
    IFP_InputChannels = b.IFP_InputChannels;
    IFP_Caption = b.IFP_Caption;
    IFP_IsRealVideo = b.IFP_IsRealVideo;
    IFP_IsMPEGVideo = b.IFP_IsMPEGVideo;
    IFP_IsMKVVideo = b.IFP_IsMKVVideo;
    IFP_IsAVIVideo = b.IFP_IsAVIVideo;
    IFP_IsTSVideo = b.IFP_IsTSVideo;
    IFP_IsMTSVideo = b.IFP_IsMTSVideo;
    IFP_IsAsfWVP2Video = b.IFP_IsAsfWVP2Video;
    IFP_FirstVideoStreamIndex = b.IFP_FirstVideoStreamIndex;
    IFP_FirstAudioStreamIndex = b.IFP_FirstAudioStreamIndex;
    IFP_IOFileDuration = b.IFP_IOFileDuration;
    IFP_ForceFormat = b.IFP_ForceFormat;
    IFP_ScanType = b.IFP_ScanType;
    // The script flag and the whole TAVSFileRec come along, but toAVSFileName stays this object's
    // own.
    toAVSFile = b.toAVSFile;
    AVSFile = b.AVSFile;
}

}  // namespace converter
