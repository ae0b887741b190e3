/*
 * Tests the lyric text helpers: ParseLrcTime and FormatLrcTimeTag for time tags, SplitLrcLine and
 * timedLines for tagged lines, lrcOffsetMs for the offset, and LyricStyleStore with its two style
 * text forms. The lyric command helpers that choose the dialog's action and build an item's fields
 * are tested too. Times are in microseconds throughout. A style text's leading digit picks the set
 * it goes to: "0-" for the LRC set, "1-" for the KSC set.
 */
#include "album/render/lyrics/LrcFile.h"
#include "album/render/lyrics/LyricCommand.h"
#include "album/render/lyrics/LyricStyleText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace album::lyrics;

// Digits after the point are read as a fraction of a second, whatever their count, so "12.5" and
// "12.50" are the same time. With hours, "01:02:03.004" is 3600 + 120 + 3.004 s = 3723004000 µs.
TEST(LrcTime, TagsReadAsFilesInTheWildAreWritten)
{
    struct Case {
        const char* body;
        int64_t micro;
    } cases[] = {
        {"00:12.5", 12500000},      // tenths
        {"00:12.50", 12500000},     // hundredths
        {"00:12.500", 12500000},    // milliseconds
        {"00:12.05", 12050000},
        {"00:12.005", 12005000},
        {"00:12.5678", 12567000},   // a fourth decimal place is ignored
        {"01:02:03.004", 3723004000},
        {"100:00.00", 6000000000},  // 100 minutes
        {"1000:00.00", 60000000000},
        {"1:02.00", 62000000},
        {"00:12", 12000000},
        {"00:12.", 12000000},
        {"12.5", 12500000},
        {"250", 250000},            // no clock: milliseconds
        {"xx:12.50", 12500000},     // unreadable parts count as 0
        {"00:yy.zz", 0},
        {"-01:00.00", -60000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLrcTime(QString::fromLatin1(c.body)), c.micro) << c.body;
    // A time too large for int64 saturates at its maximum rather than wrapping.
    EXPECT_EQ(ParseLrcTime(QStringLiteral("99999999999999999:99.99")), std::numeric_limits<int64_t>::max());
}

// Writing truncates to whole milliseconds: 3723004999 µs gives .004, not .005. An hour field
// appears only from one hour up, and a negative time is written as zero.
TEST(LrcTime, TagsAreWrittenWithMilliseconds)
{
    EXPECT_EQ(FormatLrcTimeTag(12500000), QStringLiteral("[00:12.500]"));
    EXPECT_EQ(FormatLrcTimeTag(3723004999), QStringLiteral("[01:02:03.004]"));
    EXPECT_EQ(FormatLrcTimeTag(59999999), QStringLiteral("[00:59.999]"));
    EXPECT_EQ(FormatLrcTimeTag(-5), QStringLiteral("[00:00.000]"));
    // The last check strips the brackets and reads the tag back, so formatting and parsing agree
    // on a millisecond value.
    EXPECT_EQ(ParseLrcTime(FormatLrcTimeTag(754321000).mid(1).chopped(1)), 754321000);
}

// One LrcLine comes back per leading time tag, each carrying the same text. Tags such as ti, ar
// and offset, tags after text, negative times and an unfinished tag give no line.
TEST(LrcLines, TagsOnALine)
{
    struct Case {
        const char* line;
        QList<int64_t> times;
        const char* text;
    } cases[] = {
        {"[00:01.00][00:05.00]Hello", {1000000, 5000000}, "Hello"},
        {"[00:01.00]", {1000000}, ""},
        {"[ti:Song title]", {}, ""},
        {"[ar:Singer]", {}, ""},
        {"[offset:500]", {}, ""},
        {"[00:01.00][xx]Hi", {1000000}, "[xx]Hi"},
        {"[00:01.00]Hi [00:02.00] there", {1000000}, "Hi [00:02.00] there"},  // tags lead the line
        {"[1:02.50]short minute", {62500000}, "short minute"},
        {"[-1:00.00][00:03.00]negative dropped", {3000000}, "negative dropped"},
        {"text before [00:01.00]", {}, ""},
        {"no tags at all", {}, ""},
        {"[00:0", {}, ""},
        // Word-timed (karaoke) lines: the word stamps are taken out, the line's time stays.
        {"[00:03.00]<00:03.00>Hel<00:03.50>lo <00:04.00>WORLD", {3000000}, "Hello WORLD"},
        {"[00:03.00]<00:03.00>Hel<00:03.50>lo <00:04.00>WORLD<00:05.00>", {3000000}, "Hello WORLD"},
        {"[00:07.00]<01:00:07.5> a <b> 1<2 <x:y>", {7000000}, " a <b> 1<2 <x:y>"},
    };
    // Angle-bracket stamps are removed only where they read as times, so "<b>", "1<2" and "<x:y>"
    // stay in the text.
    for (const Case& c : cases) {
        const QList<LrcLine> lines = SplitLrcLine(QString::fromUtf8(c.line));
        ASSERT_EQ(lines.size(), c.times.size()) << c.line;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].time, c.times[k]) << c.line;
            EXPECT_EQ(lines[k].text, QString::fromUtf8(c.text)) << c.line;
        }
    }
    const QList<LrcLine> two = SplitLrcLine(QStringLiteral("[00:01.00][00:05.00]Hello"));
    // line() rebuilds a single-tag line from one entry, so the second tag of a shared line stands
    // as a line of its own.
    EXPECT_EQ(two[1].line(), QStringLiteral("[00:05.00]Hello"));
}

