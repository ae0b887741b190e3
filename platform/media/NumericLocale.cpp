#include "platform/media/NumericLocale.h"

#include <charconv>
#include <cstring>
#include <langinfo.h>

namespace media {

CNumericScope::CNumericScope()
{
    // Nothing to do when the thread already has a '.' decimal mark (grouping plays no part
    // in strtod or printf without the ' flag).
    if (std::strcmp(nl_langinfo(RADIXCHAR), ".") == 0)
        return;
    locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (!base)
        return;
    own_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!own_) {
        freelocale(base);
        return;
    }
    previous_ = uselocale(own_);
}

CNumericScope::~CNumericScope()
{
    if (!own_)
        return;
    uselocale(previous_);
    freelocale(own_);
}

bool parseCDouble(const char* text, double& value)
{
    const char* end = text + std::strlen(text);
    const char* first = text;
    if (first != end && *first == '+')
        ++first;
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, end, v);
    if (ec != std::errc() || ptr != end || first == end)
        return false;
    value = v;
    return true;
}

}  // namespace media
