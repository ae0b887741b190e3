#pragma once
// Quorvid's preferences without their dialog: the values the dialog edits, the thread-count
// list with this machine's recommendation, and the writing of [Options] in one go. The
// folders follow CheckChosenFolder.

#include "converter/queue/ConverterSettings.h"

#include <QString>
#include <QStringList>
#include <algorithm>

namespace converter::editing {

// The dialog's values, as its controls hold them.
struct PreferenceValues {
    int threadCountIndex = 0;   // ThreadCount - 1
    int priorityIndex = 1;      // ThreadPriority - 2: lower, normal, higher
    bool multiThreadingEncoding = true;
    int afterDone = 1;
    int imageFormat = 0;
    bool showRTPreview = true;
    bool autoCheckNewVer = true;
    bool autoOpt = false;
    bool autoLoadSubtitle = true;
};

PreferenceValues PreferencesOf(const ConverterOptions& options);
// OK: the values into the program's options (the folders are the close query's).
void ApplyPreferences(const PreferenceValues& values, ConverterOptions& options);
// The folders every close keeps: VideoOPP as given, ImgOPP without its trailing "/".
struct PreferenceFolders {
    QString output;
    QString snapshot;
};
// A close of the dialog, in one replacement of the settings file: the two folders and, after
// OK, [Options] ThreadCount, ThreadPriority, AfterDone, ImageFormats, ShowRTPreview,
// AutoCheckNewVer, AutoOpt, AutoLoadSubtitle and MTE. False when the file cannot be written.
bool WritePreferences(const QString& settingsFile, const PreferenceValues* values, const PreferenceFolders& folders);

// "1" to "20"; the item of this machine's processor count reads "n ( Recommended )".
QStringList ThreadCountItems(int processorCount, const QString& recommendedText);

// The priority numbers the encoders take for the dialog's three choices.
inline int PriorityOfIndex(int index) { return index + 2; }
inline int IndexOfPriority(int priority) { return std::clamp(priority - 2, 0, 2); }

}  // namespace converter::editing
