#pragma once
// Folders of the user and of the program, in place of the shell's special folders.

#include <QString>

namespace platform::os {

enum class SpecialFolder {
    Documents,    // the user's documents folder
    Desktop,
    Pictures,
    Music,
    Videos,
    Home,
    AppData,      // per-user data folder of the program: settings, lists, logs, profiles
    AppTemp,      // the program's private temp folder inside AppData
    SystemTemp,   // the shared temp folder; programs keep their files in AppTemp instead
};

// The folder's path with "/" separators and no trailing "/"; empty when the system does not
// know it. The folder is not created.
QString GetSpecialFolderPath(SpecialFolder folder);

// The folder of the running executable: what ships with the programs lives there.
QString ProgramFolder();

}  // namespace platform::os
