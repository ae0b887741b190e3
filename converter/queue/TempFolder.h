#pragma once
// The converter's temp folder: scripts, subtitle copies and the encoder log live here. It is
// private to the program, so a clean-up in it removes only files the program made.

#include <QString>

namespace converter {

class TempFolder {
public:
    // The folder to use, ending with "/": "Temp/" in the per-user data folder when that path
    // is plain ASCII (the script reader and subtitle filters get these names in option
    // texts); else a folder of this user's own below the system temp folder when that one is
    // plain ASCII; else the data folder's "Temp/" all the same.
    static QString choose(const QString& dataFolder, const QString& systemTempFolder, const QString& userTag);

    // Creates the folder with its missing parents, readable by this user only.
    static bool prepare(const QString& folder);

    // Removes the scripts and subtitle copies of a run: "*.avs", "*.srt", "*.ssa" and the
    // ".style" file beside each subtitle copy. Only plain files directly in the folder;
    // a file that cannot be deleted is skipped.
    static void deleteTempFiles(const QString& folder);

    // Removes the subtitle copies and their ".style" files (first activation).
    static void deleteSubtitleCopies(const QString& folder);
};

}  // namespace converter