// Ordering uses the parsed time, not the text: "[1:02.00]" comes after "[01:00.00]", and 12.5 s
// comes before 12.55 s. Lines with equal times keep their input order, and blanks around a line
// are dropped.
TEST(LrcLines, SortIsByTimeAndKeepsTheFileOrderOfEqualTimes)
{
    const QList<LrcLine> lines = timedLines({
        QStringLiteral("[01:00.00]c"),
        QStringLiteral("  [00:59.00]b  "),
        QStringLiteral("[1:02.00]d"),       // one-digit minute: by time, not by text
        QStringLiteral("[00:12.55]a2"),
        QStringLiteral("[00:12.5]a1"),      // 12.5 s before 12.55 s
        QStringLiteral("[00:59.00]b-second"),
        QStringLiteral("[00:59.00]a-third"),
    });
    QStringList texts;
    for (const LrcLine& l : lines)
        texts << l.text;
    EXPECT_EQ(texts, (QStringList{"a1", "a2", "b", "b-second", "a-third", "c", "d"}));
}

// Only the last offset line counts. Spaces around the number are ignored, an unreadable value
// gives 0, and a missing closing bracket is still read.
TEST(LrcLines, OffsetOfTheLastOffsetLine)
{
    EXPECT_EQ(lrcOffsetMs({QStringLiteral("[ti:x]")}), 0);
    EXPECT_EQ(lrcOffsetMs({QStringLiteral("[offset:500]")}), 500);
    EXPECT_EQ(lrcOffsetMs({QStringLiteral("[offset:-250]")}), -250);
    EXPECT_EQ(lrcOffsetMs({QStringLiteral("[offset:500]"), QStringLiteral("[offset: 1200 ]")}), 1200);
    EXPECT_EQ(lrcOffsetMs({QStringLiteral("[offset:abc]")}), 0);
    EXPECT_EQ(lrcOffsetMs({QStringLiteral("[offset:300")}), 300);
}

