#pragma once
// Pieces shared by the input scripts of single tasks, merged items and trimmed items.
//
// Script strings have no escapes: a text placed between quotes (or inside a triple-quoted
// Eval block) must not hold a quote or a line break, or a file name could end the string and
// add commands. Such texts are refused, never written.

#include <QString>
#include <QStringList>

namespace converter {

// True when the text may stand between double quotes in a script line.
bool IsScriptSafeText(const QString& text);

// True for a plain decimal number ("1.778", "2"), the only form a ratio text is written in.
bool IsPlainDecimal(const QString& text);

// "%.3f" with a point whatever the locale.
QString ScriptNumber3(double value);

// The text between double quotes; only for texts IsScriptSafeText accepts.
inline QString ScriptQuoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Three double quotes: open and close a multi-line string (the Eval blocks).
inline const QString kTripleQuote = QStringLiteral("\"\"\"");

// Layouts with a mix of their own (3 to 6 channels); larger ones take the general rule.
inline constexpr int kMaxNamedLayoutChannels = 6;

// The function (name "MiltChannels" + suffix) that mixes a layout down to two channels whose
// weights add up to 1 on each side, so the mix never clips: 3 to 6 channels by their layouts;
// with forJoin (merge and trim scripts, whose clips must all be stereo to join) also mono,
// copied to both sides, and more than 6 channels by a general rule. Empty for other counts.
QStringList DownMixFunction(int channels, const QString& suffix = {}, bool forJoin = false);

// The test that cuts a YV12 picture to a width and height the script engine accepts.
QString Yv12Guard(const QString& clip);

// The three closing lines: the last YV12 guard, the result and the catch clip with message.
QStringList ClosingLines(const QString& catchMessage);

// Nearest integer, halves to even.
long long RoundEven(double value);

// The arguments after the clip of a Trim that keeps frames [first, end): the first frame and
// the count as a negative last, so a piece is exactly end - first frames long (never fewer than
// one; an inclusive last frame would add one to every piece).
QString TrimRange(long long first, long long end);

}  // namespace converter
