#pragma once
// The shipped profile table "KTMTV.ktm": section [Profile], one key per album output profile in
// file order, each value a profile line scrambled with the profile-value scramble of both
// programs. The table is read whole, however many profiles it holds.

#include "album/render/settings/AlbumSettings.h"

#include <QString>
#include <cstdint>

namespace album {

inline constexpr char kProfileTableFileName[] = "KTMTV.ktm";

// The rows of the table (current = shipped). A missing file or section gives no rows; a value
// that does not unscramble into a profile line is left out.
AlbumProfiles readProfileTable(const QString& fileName, uint32_t scrambleKey);

}  // namespace album
