#pragma once
// The editing dialog's working copy of one task's settings: every value its pages edit,
// loaded by InitOptions and written to the task only by SaveOptions ("Finish", "Apply to
// All"). Nothing is written while the dialog is open, so "Cancel" leaves the task exactly
// as it was, the subtitle values and the browsed picture included. UI thread only.

#include "converter/queue/model/OutFileSet.h"

#include <QImage>
#include <QString>
#include <cstdint>

namespace converter::editing {

// Task kinds the dialog is opened for (the task's image index).
enum class EditKind : int { DvdTitle1 = 1, DvdTitle2 = 2, Merged = 3, MediaFile = 4, Trimmed = 6 };

struct OptionEdits {
    // Trim
    int64_t startTime = 0;          // FStartTime
    int64_t endTime = 0;            // FEndTime
    int64_t startPositionFrames = 0;
    bool cutClipEnabled = false;
    bool cutClipChecked = false;
    // Add Text
    bool addText = false;
    QString addTextText;
    int addTextLeft = 0, addTextTop = 0;
    int64_t addTextStart = 0, addTextEnd = 0;
    OverlayFont textFont;
    // Add Image
    bool addImage = false;
    QString imageFile;
    QImage addBitmap;               // loaded when a picture is browsed
    int alphaBlend = 0;
    int imageLeft = 0, imageTop = 0;
    uint32_t transparentColor = 0;
    int64_t addImgStart = 0, addImgEnd = 0;
    // Filter
    int brightness = 0, contrast = 0, saturation = 0;
    bool vertFlip = false, horiFlip = false, negate = false;
    int rotateIndex = 0;            // cmbRotate: 0 none, 1 clockwise, 2 counter-clockwise
    bool scale = false, rotate = false, setPts = false;
    QString scaleText, rotateText, setPtsText;
    // Audio
    uint8_t audioChannels = 0;
    bool audioVolume = false;
    int volumeTrack = 256;          // 256 = 100 %
    // Crop
    bool crop = false, cropAddBar = false;
    QString cropTop, cropBottom, cropLeft, cropRight;
    bool pad = false;
    QString padTop, padBottom, padLeft, padRight;
    // Plug-in Subtitle
    bool subtitleEnabled = false;
    QString subtitleFile;
    int subtitleFontSize = 0;
    uint32_t primaryColour = 0, outlineColour = 0;
    int marginV = 0;
    uint8_t subtitleEncoding = 0;
    // Norm
    int norm = 0, aspectRatio = 0;
    // Others
    bool copyTimestamp = false, convertToRGB32 = false, useExternalDecoder = false, cbr = false;
    uint8_t autoPadOrCrop = 0;
    // Carried through unchanged
    QString fileName;               // fFileName
    ProfileLine profile;            // AProfileStr
    QString extOptions;             // AExtOptions

    // The dialog's values for task (a rotation outside 0..2 leaves the combo at 0; a volume
    // text that is not a number shows 256).
    static OptionEdits InitOptions(const TOutFileSet& task);
    // Writes every value into task ("Finish"). The rotation is written only for 0..2.
    void SaveOptions(TOutFileSet& task) const;

    // The volume box's text: the track value as a percentage.
    QString volumePercentText() const;
};

// Which pages and controls are offered (UpdateEditStates and the single-control rules).
struct EditStates {
    bool subtitleGroupEnabled = true;
    bool subtitlePage = true, othersPage = true, cropPage = true;  // cropPage: also the auto box
    bool waterMarkEnabled = false, hiddenImageEnabled = false;
    bool imageFileControls = false;     // file box, browse button, both positions
    bool imageColourAndTimes = false;
    bool textControls = false;          // text, font button, positions, times
    bool subtitleFileControls = false;
    bool subtitleStyleControls = false; // font size, colours, margin, character set
    bool volumeControls = false, cropBoxes = false, padBoxes = false;
    bool scaleBox = false, rotateBox = false, ptsBox = false;
};

// The watermark and hook plug-ins are Windows libraries this build never has.
bool WindowsOverlayPluginPresent();

EditStates UpdateEditStates(const OptionEdits& e, EditKind kind);

// "Save as default" and "Apply to All" are hidden on the Trim and Plug-in Subtitle pages.
enum class EditPage { Trim, AddText, AddImage, Filter, Audio, Crop, Subtitle, Norm, Others };
bool DefaultButtonsVisible(EditPage page);

// "Save as default": the values of the current page only go into the defaults new tasks start
// from (Trim and Plug-in Subtitle have none); the caller then writes every default.
void CopyPageToDefaults(const OptionEdits& e, EditPage page, TEditDefaults& d);

}  // namespace converter::editing
