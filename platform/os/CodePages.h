#pragma once
// Windows code pages by number, converted through iconv by name (never through the process
// locale), and the simplified/traditional Chinese mapping through OpenCC's character tables.
//
// - CodePageToWide: bytes of a code page -> text. A byte sequence the code page does not
//   define becomes "?" and the conversion goes on after it.
// - WideToCodePage: text -> bytes. A character the code page cannot hold becomes "?".
// - GB2Big: GB (936) bytes -> Big5 (950) bytes with simplified characters made traditional;
//   Big2GB the reverse. Both return the input unchanged when the tables cannot be opened.
// Every function is safe to call from any thread.

#include <QByteArray>
#include <QString>

namespace platform::os {

inline constexpr int kCodePageGB = 936;
inline constexpr int kCodePageBig5 = 950;
inline constexpr int kCodePageWestern = 1252;

// The iconv name of a Windows code page ("CP936", ...); 65001 is "UTF-8".
QByteArray codePageName(int codePage);

QString CodePageToWide(const QByteArray& bytes, int codePage);
QByteArray WideToCodePage(const QString& text, int codePage);

// Simplified <-> traditional characters of a text, through OpenCC ("s2t" and "t2s").
QString toTraditionalChinese(const QString& text);
QString toSimplifiedChinese(const QString& text);

QByteArray GB2Big(const QByteArray& gb);
QByteArray Big2GB(const QByteArray& big5);

}  // namespace platform::os
