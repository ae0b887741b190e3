#pragma once
// Time texts of microsecond values.

#include <QString>
#include <cstdint>

namespace common {

// "hh:mm:ss.zzz"; hours are not wrapped at 24 (90 061 001 000 gives "25:01:01.001").
QString FormatMicroseconds(int64_t microseconds);

// The time text of the task list and the players: "mm:ss" under one hour, else "h:mm:ss";
// mode 1 appends "." and three digits of milliseconds.
QString GetTimeStr(int mode, int64_t microseconds);

}  // namespace common
