#pragma once
// The options dialog's rules without a window: whether a chosen output folder is taken, and
// which values OK writes into the settings file.

#include <QString>

#include <optional>

namespace album {

enum class OutputFolderState { Valid, Missing, NotWritable, OnOpticalMedium };

// mountTable in the form of /proc/self/mounts. Writability is tried by creating a file, so a
// read-only mount or a folder of the system is refused whoever runs the program.
OutputFolderState checkOutputFolder(const QString& folder, const QString& mountTable);
OutputFolderState checkOutputFolder(const QString& folder);  // against the live mount table

// The [Optionsfrm] key of the refusal; empty for a valid folder.
QString outputFolderRefusalKey(OutputFolderState state);

// What the dialog edits.
struct OptionsChoices {
    int AfterDoneIndex = 1;
    int PicFirstIndex = 0;
    int MusicFirstIndex = 1;
    bool AutoUpdateChecked = false;
    bool AutoSaveLoadList = false;
    bool Tensile = false;
    bool AutoAddLRC = true;
};

// What OK writes; an empty value leaves its key as it is.
struct OptionsToStore {
    std::optional<int> AfterDone;  // the power actions (3 to 5) hold for this run only
    int PicFirst = 0;
    int MusicFirst = 1;
    bool AutoUpdate = false;
    std::optional<bool> AutoSaveLoadList;  // an unticked box never creates the key
    bool Tensile = false;
    bool AutoAddLRC = true;
};

OptionsToStore optionsToStore(const OptionsChoices& c, bool autoSaveLoadListStored);

}  // namespace album
