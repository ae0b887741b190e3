/*
 * Reads and writes the converter's INI settings file through common::IniFile: program options in
 * one section, edit defaults in another, and saved values in a codecs section. Every method opens
 * a fresh IniFile on path_, so nothing is cached between calls. Each read falls back to a default
 * when its key is absent. Edit defaults use numbered keys, read and written by two parallel lists
 * that must agree. Free helpers convert font style sets, clamp thread counts and build the default
 * folders.
 */
#include "converter/queue/ConverterSettings.h"

#include "common/IniFile.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace converter {

namespace {

// Section names: Options for program settings and EditDefaultValue for edit defaults.
const QString kOptions = QStringLiteral("Options");
const QString kEdit = QStringLiteral("EditDefaultValue");

// Pairs each style name with the FontStyle member it sets. The array order fixes the order of
// names in the written set text.
constexpr std::array<std::pair<const char*, bool FontStyle::*>, 4> kStyleNames{{
    {"fsBold", &FontStyle::bold},
    {"fsItalic", &FontStyle::italic},
    {"fsUnderline", &FontStyle::underline},
    {"fsStrikeOut", &FontStyle::strikeOut},
}};

// An empty folder stays empty instead of becoming a bare slash. "out" gives "out/", and "out/" is
// kept as it is.
QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// Byte-sized keys keep their low 8 bits, as they always have.
uint8_t readByte(const common::IniFile& f, const QString& section, const char* key, int def)
{
    // A stored 300 is read as 44, its low byte.
    return static_cast<uint8_t>(f.readInteger(section, QLatin1String(key), def));
}

// Read as a signed int and reinterpreted, so a colour written through the int cast in
// saveEditDefaults comes back with the same bits.
uint32_t readColor(const common::IniFile& f, const QString& section, const char* key, uint32_t def)
{
    return static_cast<uint32_t>(f.readInteger(section, QLatin1String(key), static_cast<int>(def)));
}

}  // namespace

