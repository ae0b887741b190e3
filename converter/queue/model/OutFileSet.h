#pragma once
// Every setting of one task: its profile line, output name, the edits of the editing dialog
// and the facts probed from its input. A task node owns exactly one.

#include "converter/queue/model/EditDefaults.h"
#include "converter/queue/profiles/ProfileLine.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

namespace converter {

// State of the input script a task may be read through.
struct TAVSFileRec {
    QString FileName;
    QString SubtitleFile;
    int SubTitleCount = 0;   // subtitle streams of a Matroska input
    bool Cliped = false;
    bool operator==(const TAVSFileRec&) const = default;
};

class TOutFileSet {
public:
    // A new task's settings: profile indexes -1, no trim, every edit from the defaults.
    explicit TOutFileSet(const TEditDefaults& defaults = TEditDefaults{});

    // Copies are explicit (SetOutFileSet copies a chosen set of fields; clone() and
    // copyAll() all of them), never implicit.
    std::unique_ptr<TOutFileSet> clone() const { return std::unique_ptr<TOutFileSet>(new TOutFileSet(*this)); }
    void copyAll(const TOutFileSet& from) { *this = from; }

    // Copies the task settings and input facts of b; keeps this object's script name, the
    // automatic pad/crop marks, the target aspect ratio, the stream's original size, the
    // audio-codec flags, the audio count and the video format name.
    void SetOutFileSet(const TOutFileSet& b);

    QString FileName;
    QString toAVSFileName;
    QString OutputFileName;
    int cbxProfile1ItemIndex = -1;
    int cbxProfile2ItemIndex = -1;
    int64_t trcPreviewSelStart = 0;
    int64_t trcPreviewSelEnd = 0;
    int64_t StartPositionFrames = 0;
    bool chkCutClipChecked = false;
    int grpNormItemIndex = 0;
    int grpAspectRatioItemIndex = 0;
    bool chkAudioVolumeChecked = false;
    QString edtAudioVolumeText;
    bool chkCropChecked = false;
    bool chkCropAddBarChecked = false;
    QString edtCropTopText, edtCropBottomText, edtCropLeftText, edtCropRightText;
    bool chkPadChecked = false;
    QString edtPadTopText, edtPadBottomText, edtPadLeftText, edtPadRightText;
    bool chkVertFlipChecked = false;
    bool chkHoriFlipChecked = false;
    bool chkNegateChecked = false;
    bool chkScaleChecked = false;
    bool chkRotateChecked = false;
    bool chkSetPTSChecked = false;
    int RotateDegree = 0;            // 0 none, 1 clockwise, 2 counter-clockwise
    uint8_t AudioFilterChennls = 0;  // 0 both, 1 left, 2 right
    int trbBrightnessPosition = 0;
    int trbContrastPosition = 0;
    int trbSaturationPosition = 0;
    QString edtScaleText, edtRotateText, edtSetPTSText;
    bool chkAddImageChecked = false;
    QString edtImageFileText;
    int sEdAddImageLeftValue = 0;
    int sEdAddImageTopValue = 0;
    uint32_t btnTransparentColorColorValue = 0;
    int edtAlphaBlendValue = 0;
    QImage AddBitmap;                // the overlay picture
    bool chkAddTextChecked = false;
    QString edtAddTextText;
    int sEdAddTextLeftValue = 0;
    int sEdAddTextTopValue = 0;
    OverlayFont TextFontDalog;
    int64_t AddTextStartTimeValue = 0;
    int64_t AddTextEndTimeValue = 0;
    int64_t AddImgStartTimeValue = 0;
    int64_t AddImgEndTimeValue = 0;
    QString MyExtOptions;
    bool SubtitleEnabled = false;
    QString SubtitleFile;
    int SubtitleFontSize = 0;
    int SubMarginV = 0;
    // The frame a text subtitle's style is measured on once the optimiser lowered the
    // profile's frame to the input's before a run, so that the text keeps the size the preview
    // showed (0 x 0: the profile's own frame, or the input's).
    int SubtitleFrameWidth = 0, SubtitleFrameHeight = 0;
    uint32_t btnPrimaryColourValue = 0;
    uint32_t btnOutlineColourValue = 0;
    uint8_t SubtitleEncoding = 0;    // 100 = detect from the subtitle file
    bool chkCopyTimestampChecked = false;
    bool chkConvertToRGB32 = false;
    bool chbUseExternaDecoderChecked = false;
    ProfileLine ProfileStr;          // parsed once, when a profile is applied
    bool DARChanged = false;
    bool hasAutoPadBlackBar = false;
    bool hasAutoCropLeftRight = false;
    QString ChangeToDisplayAspectRatio;
    uint8_t AutoPadBlackBarOrCropLeftRight = 0;  // 0 none, 1 pad top/bottom, 2 crop left/right
    uint8_t IFP_FileIndex = 0;
    int IFP_VideoWidth = 0;
    int IFP_VideoHeight = 0;
    int IFP_VideoWidth_Original = 0;
    int IFP_VideoHeight_Original = 0;
    int IFP_VideoBitRate = 0;
    double IFP_VideoFrameRate = 0;
    QString IFP_DisplayAspectRatio;
    int IFP_AudioSampleRate = 0;
    uint8_t IFP_InputChannels = 0;
    double IFP_AudioBitRate = 0;
    QString IFP_InputAudioCodec;
    QString IFP_Caption;
    bool IFP_IsRealVideo = false;
    bool IFP_IsMPEGVideo = false;
    bool IFP_IsMKVVideo = false;
    bool IFP_IsAVIVideo = false;
    bool IFP_IsTSVideo = false;
    bool IFP_IsMTSVideo = false;
    bool IFP_IsAsfWVP2Video = false;
    int IFP_AudioTrackIndex = -1;
    int IFP_FirstVideoStreamIndex = 0;
    int IFP_FirstAudioStreamIndex = 0;
    int64_t IFP_IOFileDuration = 0;
    QString IFP_ForceFormat;
    bool IFP_ACodecIslibfaad = false;
    bool IFP_ACodecIswmalossless = false;
    uint8_t IFP_AudioCount = 0;
    QString IFP_ScanType;
    QString IFP_Format;
    bool toAVSFile = false;
    bool EnabledCBR = false;
    TAVSFileRec AVSFile;
    // Set by a run's set-up: the engine writes the task under UnfinishedFileName beside
    // OutputFileName, and the task's end renames it; ReplacesOldOutput when that rename may
    // replace an old file under OutputFileName (the run was allowed to write over it).
    QString UnfinishedFileName;
    bool ReplacesOldOutput = false;

private:
    TOutFileSet(const TOutFileSet&) = default;
    TOutFileSet& operator=(const TOutFileSet&) = default;
};

}  // namespace converter
