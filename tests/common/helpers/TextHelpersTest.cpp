/*
 * Checks small text and number helpers against tables of inputs and expected results. These are
 * the greatest common divisor, turning a ratio into a fraction, time formatting, non-ASCII and
 * file-name character checks, removing menu accelerators, and the output size estimate.
 */
#include "common/AspectRatio.h"
#include "common/OutputSize.h"
#include "common/TextChecks.h"
#include "common/TimeText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace common;

TEST(GreatestCommonDivisor, Table)
{
    struct Case { int a, b, expected; };
    // Argument order does not matter, and the INT_MAX cases must not overflow.
    for (const Case& c : {Case{1920, 1080, 120}, Case{1080, 1920, 120}, Case{720, 576, 144},
                          Case{7, 13, 1}, Case{5, 5, 5}, Case{1, INT_MAX, 1},
                          Case{INT_MAX, INT_MAX, INT_MAX},
                          // A zero (or a negative second value) has no divisor: the smaller
                          // value, never a division by zero.
                          Case{0, 0, 0}, Case{0, 480, 0}, Case{640, 0, 0}, Case{640, -4, 640}}) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.expected);
    }
}

TEST(RatioToFraction, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double x; const char* expected; };
    // A ratio close to a simple fraction gives that fraction, so 1.7778 gives "16 : 9". A whole
    // number prints alone, as with 2 giving "2", and a sign stays on the first number. NaN and
    // both infinities give an empty string.
    for (const Case& c : {Case{1.7778, "16 : 9"}, Case{1.3333, "4 : 3"}, Case{2, "2"},
                          Case{0.5625, "9 : 16"}, Case{2.35, "47 : 20"}, Case{0.5, "1 : 2"},
                          Case{-0.5, "-1 : 2"}, Case{-1.5, "-3 : 2"}, Case{0, "0"}, Case{-3, "-3"},
                          Case{1920, "1920"}, Case{0.0004, "0 : 1"}, Case{1e300, "1e+300"},
                          Case{std::nan(""), ""}, Case{inf, ""}, Case{-inf, ""}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RatioToFraction(c.x), QString::fromLatin1(c.expected));
    }
}

TEST(TimeText, FormatMicroseconds)
{
    // 90061001000 µs is 25 h 1 min 1 s 1 ms, so hours do not wrap at 24, and 100 hours takes three
    // digits.
    EXPECT_EQ(FormatMicroseconds(90061001000LL), QStringLiteral("25:01:01.001"));
    EXPECT_EQ(FormatMicroseconds(0), QStringLiteral("00:00:00.000"));
    // The time is cut, not rounded: 3599999999 µs stays at 59:59.999.
    EXPECT_EQ(FormatMicroseconds(3599999999LL), QStringLiteral("00:59:59.999"));
    EXPECT_EQ(FormatMicroseconds(360000000000LL), QStringLiteral("100:00:00.000"));
}

TEST(TimeText, GetTimeStr)
{
    struct Case { int mode; int64_t us; const char* expected; };
    // Below an hour, modes 0 and 2 give mm:ss and mode 1 adds milliseconds. From one hour on, an
    // unpadded hour field comes first, so 3725004000 µs in mode 1 gives 1:02:05.004.
    for (const Case& c : {Case{1, 3725004000LL, "1:02:05.004"}, Case{0, 59000000, "00:59"},
                          Case{0, 3599999999LL, "59:59"}, Case{0, 3600000000LL, "1:00:00"},
                          Case{1, 0, "00:00.000"}, Case{1, 61099000, "01:01.099"},
                          Case{1, 61100000, "01:01.100"}, Case{0, 36000000000LL, "10:00:00"},
                          Case{2, 61100000, "01:01"}}) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(GetTimeStr(c.mode, c.us), QString::fromLatin1(c.expected));
    }
}

TEST(TextChecks, NonAsciiAndFileNameCharacters)
{
    // DEL (0x7F) still counts as ASCII.
    EXPECT_FALSE(HasNonAsciiChar(QStringLiteral("/opt/Quorvid/bin\x7F")));
    EXPECT_TRUE(HasNonAsciiChar(QStringLiteral("/home/\u00E9")));
    EXPECT_TRUE(HasNonAsciiChar(QStringLiteral("Norvel\u8F6F\u4EF6")));
    EXPECT_FALSE(HasNonAsciiChar(QString()));

    EXPECT_TRUE(NoErrorChar(QString()));
    EXPECT_TRUE(NoErrorChar(QStringLiteral("clip (1) \u7247.mp4")));
    // Each of these nine characters is rejected alone between two plain letters.
    for (QChar bad : QStringLiteral("/\\|<>?:*\""))
        EXPECT_FALSE(NoErrorChar(QStringLiteral("a") + bad + QStringLiteral("b"))) << bad.toLatin1();
}

TEST(TextChecks, MenuTextsWithoutTheirAccelerator)
{
    const struct {
        const char* menu;
        const char* title;
    } cases[] = {{"Se&lect DVD Folder", "Select DVD Folder"},
                 {"选择 DVD 文件夹(&L)", "选择 DVD 文件夹"},
                 {"选择 ISO 文件 (&I)", "选择 ISO 文件"},
                 {"Video Crop && Pad", "Video Crop & Pad"},
                 {"&File", "File"},
                 {"No accelerator", "No accelerator"}};
    // A leading "&" and a trailing "(&L)" are removed, along with any space before the
    // parenthesis, while "&&" becomes one literal "&".
    for (const auto& c : cases)
        EXPECT_EQ(common::WithoutAccelerator(QString::fromUtf8(c.menu)), QString::fromUtf8(c.title)) << c.menu;
}

TEST(OutputSize, EstimateInMiB)
{
    // 1500 kbit/s video + 128 kbit/s audio for 60 s: 12 210 kilobytes, 12 MiB.
    EXPECT_EQ(TotalOutputSizeMiB({{1628000, 60000000}}), 12);
    EXPECT_EQ(TotalOutputSizeMiB({}), 0);
    // Two equal tasks give twice the size of one.
    EXPECT_EQ(TotalOutputSizeMiB({{1628000, 60000000}, {1628000, 60000000}}), 24);
}
