#pragma once
// What the album dialogs share when they build their controls: a control named as the rest of
// the program knows it, and a text of the UI text table.

#include "album/render/texts/AlbumTexts.h"

#include <QLatin1String>
#include <QString>

namespace album::dialogs {

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

inline QString text(const char* section, const char* key)
{
    return albumText(QLatin1String(section), QLatin1String(key));
}

}  // namespace album::dialogs
