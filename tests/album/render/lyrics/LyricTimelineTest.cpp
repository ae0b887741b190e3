#include "album/render/lyrics/LyricTimeline.h"
#include "platform/os/CodePages.h"
#include "common/FileNameBytes.h"
#include "tests/support/ByteFileFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace album::lyrics;
using platform::os::ChineseVariant;
using platform::os::TextSystem;

namespace {

constexpr int64_t kSecond = 1000000;
const TextSystem kSystem{ChineseVariant::Simplified, 936};

class LyricFiles : public ByteFileFolder {};

LyricTimeline timelineOf(std::initializer_list<std::pair<int64_t, const char*>> entries)
{
    LyricTimeline t;
    for (const auto& [time, text] : entries) {
        t.times << time;
        t.texts << QString::fromUtf8(text);
    }
    return t;
}

}  // namespace

TEST(LyricFileEntries, ClosingEntryAndDroppedLines)
{
    struct Case {
        const char* what;
        QStringList lines;
        int64_t duration;
        int64_t base;
        QList<int64_t> times;
    } cases[] = {
        {"last line long before the end: cleared 20 s after it",
         {"[00:10.00]a", "[02:00.00]b"}, 180 * kSecond, 0, {10 * kSecond, 120 * kSecond, 140 * kSecond}},
        {"last line near the end: cleared a second before the end",
         {"[00:10.00]a", "[02:50.00]b"}, 180 * kSecond, 0, {10 * kSecond, 170 * kSecond, 179 * kSecond}},
        {"a line at the very end is dropped",
         {"[00:10.00]a", "[03:00.00]b"}, 180 * kSecond, 0, {10 * kSecond, 179 * kSecond}},
        {"base moves every entry", {"[00:01.50]a"}, 10 * kSecond, 30 * kSecond,
         {31500000, 39 * kSecond}},
        {"positive offset shows the lyrics earlier", {"[offset:500]", "[00:10.00]a"}, 60 * kSecond, 0,
         {9500000, 29500000}},
        {"negative offset shows them later; the last offset line wins",
         {"[offset:900]", "[00:10.00]a", "[offset:-250]"}, 60 * kSecond, 0, {10250000, 30250000}},
        {"no timed line adds nothing", {"[ti:Title]", "plain text", "[offset:100]"}, 60 * kSecond, 0, {}},
        {"a line the offset moves before the start shows at the start; the others keep the offset",
         {"[offset:500]", "[00:00.20]a", "[00:05.00]b"}, 60 * kSecond, 30 * kSecond,
         {30 * kSecond, 34500000, 54500000}},
        {"a line in the song's last second: the closing clear keeps its place and the line shows to the end",
         {"[00:05.00]a", "[00:07.00]", "[00:09.40]last"}, 10 * kSecond, 0,
         {5 * kSecond, 7 * kSecond, 9 * kSecond, 9400000, 10 * kSecond}},
        {"the same with a base", {"[00:05.00]a", "[00:09.40]last"}, 10 * kSecond, 20 * kSecond,
         {25 * kSecond, 29 * kSecond, 29400000, 30 * kSecond}},
        {"a line exactly at the closing time is not hidden", {"[00:05.00]a", "[00:09.00]b"}, 10 * kSecond, 0,
         {5 * kSecond, 9 * kSecond, 9 * kSecond, 10 * kSecond}},
    };
    for (const Case& c : cases) {
        LyricTimeline t;
        appendLyricFile(t, c.lines, c.duration, c.base);
        EXPECT_EQ(t.times, c.times) << c.what;
        ASSERT_EQ(t.texts.size(), t.times.size()) << c.what;
        if (!t.texts.isEmpty()) {
            EXPECT_TRUE(t.texts.last().isEmpty()) << c.what;
        }
    }
    // What each instant shows: the earlier line is cleared a second before the end, the line
    // of the last second shows from its time to the end.
    LyricTimeline last;
    appendLyricFile(last, {"[00:05.00]a", "[00:09.40]VERY LAST", "[00:09.00]b"}, 10 * kSecond, 0);
    const std::pair<int64_t, const char*> shown[] = {{8500000, "a"}, {9200000, "b"}, {9600000, "VERY LAST"},
                                                     {9999999, "VERY LAST"}};
    for (const auto& [at, text] : shown)
        EXPECT_EQ(last.LyricAt(at).value_or(QStringLiteral("(none)")), QString::fromUtf8(text)) << at;
    EXPECT_FALSE(last.LyricAt(10000001).has_value());
    LyricFrameCursor cursor;
    EXPECT_EQ(cursor.advance(last, 8 * kSecond), 0);
    EXPECT_EQ(last.texts[cursor.advance(last, 9600000)], QStringLiteral("VERY LAST"));

    LyricTimeline huge;
    appendLyricFile(huge, {QStringLiteral("[offset:-9223372036854775807]"), QStringLiteral("[00:01.00]a")},
                    std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(huge.times.first(), std::numeric_limits<int64_t>::max());
}

TEST_F(LyricFiles, TwoSongsFollowEachOtherAndABrokenFileIsSkipped)
{
    const QString first = write(QStringLiteral("first.lrc"), "[ti:one]\n[00:01.00]one-a\n[00:30.00]one-b\n");
    // The second file is GB-encoded and shifted by the item.
    const QString second = write(QStringLiteral("second.LRC"),
                                 platform::os::WideToCodePage(QStringLiteral("[00:02.00]第二首\n[00:05.00]歌词\n"), 936));
    const QList<LyricMusicItem> items = {
        {180 * kSecond, first, 0},
        {200 * kSecond, second, 500000},
    };
    LyricTimelineBuild b = buildLyricTimeline(items, kSystem);
    EXPECT_TRUE(b.problems.isEmpty());
    EXPECT_EQ(b.allAudioDuration, 380 * kSecond);
    EXPECT_EQ(b.preMusicDurations, (QList<int64_t>{0, 180 * kSecond}));
    EXPECT_EQ(b.timeline.times, (QList<int64_t>{1 * kSecond, 30 * kSecond, 50 * kSecond, 182500000, 185500000,
                                                205500000}));
    EXPECT_EQ(b.timeline.texts, (QStringList{"one-a", "one-b", "", "第二首", "歌词", ""}));

    // A missing file, one of another kind and an empty name add nothing, and the songs after
    // them still start where they should.
    const QString notLrc = write(QStringLiteral("words.txt"), "[00:01.00]never\n");
    const QList<LyricMusicItem> withGaps = {
        {100 * kSecond, dir.filePath(QStringLiteral("missing.lrc")), 0},
        {50 * kSecond, notLrc, 0},
        {10 * kSecond, QString(), 0},
        {180 * kSecond, first, 0},
    };
    b = buildLyricTimeline(withGaps, kSystem);
    EXPECT_EQ(b.problems.size(), 1);
    EXPECT_TRUE(b.problems.first().contains(QStringLiteral("missing.lrc")));
    EXPECT_EQ(b.preMusicDurations, (QList<int64_t>{0, 100 * kSecond, 150 * kSecond, 160 * kSecond}));
    EXPECT_EQ(b.allAudioDuration, 340 * kSecond);
    EXPECT_EQ(b.timeline.times.first(), 161 * kSecond);
}

// A name is bytes: a Latin-1 name is read. Bytes that are no text (an MP3's head saved as
// ".lrc") are skipped, though a run of them looks like a timed line.
TEST_F(LyricFiles, ALatin1NameIsReadAndAFileThatIsNoTextIsSkipped)
{
    const QString latin1 = write(common::fileNameFromBytes("chanson \xe9t\xe9.lrc"), "[00:01.00]la\n");
    const QByteArray head = QByteArray("ID3\x04\0\0\0\0\x01\x0f", 10) + QByteArray(600, '\0') +
                            "\n[00:02.00]garbage\n" + QByteArray(600, '\xff');
    const QString binary = write(QStringLiteral("song.lrc"), head);
    const LyricTimelineBuild b =
        buildLyricTimeline({{10 * kSecond, latin1, 0}, {10 * kSecond, binary, 0}}, kSystem);
    EXPECT_EQ(b.timeline.texts, (QStringList{"la", ""}));
    ASSERT_EQ(b.problems.size(), 1);
    EXPECT_TRUE(b.problems.first().contains(QStringLiteral("song.lrc"))) << b.problems.first().toStdString();
}

TEST(LyricLookup, PreviewLookupByTime)
{
    const LyricTimeline t = timelineOf({{1000, "a"}, {5000, "b"}, {9000, ""}});
    struct Case {
        int64_t at;
        const char* text;  // nullptr: nothing
    } cases[] = {
        {0, nullptr}, {1000, nullptr}, {1001, "a"}, {4999, "a"}, {5000, "a"},
        {5001, "b"}, {8999, "b"}, {9000, "b"}, {9001, nullptr}, {99999, nullptr},
    };
    for (const Case& c : cases) {
        const auto got = t.LyricAt(c.at);
        if (c.text)
            EXPECT_EQ(got, QString::fromUtf8(c.text)) << c.at;
        else
            EXPECT_FALSE(got.has_value()) << c.at;
    }
    EXPECT_EQ(timelineOf({{1000, "only"}}).LyricAt(50000), QStringLiteral("only"));
    EXPECT_FALSE(LyricTimeline().LyricAt(5).has_value());
}

TEST(LyricLookup, FrameLookupAt25FramesASecondOverLinesFortyMillisecondsApart)
{
    // Karaoke-dense lines: one every 40 ms, the frame period at 25 fps; a slower tail.
    LyricTimeline t;
    for (int k = 0; k < 50; ++k) {
        t.times << 1000000 + k * 40000;
        t.texts << QStringLiteral("w%1").arg(k);
    }
    t.times << 3100000;
    t.texts << QString();
    LyricFrameCursor cursor;
    for (int frame = 0; frame < 100; ++frame) {
        const int64_t clock = int64_t(frame) * 40000 + 20000;  // frame times between line times
        const int entry = cursor.advance(t, clock);
        const auto expected = t.LyricAt(clock);
        if (expected) {
            ASSERT_GE(entry, 0) << frame;
            EXPECT_EQ(t.texts[entry], *expected) << "frame " << frame << " is late";
        } else {
            EXPECT_EQ(entry, -1) << frame;
        }
    }
    // A frame exactly on a line's time does not show that line yet.
    LyricFrameCursor exact;
    EXPECT_EQ(exact.advance(t, 1000000), -1);
    EXPECT_EQ(exact.advance(t, 1040001), 1);
    // A frame that jumps ahead passes every due line at once.
    LyricFrameCursor jump;
    EXPECT_EQ(jump.advance(t, 2000001), 25);
}

// Lines whose times fall exactly on frames of a 25 fps video: at the instant of a change the
// frame keeps the line before it, so no frame between the first line and the clearing blinks;
// a line that follows nothing still waits for the frame after its time.
TEST(LyricLookup, ChangesThatFallExactlyOnAFrame)
{
    struct Span {
        int64_t from, to;  // frames with from <= t <= to, microseconds
        const char* text;  // nullptr: nothing
    };
    struct Case {
        const char* what;
        QStringList lrc;
        int64_t duration;
        QList<Span> spans;
    } cases[] = {
        {"three lines, then cleared",
         {"[00:02.00]one", "[00:04.00]two", "[00:06.00]three", "[00:08.00]"},
         10 * kSecond,
         {{0, 2000000, nullptr},
          {2040000, 4000000, "one"},
          {4040000, 6000000, "two"},
          {6040000, 8000000, "three"},
          {8040000, 10 * kSecond, nullptr}}},
        {"a line after a cleared gap",
         {"[00:01.00]one", "[00:03.00]", "[00:05.00]two"},
         8 * kSecond,
         {{0, 1000000, nullptr},
          {1040000, 3000000, "one"},
          {3040000, 5000000, nullptr},
          {5040000, 7000000, "two"},
          {7040000, 8 * kSecond, nullptr}}},
    };
    constexpr int64_t kFrame = 40000;
    for (const Case& c : cases) {
        LyricTimeline t;
        appendLyricFile(t, c.lrc, c.duration, 0);
        LyricFrameCursor cursor;
        for (int pass = 0; pass < 2; ++pass)  // the second pass: the music started again
            for (int64_t at = 0; at <= c.duration; at += kFrame) {
                const char* expected = nullptr;
                for (const Span& s : c.spans)
                    if (s.from <= at && at <= s.to)
                        expected = s.text;
                const int entry = cursor.advance(t, at);
                const auto shown = t.LyricAt(at);
                SCOPED_TRACE(::testing::Message() << c.what << ", pass " << pass << ", frame at " << at);
                if (expected) {
                    ASSERT_GE(entry, 0);
                    EXPECT_EQ(t.texts[entry], QString::fromUtf8(expected));
                    EXPECT_EQ(shown, QString::fromUtf8(expected));
                } else {
                    EXPECT_EQ(entry, -1);
                    EXPECT_FALSE(shown.has_value());
                }
            }
    }
}

TEST(LyricLookup, TheCursorStartsAgainWhenTheMusicDoes)
{
    // Two songs of 10 s: the song base moves on at the second song and back to 0 at each loop.
    const LyricTimeline t = timelineOf({{1 * kSecond, "s1"}, {9 * kSecond, ""}, {11 * kSecond, "s2"},
                                        {19 * kSecond, ""}});
    LyricFrameCursor cursor;
    for (int loop = 0; loop < 4; ++loop) {
        EXPECT_EQ(cursor.advance(t, 0 + 500000), -1) << loop;
        EXPECT_EQ(cursor.advance(t, 2 * kSecond), 0) << loop;
        EXPECT_EQ(cursor.advance(t, 9500000), -1) << loop;
        EXPECT_EQ(cursor.advance(t, 10 * kSecond + 2 * kSecond), 2) << loop;  // base 10 s, clock 2 s
        EXPECT_EQ(cursor.advance(t, 10 * kSecond + 9500000), -1) << loop;
    }
}
