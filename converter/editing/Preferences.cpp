/*
 * Converts between the program's ConverterOptions and the dialog's PreferenceValues, and writes
 * the [Options] section of the settings file. PreferencesOf clamps each option into the range its
 * control can show, and ApplyPreferences maps the values back. WritePreferences always writes both
 * folders. When values are given, it first runs them through ApplyPreferences into a fresh
 * ConverterOptions, so the file gets the same numbers the program would hold, and it commits
 * everything as one change set.
 */
#include "converter/editing/Preferences.h"

#include "common/IniFile.h"

#include <QDir>

namespace converter::editing {

PreferenceValues PreferencesOf(const ConverterOptions& o)
{
    PreferenceValues v;
    // The index is the count minus one, so a ThreadCount of 4 gives index 3. A stored 0, or a
    // count above kMaxThreadCount, is clamped first, so the index always names an item of
    // ThreadCountItems.
    v.threadCountIndex = std::clamp(int(o.ThreadCount), kMinThreadCount, kMaxThreadCount) - 1;
    v.priorityIndex = IndexOfPriority(o.ThreadPriority);
    v.multiThreadingEncoding = o.MultiThreadingEncoding;
    // Stored modes outside 0..5 are pulled into range so the control gets a valid index; a stored
    // 9 becomes 5.
    v.afterDone = std::clamp(int(o.AfterConversionDoneMode), 0, 5);
    v.imageFormat = std::clamp(int(o.ImageFormats), 0, 5);
    v.showRTPreview = o.ShowRTPreview;
    v.autoCheckNewVer = o.AutoCheckNewVer;
    v.autoOpt = o.AutoOpt;
    v.autoLoadSubtitle = o.AutoLoadSubtitle;
    return v;
}

void ApplyPreferences(const PreferenceValues& v, ConverterOptions& o)
{
    // The inverse of PreferencesOf: index 3 becomes 4 threads, which then passes through
    // clampThreadCount.
    o.ThreadCount = clampThreadCount(v.threadCountIndex + 1);
    o.ThreadPriority = uint8_t(PriorityOfIndex(v.priorityIndex));
    o.AfterConversionDoneMode = uint8_t(v.afterDone);
    o.ImageFormats = uint8_t(v.imageFormat);
    o.ShowRTPreview = v.showRTPreview;
    o.AutoCheckNewVer = v.autoCheckNewVer;
    o.MultiThreadingEncoding = v.multiThreadingEncoding;
    o.AutoOpt = v.autoOpt;
    o.AutoLoadSubtitle = v.autoLoadSubtitle;
}

bool WritePreferences(const QString& settingsFile, const PreferenceValues* v, const PreferenceFolders& folders)
{
    common::IniFile f(settingsFile);
    const QString s = QStringLiteral("Options");
    f.beginChanges();
    f.writeFileName(s, QStringLiteral("VideoOPP"), folders.output);
    // Only the snapshot folder goes through cleanPath, which drops a trailing separator; the
    // output folder is written as given.
    f.writeFileName(s, QStringLiteral("ImgOPP"), QDir::cleanPath(folders.snapshot));
    if (v) {
        // A default ConverterOptions is enough, because only the fields ApplyPreferences fills are
        // read back below.
        ConverterOptions o;
        ApplyPreferences(*v, o);
        f.writeInteger(s, QStringLiteral("ThreadCount"), o.ThreadCount);
        f.writeInteger(s, QStringLiteral("ThreadPriority"), o.ThreadPriority);
        f.writeInteger(s, QStringLiteral("AfterDone"), o.AfterConversionDoneMode);
        f.writeInteger(s, QStringLiteral("ImageFormats"), o.ImageFormats);
        f.writeBool(s, QStringLiteral("ShowRTPreview"), o.ShowRTPreview);
        f.writeBool(s, QStringLiteral("AutoCheckNewVer"), o.AutoCheckNewVer);
        f.writeBool(s, QStringLiteral("AutoOpt"), o.AutoOpt);
        f.writeBool(s, QStringLiteral("AutoLoadSubtitle"), o.AutoLoadSubtitle);
        f.writeBool(s, QStringLiteral("MTE"), o.MultiThreadingEncoding);
    }
    // Nothing reaches the file before this call; it returns false when the file cannot be written.
    return f.commitChanges();
}

QStringList ThreadCountItems(int processorCount, const QString& recommendedText)
{
    QStringList items;
    // There is one item per count from kMinThreadCount to kMaxThreadCount, so an item's row is the
    // count minus one, matching threadCountIndex. A processorCount outside that range marks no
    // item.
    for (int n = kMinThreadCount; n <= kMaxThreadCount; ++n)
        items << (n == processorCount ? QStringLiteral("%1 ( %2 )").arg(n).arg(recommendedText) : QString::number(n));
    return items;
}

}  // namespace converter::editing
