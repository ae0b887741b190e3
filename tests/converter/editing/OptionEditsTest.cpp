/*
 * Checks OptionEdits, which stands between a task (TOutFileSet) and the editing form. InitOptions
 * copies a task into it, each table row edits one member, and SaveOptions writes it back. The main
 * test proves each edit reaches its own task field and no other. Further tests cover the repairs
 * made while loading values no control can show, how UpdateEditStates turns the edit kind and
 * switches into page and control states, and how CopyPageToDefaults copies only one page into
 * TEditDefaults. rows() and readAll share one fixed order, so an index into a readAll result is
 * also that row's index.
 */
#include "converter/editing/OptionEdits.h"

#include <QVariant>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace converter;
using namespace converter::editing;

namespace {

// A task whose every edited field differs from what the rows below set.
void fillTask(TOutFileSet& t)
{
    t.FileName = "/media/in.mp4";
    t.trcPreviewSelStart = 1000000;
    t.trcPreviewSelEnd = 9000000;
    t.StartPositionFrames = 1000000;
    t.chkCutClipChecked = true;
    t.edtAudioVolumeText = "300";
    t.SubtitleFile = "/media/in.srt";
    t.SubtitleFontSize = 26;
    t.SubMarginV = 20;
    t.SubtitleEncoding = 1;
    t.btnPrimaryColourValue = 0xFFFFFF;
    t.btnOutlineColourValue = 0x000000;
    t.MyExtOptions = " -ss 1";
    t.ProfileStr = QStringLiteral("a profile line");
    t.AddBitmap = QImage(2, 2, QImage::Format_ARGB32);
}

// One edit under test. edit changes a single OptionEdits member, read pulls the matching task
// field out as a QVariant, and expected is what read must return after SaveOptions. QVariant lets
// one table hold int, int64_t, bool, string and size values alike.
struct Row {
    const char* name;
    std::function<void(OptionEdits&)> edit;
    std::function<QVariant(const TOutFileSet&)> read;
    QVariant expected;
};

// Folds a font into one comparable string of name, size, colour and italic flag. For the "font"
// row, colour 0x0000FF prints as 255, and italic, the second of the four style flags set there,
// prints as 1, giving "Sans/40/255/1".
QString fontKey(const OverlayFont& f)
{
    return QStringLiteral("%1/%2/%3/%4").arg(f.name).arg(f.size).arg(f.color).arg(int(f.style.italic));
}

// Built once as a function-local static, so every caller sees the same rows in the same order.
const std::vector<Row>& rows()
{
    using T = const TOutFileSet&;
    using E = OptionEdits&;
    // Each row's new value must differ from what fillTask sets, which the first test checks before
    // it edits.
    static const std::vector<Row> r = {
        {"trim start", [](E e) { e.startTime = 2000000; }, [](T t) { return QVariant::fromValue(t.trcPreviewSelStart); }, QVariant::fromValue<int64_t>(2000000)},
        {"trim end", [](E e) { e.endTime = 5000000; }, [](T t) { return QVariant::fromValue(t.trcPreviewSelEnd); }, QVariant::fromValue<int64_t>(5000000)},
        {"start position", [](E e) { e.startPositionFrames = 3000000; }, [](T t) { return QVariant::fromValue(t.StartPositionFrames); }, QVariant::fromValue<int64_t>(3000000)},
        {"cut clip", [](E e) { e.cutClipChecked = false; }, [](T t) { return QVariant(t.chkCutClipChecked); }, QVariant(false)},
        {"text switch", [](E e) { e.addText = true; }, [](T t) { return QVariant(t.chkAddTextChecked); }, QVariant(true)},
        {"text", [](E e) { e.addTextText = "Hello"; }, [](T t) { return QVariant(t.edtAddTextText); }, QVariant("Hello")},
        {"text left", [](E e) { e.addTextLeft = 33; }, [](T t) { return QVariant(t.sEdAddTextLeftValue); }, QVariant(33)},
        {"text top", [](E e) { e.addTextTop = 44; }, [](T t) { return QVariant(t.sEdAddTextTopValue); }, QVariant(44)},
        {"text start", [](E e) { e.addTextStart = 1500000; }, [](T t) { return QVariant::fromValue(t.AddTextStartTimeValue); }, QVariant::fromValue<int64_t>(1500000)},
        {"text end", [](E e) { e.addTextEnd = 2500000; }, [](T t) { return QVariant::fromValue(t.AddTextEndTimeValue); }, QVariant::fromValue<int64_t>(2500000)},
        {"font", [](E e) { e.textFont = OverlayFont{"Sans", 40, 0x0000FF, {false, true, false, false}}; }, [](T t) { return QVariant(fontKey(t.TextFontDalog)); }, QVariant("Sans/40/255/1")},
        {"image switch", [](E e) { e.addImage = true; }, [](T t) { return QVariant(t.chkAddImageChecked); }, QVariant(true)},
        {"image file", [](E e) { e.imageFile = "/pic.png"; }, [](T t) { return QVariant(t.edtImageFileText); }, QVariant("/pic.png")},
        {"picture", [](E e) { e.addBitmap = QImage(7, 5, QImage::Format_ARGB32); }, [](T t) { return QVariant(t.AddBitmap.size()); }, QVariant(QSize(7, 5))},
        {"alpha", [](E e) { e.alphaBlend = 77; }, [](T t) { return QVariant(t.edtAlphaBlendValue); }, QVariant(77)},
        {"image left", [](E e) { e.imageLeft = 55; }, [](T t) { return QVariant(t.sEdAddImageLeftValue); }, QVariant(55)},
        {"image top", [](E e) { e.imageTop = 66; }, [](T t) { return QVariant(t.sEdAddImageTopValue); }, QVariant(66)},
        {"key colour", [](E e) { e.transparentColor = 0x123456; }, [](T t) { return QVariant(t.btnTransparentColorColorValue); }, QVariant(0x123456u)},
        {"image start", [](E e) { e.addImgStart = 700000; }, [](T t) { return QVariant::fromValue(t.AddImgStartTimeValue); }, QVariant::fromValue<int64_t>(700000)},
        {"image end", [](E e) { e.addImgEnd = 800000; }, [](T t) { return QVariant::fromValue(t.AddImgEndTimeValue); }, QVariant::fromValue<int64_t>(800000)},
        {"brightness", [](E e) { e.brightness = -40; }, [](T t) { return QVariant(t.trbBrightnessPosition); }, QVariant(-40)},
        {"contrast", [](E e) { e.contrast = 25; }, [](T t) { return QVariant(t.trbContrastPosition); }, QVariant(25)},
        {"saturation", [](E e) { e.saturation = 100; }, [](T t) { return QVariant(t.trbSaturationPosition); }, QVariant(100)},
        {"vertical flip", [](E e) { e.vertFlip = true; }, [](T t) { return QVariant(t.chkVertFlipChecked); }, QVariant(true)},
        {"horizontal flip", [](E e) { e.horiFlip = true; }, [](T t) { return QVariant(t.chkHoriFlipChecked); }, QVariant(true)},
        {"negate", [](E e) { e.negate = true; }, [](T t) { return QVariant(t.chkNegateChecked); }, QVariant(true)},
        {"rotation", [](E e) { e.rotateIndex = 2; }, [](T t) { return QVariant(t.RotateDegree); }, QVariant(2)},
        {"scale switch", [](E e) { e.scale = true; }, [](T t) { return QVariant(t.chkScaleChecked); }, QVariant(true)},
        {"rotate switch", [](E e) { e.rotate = true; }, [](T t) { return QVariant(t.chkRotateChecked); }, QVariant(true)},
        {"pts switch", [](E e) { e.setPts = true; }, [](T t) { return QVariant(t.chkSetPTSChecked); }, QVariant(true)},
        {"scale text", [](E e) { e.scaleText = "640:480"; }, [](T t) { return QVariant(t.edtScaleText); }, QVariant("640:480")},
        {"rotate text", [](E e) { e.rotateText = "180"; }, [](T t) { return QVariant(t.edtRotateText); }, QVariant("180")},
        {"pts text", [](E e) { e.setPtsText = "2*PTS"; }, [](T t) { return QVariant(t.edtSetPTSText); }, QVariant("2*PTS")},
        {"channels", [](E e) { e.audioChannels = 2; }, [](T t) { return QVariant(int(t.AudioFilterChennls)); }, QVariant(2)},
        {"volume switch", [](E e) { e.audioVolume = true; }, [](T t) { return QVariant(t.chkAudioVolumeChecked); }, QVariant(true)},
        {"volume", [](E e) { e.volumeTrack = 512; }, [](T t) { return QVariant(t.edtAudioVolumeText); }, QVariant("512")},
        {"crop switch", [](E e) { e.crop = true; }, [](T t) { return QVariant(t.chkCropChecked); }, QVariant(true)},
        {"black bars", [](E e) { e.cropAddBar = false; }, [](T t) { return QVariant(t.chkCropAddBarChecked); }, QVariant(false)},
        {"crop top", [](E e) { e.cropTop = "8"; }, [](T t) { return QVariant(t.edtCropTopText); }, QVariant("8")},
        {"crop bottom", [](E e) { e.cropBottom = "10"; }, [](T t) { return QVariant(t.edtCropBottomText); }, QVariant("10")},
        {"crop left", [](E e) { e.cropLeft = "12"; }, [](T t) { return QVariant(t.edtCropLeftText); }, QVariant("12")},
        {"crop right", [](E e) { e.cropRight = "x"; }, [](T t) { return QVariant(t.edtCropRightText); }, QVariant("x")},
        {"pad switch", [](E e) { e.pad = true; }, [](T t) { return QVariant(t.chkPadChecked); }, QVariant(true)},
        {"pad top", [](E e) { e.padTop = "2"; }, [](T t) { return QVariant(t.edtPadTopText); }, QVariant("2")},
        {"pad bottom", [](E e) { e.padBottom = "4"; }, [](T t) { return QVariant(t.edtPadBottomText); }, QVariant("4")},
        {"pad left", [](E e) { e.padLeft = "6"; }, [](T t) { return QVariant(t.edtPadLeftText); }, QVariant("6")},
        {"pad right", [](E e) { e.padRight = "8"; }, [](T t) { return QVariant(t.edtPadRightText); }, QVariant("8")},
        {"subtitle switch", [](E e) { e.subtitleEnabled = true; }, [](T t) { return QVariant(t.SubtitleEnabled); }, QVariant(true)},
        {"subtitle file", [](E e) { e.subtitleFile = "/other.ass"; }, [](T t) { return QVariant(t.SubtitleFile); }, QVariant("/other.ass")},
        {"subtitle size", [](E e) { e.subtitleFontSize = 40; }, [](T t) { return QVariant(t.SubtitleFontSize); }, QVariant(40)},
        {"primary colour", [](E e) { e.primaryColour = 0x00FFFF; }, [](T t) { return QVariant(t.btnPrimaryColourValue); }, QVariant(0x00FFFFu)},
        {"outline colour", [](E e) { e.outlineColour = 0x0000FF; }, [](T t) { return QVariant(t.btnOutlineColourValue); }, QVariant(0x0000FFu)},
        {"margin", [](E e) { e.marginV = 50; }, [](T t) { return QVariant(t.SubMarginV); }, QVariant(50)},
        {"character set", [](E e) { e.subtitleEncoding = 100; }, [](T t) { return QVariant(int(t.SubtitleEncoding)); }, QVariant(100)},
        {"norm", [](E e) { e.norm = 1; }, [](T t) { return QVariant(t.grpNormItemIndex); }, QVariant(1)},
        {"aspect", [](E e) { e.aspectRatio = 4; }, [](T t) { return QVariant(t.grpAspectRatioItemIndex); }, QVariant(4)},
        {"copy time stamps", [](E e) { e.copyTimestamp = true; }, [](T t) { return QVariant(t.chkCopyTimestampChecked); }, QVariant(true)},
        {"rgb32", [](E e) { e.convertToRGB32 = true; }, [](T t) { return QVariant(t.chkConvertToRGB32); }, QVariant(true)},
        {"external decoder", [](E e) { e.useExternalDecoder = true; }, [](T t) { return QVariant(t.chbUseExternaDecoderChecked); }, QVariant(true)},
        {"cbr", [](E e) { e.cbr = true; }, [](T t) { return QVariant(t.EnabledCBR); }, QVariant(true)},
        {"auto pad or crop", [](E e) { e.autoPadOrCrop = 2; }, [](T t) { return QVariant(int(t.AutoPadBlackBarOrCropLeftRight)); }, QVariant(2)},
        {"profile line", [](E e) { e.profile = QStringLiteral("another line"); }, [](T t) { return QVariant(t.ProfileStr.text()); }, QVariant("another line")},
        {"extra options", [](E e) { e.extOptions = " -map 0"; }, [](T t) { return QVariant(t.MyExtOptions); }, QVariant(" -map 0")},
    };
    return r;
}

// Reads every row's field from one task in row order, so two snapshots can be compared element by
// element or as whole vectors.
std::vector<QVariant> readAll(const TOutFileSet& t)
{
    std::vector<QVariant> v;
    for (const Row& r : rows())
        v.push_back(r.read(t));
    return v;
}

// For each row in turn this starts from a freshly filled task and applies only that row's edit
// between InitOptions and SaveOptions. It then compares all fields: the edited one must equal
// expected and every other must keep its fillTask value. This catches a field that is never
// written as well as a write that spills into a neighbouring field.
TEST(OptionEdits, FinishWritesEachFieldAndNothingElse)
{
    TOutFileSet fresh;
    fillTask(fresh);
    const std::vector<QVariant> before = readAll(fresh);
    for (size_t i = 0; i < rows().size(); ++i) {
        const Row& row = rows()[i];
        SCOPED_TRACE(row.name);
        // Guards the table itself: if an expected value equalled the fillTask value, the row would
        // pass even when SaveOptions ignored the edit.
        ASSERT_NE(before[i], row.expected) << "the row must change its field";
        // A new task per row keeps one row's write from leaking into the next row's comparison.
        TOutFileSet task;
        fillTask(task);
        OptionEdits e = OptionEdits::InitOptions(task);
        row.edit(e);
        e.SaveOptions(task);
        const std::vector<QVariant> after = readAll(task);
        for (size_t j = 0; j < after.size(); ++j)
            EXPECT_EQ(after[j], j == i ? row.expected : before[j]) << rows()[j].name;
    }
}

// Edits live only in the OptionEdits object until SaveOptions, so dropping it after applying every
// row must leave the task untouched.
TEST(OptionEdits, CancelLeavesTheTaskAsItWas)
{
    TOutFileSet task;
    fillTask(task);
    const std::vector<QVariant> before = readAll(task);
    {
        OptionEdits e = OptionEdits::InitOptions(task);
        for (const Row& row : rows())
            row.edit(e);   // the fields the form wrote through at once among them
    }
    EXPECT_EQ(readAll(task), before);

    // Finish without an edit is no change either.
    OptionEdits::InitOptions(task).SaveOptions(task);
    // A round trip without edits must give back fillTask's values unchanged, e.g. the trim window
    // 1000000 to 9000000 and the volume text "300".
    EXPECT_EQ(readAll(task), before);
}

// Loading values no control can display is expected to change them. A non-numeric volume text
// becomes track 256, shown as "100%". A trim end of 0 disables and unchecks the cut-clip switch. A
// rotation of 7 falls back to index 0.
TEST(OptionEdits, LoadingMendsWhatTheControlsCannotShow)
{
    TOutFileSet t;
    t.edtAudioVolumeText = "loud";
    t.trcPreviewSelEnd = 0;
    t.chkCutClipChecked = true;
    t.RotateDegree = 7;
    OptionEdits e = OptionEdits::InitOptions(t);
    EXPECT_EQ(e.volumeTrack, 256);
    EXPECT_EQ(e.volumePercentText(), "100%");
    EXPECT_FALSE(e.cutClipEnabled);
    EXPECT_FALSE(e.cutClipChecked);
    EXPECT_EQ(e.rotateIndex, 0);
    // Saving afterwards writes the repaired, unchecked cut-clip state back into the task.
    e.SaveOptions(t);
    EXPECT_FALSE(t.chkCutClipChecked);

    // A trim window whose start and end are equal (5 and 5) also leaves the cut-clip switch
    // disabled.
    t.trcPreviewSelStart = 5;
    t.trcPreviewSelEnd = 5;
    t.chkCutClipChecked = true;
    EXPECT_FALSE(OptionEdits::InitOptions(t).cutClipEnabled);
}

// UpdateEditStates is called with only an OptionEdits and an edit kind, so these rules are checked
// without any widgets.
TEST(OptionEdits, PagesAndControlsFollowTheTaskAndTheSwitches)
{
    TOutFileSet t;
    OptionEdits e = OptionEdits::InitOptions(t);
    // The subtitle group follows the extra options: " -map 0" alone keeps it off, and adding "
    // -sn" turns it on.
    e.extOptions = " -map 0";
    EXPECT_FALSE(UpdateEditStates(e, EditKind::MediaFile).subtitleGroupEnabled);
    e.extOptions = " -map 0 -sn";
    EXPECT_TRUE(UpdateEditStates(e, EditKind::MediaFile).subtitleGroupEnabled);

    // A merged item hides the crop page but keeps the subtitle page. Both DVD title kinds hide the
    // subtitle and others pages and keep the crop page.
    const EditStates merged = UpdateEditStates(e, EditKind::Merged);
    EXPECT_FALSE(merged.cropPage);
    EXPECT_TRUE(merged.subtitlePage);
    for (EditKind dvd : {EditKind::DvdTitle1, EditKind::DvdTitle2}) {
        const EditStates s = UpdateEditStates(e, dvd);
        EXPECT_FALSE(s.subtitlePage);
        EXPECT_FALSE(s.othersPage);
        EXPECT_TRUE(s.cropPage);
    }
    // A trimmed item cannot take a watermark.
    EXPECT_FALSE(UpdateEditStates(e, EditKind::Trimmed).waterMarkEnabled);

    e.subtitleEnabled = true;
    // The uppercase ".SRT" still enables the style controls, so the extension test ignores case.
    // An ".ass" file keeps the file controls but turns the style controls off.
    e.subtitleFile = "/a/B.SRT";
    EXPECT_TRUE(UpdateEditStates(e, EditKind::MediaFile).subtitleStyleControls);
    e.subtitleFile = "/a/b.ass";
    EXPECT_FALSE(UpdateEditStates(e, EditKind::MediaFile).subtitleStyleControls);
    EXPECT_TRUE(UpdateEditStates(e, EditKind::MediaFile).subtitleFileControls);

    // With the image and crop switches on, their controls open, while the text and pad controls,
    // whose switches stay off, remain closed.
    e.addImage = true;
    e.crop = true;
    const EditStates s = UpdateEditStates(e, EditKind::MediaFile);
    EXPECT_TRUE(s.imageFileControls);
    EXPECT_TRUE(s.imageColourAndTimes);
    EXPECT_TRUE(s.cropBoxes);
    EXPECT_FALSE(s.textControls);
    EXPECT_FALSE(s.padBoxes);

    // The save-as-default buttons are hidden on the trim and subtitle pages.
    EXPECT_FALSE(DefaultButtonsVisible(EditPage::Trim));
    EXPECT_FALSE(DefaultButtonsVisible(EditPage::Subtitle));
    EXPECT_TRUE(DefaultButtonsVisible(EditPage::Audio));
}

// CopyPageToDefaults takes one page's values only. Brightness and norm are set here but belong to
// other pages.
TEST(OptionEdits, SaveAsDefaultTakesTheCurrentPageOnly)
{
    TOutFileSet t;
    OptionEdits e = OptionEdits::InitOptions(t);
    e.audioChannels = 1;
    e.audioVolume = true;
    e.volumeTrack = 384;
    e.brightness = 30;          // another page: not taken
    e.norm = 2;

    TEditDefaults d;
    // Only the audio page's channels, volume switch and volume text reach the defaults, with the
    // volume written as the track number "384".
    CopyPageToDefaults(e, EditPage::Audio, d);
    EXPECT_EQ(d.AudioFilterChennls, 1);
    EXPECT_TRUE(d.chkAudioVolumeChecked);
    EXPECT_EQ(d.edtAudioVolumeText, "384");
    EXPECT_EQ(d.trbBrightnessPosition, 0);
    EXPECT_EQ(d.grpNormItemIndex, 0);

    // Copying the trim and filter pages brings brightness 30 over, while norm stays 0, so norm
    // lies on neither page.
    CopyPageToDefaults(e, EditPage::Trim, d);
    CopyPageToDefaults(e, EditPage::Filter, d);
    EXPECT_EQ(d.trbBrightnessPosition, 30);
    EXPECT_EQ(d.grpNormItemIndex, 0);
}

}  // namespace
