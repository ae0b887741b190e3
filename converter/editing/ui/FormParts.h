#pragma once
#include "converter/queue/UiTextTable.h"

#include <QLatin1String>
#include <QString>

namespace converter::editing {

// A text of the output settings' section of the text table.
inline QString outText(const char* key)
{
    return uiText(QStringLiteral("OutputSettings"), QLatin1String(key));
}

// A control named as the forms name it, for finding it again.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace converter::editing
