/*
 * Keeps every user-interface text the program knows as a section/key pair with its built-in
 * English wording, and lets a language file replace that wording. The English table is turned into
 * a hash once, and each UiTextTable copies that hash when it is constructed. LoadLanguageFile then
 * overwrites every known pair from an INI-style file, and text or format look pairs up afterwards.
 * englishDefault and contains always consult the English hash, so their answers do not change with
 * the loaded language. uiTexts returns the shared table that the free LoadLanguageFile fills.
 */
#include "converter/queue/UiTextTable.h"

#include "common/IniFile.h"

#include <QDebug>
#include <array>

namespace converter {

namespace {

// Each entry holds the section, the key and the English text, in that order; section and key are
// also the names read from a language file, so a translation must use them exactly. This array is
// the only list of known pairs: a pair that is in a file but not here is never read, and text
// warns on such a pair, so every new text needs a line here. If a pair occurred twice, the later
// line would win in the hash, while uiTextEntries would still list both. "&" follows the Qt
// mnemonic convention, and "&&" shows one ampersand.
constexpr UiTextEntry kEntries[] = {
    // [Main]
    {"Main", "Menu_File", "&File"},
    {"Main", "Menu_File_AddFiles", "&Add file(s)..."},
    {"Main", "Menu_File_AddFolder1", "Add folder ( &Not include subdirectories )..."},
    {"Main", "Menu_File_AddFolder2", "A&dd folder ( Include subdirectories )..."},
    {"Main", "SelectDVDD", "&Select DVD Device (%s)"},
    {"Main", "SelectDVDF", "Se&lect DVD Folder"},
    {"Main", "SelectDVDI", "Select &ISO File"},
    {"Main", "NoDVD", "No DVD Device found"},
    {"Main", "Menu_File_Exit", "E&xit"},
    {"Main", "Menu_Edit", "&Edit"},
    {"Main", "Menu_Edit_Edit", "&Edit"},
    {"Main", "Menu_Edit_Remove", "&Remove"},
    {"Main", "Menu_Edit_Clear", "&Clear"},
    {"Main", "Menu_Actions", "&Actions"},
    {"Main", "Menu_Actions_Start", "&Start"},
    {"Main", "Main_btnStop", "St&op"},
    {"Main", "Menu_Actions_StopAll", "St&op All"},
    {"Main", "Menu_Actions_StopSel", "Stop S&elected"},
    {"Main", "Menu_Actions_Pause", "&Pause"},
    {"Main", "Menu_Actions_Resume", "&Resume"},
    {"Main", "Menu_Help", "&Help"},
    {"Main", "Menu_Help_Content", "&Help Content"},
    {"Main", "Menu_Help_Support", "&Support"},
    {"Main", "Menu_Help_Updates", "&Check for updates"},
    {"Main", "Menu_Help_Page", "&Product Page"},
    {"Main", "Menu_Help_About", "&About"},
    {"Main", "Profile", "Profile:"},
    {"Main", "Output", "Output:"},
    {"Main", "Settings", "Settings"},
    {"Main", "Open", "Open"},
    {"Main", "Audio", "Audio :"},
    {"Main", "Subtitle", "Subtitle :"},
    {"Main", "Deinterlace", "Deinterlace"},
    {"Main", "NoAudio", "No Audio"},
    {"Main", "KeepOriginal", "Keep the original"},
    {"Main", "NoSubtitle", "No Subtitle"},
    {"Main", "DisableAudio", "Disable audio"},
    {"Main", "DisableSubtitle", "Disable subtitle"},
    {"Main", "Merge", "Merge"},
    {"Main", "MergeSel", "Merge the &seleted files"},
    {"Main", "MergeAll", "Merge &all files"},
    {"Main", "AddSubtitle", "Add Subtitle"},
    {"Main", "SeletePluginSubtitle", "&Selete plug-in subtitle file"},
    {"Main", "DeletePluginSubtitle", "&Delete plug-in subtitle"},
    {"Main", "DisableIntSub", "&Hide own subtitle"},
    {"Main", "RealtimePreview", "Realtime Preview"},
    {"Main", "EnableRealtimePreview", "Enable Realtime Preview"},
    {"Main", "Preview", "Preview"},
    {"Main", "Open_output_folder", "&Open output folder"},
    {"Main", "Open_Imageoutput_folder", "&Open output folder"},
    {"Main", "Selete_Imageoutput_folder", "&Selete output folder"},
    {"Main", "OutPutDir", "OutPut"},
    {"Main", "SnapshotDir", "Snapshot"},
    {"Main", "ConInit", "Initializing, please wait..."},
    {"Main", "AddDialogTitle", "Add file(s)"},
    {"Main", "OpenDialogTitle", "Open file"},
    {"Main", "SelectDirectoryDialogTitle", "Select folder(not include subdirectories)"},
    {"Main", "SelectDirectoryDialogTitle1", "Select folder(include subdirectories)"},
    {"Main", "SelectOutputDialogTitle", "Select output folder"},
    {"Main", "SelectSnapShotDialogTitle", "Select snapshot folder"},
    {"Main", "ListTitle0", "Input File"},
    {"Main", "ListTitle1", "Duration"},
    {"Main", "ListTitle2", "File Size"},
    {"Main", "ListTitle3", "Output File"},
    {"Main", "ListTitle4", "Progress"},
    {"Main", "ListTitle5", "Time Elapsed / Remaining"},
    {"Main", "ListTitle6", "File Size"},
    {"Main", "ListTitle7", "Subtitle"},
    {"Main", "Waitting", "Waitting..."},
    {"Main", "Ready", "Ready"},
    {"Main", "initializing", "initializing..."},
    {"Main", "DVDTitle", "Title"},
    {"Main", "DVDChapter", "Chapter"},
    {"Main", "MergeTitle", "Merge"},
    {"Main", "AllFiles", "All Files"},
    {"Main", "VideoAudioFiles", "Video/Audio Files"},
    {"Main", "VideoFiles", "Video Files"},
    {"Main", "AudioFiles", "Audio Files"},
    {"Main", "CropAndPad", "Video Crop && Pad"},
    {"Main", "Userdefined", "User defined"},

    // [Dialog]
    {"Dialog", "LoadLibErr", " Cannot find files, Load library error!"},
    {"Dialog", "OpenDefaultFileErr", "Open the default file error! you need to reinstall the software. "},
    {"Dialog", "BeforeExit", "List conversion tasks not completed, are you sure you want to terminate the conversion task and exit the program ? "},
    {"Dialog", "BeforeStop", "The files converted in the list are not completed. Are you sure to stop the conversion ? "},
    {"Dialog", "StopSelect", "The video conversion is not complete, are you sure to stop ?"},
    {"Dialog", "Exit", "Exit"},
    {"Dialog", "Stop", "Stop"},
    {"Dialog", "CaptionError", "Error"},
    {"Dialog", "UnknownFile", "is not %s Video file. "},
    {"Dialog", "InvalidDir", " Video/Audio Output folder is invalid! you need to selete a valid Directory. "},
    {"Dialog", "InvalidSnapshotDir", "Snapshot output folder is invalid! you need to selete a valid Directory. "},
    {"Dialog", "FilInList", " : The file has been in the list or existed, can not be renamed. "},
    {"Dialog", "ErrorInput", "File name contains invalid characters, please try again."},
    {"Dialog", "NotFindHelpFile", " Can not find help content, try reinstalling the software. "},
    {"Dialog", "Update", "Update"},
    {"Dialog", "NewVer", "Find new version of %s. Would you like to download now? "},
    {"Dialog", "LasterVer", "Your current software is the latest version. "},
    {"Dialog", "NetworkErr", "Network connectivity errors, may be the computer is not connected to the Internet,%sor the current server busy, please try again later."},
    {"Dialog", "InputWrong", "Input format is wrong !"},
    {"Dialog", "DeleteProfileCaption", "Delete Profile"},
    {"Dialog", "DeleteProfile", "Are you sure to delete this profile ?"},
    {"Dialog", "SaveProfileCaption", "Save Profile"},
    {"Dialog", "SaveProfile", "The profile \" %s \" is Existing , do you want to overwrite it ?"},
    {"Dialog", "SaveProfile1", "The profile \" %s \" is Existing."},
    {"Dialog", "Finished", "All files conversion are completed."},
    {"Dialog", "ReConConfirmatiom", "You will overwrite the output files, if you start conversion again.%sAre you sure?"},
    {"Dialog", "OutputDisksizeConfirm", "There is not enough space on the output directory hard disk  partition,please change the output directory%0:sto the hard disk partition  having more disk space , or reduce the conversion task number . %0:sAre you sure to start the conversion?"},
    {"Dialog", "Thread", "Regarding the way of the drive reads data,We do not recommend more than one thread,it affect the conversion speed.%sAre you sure to change the settings?"},
    {"Dialog", "DVDCount", "Compared with single threading, multi-threading conversion will affect the conversion speed,%sDo you want to change to single-threaded conversion ?"},
    {"Dialog", "AutoOpt", "Some parameters of the output format are higher than the input file of %s, the settings will not increase the output video quality,%1:s%1:sbut will increase the  output file size and conversion time. Our software can adjust these parameters to optimal values. %1:s%1:sAgreed to adjust, select \"Yes\", select \"No\" to use the current parameters."},
    {"Dialog", "MergeLess2", "The files you want to merge are less than two!"},
    {"Dialog", "MergeMore1", "Press the \"Ctrl\" key and click the left mouse button to select two or more files ,and then merge them."},
    {"Dialog", "CannotMerge", "Some of the files can not be merged, please select again."},
    {"Dialog", "ValidDVD", "No DVD title(s) found. Maybe not a valid DVD."},
    {"Dialog", "MergeHasDVDInfo", "The video trimming and add subtitle settings are invalid when the files to be merged includes DVD Videos."},
    {"Dialog", "MergeHasDVDEditInfo", "It cannot be edited when the files to be merged includes DVD video."},
    {"Dialog", "MergeHasDVDPlayInfo", "It cannot be previewed when the files to be merged includes DVD video."},
    {"Dialog", "KeepMulAudio", "Keepping multiple audio in the output video, you can not add external subtitles !"},
    {"Dialog", "KeepMulAudio1", "Has been added plug-in subtitles , video can not maintain a multi-track output , deselect the plug-in subtitles and try again ."},
    {"Dialog", "NotSupMulAudio", "Currently selected output audio format does not support multiple audio !"},
    {"Dialog", "CanNotDisAudio", "When audio is output formatting, disable the audio feature is not available!"},

    // [Hint]
    {"Hint", "AddFilesHint", "Add file(s) to the list"},
    {"Hint", "EditHint", "Edit the selected file in the list"},
    {"Hint", "OptionsHint", "Open the Program Options window"},
    {"Hint", "ProfileHint", "Select or change the output video or audio file format"},
    {"Hint", "ClearHint", "Clear all files in the list"},
    {"Hint", "RemoveHint", "Remove the selected file in the list"},
    {"Hint", "MergeHint", "Merge the files in the list"},
    {"Hint", "UpHint", "Move up the selected file"},
    {"Hint", "DownHint", "Move down the selected file"},
    {"Hint", "RenameHint", "Rename the output file name"},
    {"Hint", "OutputHint", "Output folder, click the button to select folder"},
    {"Hint", "OpenHint", "Open the output folder"},
    {"Hint", "PlayHint", "Play the selected file in the list"},
    {"Hint", "PausePreHint", "Pause"},
    {"Hint", "StopPreHint", "Stop"},
    {"Hint", "SnapShotHint", "SnapShot"},
    {"Hint", "OpenSnapShoHint", "Open or select the snapshot folder"},
    {"Hint", "StartHint", "Start to converter the file(s) in the list"},
    {"Hint", "StopHint", "Stop current task"},
    {"Hint", "PauseHint", "Pause current task"},
    {"Hint", "ResumeHint", "Resume current task"},
    {"Hint", "List1", "Click to modify the output file name"},
    {"Hint", "List2", "Drag and drop you can adjust the file order"},
    {"Hint", "List3", "Press \"Ctrl\" key down for multiple selections"},

    // [Settings]
    {"Settings", "Title", "Profile Settings"},
    {"Settings", "Profile", "Profile:"},
    {"Settings", "Video", "Video"},
    {"Settings", "Resolution", "Resolution:"},
    {"Settings", "FrameRate", "FrameRate:"},
    {"Settings", "Encoder", "Encoder:"},
    {"Settings", "BitRate", "BitRate:"},
    {"Settings", "Audio", "Audio"},
    {"Settings", "SampleRate", "SampleRate:"},
    {"Settings", "Channel", "Channel(s):"},
    {"Settings", "Channel1", "1 - Mono"},
    {"Settings", "Channel2", "2 - Stereo"},
    {"Settings", "Default", "Save as default"},
    {"Settings", "Applytoall", "Apply to All"},
    {"Settings", "OK", "OK"},
    {"Settings", "Cancel", "Cancel"},
    {"Settings", "SaveAs", "Save as..."},
    {"Settings", "Menu_Delete", "Delete"},
    {"Settings", "Menu_Modify", "Modify"},

    // [Options]
    {"Options", "Title", "Options"},
    {"Options", "Priority", "  Priority in converting background   "},
    {"Options", "Lower", "in Lower priority"},
    {"Options", "Normal", "in Normal priority"},
    {"Options", "Highter", "in Highter priority"},
    {"Options", "Processes", "Maximum Simultaneous Running Processes : "},
    {"Options", "General", "General"},
    {"Options", "ShowRunningMode", "Showing running mode selection window"},
    {"Options", "ShowRealtimePreview", "Showing Realtime Preview when converting"},
    {"Options", "AfterConDone", "Post Task Actions"},
    {"Options", "Recommended", "Recommended"},
    {"Options", "NoAction", "No Action"},
    {"Options", "OpenFolder", "Open Output Folder"},
    {"Options", "Exit", "Exit"},
    {"Options", "Shutdown", "Shutdown"},
    {"Options", "Hibernate", "Hibernate"},
    {"Options", "Standby", "Standby"},
    {"Options", "Output", "Output"},
    {"Options", "OutputAVFolder", "Output video/audio folder:"},
    {"Options", "SnapshotFolder", "Snapshot  folder:"},
    {"Options", "SnapshotFormats", "  Snapshot Image Formats  "},
    {"Options", "CheckNewVer", "Automatically checks for new version"},
    {"Options", "OK", "OK"},
    {"Options", "Cancel", "Cancel"},
    {"Options", "AutoOpt", "Automatically optimize,When Output format parameters are higher than input format's."},
    {"Options", "AutoLoadSubtitle", "Plugin subtitles will be auto-matically loaded when adding videos."},
    {"Options", "MTE", "Enabling multithreaded code ( only for part of the encoders )"},

    // [OutputSettings]
    {"OutputSettings", "Title", "Edit"},
    {"OutputSettings", "SaveAsDefault", "Save as default"},
    {"OutputSettings", "DefaultHint", "Save the current settings as the default settings of new files"},
    {"OutputSettings", "Inputfile", "Input file:"},
    {"OutputSettings", "Profile", "Profile"},
    {"OutputSettings", "Settings", "Settings"},
    {"OutputSettings", "Output", "Output"},
    {"OutputSettings", "Back", "< &Back"},
    {"OutputSettings", "Next", "&Next >"},
    {"OutputSettings", "Finish", "&Finish"},
    {"OutputSettings", "Cancel", "&Cancel"},
    {"OutputSettings", "Trim", "Trim"},
    {"OutputSettings", "Trimclip", "Trim clip"},
    {"OutputSettings", "StartTime", "Start Time:"},
    {"OutputSettings", "EndTime", "End Time:"},
    {"OutputSettings", "EnableTrim", "Enable trim"},
    {"OutputSettings", "Clip", "Clip"},
    {"OutputSettings", "MergeClips", "Merge clips"},
    {"OutputSettings", "MergeAllClips", "Merge all clips into one file"},
    {"OutputSettings", "AddClip", "Add"},
    {"OutputSettings", "ModifyClip", "Modify"},
    {"OutputSettings", "DeleteClip", "Delete"},
    {"OutputSettings", "PTS", "PTS"},
    {"OutputSettings", "Norm", "Norm"},
    {"OutputSettings", "VideoNorm", "Video Norm"},
    {"OutputSettings", "VideoAspectRatio", "Video Aspect Ratio"},
    {"OutputSettings", "AdjustAudioVolume", "Adjust Audio Volume"},
    {"OutputSettings", "EnabledAdjustAudioVolume", "Enable audio volume adjustment"},
    {"OutputSettings", "Original", "Original"},
    {"OutputSettings", "CropPad", "Crop && Pad"},
    {"OutputSettings", "EnableCrop", "Enable crop"},
    {"OutputSettings", "Pad", "Pad"},
    {"OutputSettings", "EnablePad", "Enable pad"},
    {"OutputSettings", "Top", "Top:"},
    {"OutputSettings", "DisplayTime", "Display time"},
    {"OutputSettings", "TransparentColor", "Transparent color:"},
    {"OutputSettings", "AlphaBlendValue", "Alpha blend value:"},
    {"OutputSettings", "AlphaBendDescription", "(0 - 255, 0 is fully transparent, 255 is opaque)"},
    {"OutputSettings", "Bottom", "Bottom:"},
    {"OutputSettings", "Left", "Left:"},
    {"OutputSettings", "Right", "Right:"},
    {"OutputSettings", "CropAddBar", "Keep aspect ratio by adding black bars"},
    {"OutputSettings", "Filter", "Filter"},
    {"OutputSettings", "VideoFilter", "Video Filter"},
    {"OutputSettings", "VerticallyFlip", "Vertically flip"},
    {"OutputSettings", "HorizontallyFlip", "Horizontally flip"},
    {"OutputSettings", "Negate", "Negate"},
    {"OutputSettings", "Scale", "Scale"},
    {"OutputSettings", "Rotate", "Rotate"},
    {"OutputSettings", "Rotate1", "90 degrees clockwise"},
    {"OutputSettings", "Rotate2", "90 degrees counter-clockwise"},
    {"OutputSettings", "Brightness", "Brightness:"},
    {"OutputSettings", "Contrast", "Contrast:"},
    {"OutputSettings", "Saturation", "Saturation:"},
    {"OutputSettings", "Reset", "Reset"},
    {"OutputSettings", "AudioFilter", "Audio Channel"},
    {"OutputSettings", "Default", "Default"},
    {"OutputSettings", "Lchannel", "Left channel"},
    {"OutputSettings", "Rchannel", "Right channel"},
    {"OutputSettings", "Audio", "Audio"},
    {"OutputSettings", "AddTextImage", "Add Text / Image"},
    {"OutputSettings", "WaterMark", "Watermark"},
    {"OutputSettings", "EnableWaterMark", "Enable watermark"},
    {"OutputSettings", "ImageFile", "Image file:"},
    {"OutputSettings", "Image", "Add Image"},
    {"OutputSettings", "EnableImage", "Enable image"},
    {"OutputSettings", "Text", "Add Text"},
    {"OutputSettings", "EnableText", "Enable text"},
    {"OutputSettings", "EnableSubtitle", "Enable plug-in subtitle"},
    {"OutputSettings", "SubtitleFile", "Subtitle file:"},
    {"OutputSettings", "SubtitleFontSize", "Font size:"},
    {"OutputSettings", "PrimaryColor", "Primary color:"},
    {"OutputSettings", "OutlineColor", "Outline color:"},
    {"OutputSettings", "MarginV", "Vertical margin:"},
    {"OutputSettings", "Encoding", "Encoding:"},
    {"OutputSettings", "Subtitle", "Plug-in Subtitle"},
    {"OutputSettings", "OpenSubtitleFile", "Open Subtitle file"},
    {"OutputSettings", "Other", "Others"},
    {"OutputSettings", "CopyTimestamp", "Copy timestamps"},
    {"OutputSettings", "ConvertToRGB32", "Convert to RGB32"},
    {"OutputSettings", "CBR", "Constant bit rate (CBR)"},
    {"OutputSettings", "UseExtCodec", "Use external decoder"},
    {"OutputSettings", "AspChanged", "When the aspect ratio changes"},
    {"OutputSettings", "AspChanged1", "No Action"},
    {"OutputSettings", "AspChanged2", "Top and bottom padding in black"},
    {"OutputSettings", "AspChanged3", "Crop the left and right sides of the screen"},
    {"OutputSettings", "FileInfo", "File information"},
    {"OutputSettings", "InputFileInfo", "Input file information"},
    {"OutputSettings", "SetFont", "Set Font"},
    {"OutputSettings", "CutInfo", "Trimming settings are not available now. Please trim each file individually firstly, and then merge them."},
    {"OutputSettings", "AddSubInfo", "Adding subtitles is not available now. Please add subtitle to each file firstly, and then merge them."},

    // [AddFile]
    {"AddFile", "Title", "Add File(s) to list"},
    {"AddFile", "OK", "OK"},
    {"AddFile", "File", "File : "},
    {"AddFile", "ErrFiles", "Unknown format , failed to load file(s): "},
    {"AddFile", "Error", "Failed to convert file(s): "},
    {"AddFile", "Caption", "Error:"},

    // [RunningMode]
    {"RunningMode", "Title", "Running Mode"},
    {"RunningMode", "Label", "Please select running mode:"},
    {"RunningMode", "NextTime", "Next time do not show"},
    {"RunningMode", "OK", "OK"},

    // [ProgressTexts]
    {"ProgressTexts", "Product", "Product Recommendation"},
    {"ProgressTexts", "Title", "Being converted . . ."},
    {"ProgressTexts", "Task", "Task "},
    {"ProgressTexts", "Stop", "&Stop"},
    {"ProgressTexts", "Min", "&Minimize"},

    // [Saveas]
    {"Saveas", "WinTitle", "Save Profile As"},
    {"Saveas", "Title", "Title: "},
    {"Saveas", "Caption", "Caption: "},
    {"Saveas", "OK", "OK"},
    {"Saveas", "Cancel", "Cancel"},

    // [Finished]
    {"Finished", "Caption", "Conversion complete"},
    {"Finished", "Title", "The following file conversion process is stopped abnormally:"},
    {"Finished", "OK", "OK"},
    {"Finished", "UserStop", "Users to stop conversion."},

    // [Update]
    {"Update", "Caption", "Update"},
    {"Update", "Finished", "Update files have been downloaded, click \"OK\" to update."},
    {"Update", "Resume", "[Resume]"},
    {"Update", "downloading", "The update files are downloading from the server, please wait ..."},
    {"Update", "Succeed", "Automatic online update is successful, it has been upgraded to the latest version!"},
    {"Update", "Confirmation", "Automatic update has not been completed, are sure you to cancel?"},
    {"Update", "HomePageDownload", "Automatic update has been terminated, you need to manually download and install the update. %sNow open our website?"},

    // [FileInfo]
    {"FileInfo", "Caption", "File infomation"},
    {"FileInfo", "General", "General"},
    {"FileInfo", "FileName", "File Name :"},
    {"FileInfo", "Type", "Type"},
    {"FileInfo", "Video", "Video"},
    {"FileInfo", "Audio", "Audio"},
    {"FileInfo", "Image", "Image"},
    {"FileInfo", "FileSize", "File Size :"},
    {"FileInfo", "Duration", "Duration :"},
    {"FileInfo", "Format", "Format :"},
    // Texts of our own beyond the original table: start-up problems, the splash and the banner.
    {"Startup", "SettingsDamaged", "The settings file %0:s could not be read. It was kept as %1:s and new settings were written."},
    {"Startup", "ProfileFileMissing", "The profile data file was not found at %s. Reinstall the program to get its output profiles back."},
    {"Startup", "ProfileFileUnreadable", "The profile data file %s cannot be read: it is not a regular file, it is too large or it may not be read. Reinstall the program to get its output profiles back."},
    {"Startup", "ProfileFileEmpty", "The profile data file %s holds no profile that can be read. Reinstall the program to get its output profiles back."},
    {"Startup", "ProfilesDamaged", "These profiles of %0:s are damaged and were left out:%1:s"},
    {"Welcome", "Description", "Video and audio converter"},
    {"Welcome", "Version", "Version: %s"},
    {"Banner", "Text", "Photos + music = your own music video"},
    {"Messages", "OutputOnCdRom", "Output folder cannot be located in CD-ROM."},
    {"Messages", "UnknownError", "Unknown error"},

    // How the tasks of a run ended.
    {"RunResult", "Failed", "Failed"},
    {"RunResult", "NoSound", "%s has no sound: an audio profile cannot convert it. Choose a video profile for it."},
    {"RunResult", "NoPicture", "%s has no picture: a profile that writes pictures only cannot convert it."},
    {"RunResult", "CannotApply", "Some files cannot be converted with their profile and will be listed as failed:%s"},
    {"RunResult", "DiskFull", "%s: there is no space left on the output disk; the unfinished output was removed."},
    {"RunResult", "OutputMissing", "%s: the output file is missing or empty (was the output folder removed?)."},
    {"RunResult", "Failure", "%0:s: conversion failed (%1:s)."},
};

// Section and key names are matched exactly: they are code, not user input.
QString lookupKey(const QString& section, const QString& key)
{
    // Joins the names with the unit separator character so that distinct pairs cannot collide:
    // ("Main", "Open") becomes "Main\x1fOpen", while a bare join would give "MainOpen" for ("Mai",
    // "nOpen") as well. None of the section or key names in the table contain that character.
    return section + QLatin1Char('\x1f') + key;
}

// Builds the English lookup hash from kEntries on the first call and returns the same instance
// afterwards; it lives until the program exits, so the returned reference stays valid.
const QHash<QString, QString>& englishTexts()
{
    // This is a function-local static with a lambda initializer, so C++ runs the lambda once, even
    // when the first calls come from several threads at the same time; later calls skip it.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        // Section and key are converted as Latin-1 and the English text as UTF-8; every string in
        // the table is plain ASCII, for which both conversions give the same characters.
        for (const auto& e : kEntries)
            t.insert(lookupKey(QString::fromLatin1(e.section), QString::fromLatin1(e.key)),
                     QString::fromUtf8(e.english));
        return t;
    }();
    return table;
}

}  // namespace

