#pragma once
#include <QString>

namespace common {

// A folder name ready to have a file name appended: "/" added unless it ends with one; an
// empty name stays empty.
inline QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

}  // namespace common
