/*
 * Reads an update reply's build number as eight decimal digits starting at its third character.
 */
#include "platform/net/UpdateReplies.h"

namespace platform::net {

std::optional<int> ParseBuildNumber(const QString& reply)
{
    // A reply shorter than 10 characters gives fewer than 8 here, which the size check rejects.
    const QString digits = reply.mid(2, 8);
    if (digits.size() != 8)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return digits.toInt();
}

}  // namespace platform::net
