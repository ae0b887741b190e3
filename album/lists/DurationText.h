#pragma once
// The album maker's duration texts of microsecond values.
//  0 "hh:mm:ss" (music list), 1 "01时01分01秒" / "01分01秒" / "59秒" (totals),
//  2 "hh:mm:ss" or "mm:ss" under an hour (progress), 3 "hh:mm:ss.zzz" of the value plus one
//  second (output length option). Hours are not limited to two digits; a negative value
//  counts as 0; an unknown format gives format 0.

#include <QString>
#include <cstdint>

namespace album {

QString FormatDuration(int format, int64_t microseconds);

}  // namespace album
