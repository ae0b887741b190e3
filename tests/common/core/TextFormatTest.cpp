/*
 * Checks delphiFormat, which fills a printf-like template with FormatArgs and returns no value
 * when any placeholder does not fit the arguments, never partial text. It also checks safeFormat,
 * which tries the given text, then the default, and finally shows the default unformatted.
 * Placeholders can take an index ("%1:s"), a width, a precision, or a width taken from the
 * arguments with "*".
 */
#include "common/TextFormat.h"

#include <gtest/gtest.h>

using common::delphiFormat;
using common::FormatArgs;
using common::safeFormat;

TEST(TextFormat, PlaceholdersThatFit)
{
    struct Case { const char* text; FormatArgs args; const char* expected; };
    // Some worked cases: "%.2d" zero-pads 1 to "01"; 12.345 with "%.2f" rounds to "12.35"; "%5d"
    // right-aligns 42 in five columns while "%-5d" left-aligns -7; "%x" gives upper case "FF";
    // "%*d" takes width 4 from the first argument and then prints 7.
    const Case cases[] = {
        {"plain", {}, "plain"},
        {"100%%", {}, "100%"},
        {"is not %s Video file. ", {QString("MP4")}, "is not MP4 Video file. "},
        {"%d. %s", {int64_t(3), QString("x.avi")}, "3. x.avi"},
        {"%.2d:%.2d:%.2d.%.3d", {int64_t(1), int64_t(2), int64_t(3), int64_t(4)}, "01:02:03.004"},
        {"%.2f%%", {12.345}, "12.35%"},
        {"%5d|%-5d|", {int64_t(42), int64_t(-7)}, "   42|-7   |"},
        {"%x", {int64_t(255)}, "FF"},
        {"a%0:sb%1:sc%0:s", {QString("X"), QString("Y")}, "aXbYcX"},
        {"%1:s %s", {QString("A"), QString("B"), QString("C")}, "B C"},  // next follows the index
        {"%.3s", {QString("abcdef")}, "abc"},
        {"%*d", {int64_t(4), int64_t(7)}, "   7"},
        {"%d", {int64_t(-2147483648LL)}, "-2147483648"},
    };
    for (const Case& c : cases) {
        const auto r = delphiFormat(QString::fromUtf8(c.text), c.args);
        ASSERT_TRUE(r.has_value()) << c.text;
        EXPECT_EQ(*r, QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(TextFormat, PlaceholdersThatDoNotFit)
{
    struct Case { const char* text; FormatArgs args; };
    // Each template needs an argument that is absent or of another kind, or it is malformed, so no
    // result is given at all.
    const Case cases[] = {
        {"%s %s", {QString("one")}},        // too few arguments
        {"%d", {QString("text")}},           // kind mismatch
        {"%s", {int64_t(1)}},
        {"%f", {int64_t(1)}},
        {"%2:s", {QString("a")}},            // index beyond the list
        {"trailing %", {}},
        {"%q", {QString("a")}},              // unknown type
        {"%99999999d", {int64_t(1)}},        // absurd width
        {"%.d", {QString("a")}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(delphiFormat(QString::fromUtf8(c.text), c.args).has_value()) << c.text;
}

TEST(TextFormat, SafeFormatFallsBackToTheDefault)
{
    const QString def = QStringLiteral("Find new version of %s. Would you like to download now? ");
    const FormatArgs args{QString("2.0")};
    // The translated text is used with the same arguments whenever it fits them; "%d" against a
    // string does not, so the English default is used instead.
    EXPECT_EQ(safeFormat(QStringLiteral("发现新版本 %s"), def, args), QStringLiteral("发现新版本 2.0"));
    EXPECT_EQ(safeFormat(QStringLiteral("发现新版本 %d %s"), def, args),
              QStringLiteral("Find new version of 2.0. Would you like to download now? "));
    // When even the default does not fit, it is shown as it is rather than crash.
    EXPECT_EQ(safeFormat(QStringLiteral("%s"), QStringLiteral("Default %d"), {}),
              QStringLiteral("Default %d"));
}