// The LRC form has nine fields, from "0-name" to opacity; the KSC form has ten, with two more
// colours. Setting one form changes only its own set.
TEST(LrcStyleText, BothFormsRoundTripAndFillTheirSet)
{
    LyricStyle lrc = album::defaultLrcStyle();
    LyricStyle ksc = album::defaultKscStyle();
    EXPECT_EQ(formatLrcStyleText(lrc), QStringLiteral("0-黑体|40|1|0|3|16777215|12810270|0|100"));

    LyricStyleStore store(lrc, ksc);
    EXPECT_EQ(store.SetLrcProperty(QStringLiteral("1-黑体|40|1|5|16777215|16711935|16777215|16777215|0|60")),
              QString());
    EXPECT_EQ(store.ksc()->Shadow, 5);
    EXPECT_EQ(store.ksc()->AftertColor, 0xFF00FFu);
    EXPECT_EQ(store.ksc()->AlphaValue, 60);
    EXPECT_EQ(store.lrc()->AlphaValue, 100);  // the other set is left alone
    EXPECT_EQ(formatKscStyleText(*store.ksc()),
              QStringLiteral("1-黑体|40|1|5|16777215|16711935|16777215|16777215|0|60"));

    // Direction and opacity keep their low byte; a system colour keeps its signed value.
    EXPECT_EQ(store.SetLrcProperty(QStringLiteral("0-Sans|30|2|4|1|-2147483643|255|258|356")), QString());
    EXPECT_EQ(store.lrc()->Name, QStringLiteral("Sans"));
    EXPECT_EQ(store.lrc()->Position, 4);
    // -2147483643 read as a signed 32-bit value is 0x80000005, and it is written back signed.
    EXPECT_EQ(store.lrc()->fColor, 0x80000005u);
    // 258 keeps its low byte 2, and 356 keeps 100.
    EXPECT_EQ(store.lrc()->Direction, 2);
    EXPECT_EQ(store.lrc()->AlphaValue, 100);
    EXPECT_EQ(formatLrcStyleText(*store.lrc()), QStringLiteral("0-Sans|30|2|4|1|-2147483643|255|2|100"));
}

// An empty text changes nothing and returns no message. A non-numeric field, too few fields or an
// unknown set digit returns a message and leaves lrc() as it was.
TEST(LrcStyleText, EmptyOrBrokenTextsLeaveBothSetsWhole)
{
    LyricStyleStore store(album::defaultLrcStyle(), album::defaultKscStyle());
    const auto before = store.lrc();
    EXPECT_EQ(store.SetLrcProperty(QString()), QString());
    EXPECT_FALSE(store.SetLrcProperty(QStringLiteral("0-Sans|30|x|4|1|0|255|1|50")).isEmpty());
    EXPECT_FALSE(store.SetLrcProperty(QStringLiteral("0-Sans|30|1")).isEmpty());
    EXPECT_FALSE(store.SetLrcProperty(QStringLiteral("z-Sans|30|1")).isEmpty());
    EXPECT_EQ(store.lrc(), before);
    EXPECT_EQ(store.lrc()->Size, 40);
    EXPECT_EQ(store.ksc()->Name, QStringLiteral("黑体"));
}

// With a first count of 0, the user is asked to add music and music adding follows. With a nonzero
// first count but a zero second, the user is asked to select music. Otherwise the dialog opens.
TEST(LyricCommandDecisions, WhenTheDialogOpensAndWhatItsOkWrites)
{
    const auto empty = album::lyrics::lyricCommandStart(0, 0);
    EXPECT_EQ(empty.action, LyricCommandStart::Action::AddMusicFirst);
    EXPECT_EQ(empty.warningKey, QStringLiteral("AddMusicFirst"));
    EXPECT_TRUE(empty.thenAddMusic);
    const auto none = lyricCommandStart(3, 0);
    EXPECT_EQ(none.action, LyricCommandStart::Action::SelectMusicFirst);
    EXPECT_FALSE(none.thenAddMusic);
    EXPECT_EQ(lyricCommandStart(3, 2).action, LyricCommandStart::Action::OpenDialog);

    LyricStyleStore styles(album::defaultLrcStyle(), album::defaultKscStyle());
    const LyricItemFields lrc = lyricItemFields({QStringLiteral("/m/song.lrc"), 0, 1500000}, styles);
    EXPECT_EQ(lrc.LrcFileName, QStringLiteral("/m/song.lrc"));
    EXPECT_TRUE(lrc.LrcTextProperty.startsWith(QStringLiteral("0-黑体|40|")));
    // The delay is stored negated, so 1500000 becomes -1500000, and dialogDelayFor turns it back.
    EXPECT_EQ(lrc.LrcDelayTime, -1500000);
    EXPECT_EQ(dialogDelayFor(lrc.LrcDelayTime), 1500000);
    // With an empty file name and 255, the item takes the KSC style text instead of the LRC one.
    const LyricItemFields ksc = lyricItemFields({QString(), 255, 0}, styles);
    EXPECT_EQ(ksc.LrcTextProperty, formatKscStyleText(*styles.ksc()));
    EXPECT_TRUE(ksc.LrcFileName.isEmpty());
}
