#pragma once
// The one rule for a folder the converter writes into (output and snapshot folders), used
// wherever such a folder is chosen or taken: it must exist, take a new file (one is created
// and removed again), and not lie on a read-only optical disc.

#include <QString>

namespace converter {

enum class FolderState { Valid, Missing, NotWritable, OnOpticalMedium };

// The folder exactly as written (no case changes).
FolderState CheckChosenFolder(const QString& folder);

// The message for a refused folder from the UI texts (snapshot: the snapshot folder's);
// empty for a valid one.
QString FolderRefusalText(FolderState state, bool snapshot);

}  // namespace converter
