#include "common/TextChecks.h"

namespace common {

bool HasNonAsciiChar(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 127)
            return true;
    }
    return false;
}

bool NoErrorChar(const QString& fileName)
{
    static const QString forbidden = QStringLiteral("/\\|<>?:*\"");
    for (QChar c : fileName) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

}  // namespace common