// kEntries has static storage, so the span stays valid for the whole run; it lists every entry in
// table order.
std::span<const UiTextEntry> uiTextEntries()
{
    return kEntries;
}

// Starts from the English texts, so a table that never loads a language file still answers every
// known pair. QHash is implicitly shared, so this copy stays cheap until LoadLanguageFile first
// writes to it.
UiTextTable::UiTextTable() : texts_(englishTexts()) {}

// Overlays the current texts with the language file. For each table entry it reads that section
// and key, passes the English text as the default value, and stores whatever readString returns.
// Keys in the file that are not in the table are never looked at. Because every entry is written
// again, calling this twice leaves the texts of the second call for all pairs rather than a mix
// with the first.
bool UiTextTable::LoadLanguageFile(const QString& fileName)
{
    const common::IniFile file(fileName);
    // The loop walks the table, not the file, which keeps the set of stored pairs fixed.
    for (const auto& e : kEntries) {
        // Both names are converted as Latin-1, as in englishTexts, so the joined key here matches
        // the one the constructor stored.
        const QString section = QString::fromLatin1(e.section);
        const QString key = QString::fromLatin1(e.key);
        // QHash::insert replaces the value already stored under the joined key, so this never adds
        // keys outside the table.
        texts_.insert(lookupKey(section, key), file.readString(section, key, QString::fromUtf8(e.english)));
    }
    // The texts are rewritten before the status is checked, so a false result does not mean they
    // are unchanged; it reports only that the file did not read as common::FileReadStatus::Read.
    return file.readStatus() == common::FileReadStatus::Read;
}

