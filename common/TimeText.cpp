/*
 * Turns microsecond counts into clock texts. Milliseconds are the truncated fraction of the
 * current second.
 */
#include "common/TimeText.h"

namespace common {

namespace {

int64_t milliseconds(int64_t microseconds)
{
    // The remainder within the second, truncated to milliseconds: 1 234 567 gives 234.
    return (microseconds % 1000000) * 1000 / 1000000;
}

QString twoDigits(int64_t v)
{
    return v < 10 ? u'0' + QString::number(v) : QString::number(v);
}

}  // namespace

QString FormatMicroseconds(int64_t t)
{
    const int64_t seconds = t / 1000000;
    // "%.2lld" gives at least two digits, so hours keep growing without wrapping.
    return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(t / 3600000000LL),
                             static_cast<long long>(seconds / 60 % 60),
                             static_cast<long long>(seconds % 60),
                             static_cast<long long>(milliseconds(t)));
}

QString GetTimeStr(int mode, int64_t microseconds)
{
    const int64_t s = microseconds / 1000000;
    QString text;
    // Under 60 minutes only minutes and seconds are shown. 3 725 000 000 gives "1:02:05".
    if (s / 60 < 60)
        text = twoDigits(s / 60) + u':' + twoDigits(s % 60);
    else
        text = QString::number(s / 3600) + u':' + twoDigits(s / 60 % 60) + u':' + twoDigits(s % 60);
    if (mode == 1) {
        const int64_t ms = milliseconds(microseconds);
        text += u'.';
        // Zero-fills to three digits, so 5 ms gives ".005".
        if (ms < 10)
            text += QStringLiteral("00");
        else if (ms < 100)
            text += u'0';
        text += QString::number(ms);
    }
    return text;
}

}  // namespace common
