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

// Three double quotes: open and close a multi-line string (the Eval blocks).
inline const QString kTripleQuote = QStringLiteral("\"\"\"");

// The down-mix function for 3 to 6 channels (name "MiltChannels" + suffix); empty for other
// counts. Merge scripts add the 1-channel form with withMono.
QStringList DownMixFunction(int channels, const QString& suffix = {}, bool withMono = false);

// The test that cuts a YV12 picture to a width and height the script engine accepts.
QString Yv12Guard(const QString& clip);

// The three closing lines: the last YV12 guard, the result and the catch clip with message.
QStringList ClosingLines(const QString& catchMessage);

// Nearest integer, halves to even.
long long RoundEven(double value);

}  // namespace converter
