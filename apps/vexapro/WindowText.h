#pragma once
#include "album/render/texts/AlbumTexts.h"

namespace vexapro {

// A text of the album's text table, by section and key.
inline QString text(const char* section, const char* key)
{
    return album::albumText(QLatin1String(section), QLatin1String(key));
}

}  // namespace vexapro
