/*
 * Splits a microsecond count into hours, minutes, seconds and milliseconds, and lays them out by
 * format number.
 */
#include "album/lists/DurationText.h"

namespace album {

namespace {

QString two(int64_t v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString FormatDuration(int format, int64_t v)
{
    if (v < 0)
        v = 0;
    // The added second reaches only format 3: 59.5 s (59500000) shows as 00:01:00.500.
    if (format == 3)
        v += 1000000;
    const int64_t h = v / 3600000000LL;
    const int64_t m = (v / 60000000) % 60;
    const int64_t s = (v / 1000000) % 60;
    // The remainder below a second, scaled to 0..999: 1234567 gives 234.
    const int64_t ms = (v % 1000000) * 1000 / 1000000;
    switch (format) {
    case 1:
        // Leading zero units are left out: 61 s gives "01分01秒", 5 s gives "05秒".
        if (h > 0)
            return two(h) + QStringLiteral("时") + two(m) + QStringLiteral("分") + two(s) + QStringLiteral("秒");
        if (m > 0)
            return two(m) + QStringLiteral("分") + two(s) + QStringLiteral("秒");
        return two(s) + QStringLiteral("秒");
    case 2:
        if (h > 0)
            return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
        return two(m) + QLatin1Char(':') + two(s);
    case 3:
        return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s) + QLatin1Char('.')
               + QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
    default:
        return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
    }
}

}  // namespace album
