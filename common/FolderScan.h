#pragma once
// Lists the files of a folder that match a file mask, optionally descending into subfolders;
// orders names as a file manager shows them.

#include <QString>
#include <QStringList>

#include <atomic>

namespace common {

struct FolderScanResult {
    QStringList files;        // folder + "/" + name, in the order the file system gives them
    QStringList unreadable;   // folders found (or given) that could not be read
    bool cancelled = false;   // the scan stopped when asked; files holds what was found so far
};

// The files of a folder that match mask (case-insensitive wildcards; "*.*" and an empty mask
// match every name): regular files and links to them, as folder + "/" + name; then, when
// recursive, the same for every subfolder whose name matches the mask. As a file manager and
// `find` see a folder: names beginning with "." are left out, a link to a folder is not
// followed (the folder given may itself be one), each real folder is read once. The folder name
// is taken as it is (blanks included); names are bytes (see FileNameBytes.h). A missing folder
// gives nothing. The list is neither sorted nor stripped of duplicates. cancel, when set, stops
// the scan at the next entry; it is read from the scanning thread only.
FolderScanResult ScanFolderFiles(const QString& folder, const QString& mask, bool recursive,
                                 const std::atomic<bool>* cancel = nullptr);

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