// Looks the pair up among this table's current texts. After the constructor and any
// LoadLanguageFile call, these hold exactly the pairs of kEntries, each one either in English or
// as stored from the last language file.
QString UiTextTable::text(const QString& section, const QString& key) const
{
    const auto it = texts_.constFind(lookupKey(section, key));
    // Every pair of kEntries is present, so only a section or key that the table does not know
    // reaches this branch; it is logged with qWarning and answered with an empty string instead of
    // stopping the program.
    if (it == texts_.constEnd()) {
        // qPrintable yields a pointer into a temporary byte array that lives until the end of this
        // full expression, which is long enough for qWarning to format it.
        qWarning("UI text [%s] %s is not in the table", qPrintable(section), qPrintable(key));
        return {};
    }
    return it.value();
}

// This is static and independent of any loaded language, and it always gives the wording from
// kEntries. For an unknown pair, QHash::value returns a default-constructed, empty QString without
// a warning.
QString UiTextTable::englishDefault(const QString& section, const QString& key)
{
    return englishTexts().value(lookupKey(section, key));
}

// Reports whether the pair is a known text at all, judged by the English table; a translation has
// no bearing because LoadLanguageFile never adds pairs. Unlike text, it logs nothing for an
// unknown pair, so a name can be tested before it is looked up.
bool UiTextTable::contains(const QString& section, const QString& key)
{
    return englishTexts().contains(lookupKey(section, key));
}

// Hands common::safeFormat the current text, the English text of the same pair and the arguments.
// Texts in the table use "%s" as well as positional forms such as "%0:s" and "%1:s", and a
// position can occur more than once, as "%0:s" does in [Dialog] OutputDisksizeConfirm. An unknown
// pair gives an empty current text, after the warning from text, and an empty English text.
QString UiTextTable::format(const QString& section, const QString& key, const common::FormatArgs& args) const
{
    return common::safeFormat(text(section, key), englishDefault(section, key), args);
}

// Gives every part of the program the same UiTextTable, so a language loaded once through
// LoadLanguageFile is what all later text and format calls through it return.
UiTextTable& uiTexts()
{
    // The table is constructed with the English texts on the first call and destroyed at program
    // exit; C++ runs that construction once, even if several threads reach it together.
    static UiTextTable table;
    return table;
}

// Loads the language file into the table from uiTexts and passes on its result; a false result
// still leaves that table rewritten for every pair, as UiTextTable::LoadLanguageFile does.
bool LoadLanguageFile(const QString& fileName)
{
    return uiTexts().LoadLanguageFile(fileName);
}

}  // namespace converter
