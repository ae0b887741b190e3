/*
 * Reads LRC lyric text into lines timed in microseconds. SplitLrcLine takes the leading time tags
 * of one line, parses each with ParseLrcTime and gives each tag its own entry sharing the line's
 * text. timedLines does this for every line and sorts the result by time. lrcOffsetMs reads the
 * offset tag on its own, and offsetLineTime applies it to one line time. Sums and products go
 * through 128-bit values clamped to int64, so huge numbers saturate instead of wrapping.
 */
#include "album/render/lyrics/LrcFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace album::lyrics {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t clampWide(__int128 v)
{
    return v > kMax ? kMax : v < kMin ? kMin : int64_t(v);
}

int64_t number(const QString& s)
{
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    // Text that is not a whole number, including empty text, counts as 0.
    return ok ? v : 0;
}

// What tells a time tag from a text tag: the two characters after the
// bracket read as a number ("[00", "[12"), or one digit and then the clock's separator
// ("[1:02.00]", written by some editors with a one-digit minute).
bool startsLikeTime(const QString& tag)
{
    bool ok = false;
    // A metadata tag such as [ar: fails both tests.
    tag.mid(1, 2).toInt(&ok);
    if (ok)
        return true;
    return tag.size() > 2 && tag[1].isDigit() && (tag[2] == QLatin1Char(':') || tag[2] == QLatin1Char('.'));
}

// A line's text without the word stamps of word-timed lines ("<00:03.50>"): the line is
// drawn as its words at the line's time.
QString withoutWordStamps(const QString& text)
{
    static const QRegularExpression stamp(QStringLiteral("<\\d+(?::\\d+){1,2}(?:\\.\\d*)?>"));
    // Lines without '<' skip the regular expression; "<00:03.50>Hi" becomes "Hi".
    if (!text.contains(QLatin1Char('<')))
        return text;
    return QString(text).remove(stamp);
}

}  // namespace

int64_t saturatingAdd(int64_t a, int64_t b)
{
    return clampWide(__int128(a) + b);
}

int64_t saturatingSub(int64_t a, int64_t b)
{
    return clampWide(__int128(a) - b);
}

int64_t saturatingMul(int64_t a, int64_t b)
{
    return clampWide(__int128(a) * b);
}

int64_t ParseLrcTime(const QString& body)
{
    QString clock;
    int64_t micro = 0;
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        clock = body.left(dot);
        // At most three fraction digits are read, which keeps the kPlace index at 3 or below; an
        // empty fraction gives 0.
        const QString fraction = body.mid(dot + 1, 3);
        // Decimal places: 5 is 500 ms, 50 is 500 ms, 500 is 500 ms.
        static constexpr int64_t kPlace[] = {0, 100000, 10000, 1000};
        micro = saturatingMul(number(fraction), kPlace[fraction.size()]);
    } else if (!body.contains(QLatin1Char(':'))) {
        // A bare number is read as milliseconds: 1500 gives 1.5 s.
        clock = QStringLiteral("00:00");
        micro = saturatingMul(number(body), 1000);
    } else {
        clock = body;
    }
    const QStringList parts = clock.split(QLatin1Char(':'));
    int64_t hours = 0, minutes = 0, seconds = 0;
    if (parts.size() >= 3) {
        hours = number(parts[0]);
        minutes = number(parts[1]);
        // Three fields are read as hours, minutes and seconds.
        seconds = number(clock.section(QLatin1Char(':'), 2));
    } else if (parts.size() == 2) {
        minutes = number(parts[0]);
        seconds = number(parts[1]);
    } else {
        seconds = number(clock);
    }
    // Example: 01:02.5 gives clock 01:02 plus 500000 µs, for a total of 62500000.
    const __int128 total = ((__int128(hours) * 60 + minutes) * 60 + seconds) * 1000000 + micro;
    // A tag such as [00:-5] gives a negative total, which SplitLrcLine drops.
    return clampWide(total);
}

QString FormatLrcTimeTag(int64_t t)
{
    // Negative times print as zero. Milliseconds are truncated, so 62500999 µs gives [01:02.500].
    t = std::max<int64_t>(t, 0);
    const int64_t hours = t / 3600000000LL;
    const int64_t minutes = t / 60000000LL % 60;
    const int64_t seconds = t / 1000000 % 60;
    const int64_t ms = t % 1000000 / 1000;
    // Hours appear only from one hour on: 3600000000 µs prints [01:00:00.000].
    if (hours > 0)
        return QString::asprintf("[%.2lld:%.2lld:%.2lld.%.3lld]", (long long)hours, (long long)minutes,
                                 (long long)seconds, (long long)ms);
    return QString::asprintf("[%.2lld:%.2lld.%.3lld]", (long long)minutes, (long long)seconds, (long long)ms);
}

QList<LrcLine> SplitLrcLine(const QString& line)
{
    QList<LrcLine> collected;
    QString rest = line;
    bool anyTag = false;
    while (true) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        // A line without ']' gives no entry.
        if (close < 0)
            break;
        const QString tag = rest.left(close + 1);
        // A line whose first tag is not a time gives nothing at all. A later tag that is not a
        // time ends the tags and stays in the text.
        if (!startsLikeTime(tag)) {
            if (anyTag)
                break;
            return {};
        }
        anyTag = true;
        const int64_t time = ParseLrcTime(tag.mid(1, tag.size() - 2));
        // Each time tag gives its own entry and keeps its tag, so [00:01.00][00:05.00]Hi gives two
        // entries with the text Hi.
        if (time >= 0)
            collected.append({tag, time, {}});
        rest.remove(0, close + 1);
    }
    const QString text = withoutWordStamps(rest);
    for (LrcLine& l : collected)
        l.text = text;
    return collected;
}

void SortLrcLines(QList<LrcLine>& lines)
{
    // The sort is stable, so lines with equal times keep their order in the file.
    std::stable_sort(lines.begin(), lines.end(), [](const LrcLine& a, const LrcLine& b) { return a.time < b.time; });
}

int64_t lrcOffsetMs(const QStringList& lines)
{
    static const QString kOffset = QStringLiteral("[offset:");
    int64_t offset = 0;
    // The last offset tag in the file wins; a tag without ']' is read to the end of its line.
    for (const QString& l : lines) {
        const qsizetype at = l.indexOf(kOffset);
        if (at < 0)
            continue;
        const qsizetype from = at + kOffset.size();
        const qsizetype close = l.indexOf(QLatin1Char(']'), from);
        offset = number(l.mid(from, close < 0 ? -1 : close - from).trimmed());
    }
    return offset;
}

int64_t offsetLineTime(int64_t lineTime, int64_t offsetMs)
{
    // A positive offset makes lines earlier: 500 ms moves a line at 2 s to 1.5 s, and any result
    // below 0 is held at 0.
    return std::max<int64_t>(0, saturatingSub(lineTime, saturatingMul(offsetMs, 1000)));
}

QList<LrcLine> timedLines(const QStringList& lines)
{
    QList<LrcLine> out;
    // The offset is not applied here.
    for (const QString& l : lines)
        out.append(SplitLrcLine(l.trimmed()));
    SortLrcLines(out);
    return out;
}

}  // namespace album::lyrics
