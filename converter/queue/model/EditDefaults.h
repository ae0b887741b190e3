/*
 * Holds the values a new task's edit settings start with; TOutFileSet's constructor copies each
 * field into the task, with TextFont going into TextFontDalog. Crop, pad, scale and similar
 * settings are kept as text, the form the editing dialog holds them in, and the quoted code beside
 * a field is the key it is read under.
 */
#pragma once
// The defaults every new task's edit settings start from: the built-in values, which the
// settings reader overwrites from [EditDefaultValue] of the settings file.

#include <QString>
#include <cstdint>

namespace converter {

// Style flags of an overlay text font.
struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Memberwise comparison, which OverlayFont's own defaulted comparison relies on.
    bool operator==(const FontStyle&) const = default;
};

// Font of the text overlay: colour is a Windows colour value (low byte red).
struct OverlayFont {
    QString name = QStringLiteral("Tahoma");
    // Size in points. OverlayTextSize turns it into pixels at 96 dpi, so 28 points are measured at
    // lround(28 * 96 / 72) = 37 pixels.
    int size = 28;
    uint32_t color = 0xFFFFFF;
    // The default text overlay is bold and nothing else.
    FontStyle style{true, false, false, false};
    bool operator==(const OverlayFont&) const = default;
};

struct TEditDefaults {
    int grpNormItemIndex = 0;                      // "101"
    int grpAspectRatioItemIndex = 0;               // "102"
    bool chkAudioVolumeChecked = false;            // "103"
    QString edtAudioVolumeText = QStringLiteral("256");  // "104"

    bool chkCropChecked = false;                   // "201"
    bool chkCropAddBarChecked = true;              // "211"
    // EditFit reads these margins through IntOrZero and writes them back with QString::number only
    // when it has shrunk them.
    QString edtCropTopText = QStringLiteral("0");  // "202"
    QString edtCropBottomText = QStringLiteral("0");
    QString edtCropLeftText = QStringLiteral("0");
    QString edtCropRightText = QStringLiteral("0");
    bool chkPadChecked = false;                    // "206"
    QString edtPadTopText = QStringLiteral("0");   // "207"
    QString edtPadBottomText = QStringLiteral("0");
    QString edtPadLeftText = QStringLiteral("0");
    QString edtPadRightText = QStringLiteral("0");

    bool chkVertFlipChecked = false;               // "301"
    bool chkHoriFlipChecked = false;
    bool chkNegateChecked = false;
    bool chkScaleChecked = false;
    bool chkRotateChecked = false;
    bool chkSetPTSChecked = false;                 // "306"
    QString edtScaleText = QStringLiteral("320:240");   // "307"
    QString edtRotateText = QStringLiteral("90");       // "308"
    QString edtSetPTSText = QStringLiteral("0.5*PTS");  // "309"
    int trbBrightnessPosition = 0;                 // "310"
    int trbContrastPosition = 0;
    int trbSaturationPosition = 0;
    // 0 both channels, 1 left, 2 right, the same coding as in TOutFileSet.
    uint8_t AudioFilterChennls = 0;                // "313"
    // Same coding as TOutFileSet::RotateDegree. A value of 1 or 2 is a quarter turn, for which
    // FitCopiedEdits swaps the width and height of the frame that overlays are placed in.
    int RotateDegree = 0;                          // "314"

    bool chkAddImageChecked = false;               // "401"
    QString edtImageFileText;                      // "402"
    // Overlay corner in source pixels. When a task's frame cannot hold the overlay there,
    // FitCopiedEdits moves it inside.
    int sEdAddImageLeftValue = 10;                 // "403"
    int sEdAddImageTopValue = 10;
    uint32_t btnTransparentColorColorValue = 0xFFFFFF;  // "405"
    int edtAlphaBlendValue = 255;                  // "406"
    int64_t AddImgStartTimeValue = 0;              // "407"
    int64_t AddImgEndTimeValue = 0;                // "408"

    bool chkAddTextChecked = false;                // "501"
    QString edtAddTextText = QStringLiteral("请在此处输入文字");  // "502"
    int sEdAddTextLeftValue = 10;                  // "503"
    int sEdAddTextTopValue = 10;
    int64_t AddTextStartTimeValue = 0;             // "505"
    int64_t AddTextEndTimeValue = 0;               // "506"
    OverlayFont TextFont;                          // "507".."510"

    bool chkCopyTimestampChecked = false;          // "601"
    bool chkConvertToRGB32 = false;                // "602"
    bool chbUseExternaDecoderChecked = false;      // "603"
    // 0 none, 1 pad top and bottom, 2 crop left and right, as in TOutFileSet.
    uint8_t AutoPadBlackBarOrCropLeftRight = 0;    // "604"
    bool EnabledCBR = false;                       // "605"

    // Subtitle defaults: on/off and file have no key; the rest come from [Options].
    bool SubtitleEnabled = false;
    // Empty by default and copied as is into each new task.
    QString SubtitleFile;
    int SubtitleFontSize = 26;                     // "SubTitleFontSize"
    int SubMarginV = 20;                           // "SubTitleMarginV"
    uint32_t btnPrimaryColourValue = 0xFFFFFF;     // "SubTitleColorValue"
    uint32_t btnOutlineColourValue = 0;            // "SubTitleOutlineColorValue"
    uint8_t SubtitleEncoding = 100;                // "SubtitleEncoding"; 100 = detect
};

}  // namespace converter
