/*
 * Copies one task's settings into the dialog's working values and back, and derives from those
 * values which pages and controls the dialog offers. InitOptions and SaveOptions mirror each other
 * field by field. Three values are checked or changed on the way: the trim check, the rotation and
 * the volume. UpdateEditStates depends on the task kind, the extra options, the subtitle file's
 * suffix and each group's check box. CopyPageToDefaults copies only the current page's fields into
 * the defaults.
 */
#include "converter/editing/OptionEdits.h"

#include <QFileInfo>

#include <algorithm>

namespace converter::editing {

OptionEdits OptionEdits::InitOptions(const TOutFileSet& t)
{
    OptionEdits e;
    e.fileName = t.FileName;
    e.startTime = t.trcPreviewSelStart;
    e.endTime = t.trcPreviewSelEnd;
    e.startPositionFrames = t.StartPositionFrames;
    // "Enable Trim" only for a real window; it stays checked only when it is offered.
    e.cutClipEnabled = t.trcPreviewSelEnd > 0 && t.trcPreviewSelStart < t.trcPreviewSelEnd;
    // A check saved for a window that is no longer valid is dropped here, so the dialog never
    // opens with trim on and disabled.
    e.cutClipChecked = t.chkCutClipChecked && e.cutClipEnabled;

    e.addText = t.chkAddTextChecked;
    e.addTextText = t.edtAddTextText;
    e.addTextLeft = t.sEdAddTextLeftValue;
    e.addTextTop = t.sEdAddTextTopValue;
    e.addTextStart = t.AddTextStartTimeValue;
    e.addTextEnd = t.AddTextEndTimeValue;
    e.textFont = t.TextFontDalog;

    e.addImage = t.chkAddImageChecked;
    e.imageFile = t.edtImageFileText;
    e.addBitmap = t.AddBitmap;
    e.alphaBlend = t.edtAlphaBlendValue;
    e.imageLeft = t.sEdAddImageLeftValue;
    e.imageTop = t.sEdAddImageTopValue;
    e.transparentColor = t.btnTransparentColorColorValue;
    e.addImgStart = t.AddImgStartTimeValue;
    e.addImgEnd = t.AddImgEndTimeValue;

    e.brightness = t.trbBrightnessPosition;
    e.contrast = t.trbContrastPosition;
    e.saturation = t.trbSaturationPosition;
    e.vertFlip = t.chkVertFlipChecked;
    e.horiFlip = t.chkHoriFlipChecked;
    e.negate = t.chkNegateChecked;
    // Any other value leaves rotateIndex at its default 0.
    if (t.RotateDegree >= 0 && t.RotateDegree <= 2)
        e.rotateIndex = t.RotateDegree;
    e.scale = t.chkScaleChecked;
    e.rotate = t.chkRotateChecked;
    e.setPts = t.chkSetPTSChecked;
    e.scaleText = t.edtScaleText;
    e.rotateText = t.edtRotateText;
    e.setPtsText = t.edtSetPTSText;

    e.audioChannels = t.AudioFilterChennls;
    e.audioVolume = t.chkAudioVolumeChecked;
    bool ok = false;
    // The volume box stores track units, 256 being 100 %. A number is clamped to 0..2560 (at most
    // ten times 256), and empty or non-numeric text shows as 256.
    const int v = t.edtAudioVolumeText.trimmed().toInt(&ok);
    e.volumeTrack = ok ? std::clamp(v, 0, 2560) : 256;

    // Crop and pad amounts stay as the boxes' text; CropOf turns them into numbers when needed.
    e.crop = t.chkCropChecked;
    e.cropAddBar = t.chkCropAddBarChecked;
    e.cropTop = t.edtCropTopText;
    e.cropBottom = t.edtCropBottomText;
    e.cropLeft = t.edtCropLeftText;
    e.cropRight = t.edtCropRightText;
    e.pad = t.chkPadChecked;
    e.padTop = t.edtPadTopText;
    e.padBottom = t.edtPadBottomText;
    e.padLeft = t.edtPadLeftText;
    e.padRight = t.edtPadRightText;

    e.subtitleEnabled = t.SubtitleEnabled;
    e.subtitleFile = t.SubtitleFile;
    e.subtitleFontSize = t.SubtitleFontSize;
    e.primaryColour = t.btnPrimaryColourValue;
    e.outlineColour = t.btnOutlineColourValue;
    e.marginV = t.SubMarginV;
    e.subtitleEncoding = t.SubtitleEncoding;

    e.norm = t.grpNormItemIndex;
    e.aspectRatio = t.grpAspectRatioItemIndex;

    e.copyTimestamp = t.chkCopyTimestampChecked;
    e.convertToRGB32 = t.chkConvertToRGB32;
    e.useExternalDecoder = t.chbUseExternaDecoderChecked;
    e.cbr = t.EnabledCBR;
    e.autoPadOrCrop = t.AutoPadBlackBarOrCropLeftRight;

    e.profile = t.ProfileStr;
    e.extOptions = t.MyExtOptions;
    return e;
}

void OptionEdits::SaveOptions(TOutFileSet& t) const
{
    t.FileName = fileName;
    t.trcPreviewSelStart = startTime;
    t.trcPreviewSelEnd = endTime;
    t.StartPositionFrames = startPositionFrames;
    // The same rule as in InitOptions, so a disabled trim is never written as checked.
    t.chkCutClipChecked = cutClipChecked && cutClipEnabled;

    t.chkAddTextChecked = addText;
    t.edtAddTextText = addTextText;
    t.sEdAddTextLeftValue = addTextLeft;
    t.sEdAddTextTopValue = addTextTop;
    t.AddTextStartTimeValue = addTextStart;
    t.AddTextEndTimeValue = addTextEnd;
    t.TextFontDalog = textFont;

    t.chkAddImageChecked = addImage;
    t.edtImageFileText = imageFile;
    t.AddBitmap = addBitmap;
    t.edtAlphaBlendValue = alphaBlend;
    t.sEdAddImageLeftValue = imageLeft;
    t.sEdAddImageTopValue = imageTop;
    t.btnTransparentColorColorValue = transparentColor;
    t.AddImgStartTimeValue = addImgStart;
    t.AddImgEndTimeValue = addImgEnd;

    t.trbBrightnessPosition = brightness;
    t.trbContrastPosition = contrast;
    t.trbSaturationPosition = saturation;
    t.chkVertFlipChecked = vertFlip;
    t.chkHoriFlipChecked = horiFlip;
    t.chkNegateChecked = negate;
    // A rotation outside 0..2 leaves the task's own value untouched.
    if (rotateIndex >= 0 && rotateIndex <= 2)
        t.RotateDegree = rotateIndex;
    t.chkScaleChecked = scale;
    t.chkRotateChecked = rotate;
    t.chkSetPTSChecked = setPts;
    t.edtScaleText = scaleText;
    t.edtRotateText = rotateText;
    t.edtSetPTSText = setPtsText;

    t.AudioFilterChennls = audioChannels;
    t.chkAudioVolumeChecked = audioVolume;
    // The volume goes back as plain number text, so text the task held that was not a number comes
    // back as "256".
    t.edtAudioVolumeText = QString::number(volumeTrack);

    t.chkCropChecked = crop;
    t.chkCropAddBarChecked = cropAddBar;
    t.edtCropTopText = cropTop;
    t.edtCropBottomText = cropBottom;
    t.edtCropLeftText = cropLeft;
    t.edtCropRightText = cropRight;
    t.chkPadChecked = pad;
    t.edtPadTopText = padTop;
    t.edtPadBottomText = padBottom;
    t.edtPadLeftText = padLeft;
    t.edtPadRightText = padRight;

    t.SubtitleEnabled = subtitleEnabled;
    t.SubtitleFile = subtitleFile;
    t.SubtitleFontSize = subtitleFontSize;
    t.btnPrimaryColourValue = primaryColour;
    t.btnOutlineColourValue = outlineColour;
    t.SubMarginV = marginV;
    t.SubtitleEncoding = subtitleEncoding;

    t.grpNormItemIndex = norm;
    t.grpAspectRatioItemIndex = aspectRatio;

    t.chkCopyTimestampChecked = copyTimestamp;
    t.chkConvertToRGB32 = convertToRGB32;
    t.chbUseExternaDecoderChecked = useExternalDecoder;
    t.EnabledCBR = cbr;
    t.AutoPadBlackBarOrCropLeftRight = autoPadOrCrop;

    t.ProfileStr = profile;
    t.MyExtOptions = extOptions;
}

QString OptionEdits::volumePercentText() const
{
    // 256 gives "100%", 384 gives "150%"; %.0f rounds the fraction away.
    return QString::asprintf("%.0f%%", volumeTrack * 100.0 / 256);
}

bool WindowsOverlayPluginPresent()
{
    // Always false, so the watermark and hidden image controls stay off.
    return false;
}

EditStates UpdateEditStates(const OptionEdits& e, EditKind kind)
{
    EditStates s;
    // The subtitle group is off only when the extra options are exactly " -map 0".
    s.subtitleGroupEnabled = e.extOptions != QStringLiteral(" -map 0");
    // Kinds above 2 (Merged, MediaFile, Trimmed) get the subtitle and others pages; the two DVD
    // title kinds do not.
    s.subtitlePage = s.othersPage = int(kind) > 2;
    // Every kind but Merged gets the crop page and, with it, the auto pad/crop box.
    s.cropPage = kind != EditKind::Merged;
    s.waterMarkEnabled = s.hiddenImageEnabled = WindowsOverlayPluginPresent();
    s.imageFileControls = e.addImage;
    s.imageColourAndTimes = e.addImage;
    s.textControls = e.addText;
    s.subtitleFileControls = e.subtitleEnabled;
    // The suffix is compared lower-cased, so "SRT" counts as well.
    const QString ext = QFileInfo(e.subtitleFile).suffix().toLower();
    // Style controls need subtitles on and a file ending in srt or ssa; any other suffix leaves
    // only the file controls.
    s.subtitleStyleControls = e.subtitleEnabled && (ext == QLatin1String("srt") || ext == QLatin1String("ssa"));
    s.volumeControls = e.audioVolume;
    s.cropBoxes = e.crop;
    s.padBoxes = e.pad;
    s.scaleBox = e.scale;
    s.rotateBox = e.rotate;
    s.ptsBox = e.setPts;
    return s;
}

bool DefaultButtonsVisible(EditPage page)
{
    return page != EditPage::Trim && page != EditPage::Subtitle;
}

// Writes only the fields belonging to page. The caller writes every default afterwards, so all
// other defaults keep their earlier values.
void CopyPageToDefaults(const OptionEdits& e, EditPage page, TEditDefaults& d)
{
    switch (page) {
    case EditPage::Norm:
        d.grpNormItemIndex = e.norm;
        // The Norm page also carries the aspect item into the defaults.
        d.grpAspectRatioItemIndex = e.aspectRatio;
        break;
    case EditPage::Audio:
        d.AudioFilterChennls = e.audioChannels;
        d.chkAudioVolumeChecked = e.audioVolume;
        // The volume goes to the defaults as number text, as SaveOptions writes it.
        d.edtAudioVolumeText = QString::number(e.volumeTrack);
        break;
    case EditPage::Crop:
        d.chkCropChecked = e.crop;
        d.chkCropAddBarChecked = e.cropAddBar;
        d.edtCropTopText = e.cropTop;
        d.edtCropBottomText = e.cropBottom;
        d.edtCropLeftText = e.cropLeft;
        d.edtCropRightText = e.cropRight;
        d.chkPadChecked = e.pad;
        d.edtPadTopText = e.padTop;
        d.edtPadBottomText = e.padBottom;
        d.edtPadLeftText = e.padLeft;
        d.edtPadRightText = e.padRight;
        break;
    case EditPage::Filter:
        d.chkVertFlipChecked = e.vertFlip;
        d.chkHoriFlipChecked = e.horiFlip;
        d.chkNegateChecked = e.negate;
        d.chkScaleChecked = e.scale;
        d.chkRotateChecked = e.rotate;
        d.chkSetPTSChecked = e.setPts;
        d.edtScaleText = e.scaleText;
        d.edtRotateText = e.rotateText;
        d.edtSetPTSText = e.setPtsText;
        d.trbBrightnessPosition = e.brightness;
        d.trbContrastPosition = e.contrast;
        d.trbSaturationPosition = e.saturation;
        break;
    case EditPage::AddImage:
        d.chkAddImageChecked = e.addImage;
        d.edtImageFileText = e.imageFile;
        d.sEdAddImageLeftValue = e.imageLeft;
        d.sEdAddImageTopValue = e.imageTop;
        d.btnTransparentColorColorValue = e.transparentColor;
        d.edtAlphaBlendValue = e.alphaBlend;
        d.AddImgStartTimeValue = e.addImgStart;
        d.AddImgEndTimeValue = e.addImgEnd;
        break;
    case EditPage::AddText:
        d.chkAddTextChecked = e.addText;
        d.edtAddTextText = e.addTextText;
        d.sEdAddTextLeftValue = e.addTextLeft;
        d.sEdAddTextTopValue = e.addTextTop;
        d.AddTextStartTimeValue = e.addTextStart;
        d.AddTextEndTimeValue = e.addTextEnd;
        // The defaults keep the font under TextFont, while the task keeps it under TextFontDalog.
        d.TextFont = e.textFont;
        break;
    case EditPage::Others:
        d.chkCopyTimestampChecked = e.copyTimestamp;
        d.chkConvertToRGB32 = e.convertToRGB32;
        d.chbUseExternaDecoderChecked = e.useExternalDecoder;
        d.AutoPadBlackBarOrCropLeftRight = e.autoPadOrCrop;
        d.EnabledCBR = e.cbr;
        break;
    // These two pages copy nothing, matching DefaultButtonsVisible hiding their buttons.
    case EditPage::Trim:
    case EditPage::Subtitle:
        break;
    }
}

}  // namespace converter::editing