QString fontStyleSetText(const FontStyle& style)
{
    // Names appear in kStyleNames order: bold with strike-out gives "[fsBold,fsStrikeOut]", and no
    // style gives "[]".
    QStringList names;
    for (const auto& [name, flag] : kStyleNames)
        if (style.*flag)
            names << QLatin1String(name);
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

FontStyle parseFontStyleSet(const QString& text)
{
    FontStyle style;
    // Each flag is set by a substring match alone, so brackets and commas are not required, and
    // any name absent from the text clears its flag.
    for (const auto& [name, flag] : kStyleNames)
        style.*flag = text.contains(QLatin1String(name));
    return style;
}

uint8_t clampThreadCount(int64_t stored)
{
    // A value of 0 or below gives 1, 256 gives 20, and 8 stays 8.
    return static_cast<uint8_t>(std::clamp<int64_t>(stored, kMinThreadCount, kMaxThreadCount));
}

QString defaultOutputFolder(const QString& documentsFolder, const QString& outputDirText)
{
    // The documents folder gets a trailing slash, then a fixed two-level subfolder, then the
    // caller's directory text and a final slash.
    return withTrailingSlash(documentsFolder) + QStringLiteral("Norvel软件/Norvel全能视频转换器(Opalis)/")
           + outputDirText + QLatin1Char('/');
}

QString defaultSnapshotFolder(const QString& documentsFolder, const QString& snapshotDirText)
{
    // Same layout as the output folder, with the snapshot directory text at the end.
    return defaultOutputFolder(documentsFolder, snapshotDirText);
}

ConverterSettings::ConverterSettings(QString path) : path_(std::move(path)) {}

bool ConverterSettings::exists() const
{
    return QFileInfo::exists(path_);
}

bool ConverterSettings::createIfMissing() const
{
    // An existing file is left untouched and counts as success.
    if (exists())
        return true;
    // The parent folder is created first, so the file can be written into a new settings folder.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // The new file holds only the Options section header.
    return common::IniFile::createUtf16(path_, QStringLiteral("[Options]\r\n"));
}

QString ConverterSettings::keepDamagedAside() const
{
    const common::IniFile f(path_);
    // A missing file and a sound file both give an empty name, with nothing renamed.
    if (!f.exists() || !f.looksDamaged())
        return {};
    return common::keepAside(path_);
}

TEditDefaults ConverterSettings::GetDefualtValue() const
{
    // Starts from the built-in values. Each key read below falls back to the field's current
    // value, so a missing key keeps the built-in value.
    TEditDefaults d;
    const common::IniFile f(path_);
    const auto i = [&](const char* key, int def) { return f.readInteger(kEdit, QLatin1String(key), def); };
    const auto b = [&](const char* key, bool def) { return f.readBool(kEdit, QLatin1String(key), def); };
    const auto s = [&](const char* key, const QString& def) { return f.readString(kEdit, QLatin1String(key), def); };
    // Times were once stored as 32-bit values: a 32-bit text widens with its sign, a
    // 64-bit text is taken whole.
    const auto t = [&](const char* key, int64_t def) { return f.readInt64(kEdit, QLatin1String(key), def); };

    // Key names are numbers, and each must match the key saveEditDefaults writes for the same
    // field.
    d.grpNormItemIndex = i("101", d.grpNormItemIndex);
    d.grpAspectRatioItemIndex = i("102", d.grpAspectRatioItemIndex);
    d.chkAudioVolumeChecked = b("103", d.chkAudioVolumeChecked);
    d.edtAudioVolumeText = s("104", d.edtAudioVolumeText);
    d.chkCropChecked = b("201", d.chkCropChecked);
    d.chkCropAddBarChecked = b("211", d.chkCropAddBarChecked);
    d.edtCropTopText = s("202", d.edtCropTopText);
    d.edtCropBottomText = s("203", d.edtCropBottomText);
    d.edtCropLeftText = s("204", d.edtCropLeftText);
    d.edtCropRightText = s("205", d.edtCropRightText);
    d.chkPadChecked = b("206", d.chkPadChecked);
    d.edtPadTopText = s("207", d.edtPadTopText);
    d.edtPadBottomText = s("208", d.edtPadBottomText);
    d.edtPadLeftText = s("209", d.edtPadLeftText);
    d.edtPadRightText = s("210", d.edtPadRightText);
    d.chkVertFlipChecked = b("301", d.chkVertFlipChecked);
    d.chkHoriFlipChecked = b("302", d.chkHoriFlipChecked);
    d.chkNegateChecked = b("303", d.chkNegateChecked);
    d.chkScaleChecked = b("304", d.chkScaleChecked);
    d.chkRotateChecked = b("305", d.chkRotateChecked);
    d.chkSetPTSChecked = b("306", d.chkSetPTSChecked);
    d.edtScaleText = s("307", d.edtScaleText);
    d.edtRotateText = s("308", d.edtRotateText);
    d.edtSetPTSText = s("309", d.edtSetPTSText);
    d.trbBrightnessPosition = i("310", d.trbBrightnessPosition);
    d.trbContrastPosition = i("311", d.trbContrastPosition);
    d.trbSaturationPosition = i("312", d.trbSaturationPosition);
    // The channel count is byte-sized and goes through readByte, so only its low 8 bits survive.
    d.AudioFilterChennls = readByte(f, kEdit, "313", d.AudioFilterChennls);
    // Key "314" is read here, but saveEditDefaults writes no "314", so only a key already present
    // in the file changes this value.
    d.RotateDegree = i("314", d.RotateDegree);
    d.chkAddImageChecked = b("401", d.chkAddImageChecked);
    // The image file is read with readFileName, the counterpart of writeFileName in
    // saveEditDefaults.
    d.edtImageFileText = f.readFileName(kEdit, QStringLiteral("402"), d.edtImageFileText);
    d.sEdAddImageLeftValue = i("403", d.sEdAddImageLeftValue);
    d.sEdAddImageTopValue = i("404", d.sEdAddImageTopValue);
    // Colours go through readColor, so values stored as negative ints keep their bits.
    d.btnTransparentColorColorValue = readColor(f, kEdit, "405", d.btnTransparentColorColorValue);
    d.edtAlphaBlendValue = i("406", d.edtAlphaBlendValue);
    d.AddImgStartTimeValue = t("407", d.AddImgStartTimeValue);
    d.AddImgEndTimeValue = t("408", d.AddImgEndTimeValue);
    d.chkAddTextChecked = b("501", d.chkAddTextChecked);
    d.edtAddTextText = s("502", d.edtAddTextText);
    d.sEdAddTextLeftValue = i("503", d.sEdAddTextLeftValue);
    d.sEdAddTextTopValue = i("504", d.sEdAddTextTopValue);
    d.AddTextStartTimeValue = t("505", d.AddTextStartTimeValue);
    d.AddTextEndTimeValue = t("506", d.AddTextEndTimeValue);
    d.TextFont.color = readColor(f, kEdit, "507", d.TextFont.color);
    d.TextFont.name = s("508", d.TextFont.name);
    d.TextFont.size = i("509", d.TextFont.size);
    // The default is the built-in style turned into text and parsed straight back, so a missing
    // key keeps the built-in style.
    d.TextFont.style = parseFontStyleSet(s("510", fontStyleSetText(d.TextFont.style)));
    d.chkCopyTimestampChecked = b("601", d.chkCopyTimestampChecked);
    d.chkConvertToRGB32 = b("602", d.chkConvertToRGB32);
    d.chbUseExternaDecoderChecked = b("603", d.chbUseExternaDecoderChecked);
    // Another byte-sized key, cut to its low 8 bits.
    d.AutoPadBlackBarOrCropLeftRight = readByte(f, kEdit, "604", d.AutoPadBlackBarOrCropLeftRight);
    d.EnabledCBR = b("605", d.EnabledCBR);
    return d;
}

bool ConverterSettings::saveEditDefaults(const TEditDefaults& d) const
{
    common::IniFile f(path_);
    // ok collects every write's result. Later writes still run after a failure, and the call
    // returns false if any write failed.
    bool ok = true;
    const auto i = [&](const char* key, int v) { ok &= f.writeInteger(kEdit, QLatin1String(key), v); };
    const auto b = [&](const char* key, bool v) { ok &= f.writeBool(kEdit, QLatin1String(key), v); };
    const auto s = [&](const char* key, const QString& v) { ok &= f.writeString(kEdit, QLatin1String(key), v); };
    const auto t = [&](const char* key, int64_t v) { ok &= f.writeInt64(kEdit, QLatin1String(key), v); };

    i("101", d.grpNormItemIndex);
    i("102", d.grpAspectRatioItemIndex);
    b("103", d.chkAudioVolumeChecked);
    s("104", d.edtAudioVolumeText);
    b("201", d.chkCropChecked);
    b("211", d.chkCropAddBarChecked);
    s("202", d.edtCropTopText);
    s("203", d.edtCropBottomText);
    s("204", d.edtCropLeftText);
    s("205", d.edtCropRightText);
    b("206", d.chkPadChecked);
    s("207", d.edtPadTopText);
    s("208", d.edtPadBottomText);
    s("209", d.edtPadLeftText);
    s("210", d.edtPadRightText);
    b("301", d.chkVertFlipChecked);
    b("302", d.chkHoriFlipChecked);
    b("303", d.chkNegateChecked);
    b("304", d.chkScaleChecked);
    b("305", d.chkRotateChecked);
    b("306", d.chkSetPTSChecked);
    s("307", d.edtScaleText);
    s("308", d.edtRotateText);
    s("309", d.edtSetPTSText);
    i("310", d.trbBrightnessPosition);
    i("311", d.trbContrastPosition);
    i("312", d.trbSaturationPosition);
    // A byte-sized field written as a full integer; readByte takes its low byte back.
    i("313", d.AudioFilterChennls);
    b("401", d.chkAddImageChecked);
    ok &= f.writeFileName(kEdit, QStringLiteral("402"), d.edtImageFileText);
    i("403", d.sEdAddImageLeftValue);
    i("404", d.sEdAddImageTopValue);
    // The colour's bits are written as a signed int, and readColor reverses the cast.
    i("405", static_cast<int>(d.btnTransparentColorColorValue));
    i("406", d.edtAlphaBlendValue);
    // Overlay times go through writeInt64, so values beyond 32 bits are kept.
    t("407", d.AddImgStartTimeValue);
    t("408", d.AddImgEndTimeValue);
    b("501", d.chkAddTextChecked);
    s("502", d.edtAddTextText);
    i("503", d.sEdAddTextLeftValue);
    i("504", d.sEdAddTextTopValue);
    t("505", d.AddTextStartTimeValue);
    t("506", d.AddTextEndTimeValue);
    i("507", static_cast<int>(d.TextFont.color));
    s("508", d.TextFont.name);
    i("509", d.TextFont.size);
    // The style set is stored as text in the format parseFontStyleSet reads.
    s("510", fontStyleSetText(d.TextFont.style));
    b("601", d.chkCopyTimestampChecked);
    b("602", d.chkConvertToRGB32);
    b("603", d.chbUseExternaDecoderChecked);
    i("604", d.AutoPadBlackBarOrCropLeftRight);
    b("605", d.EnabledCBR);
    return ok;
}

ConverterOptions ConverterSettings::readOptions(const OptionDefaults& defaults) const
{
    // Fields not read below keep the initial values declared in ConverterOptions.
    ConverterOptions o;
    const common::IniFile f(path_);
    const auto i = [&](const char* key, int def) { return f.readInteger(kOptions, QLatin1String(key), def); };
    const auto b = [&](const char* key, bool def) { return f.readBool(kOptions, QLatin1String(key), def); };
    const auto s = [&](const char* key, const QString& def) { return f.readString(kOptions, QLatin1String(key), def); };

    // A stored 0 (or 256, once cut to a byte) must still give a slot to run on.
    o.ThreadCount = clampThreadCount(
        f.readInt64(kOptions, QStringLiteral("ThreadCount"), clampThreadCount(defaults.processorCount)));
    // Byte-sized options all go through readByte with literal defaults, so stored values above 255
    // wrap to their low byte.
    o.ThreadPriority = readByte(f, kOptions, "ThreadPriority", 3);
    o.ShowRTPreview = b("ShowRTPreview", true);
    o.AfterConversionDoneMode = readByte(f, kOptions, "AfterDone", 1);
    o.ImageFormats = readByte(f, kOptions, "ImageFormats", 0);
    o.SAW7 = b("SAW7", false);
    o.AutoOpt = b("AutoOpt", false);
    o.AutoLoadSubtitle = b("AutoLoadSubtitle", true);
    o.MultiThreadingEncoding = b("MTE", true);
    // File and folder names are read with readFileName, matching WriteOptionFileName.
    const auto name = [&](const char* key, const QString& def) { return f.readFileName(kOptions, QLatin1String(key), def); };
    // Both folders end with a slash unless they are empty, so callers can append file names
    // directly.
    o.OutputFolder = withTrailingSlash(name("VideoOPP", defaults.outputFolder));
    o.SnapshotFolder = withTrailingSlash(name("ImgOPP", defaults.snapshotFolder));
    o.profile1 = i("profile1", 0);
    o.profile2 = i("profile2", 0);
    // Both last-open values fall back to the same openPath.
    o.LastOpenPath = name("LastOpenPath", defaults.openPath);
    o.LastOpenDir = name("LastOpenDir", defaults.openPath);
    o.OpenDialogListViewStyle = i("OpenDialogListViewStyle", 3);
    o.OpenDialogFilterIndex = i("OpenDialogFilterIndex", 2);
    o.SubTitleFontSize = i("SubTitleFontSize", 26);
    o.SubtitleEncoding = readByte(f, kOptions, "SubtitleEncoding", 100);
    o.SubTitleMarginV = i("SubTitleMarginV", 20);
    o.SubTitleColorValue = readColor(f, kOptions, "SubTitleColorValue", 0xFFFFFF);
    o.SubTitleOutlineColorValue = readColor(f, kOptions, "SubTitleOutlineColorValue", 0);
    o.AutoCheckNewVer = b("AutoCheckNewVer", true);
    // Set to true whatever the file holds; no key is read for it.
    o.EnableThreadMode = true;
    return o;
}

void applySubtitleDefaults(TEditDefaults& d, const ConverterOptions& o)
{
    // Every call turns subtitles off and clears the subtitle file, then copies font size, vertical
    // margin, both colours and the encoding from the options.
    d.SubtitleEnabled = false;
    d.SubtitleFile.clear();
    d.SubtitleFontSize = o.SubTitleFontSize;
    d.SubMarginV = o.SubTitleMarginV;
    d.btnPrimaryColourValue = o.SubTitleColorValue;
    d.btnOutlineColourValue = o.SubTitleOutlineColorValue;
    d.SubtitleEncoding = o.SubtitleEncoding;
}

bool ConverterSettings::WriteCodecsString(const QString& key, const QString& value) const
{
    common::IniFile f(path_);
    // Codecs values live in their own section, named codecs, apart from Options.
    return f.writeString(QStringLiteral("codecs"), key, value);
}

QString ConverterSettings::ReadCodecsString(const QString& key, const QString& def) const
{
    const common::IniFile f(path_);
    return f.readString(QStringLiteral("codecs"), key, def);
}

bool ConverterSettings::EraseCodecsSection() const
{
    common::IniFile f(path_);
    // Removes the whole section together with every saved value in it.
    return f.eraseSection(QStringLiteral("codecs"));
}

bool ConverterSettings::WriteOptionString(const QString& key, const QString& value) const
{
    common::IniFile f(path_);
    // Each Options writer opens the file afresh and returns IniFile's result.
    return f.writeString(kOptions, key, value);
}

bool ConverterSettings::WriteOptionFileName(const QString& key, const QString& name) const
{
    common::IniFile f(path_);
    return f.writeFileName(kOptions, key, name);
}

bool ConverterSettings::WriteOptionInteger(const QString& key, int value) const
{
    common::IniFile f(path_);
    return f.writeInteger(kOptions, key, value);
}

}  // namespace converter
