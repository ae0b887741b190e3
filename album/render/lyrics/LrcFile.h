#pragma once
// Reading LRC lyric files: time tags, several tags on one line, [offset:] and the order of
// the lines. Times are signed 64-bit microseconds throughout.
//
// Time tags are read as files in the wild are written: "mm:ss.xx" with the fraction in
// decimal places (one digit tenths, two hundredths, three milliseconds), an optional hour
// "hh:mm:ss.xx" (told by its second colon), and a tag without "." or ":" as milliseconds.
// An unreadable number inside a tag counts as 0; all sums saturate instead of overflowing.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace album::lyrics {

// Sum and product that stop at the ends of the 64-bit range.
int64_t saturatingAdd(int64_t a, int64_t b);
int64_t saturatingSub(int64_t a, int64_t b);
int64_t saturatingMul(int64_t a, int64_t b);

// The time of a tag body (the text between the brackets), in microseconds.
int64_t ParseLrcTime(const QString& body);

// The tag of a time: "[mm:ss.mmm]", or "[hh:mm:ss.mmm]" from one hour on; minutes and seconds
// wrap at 60. A negative time is written as 0.
QString FormatLrcTimeTag(int64_t t);

// One timed lyric line: one tag and the text after the line's last tag.
struct LrcLine {
    QString tag;     // with its brackets
    int64_t time = 0;
    QString text;
    QString line() const { return tag + text; }
};

// The timed lines of one file line: one per leading time tag with a time of 0 or more, each
// with the text after the last tag. A tag that does not start with a number ends the tags
// (its text belongs to the lyric); a line that starts with one (title, artist, offset) or has
// no "]" gives nothing. The word stamps of a word-timed line ("<00:03.50>") are taken out of
// the text.
QList<LrcLine> SplitLrcLine(const QString& line);

// Orders lines by time; lines of the same time keep their order in the file.
void SortLrcLines(QList<LrcLine>& lines);

// The [offset:] of a file in milliseconds (the last such line wins; 0 when none or
// unreadable). A positive offset shows the lyrics earlier.
int64_t lrcOffsetMs(const QStringList& lines);

// A line's time on its song after the file's offset (milliseconds, as lrcOffsetMs gives it):
// never before the song starts. A line the offset would move before 0 s shows at 0 s; the
// other lines keep the whole offset.
int64_t offsetLineTime(int64_t lineTime, int64_t offsetMs);

// Every timed line of a file's lines (each trimmed first), in time order.
QList<LrcLine> timedLines(const QStringList& lines);

}  // namespace album::lyrics
