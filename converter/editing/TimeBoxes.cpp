/*
 * Reads typed trim times in microseconds, keeps start and end consistent as their boxes lose
 * focus, and places the slider markers. ReadTimeText is the only parser, and AddClipEnabled builds
 * on it; LeaveStartBox and LeaveEndBox take the already-read times and the media length, where
 * zero or less means no length is known.
 */
#include "converter/editing/TimeBoxes.h"

#include "common/TimeText.h"
#include "converter/editing/TrimTrackRules.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace converter::editing {

namespace {

// Microseconds per second.
constexpr int64_t kSecond = 1000000;

QString refusal(const QString& text)
{
    return QStringLiteral("\"%1\" is not a time. Type hours, minutes, seconds and milliseconds "
                          "as hh:mm:ss.zzz, for example 00:01:05.500.")
        .arg(text);
}

double markerX(int64_t t, int sliderMaximum)
{
    const int maximum = sliderMaximum < 1 ? 1 : sliderMaximum;
    // The integer division keeps whole seconds, so 2,900,000 microseconds places the marker at 2
    // s.
    const double seconds = double(t / kSecond);
    return std::round(seconds / maximum * kTrackWidth + kTrackLeft);
}

}  // namespace

TimeText ReadTimeText(const QString& text)
{
    // Hours take any digits, minutes and seconds one or two, the fraction up to three; blanks
    // between parts are allowed. Fraction digits count as milliseconds as written, so ".5" adds 5
    // ms, not 500.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(\\d+)\\s*:\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})\\s*(?:\\.\\s*(\\d{0,3})\\s*)?$"));
    TimeText r;
    const auto m = form.match(text);
    // More than six hour digits are refused, which keeps the microsecond total well inside int64.
    if (!m.hasMatch() || m.captured(1).size() > 6) {
        r.message = refusal(text);
        return r;
    }
    const int64_t h = m.captured(1).toLongLong();
    const int minutes = m.captured(2).toInt();
    const int seconds = m.captured(3).toInt();
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    if (minutes >= 60 || seconds >= 60) {
        r.message = refusal(text);
        return r;
    }
    r.ok = true;
    // For example, "00:01:05.500" gives 65 × 1,000,000 + 500 × 1000 = 65,500,000.
    r.microseconds = (h * 3600 + minutes * 60 + seconds) * kSecond + int64_t(ms) * 1000;
    r.text = common::FormatMicroseconds(r.microseconds);
    return r;
}

bool AddClipEnabled(const QString& startText, const QString& endText)
{
    const TimeText s = ReadTimeText(startText);
    const TimeText e = ReadTimeText(endText);
    // Equal times, or either text unreadable, keep Add clip disabled.
    return s.ok && e.ok && s.microseconds < e.microseconds;
}

TrimWindow LeaveStartBox(int64_t start, int64_t end, int64_t length)
{
    const bool pastEnd = length > 0 && start > length;
    TrimWindow w{pastEnd ? length : start, end};
    w.startChanged = pastEnd;
    if (end < w.start) {
        // For example, start 10 s and end 4 s move the start to 3 s; an end under one second moves
        // it to 0.
        w.start = end - kSecond < 0 ? 0 : end - kSecond;
        w.startChanged = true;
    }
    w.cutClipEnabled = w.start < w.end;
    return w;
}

TrimWindow LeaveEndBox(int64_t start, int64_t end, int64_t length)
{
    TrimWindow w{start, end};
    if (end < start) {
        // The end is set one second past the start and then still clamped to the length, so a
        // start at the length leaves end equal to start and cutting disabled.
        w.end = start + kSecond;
        w.endChanged = true;
    }
    if (length > 0 && w.end > length) {
        w.end = length;
        w.endChanged = true;
    }
    w.cutClipEnabled = w.end > 0 && w.start < w.end;
    return w;
}

int StartMarkerLeft(int64_t start, int sliderMaximum)
{
    return int(markerX(start, sliderMaximum)) - 4;
}

int EndMarkerLeft(int64_t end, int sliderMaximum)
{
    return int(markerX(end, sliderMaximum)) + 5;
}

}  // namespace converter::editing
