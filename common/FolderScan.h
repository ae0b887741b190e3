#pragma once
// Lists the files of a folder that match a file mask, optionally descending into subfolders.

#include <QString>
#include <QStringList>

namespace common {

// Every entry that is not a folder and matches mask (case-insensitive wildcards; "*.*" and an
// empty mask match every name), as folder + "/" + name, in the order the file system gives
// them; then, when recursive, the same for every subfolder whose name matches the mask.
// Blanks around the folder are ignored. A missing (or empty) folder gives an empty list.
// The list is neither sorted nor stripped of duplicates. A folder reached again through a
// symbolic link on the way down is not entered a second time, so link loops end.
QStringList ScanFolderFiles(const QString& folder, const QString& mask, bool recursive);

// Whether name a comes before name b as a file manager lists them: letters without regard to
// case, runs of digits by their value ("photo (2)" before "photo (10)"). Names equal by that
// rule keep a fixed order (fewer leading zeros first, then by code points), so sorting never
// depends on the machine's locale.
bool FileManagerOrderLess(const QString& a, const QString& b);

// Where a file dialog for a remembered folder opens: the folder itself when it exists, else its
// nearest existing parent, else the home folder. A file dialog given a missing folder would
// open its parent with the missing name typed in as a file name.
QString existingFolder(const QString& folder);
// The first of the remembered folders that exists; when none does, existingFolder of the first.
// A dialog that was never used opens where a related one was last used.
QString existingFolder(const QStringList& folders);

}  // namespace common
