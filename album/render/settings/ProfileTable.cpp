/*
 * Unscrambles each [Profile] value of the table with the given key and keeps the ones that parse
 * as profile lines, each becoming both a current and a shipped row.
 */
#include "album/render/settings/ProfileTable.h"

#include "album/render/settings/AlbumProfileLine.h"
#include "common/IniFile.h"
#include "common/ProfileScramble.h"

namespace album {

AlbumProfiles readProfileTable(const QString& fileName, uint32_t scrambleKey)
{
    AlbumProfiles table;
    const common::IniFile f(fileName);
    for (const auto& [key, value] : f.sectionValues(QStringLiteral("Profile"))) {
        const std::optional<QString> line = common::UnscrambleProfileValue(value, scrambleKey);
        // A failed value is skipped, so later rows move up.
        if (!line || !parseAlbumProfileLine(*line))
            continue;
        table.current << *line;
        table.shipped << *line;
    }
    return table;
}

}  // namespace album
