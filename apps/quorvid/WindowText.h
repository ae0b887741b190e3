#pragma once
#include "converter/queue/UiTextTable.h"

namespace quorvid {

// A text of the program's text table, by section and key.
inline QString ui(const char* section, const char* key)
{
    return converter::uiText(QLatin1String(section), QLatin1String(key));
}

}  // namespace quorvid
