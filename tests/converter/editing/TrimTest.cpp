/*
 * Checks the trim editing rules without any widgets. It covers the time-text parser, when Add may
 * be pressed, and how leaving a start or end box pulls the window back into order and clamps it to
 * the file. It also covers where the markers land, and how a TrimClipList keeps captions,
 * selection and its enable flags through add, click, modify and remove. Each test builds its own
 * list, so nothing carries over between them.
 */
#include "converter/editing/TimeBoxes.h"
#include "converter/editing/TrimClipList.h"

#include <gtest/gtest.h>

using namespace converter::editing;

namespace {

TEST(TimeBoxes, ReadsTimeTextsAndRefusesTheRest)
{
    // Each row gives an input, whether it is read, the expected microseconds and the padded text
    // handed back. The digits after the dot count milliseconds, not a fraction: "1:2:3.5" is 3600
    // + 120 + 3 = 3723 s plus 5 ms, so 3723005000 µs shown as 01:02:03.005. Hours may pass 24 and
    // take three digits. Minutes or seconds of 60, a fourth millisecond digit, blank hours and
    // other separators are refused.
    struct Row { const char* text; bool ok; int64_t us; const char* padded; };
    const Row rows[] = {
        {"00:01:05.500", true, 65500000, "00:01:05.500"},
        {"12:34:56.789", true, 45296789000, "12:34:56.789"},
        {"25:01:01.001", true, 90061001000, "25:01:01.001"},
        {"1:2:3.5", true, 3723005000, "01:02:03.005"},
        {"00:00:10.   ", true, 10000000, "00:00:10.000"},   // blank milliseconds of the mask
        {"00:00:10", true, 10000000, "00:00:10.000"},
        {"100:00:00.000", true, 360000000000, "100:00:00.000"},
        {"ab:00:00.000", false, 0, ""},
        {"  :00:00.000", false, 0, ""},
        {"00:61:00.000", false, 0, ""},
        {"00:00:60.000", false, 0, ""},
        {"00:00:00.1234", false, 0, ""},
        {"", false, 0, ""},
        {"00-00-01.000", false, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const TimeText t = ReadTimeText(QString::fromUtf8(r.text));
        EXPECT_EQ(t.ok, r.ok);
        if (r.ok) {
            EXPECT_EQ(t.microseconds, r.us);
            EXPECT_EQ(t.text, QString::fromUtf8(r.padded));
            EXPECT_TRUE(t.message.isEmpty());
        } else {
            // A refusal must not report 1 µs, and its message has to quote both the rejected text
            // and the expected mask.
            EXPECT_NE(t.microseconds, 1);
            EXPECT_TRUE(t.message.contains(QString::fromUtf8(r.text)));
            EXPECT_TRUE(t.message.contains("hh:mm:ss.zzz"));
        }
    }
}

TEST(TimeBoxes, AddNeedsTwoReadableTimesInOrder)
{
    // Add needs a start strictly before the end; equal or reversed times, or either side
    // unreadable, keep it off.
    EXPECT_TRUE(AddClipEnabled("00:00:01.000", "00:00:02.000"));
    EXPECT_FALSE(AddClipEnabled("00:00:02.000", "00:00:02.000"));
    EXPECT_FALSE(AddClipEnabled("00:00:03.000", "00:00:02.000"));
    // Two unreadable texts once both read as 1 µs; they must not make a clip either way.
    EXPECT_FALSE(AddClipEnabled("xx:00:00.000", "00:00:02.000"));
    EXPECT_FALSE(AddClipEnabled("00:00:01.000", "yy:00:00.000"));
}

TEST(TimeBoxes, LeavingABoxKeepsTheWindowInOrder)
{
    const int64_t s = 1000000;
    // Arguments are start, then end, then an optional source length. An end left before the start
    // becomes start plus one second (4 s against 10 s gives 11 s). A start left after the end
    // becomes end minus one second (3 s), but never below zero, as 1 s against 0.5 s shows.
    TrimWindow w = LeaveEndBox(10 * s, 4 * s);
    EXPECT_EQ(w.end, 11 * s);
    EXPECT_TRUE(w.endChanged);
    EXPECT_TRUE(w.cutClipEnabled);

    w = LeaveStartBox(10 * s, 4 * s);
    EXPECT_EQ(w.start, 3 * s);
    EXPECT_TRUE(w.startChanged);
    EXPECT_TRUE(w.cutClipEnabled);

    w = LeaveStartBox(s, s / 2);   // never a start before the file
    EXPECT_EQ(w.start, 0);

    w = LeaveEndBox(0, 0);
    EXPECT_FALSE(w.cutClipEnabled);
    w = LeaveStartBox(2 * s, 5 * s);
    EXPECT_FALSE(w.startChanged);
    EXPECT_EQ(w.start, 2 * s);

    // Past the source's length: the time becomes the length.
    w = LeaveEndBox(s, 9 * s, 6 * s);
    EXPECT_EQ(w.end, 6 * s);
    EXPECT_TRUE(w.endChanged);
    EXPECT_TRUE(w.cutClipEnabled);
    // Start 8 s lies past both the 7 s length and the 6 s end, so it lands one second before the
    // end, at 5 s.
    w = LeaveStartBox(8 * s, 6 * s, 7 * s);
    EXPECT_EQ(w.start, 5 * s);
    EXPECT_TRUE(w.startChanged);
    w = LeaveEndBox(s, 9 * s);   // length unknown
    EXPECT_EQ(w.end, 9 * s);
}

TEST(TimeBoxes, MarkersFollowTheTimes)
{
    const int64_t s = 1000000;
    // Pixel positions for a time against a slider maximum in seconds: the end marker runs from 8
    // at zero to 467 at the maximum, while a start of zero sits at -1.
    EXPECT_EQ(StartMarkerLeft(0, 100), -1);
    EXPECT_EQ(EndMarkerLeft(100 * s, 100), 467);
    EXPECT_EQ(StartMarkerLeft(10 * s + 999999, 100), 45);   // whole seconds only
    EXPECT_EQ(EndMarkerLeft(0, 0), 8);                          // a maximum of 0 counts as 1
}

TEST(TrimClipList, AddClickModifyDeleteRenumber)
{
    // add returns an empty string on success or else the refusal text; a loosely typed time is
    // stored padded in the caption.
    TrimClipList list;
    list.reset();
    ASSERT_TRUE(list.add(4, "00:00:01.000", "00:00:02.000").isEmpty());
    EXPECT_FALSE(list.deleteEnabled());   // nothing was selected before the first clip
    EXPECT_FALSE(list.mergeEnabled());
    ASSERT_TRUE(list.add(4, "0:0:3.5", "00:00:04.000").isEmpty());
    ASSERT_TRUE(list.add(4, "00:00:05.000", "00:00:06.000").isEmpty());
    EXPECT_EQ(list.captions().at(1), "00:00:03.005-00:00:04.000");
    EXPECT_TRUE(list.mergeEnabled());
    EXPECT_EQ(list.selected(), 2);

    // click fills both times of the chosen clip, as text and as microseconds, and makes Modify
    // available.
    const ClipTimes t = list.click(1);
    EXPECT_EQ(t.startText, "00:00:03.005");
    EXPECT_EQ(t.end, 4000000);
    EXPECT_TRUE(list.modifyEnabled());
    ASSERT_TRUE(list.modify("00:01:05.500", "00:02:00.000").isEmpty());
    EXPECT_EQ(list.captions().at(1), "00:01:05.500-00:02:00.000");

    list.remove();   // the second of three: the third becomes clip 2 and is selected
    ASSERT_EQ(list.captions().size(), 2);
    EXPECT_EQ(list.selected(), 1);
    EXPECT_EQ(list.captions().at(1), "00:00:05.000-00:00:06.000");
    // Titles count from one, so index 1 reads "Clip 2" after renumbering.
    EXPECT_EQ(list.title(1), "Clip 2");
    EXPECT_FALSE(list.deleteEnabled());

    list.click(1);
    list.remove();   // the last: the one before is selected
    EXPECT_EQ(list.selected(), 0);
    EXPECT_FALSE(list.mergeEnabled());
}

TEST(TrimClipList, RefusalsAddNothing)
{
    TrimClipList list;
    // reset takes existing captions and the merge tick; each refused add below returns its reason
    // and the list keeps its two clips.
    list.reset({"00:00:01.000-00:00:02.000", "00:00:03.000-00:00:04.000"}, true);
    EXPECT_TRUE(list.mergeChecked());
    EXPECT_EQ(list.add(3, "00:00:01.000", "00:00:02.000"),
              "Trimming settings are not available now. Please trim each file individually "
              "firstly, and then merge them.");
    EXPECT_TRUE(list.add(4, "00:00:0x.000", "00:00:02.000").contains("00:00:0x.000"));
    EXPECT_FALSE(list.add(4, "00:00:05.000", "00:00:02.000").isEmpty());
    EXPECT_EQ(list.captions().size(), 2);

    list.click(0);
    EXPECT_FALSE(list.modify("zz", "00:00:02.000").isEmpty());
    EXPECT_EQ(list.captions().at(0), "00:00:01.000-00:00:02.000");
    list.remove();   // one clip left: merging is neither offered nor kept
    EXPECT_FALSE(list.mergeChecked());

    // An unreadable end typed into the boxes turns Modify off.
    list.timesChanged("00:00:01.000", "bad");
    EXPECT_FALSE(list.modifyEnabled());
}

}  // namespace
