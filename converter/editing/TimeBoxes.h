#pragma once
// The time boxes of the editing dialog ("hh:mm:ss.zzz", microseconds behind them) and the
// trim window rules applied when a box is left. A text that does not read is refused with a
// message the user can act on; it never stands for some small time.

#include <QString>
#include <cstdint>

namespace converter::editing {

struct TimeText {
    bool ok = false;
    int64_t microseconds = 0;
    QString text;      // the padded form, "hh:mm:ss.zzz" (hours may have more digits)
    QString message;   // why the text was refused
};

// Hours, minutes and seconds must be numbers (minutes and seconds below 60); milliseconds
// may be left blank (0) or have one to three digits ("5" is 5 ms). Blanks of the box's mask
// around a number are ignored.
TimeText ReadTimeText(const QString& text);

// "Add" is offered exactly when both boxes read and the start is below the end.
bool AddClipEnabled(const QString& startText, const QString& endText);

// The trim window after a box was left.
struct TrimWindow {
    int64_t start = 0;
    int64_t end = 0;
    bool cutClipEnabled = false;   // "Enable Trim"
    bool startChanged = false;     // the start was moved (its box shows the new time)
    bool endChanged = false;
};

// Both take the source's length (0: unknown); a time past it becomes the length.
// Start box left: a start past the end becomes the end minus one second (never below 0).
TrimWindow LeaveStartBox(int64_t start, int64_t end, int64_t length = 0);
// End box left: an end before the start becomes the start plus one second.
TrimWindow LeaveEndBox(int64_t start, int64_t end, int64_t length = 0);

// Marker lefts under the position slider (459-pixel track starting 3 pixels in, markers
// 9 pixels wide) for a time and the slider's maximum in whole seconds; a maximum below 1
// counts as 1.
int StartMarkerLeft(int64_t start, int sliderMaximum);
int EndMarkerLeft(int64_t end, int sliderMaximum);

}  // namespace converter::editing
