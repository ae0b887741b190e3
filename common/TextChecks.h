#pragma once
// Small character tests on texts.

#include <QString>

namespace common {

// True when any UTF-16 code unit is above 127.
bool HasNonAsciiChar(const QString& text);

// False when the file name (without folder) holds one of / \ | < > ? : * "; true otherwise,
// also for an empty name.
bool NoErrorChar(const QString& fileName);

// A menu text as a title: without its accelerator, whether written inside ("Se&lect") or
// after it in brackets ("选择 DVD 文件夹(&L)"); "&&" stands for one "&".
QString WithoutAccelerator(const QString& text);

}  // namespace common
